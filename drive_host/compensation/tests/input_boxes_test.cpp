// The editor's load from a file, its input boxes and its graph limit boxes,
// without a screen.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "editor_fixture.h"
#include "host_on_lockstep.h"
#include "refused_files.h"

namespace drivara2::compensation {
namespace {

using drivara2::testing::HostOnLockstep;
using Editor = testing::EditorOn<HostOnLockstep>;

// Table 1 of ten points (values 1..9 times 10, one negative), loaded.
std::string TenPoints() { return "START\r\n1.5\r\n10\r\n20\r\n-30\r\n40\r\n50\r\n60\r\n70\r\n80\r\n90\r\nEND\r\n"; }

// Choosing A fills row 3 and sets the graph limits from the ten lines. The first line is the pitch
// 1.5, so the nine values after it give XMax 9. The largest magnitude, 90, gives YMax 90 and also
// YMin -90, although the lowest value in the table is -30.
TEST(CompensationLoad, FromAFileShowsTheTableAndScalesToIt) {
  Editor t;
  t.files.Script(t.WriteFile("a.txt", TenPoints()));
  t.Choose("DOWNLOAD_From_FILE", "A");
  t.editor.cmdOK_Click();
  EXPECT_EQ(t.NewBoxes(), std::vector<std::string>{"plain:Data is loaded from the file successfully!"});
  EXPECT_EQ(t.editor.TableLoaded, kTrue);
  EXPECT_TRUE(t.Box("txtPitch", 3).enabled);
  EXPECT_TRUE(t.Box("chkDisplay", 3).enabled);
  EXPECT_EQ(t.Box("chkDisplay", 3).value, 1);
  EXPECT_EQ(t.Box("txtPitch", 3).text, "1.5");
  EXPECT_EQ(t.Box("labTitle_New", 3).value, 1);
  // Row 1 belongs to a table that was not loaded, so its boxes must stay closed.
  EXPECT_FALSE(t.Box("txtPitch", 1).enabled);
  EXPECT_EQ(t.editor.Form()["XMax"].text, "9");
  EXPECT_EQ(t.editor.Form()["YMax"].text, "90");
  EXPECT_EQ(t.editor.Form()["YMin"].text, "-90");
  // The frame carries XMax, YMax and YMin; the curve carries XMax and the table number, so "curve
  // 9 3" is table 3 drawn over nine points.
  EXPECT_EQ(t.graph.calls, (std::vector<std::string>{"frame 9 90 -90", "curve 9 3"}));
  EXPECT_EQ(t.editor.Form().caption, "Error compensation");
  EXPECT_TRUE(t.editor.Form().enabled);
  const auto& open = t.files.Dialogs().at(0).request;
  EXPECT_EQ(open.title, "Open");
  EXPECT_EQ(open.filters.at(0).patterns, "*.TXT");
}

// Files that would block the read or never end are refused at once with the
// reason; no table changes.
TEST(CompensationLoad, AFileThatIsNoPlainFileOrTooLargeIsRefusedWithItsReason) {
  Editor t;
  // A good table goes in first, so that a refused load has something to damage.
  t.LoadFile("X", TenPoints());
  const auto before = t.state.store.TableText[1];
  for (const auto& c : drivara2::testing::RefusedFiles(t.folder.path(), 256 * 1024)) {
    SCOPED_TRACE(c.file);
    // Moving the mark up to the current count limits NewBoxes to this round's messages; comparing
    // the whole list then also shows that exactly one box appeared.
    t.boxes_before = t.Boxes().size();
    t.files.Script(c.file);
    t.Choose("DOWNLOAD_From_FILE", "X");
    t.editor.cmdOK_Click();
    EXPECT_EQ(t.NewBoxes(), std::vector<std::string>{"stop:" + c.file + ": " + c.reason});
    EXPECT_EQ(t.state.store.TableText[1], before);
    // The caption and the enabled flag are checked because a refused load must also leave the form
    // usable again.
    EXPECT_EQ(t.editor.Form().caption, "Error compensation");
    EXPECT_TRUE(t.editor.Form().enabled);
  }
}

TEST(CompensationLoad, RefusedFileCancelledDialogAndReopenedEditor) {
  Editor t;
  t.LoadFile("X", TenPoints());
  const auto before = t.state.store.TableText[1];

  t.files.Script(t.WriteFile("bad.txt", "START\r\n1\r\n128\r\n"));
  t.Choose("DOWNLOAD_From_FILE", "X");
  t.editor.cmdOK_Click();
  EXPECT_EQ(t.NewBoxes().back(), "stop:Data Error! The data range is from -127 to 127.");
  EXPECT_EQ(t.state.store.TableText[1], before);

  // The last message is still the data error from the step above, so the count is compared instead
  // of the text.
  const std::size_t boxes = t.messages.Shown().size();
  t.Choose("DOWNLOAD_From_FILE", "X");
  t.editor.cmdOK_Click();  // the open dialog is cancelled
  EXPECT_EQ(t.messages.Shown().size(), boxes);
  EXPECT_EQ(t.editor.Form().caption, "Error compensation");
  EXPECT_TRUE(t.editor.Form().enabled);

  t.answer_chooser = false;  // the chooser cancelled: no dialog at all
  const std::size_t dialogs = t.files.Dialogs().size();
  t.editor.cmdOK_Click();
  EXPECT_EQ(t.files.Dialogs().size(), dialogs);

  // Reopened: the store keeps its tables, nothing is shown.
  CompensationEditor again(t.host, t.state, t.graph);
  // The new editor shares the host, state and graph with t, so the shown flag that t set is still
  // there; Form_Load has to clear it and leave the text alone.
  again.Form_Load();
  EXPECT_EQ(again.TableLoaded, kFalse);
  EXPECT_EQ(t.state.store.TableShown[1], kFalse);
  EXPECT_EQ(t.state.store.TableText[1], before);
  EXPECT_FALSE(again.Form()["txtData_TKX"].enabled);
}

TEST(CompensationSave, ToAFileReplacesItWholeOrSaysWhy) {
  Editor t;
  t.LoadFile("Y", TenPoints());
  const std::string target = t.WriteFile("out.txt", "old contents");
  t.files.Script(target);
  t.Choose("SAVE_to_FILE", "Y");
  t.editor.cmdSave_Click();
  EXPECT_EQ(t.NewBoxes().back(), "plain:The procedure of saving to the file has finished successfully!");
  // Binary mode keeps the carriage returns, so the comparison covers the line ends as well as the
  // numbers.
  std::ifstream in(target, std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(written, TenPoints());

  // A table not shown is not saved.
  t.Choose("SAVE_to_FILE", "B");
  t.editor.cmdSave_Click();
  EXPECT_EQ(t.NewBoxes().back(), "stop:The data doesn't exist!");

  // A folder that cannot take the file: quietly, the old file untouched.
  const std::size_t boxes = t.messages.Shown().size();
  // The folder "missing" is never created, so no file can be made in it.
  t.files.Script(t.folder.path() + "/missing/out.txt");
  t.Choose("SAVE_to_FILE", "Y");
  t.editor.cmdSave_Click();
  EXPECT_EQ(t.messages.Shown().size(), boxes);
  EXPECT_EQ(t.editor.Form().caption, "Error compensation");
  EXPECT_TRUE(t.editor.Form().enabled);

  // A folder or a FIFO at the chosen name is no file to replace: said with
  // the reason and left as it is, never success.
  const std::string taken = t.folder.path() + "/taken";
  std::filesystem::create_directory(taken);
  // The file inside would reveal a folder that was removed and made again, which a check of the
  // folder's name alone would miss.
  std::ofstream(taken + "/keep") << "x";
  const std::string fifo = t.folder.path() + "/fifo.txt";
  // Without the FIFO the loop below would test an ordinary missing name, hence the assert. Opening
  // a FIFO for writing waits until a reader appears, so a save that simply opened it would hang
  // here.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& target : {taken, fifo}) {
    t.files.Script(target);
    t.Choose("SAVE_to_FILE", "Y");
    t.editor.cmdSave_Click();
    EXPECT_EQ(t.NewBoxes().back(), "stop:" + target + ": is not a regular file");
  }
  EXPECT_TRUE(std::filesystem::exists(taken + "/keep"));
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  // A save refused for the folder must not leave a temporary file beside it either.
  EXPECT_FALSE(std::filesystem::exists(taken + ".tmp"));
}

// A point number is cut to a whole number and held between 1 and the table's last value: 0 and -3
// become 1, 3.7 becomes 3 and shows that point's -30, and 1000 becomes 9 with the value 90.
TEST(CompensationInputBoxes, PointNumberCommits) {
  Editor t;
  t.LoadFile("X", TenPoints());
  // XMax starts below the nine points. The first three cases stay within 5, then 1000 is brought
  // to point 9, which raises XMax to 9.
  t.editor.Form()["XMax"].text = "5";
  struct Case {
    const char* typed;
    const char* shown;
    const char* value;
  };
  const Case cases[] = {{"0", "1", "10"}, {"-3", "1", "10"}, {"3.7", "3", "-30"},
                        {"1000", "9", "90"}, {"7", "7", "70"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    t.Enter("txtDataNum_TKX", c.typed);
    EXPECT_EQ(t.Box("txtDataNum", 1).text, c.shown);
    EXPECT_EQ(t.Box("txtData", 1).text, c.value);
    EXPECT_TRUE(t.editor.Form()["linDisplay"].visible);
    // The marker stands at the committed number, not the typed one: for 3.7 it is at 3.
    EXPECT_EQ(t.editor.MarkerX, std::stof(c.shown));
    EXPECT_TRUE(t.editor.Form().enabled);
  }
  // A point beyond XMax raised it, never lowered it.
  EXPECT_EQ(t.editor.Form()["XMax"].text, "9");

  // Letters bring back the number the box held when it gained the focus.
  t.Box("txtDataNum", 1).text = "4";
  // GotFocus remembers the text in the box at this moment, so the 4 has to be there before the
  // call and the letters come after it.
  t.editor.GotFocus("txtDataNum_TKX");
  t.Box("txtDataNum", 1).text = "abc";
  t.graph.calls.clear();
  t.editor.KeyUp("txtDataNum_TKX", kEnterKey);
  EXPECT_EQ(t.Box("txtDataNum", 1).text, "4");
  EXPECT_TRUE(t.graph.calls.empty());

  // Another key commits nothing.
  t.Box("txtDataNum", 1).text = "2";
  t.editor.KeyUp("txtDataNum_TKX", 'A');
  EXPECT_TRUE(t.graph.calls.empty());
}

TEST(CompensationInputBoxes, ValueCommits) {
  Editor t;
  t.LoadFile("X", TenPoints());
  // This selects point 2, whose value is 20. The entries below therefore go to TableText[1][2];
  // index 0 of the row is the pitch.
  t.Enter("txtDataNum_TKX", "2");
  struct Case {
    const char* typed;
    const char* box;      // "stop:..." or empty for no message
    const char* stored;   // the point's text afterwards
  };
  // The order matters: the refused entries come first, while 20 is still stored, and each must
  // bring that 20 back. A whole value is accepted however it is written, so 5.0 is stored as 5 and
  // +5 loses its sign, while 12.5 is refused.
  const Case cases[] = {
      {"12.5", "stop:The inputed data must be an integer!", "20"},
      {"128", "stop:The inputed data can't be larger then 127", "20"},
      {"-128", "stop:The inputed data can't be smaller then -127", "20"},
      {"x", "stop:The inputed data is not numerical!", "20"},
      {"127", "", "127"},
      {"+5", "", "5"},
      {"-127", "", "-127"},
      {"5.0", "", "5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const std::size_t boxes = t.messages.Shown().size();
    t.Enter("txtData_TKX", c.typed);
    // An empty string starts with its terminating zero, so such a case takes the branch that
    // expects no new message.
    if (*c.box) EXPECT_EQ(t.NewBoxes().back(), c.box);
    else EXPECT_EQ(t.messages.Shown().size(), boxes);
    EXPECT_EQ(t.state.store.TableText[1][2], c.stored);
    EXPECT_EQ(t.Box("txtData", 1).text, c.stored);
  }
  EXPECT_EQ(t.editor.Form()["YMax"].text, "127");  // widened by 127
  EXPECT_EQ(t.editor.Form()["YMin"].text, "-127");

  // Enter then leaving the box commits twice, the same result each time.
  t.graph.calls.clear();
  t.Enter("txtData_TKX", "+6");
  t.editor.LostFocus("txtData_TKX");
  EXPECT_EQ(t.state.store.TableText[1][2], "6");
  EXPECT_EQ(t.graph.calls, (std::vector<std::string>{"frame 9 127 -127", "curve 9 1", "frame 9 127 -127", "curve 9 1"}));
  // LostFocus clears this flag, which the graph cursor waits for before it accepts a press.
  EXPECT_EQ(t.editor.Cursor().InputBoxFocused, kFalse);
}

TEST(CompensationInputBoxes, AValueNeverReachesThePitchOrBeyondTheTable) {
  Editor t;
  t.LoadFile("X", TenPoints());
  // Each number would address a wrong slot if used as it stands: 0 is the pitch, 9.6 would round
  // to 10, just past the last value at index 9, and -1 and 700 lie outside the table.
  for (const char* point : {"0", "9.6", "-1", "700"}) {
    SCOPED_TRACE(point);
    t.Box("txtDataNum", 1).text = point;  // as a cursor read-out leaves it
    t.Box("txtData", 1).text = "5";
    t.editor.LostFocus("txtData_TKX");
    EXPECT_EQ(t.state.store.TableText[1][0], "1.5");
    EXPECT_EQ(t.state.store.TableText[1][10], "0");
  }
  EXPECT_EQ(t.Box("txtData", 1).text, "5");  // point 700 has no text to bring back

  // A table of one point selects no value point.
  t.LoadFile("Y", "START\r\n2\r\nEND\r\n");
  t.editor.GotFocus("txtDataNum_TKY");
  t.Box("txtDataNum", 2).text = "5";
  t.editor.KeyUp("txtDataNum_TKY", kEnterKey);
  EXPECT_EQ(t.Box("txtDataNum", 2).text, "1");
  EXPECT_EQ(t.Box("txtData", 2).text, "0");
  EXPECT_EQ(t.editor.Form()["XMax"].text, "2");
}

TEST(CompensationInputBoxes, PitchCommits) {
  Editor t;
  t.LoadFile("X", TenPoints());
  struct Case {
    const char* typed;
    const char* box;
    const char* stored;
  };
  // The pitch may have three decimals, that is, whole microns: 1.2345 would be 1234.5 microns. The
  // case 1.005 guards the rounding, because 1.005 * 1000 in double arithmetic gives slightly less
  // than 1005. 1E306 * 1000 exceeds the range of a double and must be refused too. Cases run in
  // order, so the last two fall back to the 0 stored before them.
  const Case cases[] = {
      {"1.2345", "stop:The pitch data must be an integer with micron!", "1.5"},
      {"1.234", "", "1.234"},
      {"1.005", "", "1.005"},
      {"1.500", "", "1.5"},
      {"-2", "", "-2"},
      {"0", "", "0"},
      {"pitch", "stop:The pitch data is not numerical!", "0"},
      {"1E306", "stop:The pitch data must be an integer with micron!", "0"},
  };
  t.graph.calls.clear();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const std::size_t boxes = t.messages.Shown().size();
    t.Enter("txtPitch_TKX", c.typed);
    if (*c.box) EXPECT_EQ(t.NewBoxes().back(), c.box);
    else EXPECT_EQ(t.messages.Shown().size(), boxes);
    EXPECT_EQ(t.state.store.TableText[1][0], c.stored);
    EXPECT_EQ(t.Box("txtPitch", 1).text, c.stored);
  }
  EXPECT_TRUE(t.graph.calls.empty());  // the pitch redraws nothing
}

TEST(CompensationInputBoxes, DisplayCheckBoxHidesAndShowsTheTable) {
  Editor t;
  t.LoadFile("X", TenPoints());
  t.LoadFile("B", TenPoints());
  t.editor.chkDisplay_MouseUp(1, 0);
  EXPECT_EQ(t.state.store.TableShown[1], kFalse);
  EXPECT_FALSE(t.Box("txtData", 1).enabled);
  // With table 1 hidden only table 4 is drawn. Shown again, it comes back before table 4, as
  // curves follow the table numbers.
  EXPECT_EQ(t.graph.calls, (std::vector<std::string>{"frame 9 90 -90", "curve 9 4"}));
  t.graph.calls.clear();
  t.editor.chkDisplay_MouseUp(1, 1);
  EXPECT_TRUE(t.Box("txtData", 1).enabled);
  EXPECT_EQ(t.graph.calls, (std::vector<std::string>{"frame 9 90 -90", "curve 9 1", "curve 9 4"}));
}

TEST(CompensationLimitBoxes, CommitsHoldTheirBounds) {
  struct Case {
    const char* box;
    const char* at_focus;
    const char* typed;
    const char* result;
  };
  // XMax is held between 2 and 599, and letters give its lowest value instead of the old one. YMax
  // must stay above zero and YMin below it; otherwise the text held at focus returns. Fractions
  // are cut towards zero, so -5.7 gives -5, and -0.5 becomes 0 and is turned down.
  const Case cases[] = {
      {"XMax", "9", "1", "2"},       {"XMax", "9", "600", "599"},  {"XMax", "9", "10.9", "10"},
      {"XMax", "9", "abc", "2"},     {"YMax", "90", "0", "90"},    {"YMax", "90", "-5", "90"},
      {"YMax", "90", "200", "127"},  {"YMax", "90", "5.7", "5"},   {"YMin", "-90", "0", "-90"},
      {"YMin", "-90", "-0.5", "-90"}, {"YMin", "-90", "3", "-90"}, {"YMin", "-90", "-200", "-127"},
      {"YMin", "-90", "-5.7", "-5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.box) + " " + c.typed);
    Editor t;
    t.LoadFile("X", TenPoints());
    // This text has to be in place before GotFocus, since it is what a refused entry returns to.
    t.editor.Form()[c.box].text = c.at_focus;
    t.editor.GotFocus(c.box);
    EXPECT_EQ(t.editor.Cursor().InputBoxFocused, kTrue);
    t.editor.Form()[c.box].text = c.typed;
    t.editor.LostFocus(c.box);
    EXPECT_EQ(t.editor.Form()[c.box].text, c.result);
    EXPECT_EQ(t.editor.Cursor().InputBoxFocused, kFalse);
    // A commit draws one frame and one curve. The assert stops the test before the index below
    // could run past a shorter list.
    ASSERT_EQ(t.graph.calls.size(), 2u);
    // The curve uses the corrected limit: a typed 600 draws "curve 599 1".
    EXPECT_EQ(t.graph.calls[1], "curve " + t.editor.Form()["XMax"].text + " 1");
  }
}

TEST(CompensationLimitBoxes, BeforeAnyTableNothingHappensAndFocusHidesTheMarker) {
  Editor t;
  t.editor.Form()["YMax"].text = "-40";
  t.editor.GotFocus("YMax");
  t.editor.KeyUp("YMax", kEnterKey);
  t.editor.LostFocus("YMax");
  EXPECT_EQ(t.editor.Form()["YMax"].text, "-40");
  EXPECT_TRUE(t.graph.calls.empty());
  EXPECT_EQ(t.editor.Cursor().InputBoxFocused, kFalse);

  t.LoadFile("X", TenPoints());
  t.Enter("txtDataNum_TKX", "3");
  EXPECT_TRUE(t.editor.Form()["linDisplay"].visible);
  t.editor.GotFocus("XMax");
  EXPECT_FALSE(t.editor.Form()["linDisplay"].visible);
  // Leaving the box commits the limit but does not bring the marker back.
  t.editor.LostFocus("XMax");
  EXPECT_FALSE(t.editor.Form()["linDisplay"].visible);
}

TEST(CompensationGraphMouse, TheCursorStartsOnlyOnALoadedGraphWithTheLeftButton) {
  Editor t;
  t.editor.picTKX_MouseDown(true, 3);  // nothing read yet
  EXPECT_TRUE(t.graph.calls.empty());
  t.LoadFile("X", TenPoints());
  t.editor.GotFocus("txtData_TKX");  // an input box holds the focus
  t.editor.picTKX_MouseDown(true, 3);
  t.editor.LostFocus("txtData_TKX");
  // This drops the redraw caused by the commit in LostFocus. The press made during the entry is
  // still tested: had it taken the cursor, the move to 4 below would record a drag.
  t.graph.calls.clear();
  t.editor.picTKX_MouseDown(false, 3);
  t.editor.picTKX_MouseMove(true, 4);
  EXPECT_TRUE(t.graph.calls.empty());

  t.editor.picTKX_MouseDown(true, 3);
  t.editor.picTKX_MouseMove(true, 4);
  t.editor.picTKX_MouseMove(false, 5);  // another button held as well
  t.editor.picTKX_MouseUp(false, 5);    // any release ends the held cursor
  t.editor.picTKX_MouseMove(true, 6);
  t.editor.picTKX_MouseUp(true, 6);
  // The move to 5 with another button, the move to 6 after the release and the second release
  // leave no entry.
  EXPECT_EQ(t.graph.calls, (std::vector<std::string>{"press 3", "drag 4", "release 5"}));
  EXPECT_EQ(t.editor.Cursor().CursorHeld, kFalse);

  // A new press works after the earlier release, and the position keeps its fraction.
  t.editor.picTKX_MouseDown(true, 2);
  t.editor.picTKX_MouseUp(true, 2.5);
  EXPECT_EQ(t.graph.calls.back(), "release 2.5");
}

}  // namespace
}  // namespace drivara2::compensation
