// The editor and the program window: kinds, filters, messages, list lines
// and the drawing of each row.
#include "movanta/editor_form.h"
#include "movanta/program_window.h"
#include "program_fixture.h"
#include "recording_canvas.h"

namespace movanta_test {
namespace {

using movanta::EditorBox;
using movanta::MainButton;
using movanta::RowKind;

class EditorProgram : public ProgramTest {
 protected:
  // The canvas is attached before Testing opens the program window, so the scale drawn at opening
  // is recorded too. Clearing the recording last leaves only the library calls a test causes
  // itself.
  void SetUp() override {
    Start();
    program().SetPathCanvas(&canvas_);
    Apply();
    program().Press(MainButton::Testing);
    recording_.Clear();
  }
  // Loads the form when it is not loaded, so a bare call is enough to open it.
  movanta::EditorForm& editor() { return program().Editor(); }
  // Dereferences the loaded window without a check. It may be used only while the Testing window
  // is open, which SetUp arranges.
  movanta::ProgramWindow& window() { return *program().ProgramWindowIfLoaded(); }
  // The kind is chosen before the texts are set, because choosing Arc fills the boxes with its
  // preset and would overwrite them. Boxes not named keep what they hold: a second Add(1) repeats
  // the offsets of the first.
  void Add(int kind, std::initializer_list<std::pair<EditorBox, const char*>> texts = {}) {
    editor().cboMotionType_Click(kind);
    for (const auto& [box, text] : texts) editor().SetText(box, text);
    editor().picCmdAdd_MouseDown();
    editor().picCmdAdd_MouseUp();
  }
  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> texts;
    for (const auto& m : messages_.Shown()) texts.push_back(m.text);
    return texts;
  }
  RecordingCanvas canvas_;
};

TEST_F(EditorProgram, KindChoiceSetsBoxesDirectionAndToolTip) {
  const struct {
    int kind;
    bool dest, ref, direction;
    const char* tip;
  } cases[] = {{0, true, false, false, "QMX_Line"},
               {1, false, true, true, "QMX_CircleXY"},
               {2, true, true, true, "QMX_ArcXY"}};
  // The order of the cases matters. Arc comes last, so the form is left on kind 2 with the preset
  // that the checks after the loop read.
  for (const auto& c : cases) {
    editor().cboMotionType_Click(c.kind);
    EXPECT_EQ(editor().Box(EditorBox::DestX).enabled, c.dest) << c.kind;
    EXPECT_EQ(editor().Box(EditorBox::DestY).enabled, c.dest) << c.kind;
    EXPECT_EQ(editor().Box(EditorBox::RefX).enabled, c.ref) << c.kind;
    EXPECT_EQ(editor().Box(EditorBox::RefY).enabled, c.ref) << c.kind;
    EXPECT_EQ(editor().DirectionEnabled(), c.direction) << c.kind;
    EXPECT_EQ(editor().KindTip(), c.tip);
    EXPECT_EQ(program().EditorKind(), c.kind);
  }
  // The Arc preset; the kind is remembered for the next opening.
  EXPECT_EQ(editor().Box(EditorBox::DestX).text, "20000");
  EXPECT_EQ(editor().Box(EditorBox::DestY).text, "0");
  EXPECT_EQ(editor().Box(EditorBox::RefX).text, "10000");
  EXPECT_EQ(editor().Box(EditorBox::RefY).text, "10000");
  editor().picCmdCancel_MouseDown();
  // Cancel alone is followed by this release before the form counts as unloaded. The next editor()
  // call then builds a new form, which takes its kind from the program.
  program().ReleaseClosedWindows();
  EXPECT_EQ(program().EditorIfLoaded(), nullptr);
  EXPECT_EQ(editor().KindPosition(), 2);
  EXPECT_EQ(editor().Box(EditorBox::Speed).text, "1000");
}

TEST_F(EditorProgram, KeyFiltersAndLengths) {
  // Seven characters leave room for an eighth in a coordinate box, and six leave room for a
  // seventh in the speed box, so the cases below test the key and not the length.
  editor().SetText(EditorBox::DestX, "1234567");
  editor().SetText(EditorBox::Speed, "123456");
  const struct {
    EditorBox box;
    char key;
    bool accepted;
  } cases[] = {
      {EditorBox::RefX, '7', true},      {EditorBox::RefX, '-', true},   {EditorBox::RefX, 'a', false},
      {EditorBox::RefX, '.', false},     {EditorBox::RefX, '\b', true},  {EditorBox::Speed, '-', false},
      {EditorBox::Speed, '5', true},     {EditorBox::DestX, '-', true},  {EditorBox::DestX, '\b', true},
  };
  // The filter looks at the key and the length, not at where a sign would land: '-' is accepted
  // after 1234567. Misplaced signs are left to the change handler, as "5-" in the next test shows.
  for (const auto& c : cases) EXPECT_EQ(editor().AcceptsKey(c.box, c.key), c.accepted) << c.key;
  editor().SetText(EditorBox::DestX, "12345678");
  editor().SetText(EditorBox::Speed, "1234567");
  EXPECT_FALSE(editor().AcceptsKey(EditorBox::DestX, '9'));  // the 9th character
  EXPECT_FALSE(editor().AcceptsKey(EditorBox::Speed, '9'));  // the 8th
}

TEST_F(EditorProgram, ChangeHandlersMessagesAndSpeedFlag) {
  editor().SetText(EditorBox::DestX, "007");
  EXPECT_EQ(editor().Box(EditorBox::DestX).text, "7");
  // A lone minus has to stay without a message, since it is the first keystroke of any negative
  // number.
  editor().SetText(EditorBox::DestY, "-");
  EXPECT_EQ(editor().Box(EditorBox::DestY).text, "-");
  EXPECT_TRUE(messages_.Shown().empty());
  // This text can never become a number by further typing at its end, so it is reported at once
  // and the box falls back to 0.
  editor().SetText(EditorBox::RefX, "5-");
  ASSERT_EQ(messages_.Shown().size(), 1u);
  EXPECT_EQ(messages_.Shown()[0], (platform::ui::Message{"Error", "Error", platform::ui::MessageIcon::Critical}));
  EXPECT_EQ(editor().Box(EditorBox::RefX).text, "0");

  editor().SetText(EditorBox::Speed, "50001");  // MaxSpeed is 50000
  EXPECT_EQ(editor().Box(EditorBox::Speed).fore, (movanta::Rgb{255, 0, 0}));
  EXPECT_EQ(program().StatusRows().back(), " Over MaxSpeed");
  // Too high a speed is warned about, not blocked: the value is still taken over. The limit
  // itself, 50000, counts as allowed and restores the colour.
  EXPECT_EQ(editor().EditorSpeed, 50001);
  editor().SetText(EditorBox::Speed, "50000");
  EXPECT_EQ(editor().Box(EditorBox::Speed).fore, (movanta::Rgb{255, 255, 0}));

  // A lone "-" passes the typing but not ADD; nor does an empty speed.
  editor().picCmdAdd_MouseDown();
  editor().SetText(EditorBox::DestY, "5");
  editor().SetText(EditorBox::Speed, "");
  editor().picCmdAdd_MouseDown();
  // The first message comes from "5-", the other two from the ADD presses. The speed warning is
  // missing here because it goes to the status rows.
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"Error", " Error Setting", " Error Setting"}));
  EXPECT_TRUE(window().Lines().empty());
}

TEST_F(EditorProgram, AddListsStoresAndDrawsEachKind) {
  Add(0);
  // Circle offsets are relative to the path's end: from 20000,20000 the centre is 23000,16000, and
  // the radius is the length of (3000, -4000), which is 5000.
  Add(1, {{EditorBox::RefX, "3000"}, {EditorBox::RefY, "-4000"}});
  editor().ClickDirection(movanta::CircleDirection::CounterClockwise);
  Add(1);
  Add(2);
  // The last number of a circle line is its direction, 0 for clockwise and 1 for
  // counter-clockwise. The arc line has no direction; its last number is the destination's y.
  EXPECT_EQ(window().Lines(), (std::vector<std::string>{"Line,1000,20000,20000", "Circle,1000,3000,-4000,20000,20000,0",
                                                        "Circle,1000,3000,-4000,20000,20000,1",
                                                        "Arc,1000,10000,10000,20000,0"}));
  ASSERT_EQ(window().Rows().size(), 4u);
  // The listed line carries 20000,20000 before the direction, but the stored row keeps 0, 0 as
  // destination.
  EXPECT_EQ(window().Rows()[1], (movanta::ProgramRow{RowKind::Circle, 1000, 0, 0, 3000, -4000,
                                                     movanta::CircleDirection::Clockwise}));
  EXPECT_EQ(program().RowCount(), 4);
  EXPECT_EQ(window().ListSelected(), 3);
  // A circle returns to its start and does not move the path's end. Only the line and the arc
  // count: 20000 + 20000 in x and 20000 + 0 in y.
  EXPECT_EQ(window().PathEnd, (movanta::Point{40000, 20000}));
  EXPECT_TRUE(window().DeleteBlue);
  EXPECT_TRUE(program().Button(MainButton::Run).control.FaceShown(buttara::Face::Blue));
  EXPECT_EQ(canvas_.Of("line 0,0"), (std::vector<std::string>{"line 0,0 20000,20000 path"}));
  // The third circle is no row of its own. It marks the arc's via point at 20000 + 10000 on both
  // axes.
  EXPECT_EQ(canvas_.Of("circle"), (std::vector<std::string>{"circle 23000,16000 r5000 path",
                                                            "circle 23000,16000 r5000 path",
                                                            "circle 30000,30000 r2000 via"}));
  // The half circle over the top, counter-clockwise from the end to the start.
  EXPECT_EQ(canvas_.Of("arc"), (std::vector<std::string>{"arc 30000,20000 r10000 0..3.141596 path"}));
}

TEST_F(EditorProgram, CollinearArcIsRefusedAndTheNextAddAppendsInPlace) {
  Add(0);
  Add(2, {{EditorBox::RefX, "10000"}, {EditorBox::RefY, "10000"}, {EditorBox::DestX, "20000"},
          {EditorBox::DestY, "20000"}});
  // From 20000,20000 the via point is 30000,30000 and the end 40000,40000, all on one diagonal, so
  // no circle passes through them.
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"Please Check your ARC Argriment"}));
  EXPECT_EQ(window().Lines().size(), 1u);
  EXPECT_TRUE(window().ArcRejected);
  Add(0);
  // The line starts at 20000,20000, which shows that the refused arc did not move the path's end.
  EXPECT_EQ(canvas_.Of("line 20000,20000"), (std::vector<std::string>{"line 20000,20000 40000,40000 path"}));
  EXPECT_FALSE(window().ArcRejected);
}

TEST_F(EditorProgram, ScaleHasNineLabelledTicksPerAxis) {
  std::vector<std::string> y_labels, x_labels;
  // Labels of the x axis are told apart by their y position of -0.05; the rest belong to the y
  // axis.
  for (const auto& label : canvas_.Of("label")) (label.find(",-0.05 ") != std::string::npos ? x_labels : y_labels).push_back(label);
  ASSERT_EQ(y_labels.size(), 9u);
  EXPECT_EQ(y_labels.front(), "label 2000,-200000 -200000 scale");
  EXPECT_EQ(y_labels.back(), "label 2000,200000 200000 scale");
  EXPECT_EQ(x_labels.size(), 8u);  // 0 once, on the y axis
  // Two axes plus nine ticks on each. The ticks run from -200000 to 200000, which makes steps of
  // 50000.
  EXPECT_EQ(canvas_.Of("line").size(), 2u + 18u);
  EXPECT_EQ(program().EncoderTimer().interval_ms, movanta::ProgramRun::kRestPaceMs);
  // A line beyond the scale is drawn as given; the scale stays.
  Add(0, {{EditorBox::DestX, "250000"}, {EditorBox::DestY, "0"}});
  EXPECT_EQ(canvas_.drawn.back(), "line 0,0 250000,0 path");
}

TEST_F(EditorProgram, DeleteRedrawsTheRestFromTheOrigin) {
  Add(0, {{EditorBox::DestX, "1000"}, {EditorBox::DestY, "0"}});
  Add(0, {{EditorBox::DestX, "0"}, {EditorBox::DestY, "5000"}});
  Add(2);
  // Add leaves the newest row selected, so the first one has to be clicked before it can be
  // deleted.
  window().lstStatus_Click(0);
  window().picCmdDelete_MouseDown();
  window().picCmdDelete_MouseUp();
  EXPECT_EQ(window().Lines(), (std::vector<std::string>{"Line,1000,0,5000", "Arc,1000,10000,10000,20000,0"}));
  EXPECT_EQ(canvas_.Of("line 0,0 "), (std::vector<std::string>{"line 0,0 0,5000 path"}));
  // Rows are relative, so removing one shifts all that follow. Without the first line the second
  // ends at 0,5000 instead of 1000,5000; the arc's centre is then 10000,5000 and its end
  // 20000,5000.
  EXPECT_EQ(canvas_.Of("arc"), (std::vector<std::string>{"arc 10000,5000 r10000 0..3.141596 path"}));
  EXPECT_EQ(window().PathEnd, (movanta::Point{20000, 5000}));
  // After a delete the selection sits on the last remaining row, here index 1 of two.
  EXPECT_EQ(window().ListSelected(), 1);
  EXPECT_TRUE(window().DeleteBlue);

  // Nothing selected: nothing changes.
  window().lstStatus_Click(-1);
  window().picCmdDelete_MouseDown();
  EXPECT_EQ(window().Lines().size(), 2u);
}

TEST_F(EditorProgram, DeleteOfTheOnlyRowLeavesTheScaleAndClearResetsTheLibrary) {
  Add(0);
  // A line row draws exactly one item, and it is the latest, so everything before it is the scale.
  // An arc would not do here, as it also draws its via mark.
  const auto scale_only = std::vector<std::string>(canvas_.drawn.begin(), canvas_.drawn.end() - 1);
  window().picCmdDelete_MouseDown();
  window().picCmdDelete_MouseUp();
  EXPECT_TRUE(window().Lines().empty());
  EXPECT_EQ(window().PathEnd, movanta::Point{});
  EXPECT_EQ(canvas_.drawn, scale_only);
  EXPECT_FALSE(window().DeleteBlue);
  EXPECT_EQ(program().RowCount(), 0);

  Add(0);
  // Drops the earlier calls, so the single reset expected below comes from Clear.
  recording_.Clear();
  window().picCmdClear_MouseDown();
  EXPECT_EQ(recording_.Texts(), (std::vector<std::string>{"QMX_ResetMotion()"}));
  EXPECT_EQ(canvas_.drawn, scale_only);
  EXPECT_TRUE(window().Rows().empty());
}

TEST_F(EditorProgram, HighlightBeyondTheListSelectsNothing) {
  Add(0);
  window().Highlight(0);
  EXPECT_EQ(window().ListSelected(), 0);
  window().Highlight(1);
  // With one row, index 1 is past the end. The selection is taken away and does not stay on row 0.
  EXPECT_EQ(window().ListSelected(), -1);
}

TEST_F(EditorProgram, AddWithTheProgramWindowClosedAddsNothingAndSaysSo) {
  // Opens the editor while the program window is still there. Pressing Motion then takes that
  // window away, so ADD has no list to write to.
  editor();
  program().Press(MainButton::Motion);
  editor().picCmdAdd_MouseDown();
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{" Open the Testing window to add a command "}));
  EXPECT_EQ(program().RowCount(), 0);
}

}  // namespace
}  // namespace movanta_test
