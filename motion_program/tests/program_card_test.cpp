// A command program added in the editor and run on the lockstep simulated
// card, the encoder timer ticking between the card's cycles.
#include "card_fixture.h"
#include "movanta/editor_form.h"
#include "movanta/program_window.h"
#include "window_doubles.h"

namespace movanta_test {
namespace {

using movanta::EditorBox;
using movanta::MainButton;

const bool kBusConfigured = UseBusConfig(MOVANTA_LOCKSTEP_CARD_INI);

class ProgramCard : public CardTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kBusConfigured);
    CardTest::SetUp();
    Apply();
    ASSERT_TRUE(program().SystemStarted());
    program().Press(MainButton::Testing);
    MarkStage();
  }
  void Add(int kind, std::initializer_list<std::pair<EditorBox, const char*>> texts) {
    movanta::EditorForm& editor = program().Editor();
    editor.cboMotionType_Click(kind);
    editor.SetText(EditorBox::Speed, "20000");
    for (const auto& [box, text] : texts) editor.SetText(box, text);
    editor.picCmdAdd_MouseDown();
  }
  // Ticks and cycles until the run ends; the highlights in order of change.
  std::vector<int> RunToTheEnd(int limit = 40000) {
    std::vector<int> highlights;
    for (int n = 0; n < limit && program().ProgramRunning(); ++n) {
      program().tmrEncoder_Timer();
      if (program().ProgramRunning() && (highlights.empty() || highlights.back() != program().CommandRun().HighlightRow())) {
        highlights.push_back(program().CommandRun().HighlightRow());
      }
      if (!bus().Advance(1)) break;
    }
    return highlights;
  }
};

TEST_F(ProgramCard, LineArcCircleLineRunToTheirPulseSums) {
  Add(0, {{EditorBox::DestX, "10000"}, {EditorBox::DestY, "0"}});
  Add(2, {});  // via (10000, 10000), end (20000, 0)
  Add(1, {{EditorBox::RefX, "5000"}, {EditorBox::RefY, "0"}});
  Add(0, {{EditorBox::DestX, "0"}, {EditorBox::DestY, "5000"}});
  ASSERT_EQ(program().RowCount(), 4);
  program().Press(MainButton::Run);
  ASSERT_TRUE(program().ProgramRunning());
  // None while the first row runs, then the row before the running one; on
  // the last tick before the status reads stopped no command executes.
  EXPECT_EQ(RunToTheEnd(), (std::vector<int>{-1, 0, 1, 2, -1}));
  program().tmrEncoder_Timer();
  EXPECT_FALSE(program().ProgramRunning());
  const auto p = PulsePositions();
  EXPECT_NEAR(p[0], 30000, 1e-6);
  EXPECT_NEAR(p[1], 5000, 1e-6);
  EXPECT_EQ(program().CommandText()[0], "30000");
  EXPECT_EQ(program().CommandText()[1], "5000");
  // The stage and its encoders went the same whole pulses.
  EXPECT_EQ(StageMoved(0), 30000);
  EXPECT_EQ(StageMoved(1), 5000);
  EXPECT_EQ(program().ActualText()[0], "30000");
  EXPECT_EQ(program().ActualText()[1], "5000");
  CUR_COMMAND command{};
  loaded_.QMX_GetCurCommand(&command, movanta::kGroup);
  EXPECT_EQ(command.nCommandIndex, 0);
  EXPECT_TRUE(program().Button(MainButton::Run).control.FaceShown(buttara::Face::Blue));
  EXPECT_TRUE(program().Button(MainButton::Stop).control.FaceShown(buttara::Face::Gray));
}

TEST_F(ProgramCard, StopMidRunStopsTheStage) {
  Add(0, {{EditorBox::DestX, "100000"}, {EditorBox::DestY, "0"}});
  program().Press(MainButton::Run);
  for (int n = 0; n < 200; ++n) {
    program().tmrEncoder_Timer();
    ASSERT_TRUE(bus().Advance(1));
  }
  program().Press(MainButton::Stop);
  EXPECT_TRUE(RunUntilStopped());
  const double stopped_at = PulsePositions()[0];
  EXPECT_GT(stopped_at, 0);
  EXPECT_LT(stopped_at, 100000);
  for (int n = 0; n < 200; ++n) ASSERT_TRUE(bus().Advance(1));
  EXPECT_EQ(PulsePositions()[0], stopped_at);
  EXPECT_FALSE(program().ProgramRunning());
}

// Line-move and home mode through a stand-in for the motion window.
class MotionCard : public CardTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kBusConfigured);
    CardTest::SetUp();
    Apply();  // line mode
    ASSERT_TRUE(program().SystemStarted());
    motion_ = std::make_unique<MotionControlsDouble>(program());
    program().AttachMotionControls(motion_.get());
    program().AttachIoLamps(&lamps_);
    loaded_.QMX_SetIncrease(movanta::kGroup);  // as the motion window's load in relative mode
    MarkStage();
  }
  std::size_t Calls(const char* name) const {
    const auto names = recorded_.Names();
    return static_cast<std::size_t>(std::count(names.begin(), names.end(), name));
  }
  std::unique_ptr<MotionControlsDouble> motion_;
  IoLampsDouble lamps_;
};

TEST_F(MotionCard, ARelativeRepeatUntickedAfterSomePairsRestsAtItsStart) {
  motion_->line_boxes = {{movanta::LineBox::DestinationX, "3000"}, {movanta::LineBox::DestinationY, "-1500"},
                         {movanta::LineBox::DestinationZ, "0"},    {movanta::LineBox::Speed, "60000"},
                         {movanta::LineBox::Delay, "0"}};
  motion_->TickRepeat(true);
  program().picCmdRun_MouseDown();
  ASSERT_TRUE(program().RepeatRefilling());
  // The refill every 4 cycles (about 20 ms), the position timer every 40.
  for (int n = 1; n <= 2000; ++n) {
    ASSERT_TRUE(bus().Advance(1));
    if (n % 4 == 0) program().tmrRepeat_Timer();
    if (n % 40 == 0) program().tmrEncoder_Timer();
  }
  const std::size_t lines = Calls("QMX_Line");
  EXPECT_GT(lines, 2 * movanta::kRepeatPairsAhead);  // topped up as pairs ran out
  EXPECT_EQ(lines % 2, 0u);                          // whole pairs only
  motion_->TickRepeat(false);
  program().tmrRepeat_Timer();
  EXPECT_FALSE(program().RepeatRefilling());
  ASSERT_TRUE(RunUntilStopped());
  EXPECT_EQ(Calls("QMX_Line"), lines);
  program().tmrEncoder_Timer();
  EXPECT_EQ(StageMoved(0), 0);
  EXPECT_EQ(StageMoved(1), 0);
  EXPECT_EQ(PulsePositions(), (std::array<double, 4>{0, 0, 0, 0}));
  EXPECT_EQ(program().CommandText()[0], "0");
  EXPECT_EQ(program().ActualText()[1], "0");
  EXPECT_TRUE(program().Button(MainButton::Run).control.FaceShown(buttara::Face::Blue));
}

// The row says the library's lowest home speed (its exact value follows the
// card's real cycle); the default speed is taken.
TEST_F(MotionCard, AHomeSpeedOf150PulsesPerSecondIsRefusedAndLoggedWithTheLowest) {
  program().SelectMode(movanta::RunModes::Home, program().MotionOption());
  program().Homing().SetOrder(0, 0);
  motion_->SetHomeSpeedText(0, "150");
  program().Homing().SetSpeed(0, 150);
  program().picCmdRun_MouseDown();
  ASSERT_TRUE(program().HomeTimer().enabled);
  program().tmrHome_Timer();
  EXPECT_EQ(program().StatusRows().back(),
            " Home Failed: -5 (HomeSpeed Too Low: At Least One Pulse Per Card Cycle, About 200 Pulses/s) ");
  EXPECT_FALSE(program().HomeTimer().enabled);
  EXPECT_TRUE(lamps_.HomeLampShows(movanta::HomeLamp::Idle));
  EXPECT_EQ(StageMoved(0), 0);

  motion_->SetHomeSpeedText(0, "300");
  program().Homing().SetSpeed(0, 300);
  program().picCmdRun_MouseDown();
  EXPECT_EQ(program().StatusRows().back(), " Run Home ... ");
  program().picCmdStop_MouseDown();
  ASSERT_TRUE(RunUntilStopped());
}

}  // namespace
}  // namespace movanta_test
