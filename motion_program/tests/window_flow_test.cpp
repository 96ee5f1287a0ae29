// Switching between the child windows, and the exit.
#include "movanta/editor_form.h"
#include "movanta/program_window.h"
#include "program_fixture.h"

namespace movanta_test {
namespace {

using movanta::MainButton;
using buttara::Face;

// Each test here begins after the first apply, with the start-up row already in the status list.
// Tests that need the state before it use ProgramTest directly and call Start() alone.
class WindowFlow : public ProgramTest {
 protected:
  void SetUp() override {
    Start();
    Apply();
  }
};

// The rows are compared blank for blank: the first ends in two blanks, the second in none. The
// selection counts from 0, so 2 is the last of the three rows.
TEST_F(WindowFlow, ParameterFromTheMotionWindowAppendsTheExactRows) {
  program().Press(MainButton::Parameter);
  EXPECT_EQ(program().StatusRows(),
            (std::vector<std::string>{" Initialize Successful  ", " Must Update Machine Parameter",
                                      " Call QMX_UpdateMachParam"}));
  EXPECT_EQ(program().StatusSelected(), 2);
  EXPECT_FALSE(program().MotionWindowOpen());
  EXPECT_FALSE(program().MotionWindow().shown);
  EXPECT_TRUE(program().ParameterWindowOpen());
  EXPECT_TRUE(program().Button(MainButton::Motion).control.FaceShown(Face::Gray));
  EXPECT_TRUE(program().Button(MainButton::Testing).control.FaceShown(Face::Gray));
  EXPECT_FALSE(program().CoolBar2Visible());
  EXPECT_FALSE(program().Button(MainButton::Reset).visible);
  EXPECT_FALSE(program().StatusTimer().enabled);
}

// Same path as the test above but left from the program window, where the "Must Update" row
// carries a trailing blank. The two texts must stay different.
TEST_F(WindowFlow, ParameterFromTheProgramWindowEndsItsFirstRowWithABlank) {
  program().Press(MainButton::Testing);
  ASSERT_TRUE(program().ProgramWindowOpen());
  program().Press(MainButton::Parameter);
  EXPECT_EQ(program().StatusRows(),
            (std::vector<std::string>{" Initialize Successful  ", " Must Update Machine Parameter ",
                                      " Call QMX_UpdateMachParam"}));
  EXPECT_FALSE(program().ProgramWindow().shown);
}

TEST_F(WindowFlow, TestingShowsTheProgramWindowAndItsReleaseResetsTheLibrarysMotion) {
  // Clearing drops the calls made by Start and Apply, so the list below holds what this press
  // alone caused, in order.
  recording_.Clear();
  program().Press(MainButton::Testing);
  EXPECT_EQ(recording_.Texts(), (std::vector<std::string>{"QMX_ResetMotion()", "QMX_ResetCommandIndex(0)"}));
  EXPECT_EQ(program().RunMode(), movanta::RunModes::CommandProgram);
  EXPECT_TRUE(program().ProgramWindow().shown);
  EXPECT_FALSE(program().MotionWindow().shown);
  EXPECT_TRUE(program().Button(MainButton::Motion).control.FaceShown(Face::Blue));
  EXPECT_TRUE(program().Button(MainButton::Run).visible);
  EXPECT_TRUE(program().Button(MainButton::Run).control.FaceShown(Face::Blue));
  EXPECT_TRUE(program().Button(MainButton::Stop).control.FaceShown(Face::Gray));
  EXPECT_FALSE(program().Button(MainButton::Hold).visible);
  EXPECT_TRUE(program().Button(MainButton::Testing).control.FaceShown(Face::Gray));
}

// The window forgets its rows when it closes; they come back with it.
TEST_F(WindowFlow, MotionFromTheProgramWindowKeepsTheProgramRowsForItsNextOpening) {
  program().Press(MainButton::Testing);
  movanta::EditorForm& editor = program().Editor();
  // Each pass adds one row through the editor, as an operator would: choose the type, fill in the
  // distances, press Add.
  for (const char* x : {"100", "200", "300", "400", "500"}) {
    editor.cboMotionType_Click(0);
    editor.SetText(movanta::EditorBox::DestX, x);
    editor.SetText(movanta::EditorBox::DestY, "0");
    editor.picCmdAdd_MouseDown();
  }
  ASSERT_EQ(program().RowCount(), 5);
  // A row other than 0 is highlighted first, so that the 0 expected after closing proves a reset.
  program().CommandRun().SetHighlightRow(3);
  program().Press(MainButton::Motion);
  EXPECT_EQ(program().RowCount(), 0);
  EXPECT_EQ(program().CommandRun().HighlightRow(), 0);
  EXPECT_FALSE(program().ProgramWindowOpen());
  EXPECT_TRUE(program().MotionWindow().shown);
  EXPECT_TRUE(program().Button(MainButton::Testing).control.FaceShown(Face::Blue));

  program().Press(MainButton::Testing);
  ASSERT_EQ(program().RowCount(), 5);
  const movanta::ProgramWindow& window = *program().ProgramWindowIfLoaded();
  EXPECT_EQ(window.Rows()[4].DestX, 500);
  EXPECT_EQ(window.Lines().size(), 5u);
  EXPECT_EQ(window.ListSelected(), 4);
  // The rows are relative moves: 100 + 200 + 300 + 400 + 500 = 1500. A redraw that went on from
  // the old end would give 3000.
  EXPECT_EQ(window.PathEnd.x, 1500) << "drawn again from the origin";
  program().Press(MainButton::Parameter);
  program().Press(MainButton::Testing);
  EXPECT_EQ(program().RowCount(), 5) << "through the parameter window too";
}

TEST_F(WindowFlow, MotionReselectsTheRememberedOption) {
  // Testing puts the program in CommandProgram mode. SelectMode then passes that same mode back
  // with a new option, so only the remembered option can decide which mode Motion returns to.
  for (auto [option, mode] : {std::pair{movanta::MotionOptions::Jog, movanta::RunModes::Jog},
                              {movanta::MotionOptions::Home, movanta::RunModes::Home},
                              {movanta::MotionOptions::GeneralMotion, movanta::RunModes::LineMove}}) {
    program().Press(MainButton::Testing);
    program().SelectMode(program().RunMode(), option);
    program().Press(MainButton::Motion);
    EXPECT_EQ(program().RunMode(), mode);
  }
}

TEST_F(WindowFlow, ExitAfterTheApplyClosesTheLibraryThenWritesAndEnds) {
  // The value is changed after the apply, so finding it in the file shows that Exit writes the
  // current settings.
  program().ArrangeSettings([&](movanta::Settings& s) { s.AccTime = 350; });
  recording_.Clear();
  program().Press(MainButton::Exit);
  // The whole list is compared: closing the system must be the one library call that Exit makes.
  EXPECT_EQ(Names(), std::vector<std::string>{"QMX_CloseSystem"});
  EXPECT_NE(FileText(SettingsFile()).find("AccTime=350\n"), std::string::npos);
  EXPECT_EQ(end_status_, 0);
  EXPECT_FALSE(program().Button(MainButton::Motion).visible);
  EXPECT_FALSE(program().MotionWindow().shown);
}

TEST_F(ProgramTest, ExitBeforeTheFirstApplyWritesTheFileWithoutClosingTheLibrary) {
  Start();
  recording_.Clear();
  program().Press(MainButton::Exit);
  // Without an apply there is nothing to close, so the library must not be called at all, yet the
  // file is still written and the program ends with status 0.
  EXPECT_TRUE(recording_.calls.empty());
  EXPECT_EQ(end_status_, 0);
  EXPECT_EQ(program().ParameterIfLoaded(), nullptr);
  const std::string file = FileText(SettingsFile());
  EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 60) << "the section line and 59 keys";
}

TEST_F(ProgramTest, AGrayButtonTakesNoPress) {
  Start();
  // Asserted first, because the press proves nothing unless the button is gray. The gray face
  // passes presses on (see CreateButton), so refusing them is the program's job.
  ASSERT_TRUE(program().Button(MainButton::Parameter).control.FaceShown(Face::Gray));
  program().Press(MainButton::Parameter);
  EXPECT_TRUE(program().StatusRows().empty());
  EXPECT_TRUE(program().Button(MainButton::Parameter).control.FaceShown(Face::Gray));
}

}  // namespace
}  // namespace movanta_test
