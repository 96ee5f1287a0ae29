// The motion window's model on the recording library: the load per
// remembered option, the box rules, the jog ratio, home orders and the home
// speed check, the Repeat check, the jog buttons, and every hover text.
#include "movanta/io_status_form.h"
#include "movanta/motion_form.h"
#include "program_fixture.h"

namespace movanta_test {
namespace {

using buttara::Face;
using movanta::BoxColour;
using movanta::JogButton;
using movanta::MainButton;
using movanta::ModeOption;
using movanta::MotionBox;
using movanta::MotionList;
using movanta::MotionOptions;
using movanta::RunModes;

// Works the motion window through its boxes, lists, options and jog buttons and compares the
// outcome in the line move, jog and homing objects, the status rows and the recorded library
// calls. SetUp leaves the window loaded and the recording empty, so a test sees only the calls
// that follow. Typed values are kept outside the window, and Reopen builds on that to test a load
// with prepared values. Tests often click an option first, because it decides which controls are
// enabled.
class MotionWindow : public ProgramTest {
 protected:
  void SetUp() override {
    Start();
    Apply();
    ASSERT_NE(program().MotionIfLoaded(), nullptr);
    recording_.Clear();
  }
  // Fetched anew on each use, since Reopen releases the window and loads another; do not keep the
  // reference across a Reopen.
  movanta::MotionForm& motion() { return *program().MotionIfLoaded(); }
  // Closes the window (Testing) and opens it again (Motion): a fresh load.
  void Reopen() {
    program().Press(MainButton::Testing);
    program().ReleaseClosedWindows();
    recording_.Clear();
    program().Press(MainButton::Motion);
  }
  // Counts exact matches over the whole log, because another row may follow the one looked for and
  // a look at the last row would miss it.
  std::size_t Rows(const std::string& text) const {
    const auto& rows = program_->StatusRows();
    return static_cast<std::size_t>(std::count(rows.begin(), rows.end(), text));
  }
};

// With None remembered the window falls back to the line move. SelectMode is given the current run
// mode, so only the remembered option changes and the load itself has to bring the mode round.
TEST_F(MotionWindow, LoadChoosesTheRememberedOptionAndItsButtons) {
  struct Case {
    MotionOptions remembered;
    ModeOption selected;
    RunModes mode;
    bool run_stop;  // else Hold, Continue and Abort
  } cases[] = {
      {MotionOptions::None, ModeOption::GeneralMotion, RunModes::LineMove, true},
      {MotionOptions::GeneralMotion, ModeOption::GeneralMotion, RunModes::LineMove, true},
      {MotionOptions::Jog, ModeOption::Jog, RunModes::Jog, false},
      {MotionOptions::Home, ModeOption::Home, RunModes::Home, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.remembered));
    program().SelectMode(program().RunMode(), c.remembered);
    Reopen();
    for (ModeOption o : {ModeOption::GeneralMotion, ModeOption::Jog, ModeOption::Home}) {
      EXPECT_EQ(motion().Option(o).selected, o == c.selected);
      EXPECT_TRUE(motion().Option(o).enabled);
    }
    EXPECT_EQ(program().RunMode(), c.mode);
    // The cast holds because these options and their run modes share numbers; a change to either
    // enum must keep that.
    EXPECT_EQ(program().MotionOption(), static_cast<MotionOptions>(c.mode));
    EXPECT_EQ(program().Button(MainButton::Run).visible, c.run_stop);
    EXPECT_EQ(program().Button(MainButton::Stop).visible, c.run_stop);
    EXPECT_EQ(program().Button(MainButton::Hold).visible, !c.run_stop);
    EXPECT_EQ(program().Button(MainButton::Abort).visible, !c.run_stop);
    if (c.run_stop) {
      EXPECT_TRUE(program().Button(MainButton::Stop).control.FaceShown(Face::Gray));
    }
    if (c.mode == RunModes::Home) {
      EXPECT_TRUE(program().Button(MainButton::Run).control.FaceShown(Face::Blue));
    }
    if (c.mode == RunModes::Jog) {
      EXPECT_TRUE(program().Button(MainButton::Hold).control.FaceShown(Face::Gray));
    }
    EXPECT_EQ(program().EncoderTimer().interval_ms, 200);
    EXPECT_TRUE(program().EncoderTimer().enabled);
    EXPECT_NE(program().IoStatusIfLoaded(), nullptr);
  }
}

// The whole list is compared, so order and number of calls both count, including the coordinate
// call that is expected twice. Curve entry 0 is sent as 84 and entry 1 as 83. Each case gives
// acceleration and deceleration opposite curves, which would expose a mix-up of the two. In the
// first case the times differ as well: 12 ms makes 2 steps and 13 ms makes 3.
TEST_F(MotionWindow, LoadAppliesTheCoordinateModeAndTheAccelerationSettings) {
  struct Case {
    std::int16_t coordinate;
    std::int16_t acc_curve, dec_curve;
    std::int32_t acc_time, dec_time;
    std::vector<std::string> calls;
  } cases[] = {
      {0, 0, 1, 12, 13,
       {"QMX_SetIncrease(0)", "QMX_SetIncrease(0)", "QMX_SetAccStep(2, 0)", "QMX_SetDecStep(3, 0)",
        "QMX_SetAccType(84, 0)", "QMX_SetDecType(83, 0)"}},
      // The design text's time is applied too.
      {1, 1, 0, 150, 150,
       {"QMX_SetAbsolute(0)", "QMX_SetAbsolute(0)", "QMX_SetAccStep(30, 0)", "QMX_SetDecStep(30, 0)",
        "QMX_SetAccType(83, 0)", "QMX_SetDecType(84, 0)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.acc_time);
    program().ArrangeSettings([&](movanta::Settings& s) {
      s.CoordinateMode = c.coordinate;
      s.AccelerationCurve = c.acc_curve;
      s.DecelerationCurve = c.dec_curve;
      s.AccTime = c.acc_time;
      s.DecTime = c.dec_time;
    });
    Reopen();
    EXPECT_EQ(recording_.Texts(), c.calls);
    EXPECT_EQ(motion().List(MotionList::CoordinateMode).index, c.coordinate);
    EXPECT_EQ(motion().List(MotionList::CoordinateMode).tool_tip, c.coordinate == 0 ? "QMX_SetIncrease" : "QMX_SetAbsolute");
    EXPECT_EQ(motion().Box(MotionBox::AccTime).text, std::to_string(c.acc_time));
  }
}

// The order of the entries matters. Repeat is ticked first, while line mode is on, because the
// check ignores clicks in jog and home mode; the jog and home values follow once their option is
// clicked.
TEST_F(MotionWindow, ValuesOutliveTheWindow) {
  motion().SetText(MotionBox::Speed, "12000");
  motion().SetText(MotionBox::DestX, "-500");
  motion().SetText(MotionBox::DestY, "700");
  motion().SetText(MotionBox::DestZ, "9");
  motion().chkRepeat_MouseDown();
  motion().SetText(MotionBox::Delay, "3");
  motion().ClickOption(ModeOption::Jog);
  motion().SetText(MotionBox::JogSpeed, "3000");
  motion().SetText(MotionBox::JogDistance, "4500");
  motion().LostFocus(MotionBox::JogDistance);
  motion().ClickOption(ModeOption::Home);
  motion().SelectIndex(movanta::HomeOrderList(1), 2);
  motion().SetText(movanta::HomeSpeedBox(1), "900");
  // Line mode has to be remembered before the window reopens, as the Repeat check shows its tick
  // only there.
  program().SelectMode(program().RunMode(), MotionOptions::GeneralMotion);
  Reopen();
  // Home speed 0 was not typed in; its 300 shows that the 900 went to axis 1 alone.
  const std::pair<MotionBox, const char*> expected[] = {
      {MotionBox::Speed, "12000"},   {MotionBox::DestX, "-500"},       {MotionBox::DestY, "700"},
      {MotionBox::DestZ, "9"},       {MotionBox::Delay, "3"},          {MotionBox::JogSpeed, "3000"},
      {MotionBox::JogDistance, "4500"}, {movanta::HomeSpeedBox(1), "900"}, {movanta::HomeSpeedBox(0), "300"},
  };
  for (const auto& [box, text] : expected) EXPECT_EQ(motion().Box(box).text, text) << static_cast<int>(box);
  EXPECT_EQ(motion().List(movanta::HomeOrderList(1)).index, 2);
  EXPECT_EQ(motion().List(movanta::HomeOrderList(0)).index, 0);
  EXPECT_TRUE(motion().Repeat().Ticked());
}

// Speeds over the limit are treated in two ways. The line speed keeps the full 60000 and only
// warns, while jog and home speeds are stored as 50000 and log a second row with the speed used.
// Those two also leave 060000 standing in the box, where the line speed box drops the leading
// zero.
TEST_F(MotionWindow, SpeedBoxesOverMaxSpeedTurnRedAndLogOncePerChange) {
  program().ArrangeSettings([&](movanta::Settings& s) { s.MaxSpeed = 50000; });
  struct Case {
    MotionBox box;
    std::int32_t stored_over;  // what an over-speed text stores
    const char* text_over;     // and shows
    const char* limit_row;     // the speed it runs at instead
  } cases[] = {
      {MotionBox::Speed, 60000, "60000", " Over MaxSpeed"},
      {MotionBox::JogSpeed, 50000, "060000", " JogSpeed Runs At 50000 (MaxSpeed) "},
      {movanta::HomeSpeedBox(2), 50000, "060000", " HomeSpeed2 Runs At 50000 (MaxSpeed) "},
  };
  motion().ClickOption(ModeOption::Jog);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.box));
    const std::size_t before = Rows(" Over MaxSpeed");
    motion().SetText(c.box, "060000");
    EXPECT_EQ(motion().Box(c.box).colour, BoxColour::Red);
    EXPECT_EQ(motion().Box(c.box).text, c.text_over);
    // One row, although the Speed box rewrites 060000 to 60000: that rewrite must not log a second
    // warning.
    EXPECT_EQ(Rows(" Over MaxSpeed"), before + 1);
    EXPECT_EQ(program().StatusRows().back(), c.limit_row);
    // Still over the limit but a different text, so the warning comes again.
    motion().SetText(c.box, "060001");
    EXPECT_EQ(Rows(" Over MaxSpeed"), before + 2);
    motion().SetText(c.box, "00400");
    EXPECT_EQ(motion().Box(c.box).colour, BoxColour::Yellow);
    EXPECT_EQ(motion().Box(c.box).text, "400");
    EXPECT_EQ(Rows(" Over MaxSpeed"), before + 2);
  }
  motion().SetText(MotionBox::Speed, "60000");
  EXPECT_EQ(program().LineMove().Memory().speed, 60000);
  motion().SetText(MotionBox::JogSpeed, "60000");
  EXPECT_EQ(program().Jog().Values().JogSpeed, 50000);
  motion().SetText(movanta::HomeSpeedBox(2), "60000");
  EXPECT_EQ(program().Homing().Speeds()[2], 50000);
}

// A lone minus or an empty box is an unfinished entry, so the last number, 5, stays in force for
// the time being. Losing the focus ends the entry, and text and value both become 0.
TEST_F(MotionWindow, DestinationBoxesKeepAMinusOrAnEmptyTextUntilTheyLoseTheFocus) {
  for (MotionBox box : {MotionBox::DestX, MotionBox::DestY, MotionBox::DestZ}) {
    SCOPED_TRACE(static_cast<int>(box));
    motion().SetText(box, "-12");
    const auto value = [&] {
      const auto& v = program().LineMove().Memory();
      return box == MotionBox::DestX ? v.x : box == MotionBox::DestY ? v.y : v.z;
    };
    EXPECT_EQ(value(), -12);
    motion().SetText(box, "007");
    EXPECT_EQ(motion().Box(box).text, "7");
    EXPECT_EQ(value(), 7);
    for (const char* kept : {"-", ""}) {
      // Typed again on each pass, because the focus loss of the pass before left 0.
      motion().SetText(box, "5");
      motion().SetText(box, kept);
      EXPECT_EQ(motion().Box(box).text, kept);
      EXPECT_EQ(value(), 5);
      motion().LostFocus(box);
      EXPECT_EQ(motion().Box(box).text, "0");
      EXPECT_EQ(value(), 0);
    }
  }
  motion().SetText(MotionBox::Speed, "");
  EXPECT_EQ(motion().Box(MotionBox::Speed).text, "");
  motion().LostFocus(MotionBox::Speed);
  EXPECT_EQ(motion().Box(MotionBox::Speed).text, "0");
}

// The last two arguments are the text length and the selection length. At the full length a digit
// is refused, but it may replace a selection, and backspace still passes. The destination box
// takes 8 characters against 7 for the speeds, and it is the one box in the table that accepts a
// minus.
TEST_F(MotionWindow, KeyFiltersAndLengthLimits) {
  struct Case {
    MotionBox box;
    bool minus;
    std::size_t limit;
  } cases[] = {
      {MotionBox::Speed, false, 7},      {MotionBox::DestX, true, 8},     {MotionBox::Delay, false, 5},
      {MotionBox::JogSpeed, false, 7},   {MotionBox::JogDistance, false, 7}, {movanta::HomeSpeedBox(3), false, 7},
      {MotionBox::AccTime, false, 5},    {MotionBox::DecTime, false, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.box));
    EXPECT_TRUE(motion().KeyPress(c.box, '7', 0, 0));
    EXPECT_EQ(motion().KeyPress(c.box, '-', 0, 0), c.minus);
    EXPECT_FALSE(motion().KeyPress(c.box, 'a', 0, 0));
    EXPECT_FALSE(motion().KeyPress(c.box, '.', 0, 0));
    EXPECT_TRUE(motion().KeyPress(c.box, '\b', c.limit, 0));
    EXPECT_FALSE(motion().KeyPress(c.box, '1', c.limit, 0));
    EXPECT_TRUE(motion().KeyPress(c.box, '1', c.limit, 1));
    EXPECT_EQ(motion().Box(c.box).max_length, static_cast<int>(c.limit));
  }
}

// The key filters stop typed letters but not pasted ones. The jog distance and the home speed
// leave the letters standing until the focus is lost; the other boxes in the table turn them into
// 0 at the change. On focus loss the distance becomes 0, while the home speed becomes 300 and logs
// a row. The 12 typed first shows that the old number is not kept.
TEST_F(MotionWindow, PastedLettersGiveTheDecidedText) {
  motion().ClickOption(ModeOption::Jog);
  struct Case {
    MotionBox box;
    const char* after_change;
    const char* after_focus_loss;
  } cases[] = {
      {MotionBox::Speed, "0", "0"},
      {MotionBox::DestX, "0", "0"},
      {MotionBox::DestZ, "0", "0"},
      {MotionBox::Delay, "0", "0"},
      {MotionBox::JogSpeed, "0", "0"},
      {MotionBox::JogDistance, "abc", "0"},
      {movanta::HomeSpeedBox(0), "abc", "300"},
      {MotionBox::AccTime, "0", "0"},
      {MotionBox::DecTime, "0", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.box));
    motion().SetText(c.box, "12");
    motion().SetText(c.box, "abc");
    EXPECT_EQ(motion().Box(c.box).text, c.after_change);
    motion().LostFocus(c.box);
    EXPECT_EQ(motion().Box(c.box).text, c.after_focus_loss);
  }
  EXPECT_EQ(program().LineMove().Memory().speed, 0);
  EXPECT_EQ(program().LineMove().Memory().x, 0);
  EXPECT_EQ(program().LineMove().Memory().delay, 0);
  EXPECT_EQ(program().Jog().Values().JogSpeed, 0);
  EXPECT_EQ(program().Jog().Values().JogDistance, 0);
  EXPECT_EQ(program().Homing().Speeds()[0], 300);
  // Still the last row although the time boxes come later in the table, so those report by message
  // box and add no row.
  EXPECT_EQ(program().StatusRows().back(), " HomeSpeed0 must be larger than 300 ");
  // The time boxes show their "Error" box and apply 0 steps, which the
  // library refuses.
  ASSERT_EQ(messages_.Shown().size(), 2u);
  EXPECT_EQ(messages_.Shown()[0],
            (platform::ui::Message{.text = "Error", .caption = "Error", .icon = platform::ui::MessageIcon::Critical}));
  const auto texts = recording_.Texts();
  // Searched for rather than compared as a list, because the 12 typed into each time box has left
  // its own call as well.
  EXPECT_NE(std::find(texts.begin(), texts.end(), "QMX_SetAccStep(0, 0)"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "QMX_SetDecStep(0, 0)"), texts.end());
}

TEST_F(MotionWindow, TimesGiveStepsOfFiveMilliseconds) {
  for (auto [time, steps] : {std::pair{"12", 2}, {"13", 3}, {"150", 30}, {"0", 0}, {"7", 1}, {"8", 2}}) {
    // The 1 differs from each time in the list, so the text under test is a real change whatever
    // the box held before. The calls made by the 1 are cleared away.
    motion().SetText(MotionBox::AccTime, "1");
    motion().SetText(MotionBox::DecTime, "1");
    recording_.Clear();
    motion().SetText(MotionBox::AccTime, time);
    motion().SetText(MotionBox::DecTime, time);
    EXPECT_EQ(recording_.Texts(), (std::vector<std::string>{"QMX_SetAccStep(" + std::to_string(steps) + ", 0)",
                                                             "QMX_SetDecStep(" + std::to_string(steps) + ", 0)"}));
  }
  // The setting keeps the last time as typed, 8, and not the 10 ms that its 2 steps amount to.
  EXPECT_EQ(program().settings().AccTime, 8);
}

// The ratio is speed / 3000 * 60 / 30000 * 100: a speed of 30000 gives 10 * 60 = 600, which is 2
// percent of 30000. At 1500000 it reaches exactly 100, and above that it is held at 100 while the
// speed is stored as typed. MaxSpeed comes first: 9999999 with a MaxSpeed of 50000 is stored as
// 50000 and gives about 3.33, so the row names MaxSpeed and not the 100 percent cap.
TEST_F(MotionWindow, JogRatio) {
  motion().ClickOption(ModeOption::Jog);
  struct Case {
    double max_speed;
    const char* typed;
    std::int32_t stored;
    double ratio;
    BoxColour colour;
    const char* limit_row;  // the speed the jog runs at instead, or none
  } cases[] = {
      {50000, "30000", 30000, 2.0, BoxColour::Yellow, nullptr},
      {50000, "60000", 50000, 50000.0 / 3000 * 60 / 30000 * 100, BoxColour::Red, " JogSpeed Runs At 50000 (MaxSpeed) "},
      {1500000, "1500000", 1500000, 100.0, BoxColour::Yellow, nullptr},
      {5000000, "2000000", 2000000, 100.0, BoxColour::Yellow, " JogSpeed Runs At 1500000 (100 % Speed Ratio) "},
      {9999999, "9999999", 9999999, 100.0, BoxColour::Yellow, " JogSpeed Runs At 1500000 (100 % Speed Ratio) "},
      {50000, "0", 0, 0.0, BoxColour::Yellow, nullptr},
      {50000, "9999999", 50000, 50000.0 / 3000 * 60 / 30000 * 100, BoxColour::Red,
       " JogSpeed Runs At 50000 (MaxSpeed) "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    program().ArrangeSettings([&](movanta::Settings& s) { s.MaxSpeed = c.max_speed; });
    // Kept so that a case without a limit row can show that nothing was logged.
    const std::size_t rows = program().StatusRows().size();
    motion().SetText(MotionBox::JogSpeed, c.typed);
    if (c.limit_row != nullptr) {
      EXPECT_EQ(program().StatusRows().back(), c.limit_row);
    } else {
      EXPECT_EQ(program().StatusRows().size(), rows);
    }
    EXPECT_EQ(program().Jog().Values().JogSpeed, c.stored);
    EXPECT_DOUBLE_EQ(program().Jog().Values().JogSpeedRatio, c.ratio);
    EXPECT_EQ(motion().Box(MotionBox::JogSpeed).colour, c.colour);
    // The box goes on showing the typed speed even when a lower one is stored, such as 60000
    // against 50000; the red colour and the row carry the difference.
    EXPECT_EQ(motion().Box(MotionBox::JogSpeed).text, c.typed);
  }
  EXPECT_NEAR(movanta::JogSpeedRatioOf(50000), 3.33, 0.005);
}

// List entry 0 means no order and is stored as 255, and entry n is stored as n - 1, so 0, 1, 0, 2
// become 255, 0, 255, 1.
TEST_F(MotionWindow, HomeOrdersAndTheHomeSpeedCheck) {
  motion().ClickOption(ModeOption::Home);
  const int entries[] = {0, 1, 0, 2};  // "None", "0", "None", "1"
  for (int i = 0; i < 4; ++i) motion().SelectIndex(movanta::HomeOrderList(i), entries[i]);
  EXPECT_EQ(program().Homing().Orders(), (std::array<std::int32_t, 4>{255, 0, 255, 1}));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(motion().Box(movanta::HomeSpeedBox(i)).enabled, entries[i] != 0);

  // Line A for 0, line B for no number; any other speed stays, however small.
  const MotionBox box = movanta::HomeSpeedBox(3);
  // The check runs when the focus leaves, so each text is followed by LostFocus. A 0 and an empty
  // text both end as 300, and only the number in the row tells the two cases apart.
  motion().SetText(box, "0");
  motion().LostFocus(box);
  EXPECT_EQ(motion().Box(box).text, "300");
  EXPECT_EQ(program().Homing().Speeds()[3], 300);
  EXPECT_EQ(program().StatusRows().back(), " HomeSpeed3 must be larger than 200 ");
  motion().SetText(box, "");
  motion().LostFocus(box);
  EXPECT_EQ(motion().Box(box).text, "300");
  EXPECT_EQ(program().StatusRows().back(), " HomeSpeed3 must be larger than 300 ");
  const std::size_t rows = program().StatusRows().size();
  motion().SetText(box, "5");
  motion().LostFocus(box);
  EXPECT_EQ(program().Homing().Speeds()[3], 5);
  EXPECT_EQ(program().StatusRows().size(), rows);
  EXPECT_EQ(movanta::MotionForm::HomeSpeedZeroLine(1), " HomeSpeed1 must be larger than 200 ");
}

// The stored repeat state and the face shown are separate. Jog and home show the unticked face and
// ignore clicks, but the state stays, so the ticked face comes back with line mode, where a click
// can clear it again.
TEST_F(MotionWindow, RepeatActsOnlyInLineMode) {
  ASSERT_EQ(program().RunMode(), RunModes::LineMove);
  EXPECT_FALSE(motion().Box(MotionBox::Delay).enabled);
  motion().chkRepeat_MouseDown();
  EXPECT_TRUE(program().LineMove().Repeat());
  EXPECT_TRUE(motion().Repeat().face1_visible);
  EXPECT_FALSE(motion().Repeat().face0_visible);
  EXPECT_TRUE(motion().Box(MotionBox::Delay).enabled);

  for (ModeOption other : {ModeOption::Jog, ModeOption::Home}) {
    motion().ClickOption(other);
    EXPECT_TRUE(motion().Repeat().face0_visible);
    EXPECT_FALSE(motion().Repeat().face1_visible);
    motion().chkRepeat_MouseDown();
    EXPECT_TRUE(program().LineMove().Repeat()) << "jog and home keep RepeatOn";
    EXPECT_FALSE(motion().Repeat().face1_visible);
  }
  motion().ClickOption(ModeOption::GeneralMotion);
  EXPECT_TRUE(motion().Repeat().face1_visible);
  motion().chkRepeat_MouseDown();
  EXPECT_FALSE(program().LineMove().Repeat());
  EXPECT_FALSE(motion().Box(MotionBox::Delay).enabled);
}

// With the window marked as not open, selecting the line option moves the option button but leaves
// the run mode and the remembered option at Home.
TEST_F(MotionWindow, LineOptionTouchedByCodeLeavesTheMode) {
  motion().ClickOption(ModeOption::Home);
  program().ArrangeMotionWindowOpen(false);
  motion().ClickOption(ModeOption::GeneralMotion);
  EXPECT_EQ(program().RunMode(), RunModes::Home);
  EXPECT_EQ(program().MotionOption(), MotionOptions::Home);
  EXPECT_TRUE(motion().Option(ModeOption::GeneralMotion).selected);
}

// Jog and home take away the coordinate list in different ways. Jog hides it and leaves its
// caption and the acceleration group enabled; home shows it again but disables it together with
// the caption and the group. Leaving jog therefore has to restore the visibility, whichever option
// comes next.
TEST_F(MotionWindow, ModesShowTheirControls) {
  motion().ClickOption(ModeOption::Jog);
  EXPECT_FALSE(motion().List(MotionList::CoordinateMode).visible);
  EXPECT_TRUE(motion().CoordinateCaptionEnabled());
  EXPECT_TRUE(motion().AccelerationGroupEnabled());
  EXPECT_TRUE(motion().List(MotionList::JogMode).enabled);
  EXPECT_FALSE(motion().Box(MotionBox::Speed).enabled);
  EXPECT_FALSE(motion().List(movanta::HomeOrderList(0)).enabled);
  motion().ClickOption(ModeOption::Home);
  EXPECT_TRUE(motion().List(MotionList::CoordinateMode).visible);
  EXPECT_FALSE(motion().List(MotionList::CoordinateMode).enabled);
  EXPECT_FALSE(motion().CoordinateCaptionEnabled());
  EXPECT_FALSE(motion().AccelerationGroupEnabled());
  EXPECT_FALSE(motion().Jog(JogButton::Positive).enabled);
  EXPECT_TRUE(motion().List(movanta::HomeOrderList(0)).enabled);
  motion().ClickOption(ModeOption::GeneralMotion);
  EXPECT_TRUE(motion().List(MotionList::CoordinateMode).visible);
  EXPECT_TRUE(motion().List(MotionList::CoordinateMode).enabled);
  EXPECT_TRUE(motion().Box(MotionBox::DestX).enabled);
  EXPECT_FALSE(motion().List(MotionList::Axis).enabled);
  EXPECT_FALSE(motion().Jog(JogButton::Negative).enabled);
}

// The expected call follows from the entries: 4500 / 3000 = 1.5, negative for the Negative button,
// then the ratio 2 from a speed of 30000, then axis 1. The press also locks the other options and
// both jog buttons, and the release does not enable the buttons again.
TEST_F(MotionWindow, JogButtonsCallTheLibraryAndStayDisabledAfterTheJog) {
  motion().ClickOption(ModeOption::Jog);
  motion().SelectIndex(MotionList::Axis, 1);
  motion().SetText(MotionBox::JogSpeed, "30000");
  motion().SetText(MotionBox::JogDistance, "4500");
  recording_.Clear();
  motion().JogDown(JogButton::Negative);
  EXPECT_FALSE(motion().Jog(JogButton::Positive).enabled);
  EXPECT_FALSE(motion().Option(ModeOption::GeneralMotion).enabled);
  EXPECT_FALSE(motion().Option(ModeOption::Home).enabled);
  EXPECT_TRUE(program().Button(MainButton::Hold).control.FaceShown(Face::Blue));
  // A jog over a set distance needs no abort at the release, unlike the continuous jog further
  // down, which the release has to end.
  motion().JogUp(JogButton::Negative);
  EXPECT_EQ(recording_.Texts(), std::vector<std::string>{"QMX_JogSpace(-1.5, 2, 1, 0)"}) << "no abort";
  EXPECT_FALSE(motion().Jog(JogButton::Negative).enabled);
  // Both disabled: a second press does nothing until an axis is chosen.
  motion().JogDown(JogButton::Positive);
  EXPECT_EQ(recording_.calls.size(), 1u);
  // Axis 1 was chosen already; choosing it again is enough to enable the buttons.
  motion().SelectIndex(MotionList::Axis, 1);
  EXPECT_TRUE(motion().Jog(JogButton::Positive).enabled);

  motion().SelectIndex(MotionList::JogMode, 1);
  EXPECT_FALSE(motion().Box(MotionBox::JogDistance).enabled);
  EXPECT_EQ(motion().List(MotionList::JogMode).tool_tip, "QMX_JogConti");
  recording_.Clear();
  // A continuous jog sends no distance: the Positive button gives 1 as the first argument, and the
  // ratio 2 and axis 1 follow as before.
  motion().JogDown(JogButton::Positive);
  motion().JogUp(JogButton::Positive);
  EXPECT_EQ(recording_.Texts(), (std::vector<std::string>{"QMX_JogConti(1, 2, 1, 0)", "QMX_AbortMotionEx(0, 0)"}));
}

// A held continuous jog must be aborted once, however it ends, or it would go on without a pressed
// button. Whichever event comes first ends it, and a release that arrives later finds nothing to
// stop.
TEST_F(MotionWindow, AContinuousJogEndsWhenItsButtonLosesTheMouse) {
  motion().ClickOption(ModeOption::Jog);
  motion().SelectIndex(MotionList::JogMode, 1);
  motion().SetText(MotionBox::JogSpeed, "3000");
  // A lost release, then the release itself (it reaches a button that
  // already ended its jog): one abort.
  recording_.Clear();
  motion().JogDown(JogButton::Positive);
  EXPECT_TRUE(motion().JogHeld());
  motion().JogLost(JogButton::Positive);
  motion().JogUp(JogButton::Positive);
  EXPECT_EQ(recording_.Names(), (std::vector<std::string>{"QMX_JogConti", "QMX_AbortMotionEx"}));
  // The button disabled by code while held.
  motion().SelectIndex(MotionList::Axis, 0);
  recording_.Clear();
  // This press works because choosing the axis enabled the buttons that the first jog had left
  // disabled.
  motion().JogDown(JogButton::Negative);
  motion().SetJogButtonEnabled(JogButton::Negative, false);
  EXPECT_FALSE(motion().JogHeld());
  EXPECT_EQ(recording_.Names(), (std::vector<std::string>{"QMX_JogConti", "QMX_AbortMotionEx"}));
}

// The press ends an unfinished entry as a focus loss would. A speed of 3000 would give a ratio of
// 0.2, so the 0 shows that the emptied box counts and not the number typed before.
TEST_F(MotionWindow, EmptyJogBoxesBecomeZeroAtThePress) {
  motion().ClickOption(ModeOption::Jog);
  motion().SetText(MotionBox::JogSpeed, "3000");
  motion().SetText(MotionBox::JogSpeed, "");
  motion().SetText(MotionBox::JogDistance, "");
  recording_.Clear();
  motion().JogDown(JogButton::Positive);
  EXPECT_EQ(motion().Box(MotionBox::JogSpeed).text, "0");
  EXPECT_EQ(motion().Box(MotionBox::JogDistance).text, "0");
  EXPECT_EQ(program().Jog().Values().JogSpeedRatio, 0.0);
  EXPECT_EQ(recording_.Texts(), std::vector<std::string>{"QMX_JogSpace(0, 0, 0, 0)"});
}

TEST_F(MotionWindow, HoverTexts) {
  movanta::MotionForm& m = motion();
  EXPECT_EQ(m.Box(MotionBox::Speed).tool_tip, "QMX_SetFeedSpeed");
  EXPECT_EQ(m.Box(MotionBox::Delay).tool_tip, "QMX_DelayMotion");
  for (MotionBox b : {MotionBox::DestX, MotionBox::DestY, MotionBox::DestZ}) EXPECT_EQ(m.Box(b).tool_tip, "QMX_Line");
  EXPECT_EQ(m.Box(MotionBox::AccTime).tool_tip, "QMX_SetAccStep");
  EXPECT_EQ(m.Box(MotionBox::DecTime).tool_tip, "QMX_SetDecStep");
  EXPECT_EQ(m.List(MotionList::AccelerationCurve).tool_tip, "QMX_SetAccType");
  EXPECT_EQ(m.List(MotionList::DecelerationCurve).tool_tip, "QMX_SetDecType");
  EXPECT_EQ(m.Option(ModeOption::Home).tool_tip, "QMX_GoHome");
  m.SelectIndex(MotionList::CoordinateMode, 1);
  EXPECT_EQ(m.List(MotionList::CoordinateMode).tool_tip, "QMX_SetAbsolute");
  m.SelectIndex(MotionList::CoordinateMode, 0);
  EXPECT_EQ(m.List(MotionList::CoordinateMode).tool_tip, "QMX_SetIncrease");
  m.ClickOption(ModeOption::Jog);
  m.SelectIndex(MotionList::JogMode, 0);
  EXPECT_EQ(m.List(MotionList::JogMode).tool_tip, "QMX_JogSpace");
  // The button's text is read after a mouse move over it and has a blank on both sides, unlike the
  // text of the list.
  m.JogMove(JogButton::Negative);
  EXPECT_EQ(m.Jog(JogButton::Negative).tool_tip, " QMX_JogSpace ");
  m.SelectIndex(MotionList::JogMode, 1);
  m.JogMove(JogButton::Positive);
  EXPECT_EQ(m.Jog(JogButton::Positive).tool_tip, " QMX_JogConti ");

  movanta::IoStatusForm& io = program().IoStatus();
  using movanta::IoFrame;
  using movanta::IoSignal;
  EXPECT_EQ(io.HoverText(IoSignal::ServoOn, 3), "Click to Set/Unset");
  EXPECT_EQ(io.HoverText(IoSignal::PositionReady, 0), "Click to Set/Unset");
  // The logic values turn into words: 0 is Normal Open, 1 is Normal Close and 2 is Disable. Places
  // in a list are axes, so the 2 in the third place of OverTravelUp gives Disable for axis 2.
  program().ArrangeSettings([](movanta::Settings& s) {
    s.SensorMode = {0, 1, 0, 1};
    s.OverTravelUp = {0, 1, 2, 0};
    s.OverTravelDown = {2, 0, 1, 0};
  });
  EXPECT_EQ(io.HoverText(IoSignal::HomeSensor, 0), "Normal Open");
  EXPECT_EQ(io.HoverText(IoSignal::HomeSensor, 1), "Normal Close");
  EXPECT_EQ(io.HoverText(IoSignal::OverTravelPlus, 1), "Normal Close");
  EXPECT_EQ(io.HoverText(IoSignal::OverTravelPlus, 2), "Disable");
  EXPECT_EQ(io.HoverText(IoSignal::OverTravelMinus, 0), "Disable");
  EXPECT_EQ(io.HoverText(IoSignal::OverTravelMinus, 1), "Normal Open");
  // A frame's text needs neither axis nor settings, as it depends only on the kind of signal:
  // inputs change their logic, outputs are set or unset.
  for (IoFrame f : {IoFrame::HomeSensor, IoFrame::OverTravelPlus, IoFrame::OverTravelMinus}) {
    EXPECT_EQ(movanta::IoStatusForm::HoverText(f), "Click to Change Logic");
  }
  EXPECT_EQ(movanta::IoStatusForm::HoverText(IoFrame::ServoOn), "Click to Set/Unset");
  EXPECT_EQ(movanta::IoStatusForm::HoverText(IoFrame::PositionReady), "Click to Set/Unset");
}

}  // namespace
}  // namespace movanta_test
