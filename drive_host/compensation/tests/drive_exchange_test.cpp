// Tables read from and uploaded to the simulated drive: over a
// pseudo-terminal, and on the lockstep link where a mute drive's wait runs
// on virtual time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor_fixture.h"
#include "host_on_lockstep.h"
#include "host_on_pty.h"
#include "kerv_sim/compensation_control.h"

namespace drivara2::compensation {
namespace {

using drivara2::testing::HostOnLockstep;
using drivara2::testing::HostOnPty;
using platform::ui::MessageAnswer;

}  // namespace
// Brings a drive table exchange to a known start over a pseudo-terminal: parameters are loaded
// first, because the editor refuses drive actions without them. The two baselines are taken after
// that load, so NewLines() and NewBoxes() leave out its traffic and messages.
struct OnPty : testing::EditorOn<HostOnPty> {
  OnPty() {
    StartLoaded();
    host.mnuLoadParameters_Click();
    drive_lines_before = drive.engine.CommandLog().size();
    boxes_before = messages.Shown().size();
  }
  kerv_sim::DriveEngine& Drive() { return drive.engine; }
};

namespace {
// Builds a full 600-entry table: the pitch at index 0, then 599 integers from -127 to 127. With
// salt 3, point 1 is -124 and point 85 wraps to -127, since 255 % 255 is 0.
std::vector<std::string> DriveTable(const char* pitch, int salt) {
  std::vector<std::string> points{pitch};
  for (int p = 1; p < 600; ++p) points.push_back(std::to_string((p * salt) % 255 - 127));
  return points;
}

// Copies the first `count` texts of a store row, so they compare as strings and "1.50" differs
// from "1.5". `count` must not exceed the row's length.
std::vector<std::string> HostTable(const CompensationTable& store, int table, int count) {
  return {store.TableText[table].begin(), store.TableText[table].begin() + count};
}

// Counts runs of non-blanks, so doubled blanks add nothing: " 1.5  4" gives 2. Uploaded lines need
// this because a number without a minus sign has a blank in its place.
int Words(const std::string& line) {
  int n = 0;
  bool in = false;
  for (char c : line) {
    if (c != ' ' && !in) ++n;
    in = c != ' ';
  }
  return n;
}

TEST(CompensationDrive, EachTableReadsIntoSixHundredPoints) {
  OnPty t;
  const char* letters[] = {"X", "Y", "A", "B"};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(letters[k]);
    // A different salt per letter makes the four tables differ, so a read stored under the wrong
    // table would fail the comparison below.
    const std::vector<std::string> table = DriveTable(k == 2 ? "1.25" : "2", k + 3);
    ASSERT_TRUE(kerv_sim::PreloadCompensationTable(t.Drive(), letters[k], table));
    t.Choose("DOWNLOAD_From_KERV", letters[k]);
    // The log size before the click is the index of the first line the click sends.
    const std::size_t lines = t.Drive().CommandLog().size();
    t.editor.cmdOK_Click();
    EXPECT_EQ(t.Drive().CommandLog().at(lines).line, std::string("NK") + letters[k] + " 0 600");
    EXPECT_EQ(t.NewBoxes().back(), "plain:Data is loaded from KERV successfully!");
    // Store rows count from 1 in the order X, Y, A, B, hence k + 1.
    EXPECT_EQ(HostTable(t.state.store, k + 1, 600), table);
    EXPECT_EQ(t.state.store.TablePoints[k + 1], 600);
    EXPECT_EQ(t.editor.Form()["XMax"].text, "599");
    EXPECT_EQ(t.editor.Form().caption, "Error compensation");
    EXPECT_TRUE(t.editor.Form().enabled);
  }
  // Four shown tables, drawn in order after the frame.
  EXPECT_EQ(t.graph.calls.back(), "curve 599 4");
}

// The limits come from the largest magnitude among the shown tables: the file's values reach 7,
// the drive's -60 at point 300 wins, and the frame spans 60 to -60. LoadFile clears the graph's
// calls, so what is compared is the redraw after the drive read alone.
TEST(CompensationDrive, ADriveTableAfterAFileTableRedrawsBothWithTheDrivesLimits) {
  OnPty t;
  t.LoadFile("X", "START\r\n1\r\n5\r\n-7\r\nEND\r\n");
  std::vector<std::string> drive{"2"};
  for (int p = 1; p < 600; ++p) drive.push_back(p == 300 ? "-60" : "20");
  ASSERT_TRUE(kerv_sim::PreloadCompensationTable(t.Drive(), "Y", drive));
  t.Choose("DOWNLOAD_From_KERV", "Y");
  t.editor.cmdOK_Click();
  EXPECT_EQ(t.graph.calls, (std::vector<std::string>{"frame 599 60 -60", "curve 599 1", "curve 599 2"}));
  EXPECT_EQ(t.Box("labTitle_New", 1).value, 1);
  EXPECT_EQ(t.Box("labTitle_New", 2).value, 1);
  EXPECT_EQ(t.Box("txtPitch", 1).text, "1");
  EXPECT_EQ(t.Box("txtPitch", 2).text, "2");
}

// A short reply ends the load quietly; a table holding a value that is no
// number is refused with a message. Neither changes the store.
TEST(CompensationDrive, FaultyRepliesLeaveTheStoreUnchanged) {
  OnPty t;
  t.LoadFile("X", "START\r\n1\r\n5\r\nEND\r\n");
  const auto before = t.state.store.TableText[1];
  const struct {
    kerv_sim::TableReadFault fault;
    std::vector<std::string> boxes;
  } rows[] = {{kerv_sim::TableReadFault::kShortReply, {}},
              {kerv_sim::TableReadFault::kNonNumberElement,
               {"warn:The table read from KERV holds a value that is not a number at point 1. Nothing is "
                "loaded."}}};
  for (const auto& [fault, shown] : rows) {
    kerv_sim::SetTableReadFault(t.Drive(), fault);
    const std::size_t boxes = t.messages.Shown().size();
    t.Choose("DOWNLOAD_From_KERV", "X");
    t.editor.cmdOK_Click();
    // For the short reply this count is the real check: the tail compared below is then empty and
    // would match whatever was shown.
    EXPECT_EQ(t.messages.Shown().size(), boxes + shown.size());
    const std::vector<std::string> all = t.NewBoxes();
    EXPECT_EQ(std::vector<std::string>(all.end() - static_cast<long>(shown.size()), all.end()), shown);
    EXPECT_EQ(t.state.store.TableText[1], before);
    EXPECT_EQ(t.state.store.TablePoints[1], 2);
    // A reply that arrives but is unusable is no communication failure, so the parameters stay
    // loaded and further exchanges are allowed. A mute drive ends differently.
    EXPECT_EQ(t.editor.ExchangeFailed, kFalse);
    EXPECT_TRUE(t.editor.Form().enabled);
    EXPECT_EQ(t.host.ParametersLoaded, kTrue);
  }
}

TEST(CompensationDrive, UploadsInLinesOfTwentyAndTheDriveHoldsTheTable) {
  OnPty t;
  std::string file = "START\r\n0.5\r\n5\r\n-3\r\n0\r\n";
  // Points 4 to 44 become -16 to 24. With the pitch and three values before them that makes 45
  // points, sent as 20 + 20 + 5 after the announcing line.
  for (int p = 4; p < 45; ++p) file += std::to_string(p - 20) + "\r\n";
  t.LoadFile("Y", file + "END\r\n");
  // The answer has to be scripted before the click, because the ROM question comes up inside it.
  t.messages.Script(MessageAnswer::No);  // no ROM save
  t.Choose("SAVE_to_KERV", "Y");
  t.editor.cmdSave_Click();
  const std::vector<std::string> lines = t.NewLines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "TKY 0  45");
  // A number takes a blank or a minus sign in front and a separating blank behind: " 0.5", " 5",
  // "-3" and " 0" joined this way give these 14 characters.
  EXPECT_EQ(lines[1].substr(0, 14), " 0.5  5 -3  0 ");
  EXPECT_EQ(Words(lines[1]), 20);
  EXPECT_EQ(Words(lines[2]), 20);
  EXPECT_EQ(Words(lines[3]), 5);
  EXPECT_NE(lines[3].back(), ' ');
  EXPECT_EQ(t.NewBoxes().back(), "plain:Do you want to save the data to ROM?");
  const std::vector<std::string> drive = kerv_sim::CompensationTablePoints(t.Drive(), "Y");
  EXPECT_EQ(std::vector<std::string>(drive.begin(), drive.begin() + 45), HostTable(t.state.store, 2, 45));

  // The last values of a table: no blank after them.
  t.LoadFile("X", "START\r\n1\r\n5\r\n-3\r\n0\r\nEND\r\n");
  t.messages.Script(MessageAnswer::No);
  t.Choose("SAVE_to_KERV", "X");
  const std::size_t from = t.Drive().CommandLog().size();
  t.editor.cmdSave_Click();
  // Index `from` holds the "TKX" announcement, so the values start one line later.
  EXPECT_EQ(t.Drive().CommandLog().at(from + 1).line, " 1  5 -3  0");
}

TEST(CompensationDrive, ATableOfNoPointsIsAnnouncedAloneAndStillAsksAboutTheRom) {
  OnPty t;
  // With END ahead of START the file yields no points, not even a pitch, yet the load leaves a
  // table that can be saved.
  t.LoadFile("X", "END\r\nSTART\r\n");
  t.messages.Script(MessageAnswer::No);
  t.Choose("SAVE_to_KERV", "X");
  t.editor.cmdSave_Click();
  EXPECT_EQ(t.NewLines(), std::vector<std::string>{"TKX 0  0"});
  EXPECT_EQ(t.NewBoxes().back(), "plain:Do you want to save the data to ROM?");
  EXPECT_EQ(t.editor.ExchangeFailed, kFalse);
}

TEST(CompensationDrive, SixHundredPointsEditedGoBackWithTheRomSave) {
  OnPty t;
  ASSERT_TRUE(kerv_sim::PreloadCompensationTable(t.Drive(), "X", DriveTable("3", 7)));
  t.Choose("DOWNLOAD_From_KERV", "X");
  t.editor.cmdOK_Click();
  // The point number goes in first, since it selects the point that the Data box changes. Point
  // 598 was -21 (598 * 7 = 4186, 4186 % 255 = 106, 106 - 127) and becomes -99.
  t.Enter("txtDataNum_TKX", "598");
  t.Enter("txtData_TKX", "-99");
  t.messages.Script(MessageAnswer::Yes);
  t.Choose("SAVE_to_KERV", "X");
  const std::size_t from = t.Drive().CommandLog().size();
  t.editor.cmdSave_Click();
  const auto& log = t.Drive().CommandLog();
  // One announcement, 600 / 20 = 30 lines of values and the closing "WE" make 32.
  ASSERT_EQ(log.size() - from, 32u);
  EXPECT_EQ(log[from].line, "TKX 0  600");
  for (std::size_t i = from + 1; i < from + 31; ++i) EXPECT_EQ(Words(log[i].line), 20);
  EXPECT_EQ(log.back().line, "WE");
  EXPECT_EQ(t.NewBoxes().back(), "plain:Saving procedure has finished successfully!");
  EXPECT_EQ(kerv_sim::CompensationTablePoints(t.Drive(), "X"), HostTable(t.state.store, 1, 600));
  EXPECT_EQ(t.state.store.TableText[1][598], "-99");
}

// Saving a backward table first asks the drive for the forward table's pitch, here X for A. The
// two are compared as text, so 1.50 against 1.5 raises the question although the numbers are
// equal.
TEST(CompensationDrive, BackwardPitchAgainstTheForwardTablesPitch) {
  OnPty t;
  std::vector<std::string> forward{"1.50"};
  ASSERT_TRUE(kerv_sim::PreloadCompensationTable(t.Drive(), "X", forward));
  const std::string backward = "START\r\n1.5\r\n4\r\nEND\r\n";

  // No: nothing after the query.
  t.LoadFile("A", backward);
  t.messages.Script(MessageAnswer::No);
  t.Choose("SAVE_to_KERV", "A");
  std::size_t from = t.Drive().CommandLog().size();
  t.editor.cmdSave_Click();
  EXPECT_EQ(t.Drive().CommandLog().size() - from, 1u);
  EXPECT_EQ(t.Drive().CommandLog().back().line, "NKX 0 1");
  EXPECT_EQ(t.NewBoxes().back(),
            "plain:The pitch of X axis forward in KERV is 1.50.\r\nSelect Yes to set this pitch to X axis backward, "
            "or No to exit this procedure.");
  EXPECT_EQ(t.state.store.TableText[3][0], "1.5");

  // Yes: the drive's text becomes the pitch; Yes to the ROM question sends "WE".
  t.messages.Script(MessageAnswer::Yes);
  t.messages.Script(MessageAnswer::Yes);
  t.Choose("SAVE_to_KERV", "A");
  from = t.Drive().CommandLog().size();
  t.editor.cmdSave_Click();
  EXPECT_EQ(t.state.store.TableText[3][0], "1.50");
  EXPECT_EQ(t.Box("txtPitch", 3).text, "1.50");
  const auto& log = t.Drive().CommandLog();
  // The pitch query, the announcement, one line of values and "WE".
  ASSERT_EQ(log.size() - from, 4u);
  EXPECT_EQ(log[from + 1].line, "TKA 0  2");
  // The store now holds "1.50", but the value is sent in its plain number form, so the drive ends
  // up with "1.5".
  EXPECT_EQ(log[from + 2].line, " 1.5  4");
  EXPECT_EQ(log.back().line, "WE");
  EXPECT_EQ(kerv_sim::CompensationTablePoints(t.Drive(), "A")[0], "1.5");

  // Equal texts ask nothing.
  const std::size_t boxes = t.messages.Shown().size();
  t.messages.Script(MessageAnswer::No);
  t.Choose("SAVE_to_KERV", "A");
  t.editor.cmdSave_Click();
  EXPECT_EQ(t.messages.Shown().size(), boxes + 1);
  EXPECT_EQ(t.NewBoxes().back(), "plain:Do you want to save the data to ROM?");
}

TEST(CompensationDrive, APitchReplyThatIsNotOneNumberFailsTheUpload) {
  OnPty t;
  t.LoadFile("B", "START\r\n1.5\r\n4\r\nEND\r\n");
  // Table B checks its pitch against Y, so the reply to "NKY" is replaced by one with two numbers.
  // The upload must stop there, before any "TKB" line, and count as a failed exchange.
  t.Drive().AddCommand("NKY", [](kerv_sim::DriveEngine& e, const kerv_sim::CommandLine&) { e.Reply(" 1.5 2"); });
  t.Choose("SAVE_to_KERV", "B");
  const std::size_t from = t.Drive().CommandLog().size();
  t.editor.cmdSave_Click();
  EXPECT_EQ(t.Drive().CommandLog().size() - from, 1u);
  EXPECT_EQ(t.NewBoxes().back(), "stop:" + std::string(kCommunicationError));
  EXPECT_EQ(t.editor.ExchangeFailed, kTrue);
  EXPECT_EQ(t.host.ParametersLoaded, kFalse);
  EXPECT_EQ(t.state.store.TableText[4][0], "1.5");
}

TEST(CompensationDrive, RefusedWithoutParametersFileActionsStillWork) {
  OnPty t;
  t.host.ParametersLoaded = kFalse;
  for (const char* action : {"DOWNLOAD_From_KERV", "SAVE_to_KERV"}) {
    const std::size_t lines = t.Drive().CommandLog().size();
    t.Choose(action, "X");
    // The load action belongs to cmdOK and the save action to cmdSave; both must refuse before a
    // line reaches the drive.
    if (action[0] == 'D') t.editor.cmdOK_Click();
    else t.editor.cmdSave_Click();
    EXPECT_EQ(t.NewBoxes().back(), "warn:Please close this window and reload parameters from KERV once.");
    EXPECT_EQ(t.Drive().CommandLog().size(), lines);
    EXPECT_TRUE(t.editor.Form().enabled);
  }
  t.LoadFile("X", "START\r\n1\r\nEND\r\n");
  EXPECT_EQ(t.NewBoxes().back(), "plain:Data is loaded from the file successfully!");
}

// Leaves out the menu's parameter load and relies on StartLoaded() alone, which the first test on
// it asserts.
struct OnLockstep : testing::EditorOn<HostOnLockstep> {
  OnLockstep() { StartLoaded(); }
};

TEST(CompensationDrive, AMuteDriveGivesUpAfterFiftySecondsOfItsOwnLimit) {
  OnLockstep t;
  ASSERT_EQ(t.host.ParametersLoaded, kTrue);
  // The last exchange's limit is an hour long; the read keeps its own.
  t.link.SetExchangeSeconds(3600);
  t.sim.Engine().Faults().mute = true;
  bool disabled_while_waiting = false;
  // Scheduled before the click, which returns only once the read has given up. The probe sees the
  // form disabled and the unload refused in the middle of the wait.
  t.At(20, [&] { disabled_while_waiting = !t.editor.Form().enabled && t.editor.Form_Unload(); });
  const std::uint64_t start = t.sim.NowMs();
  t.Choose("DOWNLOAD_From_KERV", "B");
  t.editor.cmdOK_Click();
  const std::uint64_t waited = t.sim.NowMs() - start;
  EXPECT_GE(waited, 50000u);
  EXPECT_LT(waited, 51000u);
  EXPECT_TRUE(disabled_while_waiting);
  EXPECT_EQ(t.NewBoxes(), std::vector<std::string>{"stop:" + std::string(kCommunicationError)});
  EXPECT_EQ(t.editor.ExchangeFailed, kTrue);
  EXPECT_EQ(t.host.ParametersLoaded, kFalse);
  EXPECT_TRUE(t.editor.Form().enabled);
  EXPECT_EQ(t.editor.Form().caption, "Error compensation");
  EXPECT_EQ(t.state.store.TableShown[4], kFalse);
}

TEST(CompensationDrive, AnUploadToAMuteDriveReportsTheCommunicationError) {
  OnLockstep t;
  std::string file = "START\r\n1\r\n";
  for (int p = 1; p < 45; ++p) file += "7\r\n";
  t.LoadFile("X", file + "END\r\n");
  t.Choose("SAVE_to_KERV", "X");
  // Muted only after the file is loaded and the save chosen, so the failure falls in the upload
  // itself.
  t.sim.Engine().Faults().mute = true;
  const std::size_t boxes = t.messages.Shown().size();
  t.editor.cmdSave_Click();
  // Exactly one box: the ROM question must not follow a failed upload.
  EXPECT_EQ(t.messages.Shown().size(), boxes + 1);
  EXPECT_EQ(t.NewBoxes().back(), "stop:" + std::string(kCommunicationError));
  EXPECT_EQ(t.editor.ExchangeFailed, kTrue);
  EXPECT_EQ(t.host.ParametersLoaded, kFalse);
  EXPECT_TRUE(t.editor.Form().enabled);
}

}  // namespace
}  // namespace drivara2::compensation
