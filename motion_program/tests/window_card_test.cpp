// The motion and I/O windows on the built library and the lockstep simulated
// card with its stage: operator input through the widgets, the program's
// timers ticking between the card's cycles, the stage moved onto its
// switches and sensors through the card's controls. Pictures of what the
// operator sees land in screenshots/motion_program/.
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "buttara/pic_command.h"
#include "card_fixture.h"
#include "io_status_window.h"
#include "main_window.h"
#include "motion_window.h"
#include "movanta/io_status_form.h"
#include "movanta/motion_form.h"
#include "movanta/program_window.h"
#include "program_window_view.h"
#include "parameter_window.h"
#include "platform/ui/testing/test_app.h"

namespace movanta_test {
namespace {

using movanta::HomeLamp;
using movanta::IoSignal;
using movanta::JogButton;
using movanta::LampFace;
using movanta::MainButton;
using movanta::ModeOption;
using movanta::MotionBox;
using movanta::MotionList;
using movanta::RowKind;

const bool kBusConfigured = UseBusConfig(MOVANTA_STAGE_CARD_INI);

// Cycles of 5 ms between ticks of the program's timers.
constexpr int kEncoderTickCycles = 40;  // 200 ms
constexpr int kHomeTickCycles = 20;     // 100 ms
constexpr int kRepeatTickCycles = 4;

// The main window's timers tick only when the test ticks them: their
// wall-clock events are dropped.
class TimerHold final : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    return event->type() == QEvent::Timer && qobject_cast<QTimer*>(watched) != nullptr &&
           dynamic_cast<movanta::views::MainWindow*>(watched->parent()) != nullptr;
  }
};

class WindowCard : public CardTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kBusConfigured);
    platform::ui::test_support::TestApp();
    CardTest::SetUp();
    // The stage is the process's: every test starts with the axes at 0.
    for (int i = 0; i < movanta::kAxes; ++i) bus().card(0).PushAxis(i, -bus().card(0).AxisPosition(i));
    window_ = std::make_unique<movanta::views::MainWindow>(program());
    QCoreApplication::instance()->installEventFilter(&hold_timers_);
    window_->Refresh();
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    ASSERT_NE(window_->ParameterView(), nullptr);
    Click(window_->ParameterView()->Apply());
    ASSERT_TRUE(program().SystemStarted());
    ASSERT_NE(window_->MotionView(), nullptr);
    MarkStage();
  }
  void TearDown() override {
    QCoreApplication::instance()->removeEventFilter(&hold_timers_);
    window_.reset();
    CardTest::TearDown();
  }

  movanta::views::MotionWindowView& view() { return *window_->MotionView(); }
  movanta::IoStatusForm& io() { return *program().IoStatusIfLoaded(); }

  void Click(QWidget* widget, QPoint at = {-1, -1}) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, at.x() < 0 ? widget->rect().center() : at);
    QCoreApplication::processEvents();
  }
  void Press(MainButton button) { Click(window_->ButtonWidget(button), QPoint(30, 15)); }
  void Option(ModeOption option) {
    QRadioButton* radio = view().OptionButton(option);
    Click(radio, QPoint(8, radio->height() / 2));
  }
  void Type(MotionBox box, const char* text) {
    QLineEdit* line = view().Edit(box)->Line();
    line->setFocus();
    line->selectAll();
    QTest::keyClicks(line, text);
  }
  void Choose(MotionList list, int index) {
    QComboBox* combo = view().Combo(list);
    combo->setCurrentIndex(index);
    emit combo->activated(index);
    QCoreApplication::processEvents();
  }
  void JogPress(JogButton button) {
    QTest::mousePress(view().JogWidget(button), Qt::LeftButton, {}, QPoint(20, 20));
    QCoreApplication::processEvents();
  }
  void JogRelease(JogButton button) {
    QTest::mouseRelease(view().JogWidget(button), Qt::LeftButton, {}, QPoint(20, 20));
    QCoreApplication::processEvents();
  }

  // Card cycles with the program's enabled timers ticking between them.
  void Cycles(int count) {
    for (int n = 0; n < count; ++n) {
      ASSERT_TRUE(bus().Advance(1));
      ++cycle_;
      movanta::Program& p = program();
      if (cycle_ % kRepeatTickCycles == 0 && p.RepeatTimer().enabled) p.tmrRepeat_Timer();
      if (cycle_ % kHomeTickCycles == 0 && p.HomeTimer().enabled) p.tmrHome_Timer();
      if (cycle_ % kEncoderTickCycles == 0) {
        if (p.EncoderTimer().enabled) p.tmrEncoder_Timer();
        if (p.StatusTimer().enabled) p.tmrStatus_Timer();
        window_->Refresh();
      }
    }
  }
  // Runs until the group stands, then one more tick of the timers.
  void RunToRest(int limit = 40000) {
    Cycles(5);
    for (int n = 0; n < limit && loaded_.QMX_GetMotionStatus(movanta::kGroup) != QMX_STOPPED; ++n) Cycles(1);
    EXPECT_EQ(loaded_.QMX_GetMotionStatus(movanta::kGroup), QMX_STOPPED);
    Cycles(kEncoderTickCycles);
  }
  void Picture(QWidget& widget, const std::string& name) {
    window_->Refresh();
    QCoreApplication::processEvents();
    EXPECT_FALSE(platform::ui::test_support::SaveWidgetPng(widget, "motion_program/" + name).empty()) << name;
  }
  std::size_t Rows(const std::string& text) const {
    const auto& rows = program_->StatusRows();
    return static_cast<std::size_t>(std::count(rows.begin(), rows.end(), text));
  }
  // Moves the stage by hand to a position.
  void PutAxis(int axis, std::int64_t position) {
    bus().card(0).PushAxis(axis, position - bus().card(0).AxisPosition(axis));
  }
  bool ShowsGray(MainButton button) const {
    return !window_->ButtonWidget(button)->FacePane(buttara::Face::Gray)->isHidden();
  }
  // Stop and the read-outs on screen, in the window that was up.
  void ExpectStopAndReadOutsShown() {
    EXPECT_TRUE(window_->ButtonWidget(MainButton::Stop)->isVisible());
    EXPECT_TRUE(window_->CoolBar2()->isVisible());
    EXPECT_FALSE(program().ParameterWindowOpen());
  }
  // Presses every toolbar and motion-column button that would hide Stop or
  // zero the counters while axes move (each on its gray face but Exit): none
  // acts, the axis runs on past where it was and its counters keep counting.
  void ExpectPressesWhileMovingDoNothing(bool program_window) {
    for (MainButton b :
         {MainButton::Parameter, MainButton::Motion, MainButton::Testing, MainButton::Reset, MainButton::Exit}) {
      SCOPED_TRACE(movanta::ButtonCaption(b));
      if (b != MainButton::Exit) {
        ASSERT_TRUE(ShowsGray(b));
      }
      const std::size_t rows = program().StatusRows().size();
      const std::int64_t before = StageMoved(0);
      const double command_before = PulsePositions()[0];
      Press(b);
      EXPECT_FALSE(program().Ended());
      EXPECT_EQ(program().StatusRows().size(), rows);
      EXPECT_EQ(program().ProgramWindowOpen(), program_window);
      EXPECT_EQ(program().MotionWindowOpen(), !program_window);
      ExpectStopAndReadOutsShown();
      Cycles(kEncoderTickCycles);
      EXPECT_GT(StageMoved(0), before);
      EXPECT_GT(PulsePositions()[0], command_before) << "the counters were not zeroed";
      EXPECT_NE(program().CommandText()[0], "0");
    }
  }
  // Which of the buttons pressed while moving show their gray face.
  std::vector<bool> GrayFaces() const {
    std::vector<bool> gray;
    for (MainButton b :
         {MainButton::Parameter, MainButton::Motion, MainButton::Testing, MainButton::Reset, MainButton::Exit}) {
      gray.push_back(ShowsGray(b));
    }
    return gray;
  }
  // Stop: X stands short of its target and stays there.
  std::int64_t StopShortOf(std::int64_t target) {
    Press(MainButton::Stop);
    RunToRest();
    const std::int64_t stopped = StageMoved(0);
    EXPECT_LT(stopped, target);
    Cycles(200);
    EXPECT_EQ(StageMoved(0), stopped);
    return stopped;
  }

  TimerHold hold_timers_;
  std::unique_ptr<movanta::views::MainWindow> window_;
  std::uint64_t cycle_ = 0;
};

TEST_F(WindowCard, LineMovesThereAndBackInRelativeThenAbsoluteMode) {
  Type(MotionBox::DestX, "30000");
  Type(MotionBox::Speed, "10000");
  Press(MainButton::Run);
  RunToRest();
  EXPECT_EQ(StageMoved(0), 30000);
  EXPECT_EQ(StageMoved(1), 0);
  EXPECT_EQ(bus().card(0).EncoderCount(0), 30000);
  EXPECT_EQ(program().CommandText()[0], "30000");
  EXPECT_EQ(program().ActualText()[0], "30000");
  Picture(*window_, "main_window_after_a_line_move.png");

  Choose(MotionList::CoordinateMode, 1);  // "Absoulte"
  Type(MotionBox::DestX, "0");
  Press(MainButton::Run);
  RunToRest();
  EXPECT_EQ(StageMoved(0), 0);
  EXPECT_EQ(program().CommandText()[0], "0");
  EXPECT_TRUE(window_->ButtonWidget(MainButton::Run)->picBlue());
  EXPECT_TRUE(view().OptionButton(ModeOption::Jog)->isEnabled());
  Picture(view(), "motion_window_line_mode.png");
}

TEST_F(WindowCard, RepeatUntickedAfterThreePairsRestsAtItsStart) {
  Type(MotionBox::DestX, "4000");
  Type(MotionBox::DestY, "-2000");
  Type(MotionBox::Speed, "40000");
  Click(view().Repeat());
  ASSERT_TRUE(program().LineMove().Repeat());
  Press(MainButton::Run);
  ASSERT_TRUE(program().RepeatRefilling());
  // Three pairs out and back: three returns to the start.
  int returns = 0;
  bool away = false;
  for (int n = 0; n < 20000 && returns < 3; ++n) {
    Cycles(1);
    const bool at_start = StageMoved(0) == 0 && StageMoved(1) == 0;
    if (!at_start) away = true;
    if (at_start && away) {
      ++returns;
      away = false;
    }
  }
  ASSERT_EQ(returns, 3);
  Click(view().Repeat());
  EXPECT_FALSE(program().LineMove().Repeat());
  RunToRest();
  EXPECT_FALSE(program().RepeatRefilling());
  EXPECT_EQ(StageMoved(0), 0);
  EXPECT_EQ(StageMoved(1), 0);
}

TEST_F(WindowCard, StopMidMoveStops) {
  Type(MotionBox::DestX, "100000");
  Type(MotionBox::Speed, "10000");
  Press(MainButton::Run);
  Cycles(200);
  Press(MainButton::Stop);
  RunToRest();
  const std::int64_t stopped = StageMoved(0);
  EXPECT_GT(stopped, 0);
  EXPECT_LT(stopped, 100000);
  Cycles(200);
  EXPECT_EQ(StageMoved(0), stopped);
  EXPECT_EQ(program().StatusRows().back(), " Stop Motion ... ");
}

TEST_F(WindowCard, GrayButtonsThatWouldHideStopDoNothingDuringALineMoveAndStopStops) {
  Type(MotionBox::DestX, "30000");
  Type(MotionBox::Speed, "5000");
  const std::vector<bool> faces_at_rest = GrayFaces();
  Press(MainButton::Run);
  Cycles(200);  // 1 s
  ExpectPressesWhileMovingDoNothing(false);
  Picture(*window_, "gray_buttons_pressed_during_a_line_move.png");
  const std::int64_t stopped = StopShortOf(30000);
  EXPECT_EQ(program().CommandText()[0], std::to_string(stopped));
  // The refused presses left no face behind: each shows the face of its
  // state at rest again, Exit its blue one.
  EXPECT_EQ(GrayFaces(), faces_at_rest);
  EXPECT_FALSE(ShowsGray(MainButton::Exit));
  // At rest the same buttons act again.
  Press(MainButton::Parameter);
  EXPECT_TRUE(program().ParameterWindowOpen());
}

TEST_F(WindowCard, GrayButtonsDoNothingDuringAProgramRunAndStopEndsIt) {
  Press(MainButton::Testing);
  ASSERT_TRUE(program().ProgramWindowOpen());
  movanta::ProgramWindow* rows = program().ProgramWindowIfLoaded();
  ASSERT_NE(rows, nullptr);
  for (int n = 0; n < 2; ++n) {
    rows->Append({.Kind = RowKind::Line, .Speed = 5000, .DestX = 15000}, "Line X 15000");
  }
  window_->Refresh();
  const std::vector<bool> faces_at_rest = GrayFaces();
  Press(MainButton::Run);
  Cycles(200);
  ASSERT_TRUE(program().ProgramRunning());
  ExpectPressesWhileMovingDoNothing(true);
  EXPECT_TRUE(program().ProgramRunning());
  EXPECT_TRUE(window_->ProgramView()->isVisible());
  Picture(*window_, "gray_buttons_pressed_during_a_program_run.png");
  StopShortOf(30000);
  EXPECT_FALSE(program().ProgramRunning());
  EXPECT_EQ(GrayFaces(), faces_at_rest);
  EXPECT_FALSE(ShowsGray(MainButton::Exit));
}

// After a move stopped on the + switch the group holds the error: the next
// move and a jog away are refused, each with a box that says Reset frees
// the axis and zeroes the counters; the switch rows go on; after Reset the
// jog away runs.
TEST_F(WindowCard, AMoveOrJogRefusedAfterALimitSwitchStopIsSaidInABox) {
  ASSERT_EQ(program().settings().CheckLimitSwitchMode, 0) << "Direction-Sensitive";
  Type(MotionBox::DestX, "100000");
  Type(MotionBox::Speed, "40000");
  Press(MainButton::Run);
  RunToRest();
  const std::int64_t at_switch = StageMoved(0);
  ASSERT_GE(at_switch, 90000);
  ASSERT_LT(at_switch, 100000);
  const std::size_t boxes = messages_.Shown().size();

  Type(MotionBox::DestX, "-10000");
  Press(MainButton::Run);
  ASSERT_EQ(messages_.Shown().size(), boxes + 1);
  const std::string said = messages_.Shown().back().text;
  EXPECT_EQ(said.rfind("The line move was refused: axis X stopped at its + (positive) limit switch", 0), 0u) << said;
  EXPECT_NE(said.find("Press Reset to free the axes"), std::string::npos) << said;
  EXPECT_NE(said.find("Command and Actual counters of every axis to 0"), std::string::npos) << said;
  const std::size_t touches = Rows("Touch Positive Limit Switch ");
  Cycles(kEncoderTickCycles);
  EXPECT_GT(Rows("Touch Positive Limit Switch "), touches) << "the switch rows go on";
  EXPECT_EQ(StageMoved(0), at_switch);

  Option(ModeOption::Jog);
  Type(MotionBox::JogSpeed, "30000");
  Type(MotionBox::JogDistance, "5000");
  Choose(MotionList::Axis, 0);
  JogPress(JogButton::Negative);
  JogRelease(JogButton::Negative);
  ASSERT_EQ(messages_.Shown().size(), boxes + 2);
  EXPECT_EQ(messages_.Shown().back().text.rfind("The jog was refused: axis X stopped at its + (positive) limit switch",
                                                0),
            0u)
      << messages_.Shown().back().text;
  Cycles(kEncoderTickCycles);
  EXPECT_EQ(StageMoved(0), at_switch);
  Picture(*window_, "move_refused_after_a_limit_stop.png");

  // A homing is refused the same way, in the same box: its status row
  // would soon scroll away under the switch rows.
  Option(ModeOption::Home);
  Choose(movanta::HomeOrderList(0), 1);
  Press(MainButton::Run);
  EXPECT_EQ(messages_.Shown().size(), boxes + 3);
  EXPECT_EQ(messages_.Shown().back().caption, "Move Refused");
  EXPECT_EQ(messages_.Shown().back().text.rfind(
                "The homing was refused: axis X stopped at its + (positive) limit switch (error 0xF701)", 0),
            0u)
      << messages_.Shown().back().text;
  Cycles(kEncoderTickCycles);
  EXPECT_EQ(StageMoved(0), at_switch);
  EXPECT_EQ(io().HomeLampShown(), HomeLamp::Idle);
  Option(ModeOption::Jog);

  Press(MainButton::Reset);
  Cycles(kEncoderTickCycles);
  EXPECT_EQ(PulsePositions()[0], 0) << "Reset zeroed the counters";
  JogPress(JogButton::Negative);
  JogRelease(JogButton::Negative);
  RunToRest();
  EXPECT_EQ(StageMoved(0), at_switch - 5000);
  EXPECT_EQ(messages_.Shown().size(), boxes + 3);
}

// The program window's read-outs after Parameter: the position timer runs
// again with the window, so they show the reset counters, not the last
// position read before Parameter.
TEST_F(WindowCard, ReadOutsFollowTheCardAfterParameterAndTesting) {
  Type(MotionBox::DestX, "30000");
  Type(MotionBox::Speed, "40000");
  Press(MainButton::Run);
  RunToRest();
  ASSERT_EQ(program().CommandText()[0], "30000");
  Press(MainButton::Parameter);
  Press(MainButton::Testing);
  ASSERT_TRUE(program().ProgramWindowOpen());
  Cycles(kEncoderTickCycles);
  EXPECT_TRUE(program().EncoderTimer().enabled);
  EXPECT_EQ(PulsePositions()[0], 0) << "Testing resets the counters";
  EXPECT_EQ(program().CommandText()[0], "0");
}

TEST_F(WindowCard, DistanceAndContinuousJogs) {
  Option(ModeOption::Jog);
  ASSERT_EQ(program().RunMode(), movanta::RunModes::Jog);
  Picture(view(), "motion_window_jog_mode.png");
  Type(MotionBox::JogSpeed, "30000");
  Type(MotionBox::JogDistance, "5000");
  Choose(MotionList::Axis, 1);
  JogPress(JogButton::Positive);
  JogRelease(JogButton::Positive);
  EXPECT_FALSE(view().JogWidget(JogButton::Negative)->isEnabled());
  RunToRest();
  EXPECT_EQ(StageMoved(1), 5000);
  EXPECT_EQ(StageMoved(0), 0);
  EXPECT_TRUE(view().JogWidget(JogButton::Positive)->isEnabled()) << "the tick found the group stopped";

  // Continuous: the release stops it.
  Choose(MotionList::JogMode, 1);
  MarkStage();
  JogPress(JogButton::Negative);
  Cycles(300);
  EXPECT_LT(StageMoved(1), 0);
  JogRelease(JogButton::Negative);
  RunToRest();
  const std::int64_t released_at = StageMoved(1);
  Cycles(200);
  EXPECT_EQ(StageMoved(1), released_at);

  // A release lost to the window's deactivation stops it as well.
  Choose(MotionList::Axis, 0);
  MarkStage();
  JogPress(JogButton::Positive);
  Cycles(300);
  EXPECT_GT(StageMoved(0), 0);
  QEvent deactivate(QEvent::WindowDeactivate);
  QCoreApplication::sendEvent(view().JogWidget(JogButton::Positive), &deactivate);
  QCoreApplication::processEvents();
  EXPECT_FALSE(program().MotionIfLoaded()->JogHeld());
  RunToRest();
  const std::int64_t lost_at = StageMoved(0);
  Cycles(200);
  EXPECT_EQ(StageMoved(0), lost_at);
  JogRelease(JogButton::Positive);  // the late release changes nothing
  Cycles(100);
  EXPECT_EQ(StageMoved(0), lost_at);
}

TEST_F(WindowCard, HoldThenContinueAndHoldThenAbortDuringADistanceJog) {
  Option(ModeOption::Jog);
  Type(MotionBox::JogSpeed, "30000");
  Type(MotionBox::JogDistance, "60000");
  Choose(MotionList::Axis, 0);
  JogPress(JogButton::Positive);
  JogRelease(JogButton::Positive);
  Cycles(60);
  Press(MainButton::Hold);
  Cycles(200);
  const std::int64_t held_at = StageMoved(0);
  Cycles(100);
  EXPECT_EQ(StageMoved(0), held_at);
  EXPECT_GT(held_at, 0);
  EXPECT_LT(held_at, 60000);
  Press(MainButton::Conti);
  RunToRest();
  EXPECT_EQ(StageMoved(0), 60000);
  PutAxis(0, 0);

  Choose(MotionList::Axis, 0);
  MarkStage();
  JogPress(JogButton::Positive);
  JogRelease(JogButton::Positive);
  Cycles(60);
  Press(MainButton::Hold);
  Cycles(50);
  Press(MainButton::Abort);
  RunToRest();
  const std::int64_t aborted_at = StageMoved(0);
  EXPECT_GT(aborted_at, 0);
  EXPECT_LT(aborted_at, 60000);
  EXPECT_EQ(program().StatusRows().back(), " Jog Abort... ");
  EXPECT_TRUE(view().JogWidget(JogButton::Negative)->isEnabled());
}

TEST_F(WindowCard, HomingXThenYOntoTheSensors) {
  PutAxis(0, 6000);
  PutAxis(1, 7000);
  Option(ModeOption::Home);
  Choose(movanta::HomeOrderList(0), 1);  // "0"
  Choose(movanta::HomeOrderList(1), 2);  // "1"
  Type(movanta::HomeSpeedBox(0), "4000");
  Type(movanta::HomeSpeedBox(1), "4000");
  Picture(view(), "motion_window_home_mode.png");
  Press(MainButton::Run);
  EXPECT_EQ(io().HomeLampShown(), HomeLamp::Homing);
  EXPECT_FALSE(view().Edit(movanta::HomeSpeedBox(0))->isEnabled());
  for (int n = 0; n < 40000 && program().HomeTimer().enabled; ++n) Cycles(1);
  Cycles(kEncoderTickCycles);
  EXPECT_EQ(Rows(" Home Finish ... "), 1u);
  EXPECT_EQ(io().HomeLampShown(), HomeLamp::Finished);
  EXPECT_TRUE(view().Edit(movanta::HomeSpeedBox(0))->isEnabled());
  EXPECT_TRUE(view().Combo(movanta::HomeOrderList(1))->isEnabled());
  EXPECT_TRUE(view().OptionButton(ModeOption::Jog)->isEnabled());
  EXPECT_TRUE(window_->ButtonWidget(MainButton::Run)->picBlue());
  // Home type "Normal" with both directions 0 is the library's mode 0: the
  // first index mark beyond the sensor's far edge (12000; marks at 500 +
  // k x 1000), within the library's tolerance; the origin is there.
  for (int axis : {0, 1}) {
    SCOPED_TRACE(axis);
    const std::int64_t end = bus().card(0).AxisPosition(axis);
    EXPECT_NEAR(end, 12500, 4);
    EXPECT_EQ(bus().card(0).OutputCounter(axis), 0);
  }
  EXPECT_EQ(bus().card(0).AxisPosition(2), 0) << "Z was not homed";
}

// Home type Normal searching in + from beyond the sensor: the axis meets the
// + limit switch (90000) first, stops there and the run fails, reported
// once; the program is out of the homing run, with Run offered again.
TEST_F(WindowCard, HomingStartedBeyondTheSensorEndsAtTheLimitSwitch) {
  PutAxis(0, 19584);
  Option(ModeOption::Home);
  Choose(movanta::HomeOrderList(0), 1);
  Type(movanta::HomeSpeedBox(0), "20000");
  Press(MainButton::Run);
  for (int n = 0; n < 40000 && program().HomeTimer().enabled; ++n) Cycles(1);
  ASSERT_FALSE(program().HomeTimer().enabled);
  const std::int64_t end = bus().card(0).AxisPosition(0);
  EXPECT_GE(end, 90000);
  EXPECT_LE(end, 90000 + 2000) << "stopped at the switch, not past it";
  Cycles(200);
  EXPECT_EQ(bus().card(0).AxisPosition(0), end);
  EXPECT_EQ(Rows(" Home Failed: -14 "), 1u);
  EXPECT_EQ(Rows(" Home Finish ... "), 0u);
  EXPECT_EQ(io().HomeLampShown(), HomeLamp::Idle);
  EXPECT_TRUE(window_->ButtonWidget(MainButton::Run)->picBlue());
  EXPECT_TRUE(view().OptionButton(ModeOption::Jog)->isEnabled());
  EXPECT_TRUE(view().Combo(movanta::HomeOrderList(0))->isEnabled());
  Picture(*window_, "home_failed_at_limit.png");
}

// After Hold and Continue in a distance jog Abort shows gray; a press on it
// still stops the jog.
TEST_F(WindowCard, AGrayAbortStillStopsADistanceJog) {
  Option(ModeOption::Jog);
  Type(MotionBox::JogSpeed, "30000");
  Type(MotionBox::JogDistance, "60000");
  Choose(MotionList::Axis, 0);
  JogPress(JogButton::Positive);
  JogRelease(JogButton::Positive);
  Cycles(60);
  Press(MainButton::Hold);
  Cycles(50);
  Press(MainButton::Conti);
  Cycles(20);
  ASSERT_TRUE(program().Button(MainButton::Abort).control.FaceShown(buttara::Face::Gray));
  ASSERT_FALSE(window_->ButtonWidget(MainButton::Abort)->FacePane(buttara::Face::Gray)->isHidden());
  Press(MainButton::Abort);
  EXPECT_EQ(program().StatusRows().back(), " Jog Abort... ");
  RunToRest();
  const std::int64_t aborted_at = StageMoved(0);
  EXPECT_GT(aborted_at, 0);
  EXPECT_LT(aborted_at, 60000);
}

// A re-apply reloads the motion window in line-move mode: the home group
// stays disabled although an axis has a home order.
TEST_F(WindowCard, AReapplyKeepsTheHomeGroupDisabledInLineMoveMode) {
  Option(ModeOption::Home);
  Choose(movanta::HomeOrderList(0), 1);
  Option(ModeOption::GeneralMotion);
  ASSERT_FALSE(view().Edit(movanta::HomeSpeedBox(0))->isEnabled());
  Press(MainButton::Parameter);
  ASSERT_NE(window_->ParameterView(), nullptr);
  Click(window_->ParameterView()->Apply());
  ASSERT_NE(window_->MotionView(), nullptr);
  for (int i = 0; i < movanta::kAxes; ++i) {
    EXPECT_FALSE(view().Edit(movanta::HomeSpeedBox(i))->isEnabled()) << i;
    EXPECT_FALSE(view().Combo(movanta::HomeOrderList(i))->isEnabled()) << i;
  }
  EXPECT_EQ(program().Homing().Orders()[0], 0);
}

TEST_F(WindowCard, StopDuringHomingLogsHomeStop) {
  PutAxis(0, 6000);
  Option(ModeOption::Home);
  Choose(movanta::HomeOrderList(0), 1);
  Type(movanta::HomeSpeedBox(0), "20000");
  MarkStage();
  Press(MainButton::Run);
  Cycles(40);
  EXPECT_NE(StageMoved(0), 0);
  Press(MainButton::Stop);
  EXPECT_EQ(program().StatusRows().back(), " Home Stop ... ");
  Cycles(100);
  const std::int64_t stopped = StageMoved(0);
  Cycles(100);
  EXPECT_EQ(StageMoved(0), stopped);
  EXPECT_TRUE(view().Combo(movanta::HomeOrderList(0))->isEnabled());
  // A stopped homing reads as stopped: no finish, the lamp idle, Run again.
  EXPECT_FALSE(program().HomeTimer().enabled);
  EXPECT_EQ(Rows(" Home Finish ... "), 0u);
  EXPECT_EQ(program().StatusRows().back(), " Home Stop ... ");
  EXPECT_EQ(io().HomeLampShown(), HomeLamp::Idle);
  EXPECT_TRUE(window_->ButtonWidget(MainButton::Run)->picBlue());
}

// Two quick presses of Stop within one tick of the homing's watch: the
// second abort finds no homing running; the run still reads as stopped.
TEST_F(WindowCard, StopPressedTwiceQuicklyDuringHomingReadsHomeStop) {
  PutAxis(0, 6000);
  Option(ModeOption::Home);
  Choose(movanta::HomeOrderList(0), 1);
  Type(movanta::HomeSpeedBox(0), "20000");
  MarkStage();
  Press(MainButton::Run);
  Cycles(40);
  ASSERT_NE(StageMoved(0), 0);
  Press(MainButton::Stop);
  Press(MainButton::Stop);
  Cycles(200);
  const std::int64_t stopped = StageMoved(0);
  Cycles(100);
  EXPECT_EQ(StageMoved(0), stopped);
  EXPECT_FALSE(program().HomeTimer().enabled);
  EXPECT_EQ(Rows(" Home Finish ... "), 0u);
  EXPECT_EQ(program().StatusRows().back(), " Home Stop ... ");
  EXPECT_EQ(io().HomeLampShown(), HomeLamp::Idle);
  EXPECT_TRUE(window_->ButtonWidget(MainButton::Run)->picBlue());
}

TEST_F(WindowCard, LampsFollowTheInputsWithinOneStatusTick) {
  movanta::views::IoStatusWindow* lamps_view = window_->IoView();
  ASSERT_NE(lamps_view, nullptr);
  // The library reads the inputs in its cycle.
  const auto tick = [&] {
    ASSERT_TRUE(bus().Advance(2));
    program().tmrStatus_Timer();
    window_->Refresh();
  };
  tick();
  for (IoSignal s : {IoSignal::OverTravelPlus, IoSignal::OverTravelMinus, IoSignal::HomeSensor}) {
    EXPECT_EQ(io().Lamp(s, 2).Shown(), LampFace::Off);
  }
  PutAxis(2, 90500);
  tick();
  EXPECT_EQ(io().Lamp(IoSignal::OverTravelPlus, 2).Shown(), LampFace::On);
  EXPECT_EQ(program().StatusRows().back(), "Touch Positive Limit Switch ");
  PutAxis(2, -90500);
  tick();
  EXPECT_EQ(io().Lamp(IoSignal::OverTravelPlus, 2).Shown(), LampFace::Off);
  EXPECT_EQ(io().Lamp(IoSignal::OverTravelMinus, 2).Shown(), LampFace::On);
  EXPECT_EQ(program().StatusRows().back(), "Touch Negative Limit Switch ");
  PutAxis(2, 0);
  PutAxis(3, 11000);
  tick();
  EXPECT_EQ(io().Lamp(IoSignal::HomeSensor, 3).Shown(), LampFace::On);
  EXPECT_EQ(io().Lamp(IoSignal::OverTravelMinus, 2).Shown(), LampFace::Off);
  bus().card(0).PressEmergencyStop(true);
  tick();
  EXPECT_EQ(io().Lamp(IoSignal::EmergencyStop, 0).Shown(), LampFace::On);
  bus().card(0).PressEmergencyStop(false);
  tick();
  EXPECT_EQ(io().Lamp(IoSignal::EmergencyStop, 0).Shown(), LampFace::Off);

  // A click on axis 1's home lamp inverts its logic: the next tick shows
  // the sensor, which the stage does not touch, as active.
  PutAxis(3, 0);
  ASSERT_EQ(io().Lamp(IoSignal::HomeSensor, 1).Shown(), LampFace::Off);
  Click(lamps_view->Lamp(IoSignal::HomeSensor, 1));
  EXPECT_EQ(program().settings().SensorMode[1], 1);
  EXPECT_EQ(io().Lamp(IoSignal::HomeSensor, 1).Shown(), LampFace::Off);
  tick();
  EXPECT_EQ(io().Lamp(IoSignal::HomeSensor, 1).Shown(), LampFace::On);

  // The output lamps switch the card's outputs.
  Click(lamps_view->Lamp(IoSignal::ServoOn, 2));
  EXPECT_TRUE(bus().card(0).ServoOn(2));
  EXPECT_EQ(io().Lamp(IoSignal::ServoOn, 2).Shown(), LampFace::On);
  Click(lamps_view->Lamp(IoSignal::PositionReady, 0));
  EXPECT_TRUE(bus().card(0).PositionReady());
  Click(lamps_view->Lamp(IoSignal::ServoOn, 2));
  EXPECT_FALSE(bus().card(0).ServoOn(2));
  Click(lamps_view->Lamp(IoSignal::PositionReady, 0));
  EXPECT_FALSE(bus().card(0).PositionReady());
}

TEST_F(WindowCard, IoWindowWithALimitTheEmergencyStopAndTheHomingLamp) {
  Option(ModeOption::Home);
  Choose(movanta::HomeOrderList(0), 1);
  Type(movanta::HomeSpeedBox(0), "20000");
  Click(window_->IoView()->Lamp(IoSignal::ServoOn, 0));
  PutAxis(1, 90500);
  Press(MainButton::Run);
  bus().card(0).PressEmergencyStop(true);
  ASSERT_TRUE(bus().Advance(2));
  program().tmrStatus_Timer();
  EXPECT_EQ(io().HomeLampShown(), HomeLamp::Homing);
  EXPECT_EQ(io().Lamp(IoSignal::EmergencyStop, 0).Shown(), LampFace::On);
  EXPECT_EQ(io().Lamp(IoSignal::OverTravelPlus, 1).Shown(), LampFace::On);
  Picture(*window_->IoView(), "io_window_limit_estop_homing.png");
  bus().card(0).PressEmergencyStop(false);
  Press(MainButton::Stop);
  PutAxis(1, 0);
  Click(window_->IoView()->Lamp(IoSignal::ServoOn, 0));
}

}  // namespace
}  // namespace movanta_test
