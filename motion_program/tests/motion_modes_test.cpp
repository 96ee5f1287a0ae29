// Run, Stop and the timers in line-move and home mode, against a scripted
// library, with stand-ins for the motion and I/O windows.
#include "program_fixture.h"
#include "scripted_library.h"
#include "window_doubles.h"

namespace movanta_test {
namespace {

using buttara::Face;
using movanta::HomeLamp;
using movanta::LineBox;
using movanta::MainButton;
using movanta::ModeOption;
using Texts = std::vector<std::string>;

// Drives the program through its button and timer handlers and checks the library calls, status
// rows, button faces, lamps and control states that result. Library calls pass through the
// recorder calls_ to the scripted card_, so a refused call is recorded too. A test arranges the
// boxes and the card's answers, presses a button or fires a timer by hand, then compares. Setup
// runs in a fixed order: the program starts, its settings are applied, the window doubles are
// attached, and the recorded calls are cleared last. HomeMode builds on this setup and switches to
// homing.
class MotionModes : public ProgramTest {
 protected:
  void SetUp() override {
    Start(&calls_);
    Apply();  // the apply presses Motion: line mode
    motion_ = std::make_unique<MotionControlsDouble>(program());
    program().AttachMotionControls(motion_.get());
    program().AttachIoLamps(&lamps_);
    // The line option offers Run and Stop, Stop gray.
    for (MainButton b : {MainButton::Run, MainButton::Stop}) program().Button(b).visible = true;
    // Start faces as at rest: Run can be pressed, Stop cannot. Tests that expect Stop blue or Run
    // gray rely on this starting point.
    program().Button(MainButton::Run).control.SetPicBlue(true);
    program().Button(MainButton::Stop).control.SetPicGray(true);
    // Must stay last: starting and applying may call the library too, and tests compare the whole
    // recorded list.
    calls_.Clear();
  }
  MotionControlsDouble& motion() { return *motion_; }
  bool Blue(MainButton b) const { return program_->Button(b).control.FaceShown(Face::Blue); }
  bool Gray(MainButton b) const { return program_->Button(b).control.FaceShown(Face::Gray); }
  // Gives the calls recorded after a mark taken from calls_.calls.size(). The list is copied once
  // so that both iterators belong to the same container. Clearing calls_ between mark and use
  // would leave the mark past the end.
  Texts CallsSince(std::size_t from) const {
    const Texts all = calls_.Texts();
    return Texts(all.begin() + static_cast<std::ptrdiff_t>(from), all.end());
  }
  // Needs at least one row, since back() on an empty list is undefined.
  std::string LastRow() const { return program_->StatusRows().back(); }
  // Replaces the whole map, so each call sets all five boxes. The texts go in as typed, before the
  // program reads or corrects them.
  void LineBoxes(const char* x, const char* y, const char* z, const char* speed, const char* delay) {
    motion().line_boxes = {{LineBox::DestinationX, x},
                           {LineBox::DestinationY, y},
                           {LineBox::DestinationZ, z},
                           {LineBox::Speed, speed},
                           {LineBox::Delay, delay}};
  }

  // card_ stands before calls_ because the recorder is built with its address; members are built
  // in declaration order.
  ScriptedLibrary card_;
  movanta::RecordingLibrary calls_{&card_};
  std::unique_ptr<MotionControlsDouble> motion_;
  IoLampsDouble lamps_;
};

TEST_F(MotionModes, TheMotionWindowsControlsGoWithTheWindowTheLampsStay) {
  EXPECT_EQ(program().MotionControls(), motion_.get());
  // Parameter closes the motion window, so the program must drop its pointer to those controls.
  // The lamps belong to another window and stay attached.
  program().Press(MainButton::Parameter);
  EXPECT_EQ(program().MotionControls(), nullptr);
  EXPECT_EQ(program().IoLamps(), &lamps_);
}

// Both values are divided by 3000 here: the destination "30000" reaches the library as 10 and the
// speed "6000" as 2. The speed is set before the line is queued. Coordinate mode 1 reads the
// current position between the two, mode 0 does not.
TEST_F(MotionModes, RunMovesOnceByTheBoxesTexts) {
  const struct {
    int coordinate_mode;
    Texts calls;
  } cases[] = {
      {0, {"QMX_SetFeedSpeed(2, 0)", "QMX_Line(10, 0, 0, 0, 0, 0, 0, 63)"}},
      {1, {"QMX_SetFeedSpeed(2, 0)", "QMX_GetCurPos(out, out, out, out, out, out, 0)",
           "QMX_Line(10, 0, 0, 0, 0, 0, 0, 63)"}},
  };
  for (const auto& c : cases) {
    program().ArrangeSettings(
        [&](movanta::Settings& s) { s.CoordinateMode = static_cast<std::int16_t>(c.coordinate_mode); });
    LineBoxes("30000", "-", "", "6000", "");
    // The second pass would otherwise still hold the first pass's calls.
    calls_.Clear();
    program().picCmdRun_MouseDown();
    EXPECT_EQ(calls_.Texts(), c.calls) << c.coordinate_mode;
    EXPECT_EQ(LastRow(), " Run Line Motion ... ");
    EXPECT_EQ(motion().line_boxes[LineBox::DestinationY], "0");  // "-" and empty become "0"
    EXPECT_EQ(motion().line_boxes[LineBox::DestinationZ], "0");
    EXPECT_EQ(motion().line_boxes[LineBox::Delay], "0");
    // While the line move runs, the other two modes are closed; Stop opens them again.
    EXPECT_FALSE(motion().OptionEnabled(ModeOption::Jog) || motion().OptionEnabled(ModeOption::Home));
    EXPECT_TRUE(program().EncoderTimer().enabled);
    // Repeat is not ticked, so a single move must leave no refill behind.
    EXPECT_FALSE(program().RepeatRefilling());
  }
}

TEST_F(MotionModes, StopAbortsTheLineMoveAndOffersTheOtherModes) {
  program().Press(MainButton::Run);
  calls_.Clear();
  program().Press(MainButton::Stop);
  // Comparing the full list also shows that Stop asks the library for nothing else here.
  EXPECT_EQ(calls_.Texts(), (Texts{"QMX_AbortMotionEx(0, 0)"}));
  EXPECT_EQ(LastRow(), " Stop Motion ... ");
  EXPECT_TRUE(motion().OptionEnabled(ModeOption::Jog) && motion().OptionEnabled(ModeOption::Home));
  EXPECT_TRUE(Blue(MainButton::Run));
}

// One pair as queued: forward, dwell, back, dwell.
Texts Pair(const std::string& forward, const std::string& back, const std::string& dwell) {
  // forward and back each carry the first four coordinates as one joined text, such as "10, 1, 0,
  // 0"; the rest of the line's arguments is the same both ways. The one dwell follows both moves.
  return {"QMX_Line(" + forward + ", 0, 0, 0, 63)", "QMX_DelayMotion(" + dwell + ", 0)",
          "QMX_Line(" + back + ", 0, 0, 0, 63)", "QMX_DelayMotion(" + dwell + ", 0)"};
}

// In mode 0 the way back is the forward distance negated: "30000" and "3000" give 10 and 1, then
// -10 and -1, and the zeros print as -0. In mode 1 the way back is the position read from the card
// when Run is pressed, here 2, 3, 4, 5. The delay "2" is sent as 2000.
TEST_F(MotionModes, RepeatQueuesWholePairsAheadRelativeAndAbsolute) {
  const struct {
    int coordinate_mode;
    std::string back;
  } cases[] = {{0, "-10, -1, -0, -0"}, {1, "2, 3, 4, 5"}};
  for (const auto& c : cases) {
    program().ArrangeSettings(
        [&](movanta::Settings& s) { s.CoordinateMode = static_cast<std::int16_t>(c.coordinate_mode); });
    // Each axis gets its own number, so a swapped axis would show in the return line. The last
    // two, 6 and 7, do not appear in the queued lines.
    card_.position = {2, 3, 4, 5, 6, 7};
    LineBoxes("30000", "3000", "0", "3000", "2");
    motion().TickRepeat(true);
    calls_.Clear();
    const auto rows = program().StatusRows().size();
    program().picCmdRun_MouseDown();
    Texts expected{"QMX_SetFeedSpeed(1, 0)"};
    if (c.coordinate_mode == 1) expected.push_back("QMX_GetCurPos(out, out, out, out, out, out, 0)");
    // Before queuing, the refill asks for the motion status and the running command to learn how
    // many pairs are still ahead. With none queued yet, it adds the full kRepeatPairsAhead.
    expected.push_back("QMX_GetMotionStatus(0)");
    expected.push_back("QMX_GetCurCommand(out, 0)");
    for (std::size_t p = 0; p < movanta::kRepeatPairsAhead; ++p) {
      for (const auto& text : Pair("10, 1, 0, 0", c.back, "2000")) expected.push_back(text);
    }
    EXPECT_EQ(calls_.Texts(), expected) << c.coordinate_mode;
    EXPECT_EQ(program().StatusRows().size(), rows);  // no status row
    EXPECT_TRUE(Gray(MainButton::Run));
    EXPECT_TRUE(Blue(MainButton::Stop));
    EXPECT_FALSE(motion().RepeatFaceVisible(movanta::RepeatFace::Unticked));
    EXPECT_TRUE(program().RepeatTimer().enabled);

    // Unticking ends the refill; what is queued runs on.
    motion().TickRepeat(false);
    // The mark shows that the tick after unticking makes no library call at all, not even a status
    // query or an abort.
    const auto before = calls_.calls.size();
    program().tmrRepeat_Timer();
    EXPECT_TRUE(CallsSince(before).empty());
    EXPECT_FALSE(program().RepeatRefilling());
    EXPECT_FALSE(program().RepeatTimer().enabled);
  }
}

// Four commands make a pair, and the refill keeps four pairs ahead, counting the running one.
// Index 2 is still in the first pair, so nothing is added. Index 4 means 0-3 are done, so one pair
// (16-19) is added. At 13 only 12-15 and 16-19 are left, so two are added.
TEST_F(MotionModes, TheRefillTopsUpAsPairsRunOut) {
  LineBoxes("3000", "0", "0", "3000", "1");
  motion().TickRepeat(true);
  program().ButtonDown(MainButton::Run);  // pairs hold commands 0-3, 4-7, 8-11, 12-15
  const struct {
    int running;       // the running command's index, -1 none
    int status;        // the motion status
    std::size_t pairs;  // pairs queued by this refill
  } steps[] = {{2, QMX_MOVING, 0},   {4, QMX_MOVING, 1}, {5, QMX_DWELLING, 0}, {13, QMX_MOVING, 2},
               {-1, QMX_MOVING, 0},  {13, QMX_HELD, 0},  {-1, QMX_STOPPED, 4}};
  // The steps build on each other, since each refill changes what is queued for the next. Index -1
  // alone does not mean the queue is empty: while the status is moving nothing is added, and only
  // with the stopped status do all four pairs go in again.
  for (const auto& step : steps) {
    card_.running_index = step.running;
    card_.motion_status = step.status;
    const auto before = calls_.calls.size();
    program().tmrRepeat_Timer();
    const auto names = calls_.Names();
    // A pair holds two lines, forward and back, so the count is twice the pairs.
    EXPECT_EQ(std::count(names.begin() + static_cast<std::ptrdiff_t>(before), names.end(), "QMX_Line"),
              static_cast<std::ptrdiff_t>(2 * step.pairs))
        << step.running;
  }
}

// A single move the library refuses is reported and ends as Stop does: no
// line after a refused speed, no " Run Line Motion ... " after a refused line.
TEST_F(MotionModes, ARefusedSingleMoveIsReportedAsStopped) {
  const struct {
    const char* call;
    QMX_RESULT code;
  } cases[] = {{"QMX_SetFeedSpeed", QMX_BAD_ARGUMENT}, {"QMX_Line", QMX_QUEUE_FULL}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    // Without this the speed refusal of the first case would still hold in the second, and its
    // line would not be reached.
    card_.refuse_after.clear();
    // The first number is how many calls succeed before the refusal; 0 refuses the very first.
    card_.refuse_after[c.call] = {0, c.code};
    LineBoxes("3000", "0", "0", "3000", "0");
    calls_.Clear();
    program().ButtonDown(MainButton::Run);
    const auto rows = program().StatusRows();
    // The stop row comes first and the reason after it, so the reason is the last thing the user
    // reads.
    EXPECT_EQ(Texts(rows.end() - 2, rows.end()),
              (Texts{" Stop Motion ... ", std::string(" Line Motion Stopped: ") + c.call + " Refused " +
                                              std::to_string(c.code) + " "}));
    const auto names = calls_.Names();
    // The recorder sits in front of the card, so a refused line counts as one call. After a
    // refused speed the count is 0 because the line is not tried.
    EXPECT_EQ(std::count(names.begin(), names.end(), "QMX_Line"), std::string(c.call) == "QMX_Line" ? 1 : 0);
    EXPECT_TRUE(motion().OptionEnabled(ModeOption::Jog) && motion().OptionEnabled(ModeOption::Home));
  }
}

TEST_F(MotionModes, AZeroDelayQueuesNoDwellAndGoesOn) {
  LineBoxes("3000", "0", "0", "3000", "0");
  motion().TickRepeat(true);
  program().ButtonDown(MainButton::Run);
  const auto names = calls_.Names();
  // The full number of lines is queued, two per pair, as with a delay. A zero delay therefore
  // neither cuts the refill short nor counts as a refusal that requests a stop.
  EXPECT_EQ(std::count(names.begin(), names.end(), "QMX_Line"), 2 * std::ptrdiff_t(movanta::kRepeatPairsAhead));
  EXPECT_TRUE(program().RepeatRefilling());
  EXPECT_FALSE(program().StopRequested());
}

// A refusal in the middle of a refill leaves moves already queued, so the program aborts them as
// Stop would, then logs the stop and the reason. The refill itself stays marked as running until
// the untick, but the stop request keeps it from queuing.
TEST_F(MotionModes, ARefusedLineEndsTheQueuingAsStopDoes) {
  LineBoxes("3000", "0", "0", "3000", "1");
  motion().TickRepeat(true);
  // Three lines are accepted and the fourth is refused: pair one takes two, pair two its forward
  // move and then this return.
  card_.refuse_after["QMX_Line"] = {3, QMX_QUEUE_FULL};  // the second pair's return move
  program().ButtonDown(MainButton::Run);
  const auto rows = program().StatusRows();
  EXPECT_EQ(Texts(rows.end() - 2, rows.end()), (Texts{" Stop Motion ... ", " Repeat Stopped: QMX_Line Refused -2 "}));
  const auto names = calls_.Names();
  // The abort goes out first, and the held error is asked for afterwards. With no error held, no
  // box is shown.
  EXPECT_EQ(Texts(names.end() - 2, names.end()), (Texts{"QMX_AbortMotionEx", "QMX_GetErrorCode"}));
  EXPECT_TRUE(messages_.Shown().empty()) << "no error held: the row says it";
  EXPECT_TRUE(program().StopRequested());
  // Nothing more is queued until Repeat is unticked, whatever the card does.
  card_.motion_status = QMX_STOPPED;
  // A stopped card is what normally brings a full top-up of four pairs, so an empty list here
  // shows that the stop request wins.
  const auto before = calls_.calls.size();
  program().tmrRepeat_Timer();
  EXPECT_TRUE(CallsSince(before).empty());
}

TEST_F(MotionModes, StopDuringRepeatQueuesNothingUntilTheNextRun) {
  LineBoxes("3000", "0", "0", "3000", "1");
  motion().TickRepeat(true);
  program().ButtonDown(MainButton::Run);
  program().Press(MainButton::Stop);
  // With the card at rest the next tick would queue all pairs again if Stop had not been
  // remembered.
  card_.motion_status = QMX_STOPPED;
  auto before = calls_.calls.size();
  program().tmrRepeat_Timer();
  EXPECT_TRUE(CallsSince(before).empty());
  EXPECT_TRUE(program().RepeatRefilling());  // only the untick ends it

  // A Run while it refills goes on with the new values, one refill still.
  LineBoxes("6000", "0", "0", "3000", "1");
  before = calls_.calls.size();
  program().ButtonDown(MainButton::Run);
  const Texts again = CallsSince(before);
  // Only forward moves match, because "6000" becomes 2 and the way back is -2. One refill gives
  // exactly kRepeatPairsAhead matches; a second refill running beside it would give more.
  EXPECT_EQ(std::count(again.begin(), again.end(), "QMX_Line(2, 0, 0, 0, 0, 0, 0, 63)"),
            std::ptrdiff_t(movanta::kRepeatPairsAhead));
  // Closing the motion window takes the Repeat check and its refill along
  // (once stopped: a running refill keeps the window).
  program().Press(MainButton::Stop);
  program().Press(MainButton::Parameter);
  EXPECT_FALSE(program().RepeatRefilling());
}

// Line-mode setup switched to homing, with two of the four axes taking part: axis 1 goes first
// (order 0) and axis 3 second (order 1). Axes 0 and 2 have no order, so tests can tell homed axes
// from those left out.
class HomeMode : public MotionModes {
 protected:
  void SetUp() override {
    // Must come first: it creates the program and attaches the motion controls that the following
    // lines use.
    MotionModes::SetUp();
    program().SelectMode(movanta::RunModes::Home, movanta::MotionOptions::Home);
    program().Homing().SetOrder(1, 0);
    program().Homing().SetOrder(3, 1);
    program().Homing().SetSpeed(1, 3000);
    program().Homing().SetSpeed(3, 6000);
  }
};

// The first four values pair each speed with its axis: 3000 and 6000 are sent as 1 and 2, and 300
// as 0.1. The orders come later in the call as 255, 0, 255, 1, where 255 marks an axis that is not
// homed. An empty speed text is replaced by 300 with a warning row, and the homing still starts.
TEST_F(HomeMode, RunStartsHomingWithTheOrdersAndSpeeds) {
  motion().home_speed_text[2] = "";
  program().ButtonDown(MainButton::Run);
  EXPECT_EQ(calls_.Texts(), (Texts{"QMX_GoHome(0.1, 1, 0.1, 2, 0, 0, 255, 0, 255, 1, 255, 255, 0)"}));
  const auto& rows = program().StatusRows();
  EXPECT_EQ(Texts(rows.end() - 2, rows.end()), (Texts{" HomeSpeed2must be larger than 200 ", " Run Home ... "}));
  EXPECT_EQ(motion().home_speed_text[2], "300");
  EXPECT_TRUE(program().HomeTimer().enabled);
  EXPECT_TRUE(lamps_.HomeLampShows(HomeLamp::Homing));
  EXPECT_FALSE(lamps_.HomeLampShows(HomeLamp::Idle) || lamps_.HomeLampShows(HomeLamp::Finished));
  // Orders and speeds are locked for every axis, including those not homed, so they cannot change
  // during the run.
  for (int i = 0; i < movanta::kAxes; ++i) {
    EXPECT_FALSE(motion().home_speed_enabled[i] || motion().home_order_enabled[i]) << i;
  }
  EXPECT_TRUE(Blue(MainButton::Stop));
}

TEST_F(HomeMode, WithoutOrdersNothingStarts) {
  // With every axis set to kNotHomed there is nothing to home, so Run must give up before its
  // first library call and put buttons, options and inputs back as they were at rest.
  for (int i = 0; i < movanta::kAxes; ++i) program().Homing().SetOrder(i, movanta::kNotHomed);
  program().ButtonDown(MainButton::Run);
  EXPECT_TRUE(calls_.Texts().empty());
  ASSERT_EQ(messages_.Shown().size(), 1u);
  EXPECT_EQ(messages_.Shown()[0], (platform::ui::Message{.text = " Home Order Must Be Set ! ",
                                                         .caption = "Error",
                                                         .icon = platform::ui::MessageIcon::Critical}));
  EXPECT_EQ(LastRow(), " Home Order Must Be Set ! ");
  EXPECT_FALSE(program().HomeTimer().enabled);
  EXPECT_TRUE(Blue(MainButton::Run) && Gray(MainButton::Stop));
  EXPECT_TRUE(Blue(MainButton::Testing) && Blue(MainButton::Parameter));
  for (int i = 0; i < movanta::kAxes; ++i) EXPECT_TRUE(motion().home_speed_enabled[i] && motion().home_order_enabled[i]);
  EXPECT_TRUE(motion().OptionEnabled(ModeOption::Jog) && motion().OptionEnabled(ModeOption::GeneralMotion));
  // Nothing homes: the lamp is back on idle.
  EXPECT_TRUE(lamps_.HomeLampShows(HomeLamp::Idle));
  EXPECT_FALSE(lamps_.HomeLampShows(HomeLamp::Homing));
}

// Each tick reads the homing status first: 0 is still running, 1 is finished, and not ready leaves
// everything as it is. While it runs, the motion status decides whether the other modes are open,
// so they open briefly when the group rests between two axes.
TEST_F(HomeMode, TheHomeTimerFollowsTheRun) {
  program().ButtonDown(MainButton::Run);
  const auto rows = program().StatusRows().size();
  // Running and moving: homing lamp, the other modes closed.
  card_.home_status = 0;
  card_.motion_status = QMX_MOVING;
  program().tmrHome_Timer();
  EXPECT_TRUE(lamps_.HomeLampShows(HomeLamp::Homing));
  EXPECT_FALSE(motion().OptionEnabled(ModeOption::Jog) || motion().OptionEnabled(ModeOption::GeneralMotion));
  EXPECT_TRUE(Gray(MainButton::Testing) && Gray(MainButton::Parameter));
  // Running, the group at rest between axes.
  card_.motion_status = QMX_STOPPED;
  program().tmrHome_Timer();
  EXPECT_TRUE(motion().OptionEnabled(ModeOption::Jog) && motion().OptionEnabled(ModeOption::GeneralMotion));
  EXPECT_TRUE(Blue(MainButton::Testing) && Blue(MainButton::Parameter));
  // The library not ready: nothing.
  card_.home_status = QMX_NOT_READY;
  program().tmrHome_Timer();
  EXPECT_TRUE(program().HomeTimer().enabled);
  // An unready library must not log a row or end the watch; the timer just tries again at its next
  // tick.
  EXPECT_EQ(program().StatusRows().size(), rows);
  // Finished.
  card_.home_status = 1;
  program().tmrHome_Timer();
  EXPECT_FALSE(program().HomeTimer().enabled);
  EXPECT_EQ(LastRow(), " Home Finish ... ");
  EXPECT_TRUE(lamps_.HomeLampShows(HomeLamp::Finished));
  EXPECT_FALSE(lamps_.HomeLampShows(HomeLamp::Homing));
  // The entries count from one and use 0 for an axis that is not homed: order 0 on axis 1 shows as
  // 1, order 1 on axis 3 as 2.
  EXPECT_EQ(motion().home_order_entry, (std::array<int, 4>{0, 1, 0, 2}));
  // After the run a speed can be edited only where the axis has an order, while the orders open
  // for all axes.
  EXPECT_EQ(motion().home_speed_enabled, (std::array<bool, 4>{false, true, false, true}));
  EXPECT_EQ(motion().home_order_enabled, (std::array<bool, 4>{true, true, true, true}));
  EXPECT_TRUE(Blue(MainButton::Run) && Gray(MainButton::Stop));
}

// The library reads an aborted run as finished: the program's own Stop
// makes it a stop, with no origin and the lamp back to idle.
TEST_F(HomeMode, StopAbortsAndTheTimerEndsTheRunAsStopped) {
  program().ButtonDown(MainButton::Run);
  calls_.Clear();
  program().Press(MainButton::Stop);
  EXPECT_EQ(calls_.Texts(), (Texts{"QMX_AbortGoHome()"}));
  EXPECT_EQ(LastRow(), " Home Stop ... ");
  // Stop only asks for the abort. The timer must keep running, because it is the tick that sees
  // the end and sets the idle lamp and the buttons.
  EXPECT_TRUE(program().HomeTimer().enabled);
  for (int i = 0; i < movanta::kAxes; ++i) EXPECT_TRUE(motion().home_speed_enabled[i] && motion().home_order_enabled[i]);
  program().tmrHome_Timer();  // still running down
  EXPECT_TRUE(program().HomeTimer().enabled);
  card_.home_status = 1;
  program().tmrHome_Timer();
  EXPECT_FALSE(program().HomeTimer().enabled);
  // The row from the Stop press is still the last one: the end of the run adds no finish row
  // although the status reads 1.
  EXPECT_EQ(LastRow(), " Home Stop ... ");
  EXPECT_TRUE(lamps_.HomeLampShows(HomeLamp::Idle));
  EXPECT_FALSE(lamps_.HomeLampShows(HomeLamp::Finished));
  EXPECT_TRUE(Blue(MainButton::Run) && Gray(MainButton::Stop));

  // The next run that finishes is a finish again.
  program().ButtonDown(MainButton::Run);
  // The card still answers 1, so this single tick ends the new run. It counts as a finish only
  // because Run cleared the earlier stop.
  program().tmrHome_Timer();
  EXPECT_EQ(LastRow(), " Home Finish ... ");
  EXPECT_TRUE(lamps_.HomeLampShows(HomeLamp::Finished));
}

// A homing can fail at the start, by the answer to QMX_GoHome, or later, by its status. In the
// first two cases the status stays 0, which alone would read as running, so the start's code has
// to be kept for the tick. Only -5 gets the hint about a low speed; the other codes are shown
// bare.
TEST_F(HomeMode, ARefusedOrGivenUpHomingEndsTheWatchWithItsCode) {
  const struct {
    QMX_RESULT go_home;  // QMX_GoHome's answer
    QMX_RESULT status;   // then QMX_GetGoHomeStatus's
    const char* row;
  } cases[] = {{QMX_BAD_ARGUMENT, 0,
                " Home Failed: -5 (HomeSpeed Too Low: At Least One Pulse Per Card Cycle, About 200 Pulses/s) "},
               {QMX_TIMEOUT, 0, " Home Failed: -3 "},
               {QMX_OK, QMX_FAILED, " Home Failed: -14 "}};
  for (const auto& c : cases) {
    card_.go_home_result = c.go_home;
    card_.home_status = c.status;
    program().ButtonDown(MainButton::Run);
    program().ButtonUp(MainButton::Run);
    program().tmrHome_Timer();
    EXPECT_EQ(LastRow(), c.row);
    EXPECT_FALSE(program().HomeTimer().enabled);
    EXPECT_TRUE(lamps_.HomeLampShows(HomeLamp::Idle));
    EXPECT_FALSE(lamps_.HomeLampShows(HomeLamp::Homing) || lamps_.HomeLampShows(HomeLamp::Finished));
    EXPECT_TRUE(Blue(MainButton::Run) && Gray(MainButton::Stop));
    EXPECT_TRUE(Blue(MainButton::Testing) && Blue(MainButton::Parameter));
    EXPECT_EQ(motion().home_order_enabled, (std::array<bool, 4>{true, true, true, true}));
    const auto& rows = program().StatusRows();
    // Counts over all rows so far, so no earlier pass may have logged a finish either.
    EXPECT_EQ(std::count(rows.begin(), rows.end(), " Home Finish ... "), 0);
  }
}

// Once stopped, a homing stays stopped: a second Stop before the next tick
// is told no homing runs any more (-10), an abort may time out (-3); none
// of it turns the run's end into a finish.
TEST_F(HomeMode, AStopStaysAStopWhateverTheAbortsAnswer) {
  // Each list holds the answers to successive Stop presses, and its length is the number of
  // presses.
  const std::vector<QMX_RESULT> aborts[] = {{QMX_OK, QMX_NOT_HOMING}, {QMX_TIMEOUT}, {QMX_TIMEOUT, QMX_NOT_HOMING}};
  for (const auto& answers : aborts) {
    SCOPED_TRACE(answers.size());
    // The previous pass leaves the status at 1, which would end this run at its first tick instead
    // of letting it wind down.
    card_.home_status = 0;
    card_.abort_go_home = answers;
    program().Press(MainButton::Run);
    // Taken after Run, so rows of earlier passes and of this start are left out of the counts.
    const std::size_t first = program().StatusRows().size();
    for (std::size_t n = 0; n < answers.size(); ++n) program().Press(MainButton::Stop);
    program().tmrHome_Timer();  // winding down
    EXPECT_TRUE(program().HomeTimer().enabled);
    card_.home_status = 1;  // the library reads an aborted run as finished
    program().tmrHome_Timer();
    EXPECT_FALSE(program().HomeTimer().enabled);
    EXPECT_EQ(LastRow(), " Home Stop ... ");
    const Texts rows(program().StatusRows().begin() + static_cast<std::ptrdiff_t>(first), program().StatusRows().end());
    EXPECT_EQ(std::count(rows.begin(), rows.end(), " Home Finish ... "), 0);
    // Each timed-out abort logs one row and the -10 answer logs none: {-3, -10} gives one such
    // row, {0, -10} gives none.
    EXPECT_EQ(std::count(rows.begin(), rows.end(), " Home Stop Timed Out: -3 "),
              std::count(answers.begin(), answers.end(), QMX_TIMEOUT));
    EXPECT_TRUE(lamps_.HomeLampShows(HomeLamp::Idle));
    EXPECT_FALSE(lamps_.HomeLampShows(HomeLamp::Finished) || lamps_.HomeLampShows(HomeLamp::Homing));
    EXPECT_TRUE(Blue(MainButton::Run) && Gray(MainButton::Stop));
  }
}

// A homing refused while the group holds a limit switch's error is said in
// the box the other motions use, with the switch's side read from the card;
// a refusal without a held error (the group still moving) has no box.
TEST_F(HomeMode, AHomingRefusedForAHeldLimitErrorIsSaidInABoxWithTheSide) {
  card_.go_home_result = QMX_TIMEOUT;
  card_.error_code = 0xF702;
  // The first index is the side and the second the axis, so this sets Y's negative switch. The
  // error code gives the axis but not the side, which is why the switch has to be read.
  card_.limit[static_cast<std::size_t>(movanta::LimitSide::Negative)][1] = 1;
  program().Press(MainButton::Run);
  ASSERT_EQ(messages_.Shown().size(), 1u);
  const platform::ui::Message& box = messages_.Shown()[0];
  EXPECT_EQ(box.caption, "Move Refused");
  // rfind with position 0 can match only at the start, so a result of 0 means the text begins with
  // these words.
  EXPECT_EQ(box.text.rfind("The homing was refused: axis Y stopped at its - (negative) limit switch (error 0xF702)", 0),
            0u)
      << box.text;
  EXPECT_NE(box.text.find("Press Reset to free the axes"), std::string::npos) << box.text;
  program().tmrHome_Timer();
  EXPECT_EQ(LastRow(), " Home Failed: -3 ");

  card_.error_code = 0;
  // The same refusal again with no error held: the box count must stay at one, while the timer
  // still ends the watch.
  program().Press(MainButton::Run);
  program().tmrHome_Timer();
  EXPECT_EQ(messages_.Shown().size(), 1u);
}

// A continuous jog the library refuses with -3 stands at or beyond its limit
// on the jog's side (it would run the wrong way): said in the refusal box.
// A held error is said as such, with the active switch's side; other
// refusals (the group still moving, a distance jog) pass without a box.
TEST_F(MotionModes, AJogRefusedAtItsLimitOrForAHeldErrorIsSaidInABox) {
  const struct {
    movanta::JogModes mode;
    int sign;
    QMX_RESULT result;
    QMX_RESULT error;
    std::uint16_t plus_switch;  // X's + switch
    const char* box;            // the box's first words, or none
  } cases[] = {
      {movanta::JogModes::Continuous, +1, QMX_TIMEOUT, 0, 0,
       "The jog was refused: axis X stands at or beyond its + software limit"},
      {movanta::JogModes::Continuous, -1, QMX_TIMEOUT, 0, 0,
       "The jog was refused: axis X stands at or beyond its - software limit"},
      {movanta::JogModes::Continuous, +1, QMX_FAILED, 0xF701, 1,
       "The jog was refused: axis X stopped at its + (positive) limit switch (error 0xF701)"},
      {movanta::JogModes::Distance, -1, QMX_FAILED, 0xF701, 0,
       "The jog was refused: axis X stopped at a limit switch (error 0xF701)"},
      {movanta::JogModes::Continuous, +1, QMX_NOT_STOPPED, 0, 0, nullptr},
      {movanta::JogModes::Distance, +1, QMX_TIMEOUT, 0, 0, nullptr},
  };
  for (const auto& c : cases) {
    // Boxes pile up over the cases, so each case compares with the count before its own jog.
    const std::size_t boxes = messages_.Shown().size();
    card_.jog_result = c.result;
    card_.error_code = c.error;
    card_.limit[static_cast<std::size_t>(movanta::LimitSide::Positive)][0] = c.plus_switch;
    program().Jog().SetAxis(0);
    program().Jog().SetJogMode(c.mode);
    program().Jog().Start(c.sign, 1.0);
    if (c.box == nullptr) {
      EXPECT_EQ(messages_.Shown().size(), boxes) << c.result;
      // Leaves before the text is compared: a null box must not reach rfind or the failure
      // message.
      continue;
    }
    ASSERT_EQ(messages_.Shown().size(), boxes + 1) << c.box;
    EXPECT_EQ(messages_.Shown().back().caption, "Move Refused");
    EXPECT_EQ(messages_.Shown().back().text.rfind(c.box, 0), 0u) << messages_.Shown().back().text;
  }
}

// At rest the tick opens the other modes and makes the buttons blue, with Stop or Hold gray. While
// moving it closes them, and Reset goes gray too unless an error is recorded: with code 7 Reset
// stays blue, so the user can clear the error during motion.
TEST_F(MotionModes, TheEncoderTickSwitchesFacesByModeAndStatus) {
  const struct {
    movanta::RunModes mode;
    int status;
    int error;  // LastErrorCode before the tick
    std::vector<MainButton> blue, gray;
    bool options_enabled;  // the other two mode options enabled after the tick
  } cases[] = {
      {movanta::RunModes::LineMove, QMX_STOPPED, 0,
       {MainButton::Run, MainButton::Reset, MainButton::Testing, MainButton::Parameter}, {MainButton::Stop}, true},
      {movanta::RunModes::LineMove, QMX_MOVING, 0, {}, {MainButton::Testing, MainButton::Parameter, MainButton::Reset},
       false},
      {movanta::RunModes::LineMove, QMX_MOVING, 7, {MainButton::Reset}, {MainButton::Testing, MainButton::Parameter},
       false},
      {movanta::RunModes::Jog, QMX_STOPPED, 0, {MainButton::Reset, MainButton::Testing, MainButton::Parameter},
       {MainButton::Hold}, true},
      {movanta::RunModes::Jog, QMX_MOVING, 0, {}, {MainButton::Reset, MainButton::Testing, MainButton::Parameter},
       false},
  };
  for (const auto& c : cases) {
    program().SelectMode(c.mode, program().MotionOption());
    // Sets the recorded error and passes the limit flag back unchanged.
    program().ArrangeLimitState(program().LimitReported(), c.error);
    card_.motion_status = c.status;
    for (MainButton b : {MainButton::Run, MainButton::Stop, MainButton::Reset, MainButton::Testing,
                         MainButton::Parameter, MainButton::Hold}) {
      // Faces start opposite to what most cases expect: gray when stopped, blue when moving. A
      // tick that did nothing would then fail.
      program().Button(b).control.SetPicBlue(c.error != 0 || c.status == QMX_MOVING);
      if (c.status == QMX_STOPPED) program().Button(b).control.SetPicGray(true);
    }
    // Options and jog buttons start disabled, so finding them enabled shows that this tick did it.
    motion().options_enabled = {false, false, false};
    motion().jog_enabled = {false, false};
    program().tmrEncoder_Timer();
    for (MainButton b : c.blue) EXPECT_TRUE(Blue(b)) << movanta::ButtonCaption(b) << int(c.mode) << c.status;
    for (MainButton b : c.gray) EXPECT_TRUE(Gray(b)) << movanta::ButtonCaption(b) << int(c.mode) << c.status;
    const bool line = c.mode == movanta::RunModes::LineMove;
    EXPECT_EQ(motion().OptionEnabled(ModeOption::Home), c.options_enabled);
    // The second option to check depends on the mode: in line mode it is Jog, in jog mode
    // GeneralMotion. Home is checked in both.
    EXPECT_EQ(motion().OptionEnabled(line ? ModeOption::Jog : ModeOption::GeneralMotion), c.options_enabled);
    EXPECT_EQ(motion().jog_enabled[0] && motion().jog_enabled[1], !line && c.options_enabled);
  }
}

// ZeroLibrary-backed error code for the limit reaction.
class OverTravelLibrary final : public ZeroLibrary {
 public:
  // Both answers never change, so every tick finds the same motion and the same error. Reacting
  // only once is therefore up to the program's own memory.
  QMX_RESULT QMX_GetMotionStatus(uint16_t) override { return QMX_MOVING; }
  QMX_RESULT QMX_GetErrorCode(uint16_t) override { return 0xF302; }
};

TEST(MotionModesLimit, TheSoftwareLimitReactionByMode) {
  const struct {
    movanta::RunModes mode;
    std::vector<MainButton> gray;
    bool aborts;
  } cases[] = {
      {movanta::RunModes::LineMove, {MainButton::Testing, MainButton::Parameter, MainButton::Stop}, true},
      {movanta::RunModes::Jog, {MainButton::Testing, MainButton::Parameter, MainButton::Hold}, false},
  };
  // Each mode gets a new program, because the reaction happens once until Reset and would not come
  // again in the second case.
  for (const auto& c : cases) {
    TempFolder folder;
    OverTravelLibrary card;
    movanta::RecordingLibrary calls(&card);
    platform::ui::ScriptedMessageService messages;
    // Declared last, so it is destroyed first, while the recorder and message service it was given
    // still exist.
    movanta::Program program(calls, messages, folder.path() / "Parameter.txt");
    program.ArrangeSettings([&](movanta::Settings& s) { s.CheckOTX = 1; });
    program.SelectMode(c.mode, program.MotionOption());
    // The second tick must add neither an abort nor a row. Line mode aborts once over both ticks,
    // jog mode does not abort through this call.
    for (int tick = 0; tick < 2; ++tick) program.tmrEncoder_Timer();  // once until Reset
    const auto names = calls.Names();
    EXPECT_EQ(std::count(names.begin(), names.end(), "QMX_AbortMotionEx"), c.aborts ? 1 : 0) << int(c.mode);
    EXPECT_EQ(program.StatusRows(), (Texts{"Over Software Limit "}));
    for (MainButton b : c.gray) EXPECT_TRUE(program.Button(b).control.FaceShown(Face::Gray)) << int(c.mode);
    EXPECT_TRUE(program.Button(MainButton::Reset).control.FaceShown(Face::Blue)) << int(c.mode);
  }
}

// Three limit switches are active, so three rows are logged, each naming the side but not the
// axis. The home sensor and the emergency stop light their lamps without a row.
TEST_F(MotionModes, TheStatusTickShowsTheInputsAndLogsEachActiveSwitch) {
  program().picCmdParameter_MouseDown();  // the timer runs without the motion window too
  card_.limit[1][0] = 1;  // X +
  card_.limit[0][3] = 1;  // U -
  card_.limit[1][2] = 1;  // Z +
  card_.home_sensor[1] = 1;
  card_.emergency_stop = 1;
  const auto rows = program().StatusRows().size();
  program().tmrStatus_Timer();
  const auto& all = program().StatusRows();
  EXPECT_EQ(Texts(all.begin() + static_cast<std::ptrdiff_t>(rows), all.end()),
            (Texts{"Touch Positive Limit Switch ", "Touch Positive Limit Switch ", "Touch Negative Limit Switch "}));
  EXPECT_EQ(lamps_.positive, (std::array<bool, 4>{true, false, true, false}));
  EXPECT_EQ(lamps_.negative, (std::array<bool, 4>{false, false, false, true}));
  EXPECT_EQ(lamps_.home_sensor, (std::array<bool, 4>{false, true, false, false}));
  EXPECT_TRUE(lamps_.emergency_stop);

  // Assigned in place, so the recorder's pointer to card_ stays valid. With the switches released,
  // the next tick clears the limit and emergency lamps and logs nothing, leaving the row count at
  // three more than before.
  card_ = {};
  program().tmrStatus_Timer();
  EXPECT_EQ(lamps_.positive, (std::array<bool, 4>{}));
  EXPECT_EQ(lamps_.negative, (std::array<bool, 4>{}));
  EXPECT_FALSE(lamps_.emergency_stop);
  EXPECT_EQ(program().StatusRows().size(), rows + 3);
}

TEST_F(MotionModes, AbortAndResetWithTheMotionWindow) {
  // Everything but the Jog option starts disabled, so the checks after Abort show that it opens
  // both jog buttons and all three options.
  motion().jog_enabled = {false, false};
  motion().options_enabled = {false, true, false};
  program().picCmdAbort_MouseDown();
  EXPECT_EQ(motion().jog_enabled, (std::array<bool, 2>{true, true}));
  EXPECT_EQ(motion().options_enabled, (std::array<bool, 3>{true, true, true}));

  // Reset chooses by which options are enabled. With only Jog enabled, Hold, Abort and Conti go
  // gray; with GeneralMotion and Home enabled, Run is blue and Stop gray.
  const struct {
    std::array<bool, 3> options;  // GeneralMotion, Jog, Home
    bool jog_faces_gray, run_blue;
  } cases[] = {{{false, true, false}, true, false}, {{true, false, true}, false, true}};
  for (const auto& c : cases) {
    // All five faces start blue, so a gray face can only come from Reset. Run is blue in both
    // cases, which leaves Stop's face to tell them apart in the run_blue check.
    for (MainButton b : {MainButton::Hold, MainButton::Abort, MainButton::Conti, MainButton::Run, MainButton::Stop}) {
      program().Button(b).control.SetPicBlue(true);
    }
    motion().options_enabled = c.options;
    program().Press(MainButton::Reset);
    EXPECT_EQ(Gray(MainButton::Hold) && Gray(MainButton::Abort) && Gray(MainButton::Conti), c.jog_faces_gray);
    EXPECT_EQ(Blue(MainButton::Run) && Gray(MainButton::Stop), c.run_blue);
  }
}

}  // namespace
}  // namespace movanta_test
