// Run, Stop and the column's other buttons in program mode, and the
// encoder timer's tick, against the recording library.
#include "movanta/editor_form.h"
#include "movanta/held_error.h"
#include "movanta/program_window.h"
#include "program_fixture.h"

namespace movanta_test {
namespace {

using buttara::Face;
using movanta::MainButton;

// Starts each test in program mode with the parameters applied. Tests build a motion list with
// AddLine, script the library's answers with Status, then compare the recorded calls, button faces
// and status rows.
class ProgramRun : public ProgramTest {
 protected:
  // The order matters: the program is started and its parameters applied before Testing is
  // pressed. Clearing the recording last keeps the start-up calls out of what a test compares.
  void SetUp() override {
    Start();
    Apply();
    program().Press(MainButton::Testing);
    recording_.Clear();
  }
  // Fills in the editor as a user would: motion type first, then the two destination boxes, then
  // the add button. The texts are in pulses, so "3000" reaches QMX_Line as 1.
  void AddLine(const char* x, const char* y) {
    movanta::EditorForm& editor = program().Editor();
    editor.cboMotionType_Click(0);
    editor.SetText(movanta::EditorBox::DestX, x);
    editor.SetText(movanta::EditorBox::DestY, y);
    editor.picCmdAdd_MouseDown();
  }
  // The pointer is used unchecked, so the program window must already be loaded.
  movanta::ProgramWindow& window() { return *program().ProgramWindowIfLoaded(); }
  // The library answers the motion status with this value.
  void Status(int status, int error = 0) {
    // Replaces the whole answer function, so an earlier script is lost and functions not named
    // here answer 0. Both values are captured by copy because the lambda is called after Status
    // has returned.
    recording_.answer = [status, error](const movanta::LibraryCall& call) {
      if (call.name == "QMX_GetMotionStatus") return double(status);
      if (call.name == "QMX_GetErrorCode") return double(error);
      return 0.0;
    };
  }
};

// The increase call goes out even with nothing to run. After that the run is given up with a
// status row, and the encoder timer stays on.
TEST_F(ProgramRun, RunWithAnEmptyListQueuesNothing) {
  program().Press(MainButton::Run);
  EXPECT_EQ(recording_.Texts(), (std::vector<std::string>{"QMX_SetIncrease(0)"}));
  EXPECT_EQ(program().StatusRows().back(), " No Function in ListBox");
  EXPECT_FALSE(program().ProgramRunning());
  EXPECT_TRUE(program().EncoderTimer().enabled);
}

TEST_F(ProgramRun, RunQueuesEveryRowAndGraysWhatMustWait) {
  AddLine("3000", "-6000");
  AddLine("0", "1500");
  recording_.Clear();
  // Counted after the rows were added, so that the later comparisons see only what Run and Stop
  // write.
  const auto rows = program().StatusRows().size();
  program().ButtonDown(MainButton::Run);
  // At 3000 pulses to the unit, 3000 and -6000 become 1 and -2, and 0 and 1500 become 0 and 0.5.
  // The feed speed is sent again ahead of each line, even though it has not changed.
  EXPECT_EQ(recording_.Texts(),
            (std::vector<std::string>{"QMX_SetIncrease(0)", "QMX_SetFeedSpeed(0.3333333333333333, 0)",
                                      "QMX_Line(1, -2, 0, 0, 0, 0, 0, 63)", "QMX_SetFeedSpeed(0.3333333333333333, 0)",
                                      "QMX_Line(0, 0.5, 0, 0, 0, 0, 0, 63)"}));
  EXPECT_EQ(program().StatusRows().size(), rows);  // no status message
  EXPECT_TRUE(program().ProgramRunning());
  // Passes only when all three flags are off, since a single one left on makes the whole
  // expression true.
  EXPECT_FALSE(window().ClearBlue || window().DeleteBlue || window().EditorBlue);
  EXPECT_TRUE(program().Button(MainButton::Parameter).control.FaceShown(Face::Gray));
  EXPECT_TRUE(program().Button(MainButton::Motion).control.FaceShown(Face::Gray));
  EXPECT_TRUE(program().Button(MainButton::Stop).control.FaceShown(Face::Blue));

  recording_.Clear();
  program().Press(MainButton::Stop);
  // Stopping takes one library call, the abort, and like the run it adds no status row.
  EXPECT_EQ(recording_.Texts(), (std::vector<std::string>{"QMX_AbortMotionEx(0, 0)"}));
  EXPECT_EQ(program().StatusRows().size(), rows);
  EXPECT_FALSE(program().ProgramRunning());
  // Stop leaves its request flag set after the run has ended, so the two states have to be read
  // separately.
  EXPECT_TRUE(program().StopRequested());
  EXPECT_TRUE(window().ClearBlue && window().DeleteBlue && window().EditorBlue);
  EXPECT_TRUE(program().Button(MainButton::Run).control.FaceShown(Face::Blue));
}

TEST_F(ProgramRun, ARefusedRowEndsTheRunWithItsCode) {
  AddLine("3000", "0");
  AddLine("3000", "0");
  // The counter lives in the lambda and goes up only for QMX_Line, because the name is compared
  // first. The first line is answered 0 and the second -2; all other calls get 0.
  recording_.answer = [n = 0](const movanta::LibraryCall& call) mutable {
    return call.name == "QMX_Line" && ++n == 2 ? -2.0 : 0.0;
  };
  program().ButtonDown(MainButton::Run);
  // Only the last two calls matter here: the refusal aborts what was already queued before the
  // error is asked.
  const auto names = recording_.Names();
  // Then the group's error is asked: none held, so no box.
  EXPECT_EQ(std::vector<std::string>(names.end() - 2, names.end()),
            (std::vector<std::string>{"QMX_AbortMotionEx", "QMX_GetErrorCode"}));
  EXPECT_TRUE(messages_.Shown().empty());
  // Rows are numbered from 0, so the second line is reported as row 1.
  EXPECT_EQ(program().StatusRows().back(), " Program Row 1 Refused: -2 ");
  EXPECT_FALSE(program().ProgramRunning());
  EXPECT_TRUE(window().EditorBlue);
}

// What the box says for each error the group can hold; none without one.
TEST(HeldErrorNotice, NamesTheCauseAndThatResetFreesAndZeroes) {
  EXPECT_EQ(movanta::HeldErrorNotice("The jog", 0), "");
  // The last digit of the code picks the axis, 1 for X, 2 for Y and 4 for U, while 0xF70x means a
  // limit switch and 0xF30x the software limit. 0xF501 fits neither, so the text gives just the
  // bare code.
  const struct {
    std::int32_t code;
    const char* cause;
  } cases[] = {{0xF701, "The jog was refused: axis X stopped at a limit switch (error 0xF701)"},
               {0xF704, "The jog was refused: axis U stopped at a limit switch (error 0xF704)"},
               {0xF302, "The jog was refused: axis Y went past its software limit (error 0xF302)"},
               {0xF501, "The jog was refused: the motion group holds error 0xF501"}};
  for (const auto& c : cases) {
    const std::string text = movanta::HeldErrorNotice("The jog", c.code);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // the advice about Reset may follow anywhere after it.
    EXPECT_EQ(text.rfind(c.cause, 0), 0u) << text;
    EXPECT_NE(text.find("Press Reset to free the axes. Reset also sets the Command and Actual counters of every "
                        "axis to 0"),
              std::string::npos)
        << text;
  }
  // A switch's side, when the program read one.
  EXPECT_EQ(movanta::HeldErrorNotice("The jog", 0xF703, movanta::LimitSide::Positive)
                .rfind("The jog was refused: axis Z stopped at its + (positive) limit switch (error 0xF703)", 0),
            0u);
  // With a side given, the text says "its - (negative) limit switch" in place of "a limit switch".
  EXPECT_EQ(movanta::HeldErrorNotice("The jog", 0xF701, movanta::LimitSide::Negative)
                .rfind("The jog was refused: axis X stopped at its - (negative) limit switch (error 0xF701)", 0),
            0u);
}

// A negative answer of the error query is the library's refusal to say, not
// a held error: the box says what the code means and nothing of Reset.
TEST(HeldErrorNotice, AnErrorQueryThatFailsIsSaidAsWhatItMeansWithoutReset) {
  const struct {
    std::int32_t code;
    const char* text;
  } cases[] = {
      {QMX_NOT_READY,
       "The line move was refused: the motion library is not ready: the card is not started or not open (the error "
       "query answered -1)."},
      {QMX_NO_GROUP,
       "The line move was refused: the motion group is not defined in the motion library (the error query answered "
       "-6)."},
      {QMX_FAILED, "The line move was refused: the motion library could not say why (the error query answered -14)."},
  };
  // The whole text is compared, so any added advice about Reset would fail here.
  for (const auto& c : cases) EXPECT_EQ(movanta::HeldErrorNotice("The line move", c.code), c.text);
}

TEST_F(ProgramRun, TheTickFollowsTheRunAndEndsIt) {
  AddLine("3000", "0");
  program().ButtonDown(MainButton::Run);
  Status(QMX_MOVING);
  recording_.Clear();
  program().tmrEncoder_Timer();
  // One tick reads the four encoders, then position, running command and motion status, in that
  // order. QMX_GetErrorCode is missing because the software limit check is off by default.
  EXPECT_EQ(recording_.Names(), (std::vector<std::string>{"QMX_GetENCValue", "QMX_GetENCValue", "QMX_GetENCValue",
                                                           "QMX_GetENCValue", "QMX_GetCurPos", "QMX_GetCurCommand",
                                                           "QMX_GetMotionStatus"}));
  EXPECT_EQ(program().CommandRun().HighlightRow(), -1);  // the first row runs
  EXPECT_EQ(window().ListSelected(), -1);
  EXPECT_TRUE(program().Button(MainButton::Motion).control.FaceShown(Face::Gray));
  EXPECT_TRUE(program().Button(MainButton::Reset).control.FaceShown(Face::Gray));
  EXPECT_TRUE(program().ProgramRunning());
  // The trace's fine pace while the run moves the axes, the read-outs' at rest.
  EXPECT_EQ(program().EncoderTimer().interval_ms, movanta::ProgramRun::kTracePaceMs);

  // A single tick that finds the group stopped is enough to end the run, restore the faces and
  // slow the timer.
  Status(QMX_STOPPED);
  recording_.Clear();
  program().tmrEncoder_Timer();
  EXPECT_EQ(program().EncoderTimer().interval_ms, movanta::ProgramRun::kRestPaceMs);
  // The command index is reset after the status query, as the last call of the tick that ends the
  // run.
  EXPECT_EQ(recording_.Names().back(), "QMX_ResetCommandIndex");
  EXPECT_FALSE(program().ProgramRunning());
  for (MainButton b : {MainButton::Run, MainButton::Reset, MainButton::Motion, MainButton::Parameter}) {
    EXPECT_TRUE(program().Button(b).control.FaceShown(Face::Blue)) << movanta::ButtonCaption(b);
  }
  EXPECT_TRUE(program().Button(MainButton::Stop).control.FaceShown(Face::Gray));
  EXPECT_TRUE(window().ClearBlue);
}

TEST_F(ProgramRun, ReadOutsShowWholePulsesForXAndYInProgramMode) {
  // Positions are in units and shown times 3000. X at 1.0000001 gives 3000.0003 and is shown as
  // 3000, while Z with the same position keeps its fraction; Y at -0.5000001 becomes -1500.
  program().ArrangeReadPositions({1.0000001, -0.5000001, 1.0000001, 0.25}, {7, -8, 9, 10});
  Status(QMX_STOPPED);
  program().tmrEncoder_Timer();
  EXPECT_EQ(program().CommandText(), (std::array<std::string, 4>{"3000", "-1500", "3000.0003", "750"}));
  EXPECT_EQ(program().ActualText(), (std::array<std::string, 4>{"7", "-8", "9", "10"}));
  // The run and its trace get the same rounded pulses as the read-outs, not the raw position.
  EXPECT_EQ(program().CommandRun().CommandPulses(), (movanta::Point{3000, -1500}));
  EXPECT_EQ(program().CommandRun().TracePoint(), (movanta::Point{3000, -1500}));
}

TEST_F(ProgramRun, SoftwareLimitReactionOnceUntilReset) {
  // With the check on, only 0xF301 to 0xF303 cause a reaction; 0xF300 and 0xF304 lie just outside
  // on either side. The first case has a matching code but the check off.
  const struct {
    bool checks;
    int code;
    bool reacts;
  } cases[] = {{false, 0xF301, false}, {true, 0xF304, false}, {true, 0xF300, false},
               {true, 0xF301, true},   {true, 0xF302, true},   {true, 0xF303, true}};
  for (const auto& c : cases) {
    program().ArrangeSettings([&](movanta::Settings& s) { s.CheckOTY = c.checks ? 1 : 0; });
    Status(QMX_MOVING, c.code);
    recording_.Clear();
    const auto rows = program().StatusRows().size();
    program().tmrEncoder_Timer();
    const auto names = recording_.Names();
    // With the check off the error is not even asked for; with it on, once per tick.
    EXPECT_EQ(std::count(names.begin(), names.end(), "QMX_GetErrorCode"), c.checks ? 1 : 0) << c.code;
    EXPECT_EQ(std::count(names.begin(), names.end(), "QMX_AbortMotionEx"), c.reacts ? 1 : 0) << c.code;
    EXPECT_EQ(program().StatusRows().size(), rows + (c.reacts ? 1 : 0)) << c.code;
    if (c.reacts) {
      EXPECT_EQ(program().StatusRows().back(), "Over Software Limit ");
      EXPECT_TRUE(program().Button(MainButton::Stop).control.FaceShown(Face::Gray));
      EXPECT_TRUE(program().Button(MainButton::Reset).control.FaceShown(Face::Blue));
      // Once until Reset.
      program().tmrEncoder_Timer();
      // The library still answers the same error on this second tick, yet no second row is added.
      EXPECT_EQ(program().StatusRows().size(), rows + 1);
      // Reset clears the reported flag and the last code. The next case in the loop runs in the
      // same program and could not react without this.
      program().Press(MainButton::Reset);
      EXPECT_FALSE(program().LimitReported());
      EXPECT_EQ(program().LastErrorCode(), 0);
    }
  }
}

TEST_F(ProgramRun, ResetClearsTheTraceAndTheLimitBookkeeping) {
  // Gives the trace a point away from the origin, so that the check for an empty point after Reset
  // proves something.
  program().CommandRun().SetCommandPulses({5, 5});
  program().CommandRun().Tick();
  recording_.Clear();
  program().ArrangeLimitState(true, program().LastErrorCode());
  program().ButtonDown(MainButton::Reset);
  // Reset needs just this one library call, even with a limit already reported.
  EXPECT_EQ(recording_.Texts(), (std::vector<std::string>{"QMX_ResetMotion()"}));
  EXPECT_EQ(program().CommandRun().TracePoint(), movanta::Point{});
  // The face is gray while the button is held down and blue again once it is let go.
  EXPECT_TRUE(program().Button(MainButton::Reset).control.FaceShown(Face::Gray));
  program().ButtonUp(MainButton::Reset);
  EXPECT_TRUE(program().Button(MainButton::Reset).control.FaceShown(Face::Blue));
}

TEST_F(ProgramRun, HoldContinueAndAbortRows) {
  program().picCmdHold_MouseDown();
  program().picCmdConti_MouseDown();
  program().picCmdAbort_MouseDown();
  EXPECT_EQ(recording_.Texts(),
            (std::vector<std::string>{"QMX_HoldMotion(0)", "QMX_ContiMotion(0)", "QMX_AbortMotionEx(0, 0)"}));
  // Compares the last three rows only, because start-up may have left others before them.
  const auto& rows = program().StatusRows();
  EXPECT_EQ(std::vector<std::string>(rows.end() - 3, rows.end()),
            (std::vector<std::string>{" Jog Hold ... ", " Jog Continue ... ", " Jog Abort... "}));
  // Read after all three handlers have run, so these are the faces left by the whole sequence, not
  // by Hold alone.
  EXPECT_TRUE(program().Button(MainButton::Conti).control.FaceShown(Face::Gray));
  EXPECT_TRUE(program().Button(MainButton::Hold).control.FaceShown(Face::Blue));
}

TEST_F(ProgramRun, TheStatusListKeepsItsNewestRows) {
  // Appends five rows more than the list holds. Numbers 0 to 4 and anything older drop off the
  // front, which leaves 5 to 10004, with the selection on the last index, 9999.
  for (int i = 0; i < 10005; ++i) program().AppendStatus("Touch Positive Limit Switch " + std::to_string(i));
  ASSERT_EQ(program().StatusRows().size(), 10000u);
  EXPECT_EQ(program().StatusRows().front(), "Touch Positive Limit Switch 5");
  EXPECT_EQ(program().StatusRows().back(), "Touch Positive Limit Switch 10004");
  EXPECT_EQ(program().StatusSelected(), 9999);
}

}  // namespace
}  // namespace movanta_test
