// Overrides on the lockstep card: a running move changes speed at once and
// still ends exactly on its end point.
#include <gtest/gtest.h>

#include <cmath>

#include "control_fixture.h"
#include "library_state.h"

namespace pelmor::test {
namespace {

using planner::PathPhase;
using planner::Stage;

class Override : public ControlTest {
 protected:
  // Per-cycle step of X in pulses over the last `n` samples (their mean).
  double RecentStep(std::size_t n) const {
    const std::size_t k = Samples() - 1;
    return static_cast<double>(Sampled(k, 0) - Sampled(k - n, 0)) / static_cast<double>(n);
  }
  double StepAt(double speed) const { return speed * kScale * period_ * 0.001; }
};

TEST_F(Override, AFeedOverrideDuringTheCruiseChangesTheSpeedAndEndsOnTarget) {
  struct Case {
    double percent;
    bool firstRampsDown;
  };
  double target = 0.0;
  for (const Case c : {Case{140.0, false}, Case{40.0, true}}) {
    SCOPED_TRACE(c.percent);
    ASSERT_DOUBLE_EQ(QMX_SetOverSpeed(100.0, 0), 100.0);
    target += 120.0;
    ASSERT_GT(QMX_Line(target, 0.0, 0.0, 0.0, 0.0, 0.0, 0), 0);
    ASSERT_TRUE(RunUntil([&] { return G().nPathPhase == PathPhase::Cruise && G().Clock.cycle >= 3; }));
    EXPECT_DOUBLE_EQ(QMX_SetOverSpeed(c.percent, 0), c.percent);
    EXPECT_DOUBLE_EQ(QMX_GetOverSpeed(0), c.percent);
    EXPECT_EQ(G().Path.bStartMode == 0x20 || G().nPathPhase == PathPhase::FirstRampDown, c.firstRampsDown);
    // Once the card has caught up with the planner, it runs at the new speed.
    ASSERT_TRUE(RunUntil([&] { return G().nPathPhase == PathPhase::Cruise; }));
    ASSERT_TRUE(Advance(80));
    // The cruise rounds its time up to whole cycles, so it runs a little below the request.
    EXPECT_NEAR(RecentStep(10), StepAt(c.percent), StepAt(c.percent) * 0.01 + 1.0);
    ASSERT_TRUE(RunOut());
    EXPECT_EQ(Counter(0), Pulses(target));
    EXPECT_LE(LargestStepChange(0), RampPeak(140.0) + 3.0);
  }
}

TEST_F(Override, AnArcChangesSpeedAndEndsOnTarget) {
  ASSERT_GT(QMX_ArcXY(20.0, 20.0, 40.0, 0.0, 0), 0);
  ASSERT_TRUE(RunUntil([&] { return G().nPathPhase == PathPhase::Cruise && G().Clock.cycle >= 3; }));
  const double cruise = G().Path.dfCruiseSpeed;
  EXPECT_DOUBLE_EQ(QMX_SetOverSpeed(60.0, 0), 60.0);
  ASSERT_TRUE(RunUntil([&] { return G().nPathPhase == PathPhase::Cruise; }));
  EXPECT_NEAR(G().Path.dfCruiseSpeed, 0.6 * cruise, 1.0);
  ASSERT_TRUE(RunOut());
  EXPECT_EQ(Counter(0), Pulses(40.0));
  EXPECT_EQ(Counter(1), 0);
}

// Closer to the end than the stopping distance: the final ramp down starts at
// once over whole, even cycles and ends on the end point.
TEST_F(Override, InsideTheStoppingDistanceTheFinalRampStartsAtOnce) {
  ASSERT_GT(QMX_Line(40.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0), 0);
  ASSERT_TRUE(RunUntil([&] { return G().nPathPhase == PathPhase::Cruise && G().nProfileStage == Stage::CruiseDone; }));
  const double speed = G().Path.dfStartSpeed;
  const double remaining = 40.0 - G().NomPos.dfCoord[0];
  ASSERT_GT(speed, 0.0);
  EXPECT_DOUBLE_EQ(QMX_SetOverSpeed(150.0, 0), 150.0);
  EXPECT_EQ(G().nPathPhase, PathPhase::FinalRampDown);
  const double linear = 2.0 * remaining / speed * 1000.0;
  const int cycles = static_cast<int>(std::ceil(linear / period_));
  EXPECT_DOUBLE_EQ(G().Path.dfRampDownTime, 2.0 * (cycles / 2) * period_);
  EXPECT_EQ(static_cast<int>(std::lround(G().Path.dfRampDownTime / period_)) % 2, 0);
  ASSERT_TRUE(RunOut());
  EXPECT_EQ(Counter(0), Pulses(40.0));
}

// A point-to-point override: the near axis ramps down to its end now, the far
// one goes on at the new speed; both end exactly on target.
TEST_F(Override, APointToPointOverrideWithANearAndAFarAxis) {
  ASSERT_GT(QMX_PtP(4.0, 20.0, 0.0, 0.0, 0.0, 0.0, 0), 0);
  ASSERT_TRUE(RunUntil([&] { return G().nAxisPhase[0] == PathPhase::FinalRampDown && G().AxisClock[0].cycle >= 3; }));
  ASSERT_EQ(G().nAxisPhase[1], PathPhase::Cruise);
  EXPECT_DOUBLE_EQ(QMX_SetPtPOverSpeed(50.0, 0), 50.0);
  EXPECT_DOUBLE_EQ(QMX_GetPtPOverSpeed(0), 50.0);
  EXPECT_EQ(G().nAxisPhase[0], PathPhase::FinalRampDown) << "the near axis ramps down to its end now";
  EXPECT_EQ(G().nAxisPhase[1], PathPhase::FirstRampDown) << "the far axis slows to the new speed";
  EXPECT_NEAR(G().AxisProfile[1].dfCruiseSpeed, 0.5 * 1000.0 / 60.0, 0.2);
  ASSERT_TRUE(RunOut());
  EXPECT_EQ(Counter(0), Pulses(4.0));
  EXPECT_EQ(Counter(1), Pulses(20.0));
}

// A far axis whose re-plan would ramp from its present speed over a long
// acceleration time has too little room left for that ramp alone (its cruise
// speed would come out negative): it ramps down to its end point instead.
TEST_F(Override, AFarAxisWithTooLittleRoomForItsRampStopsAtItsEnd) {
  ASSERT_EQ(QMX_SetPtPAccTime(150.0, 600.0, 150.0, 150.0, 150.0, 150.0, 0), QMX_OK);
  ASSERT_GT(QMX_PtP(20.5, 20.0, 0.0, 0.0, 0.0, 0.0, 0), 0);
  const auto remaining = [&](int k) {
    return std::fabs(G().AxisProfile[k].ThisCommand.dfTarget[k] - G().NomPos.dfAxis[k]);
  };
  const auto speed = [&](int k) { return G().AxisProfile[k].dfStartSpeed; };
  // X inside its stopping distance, Y cruising with more room than its
  // stopping distance but less than its acceleration time at its speed covers.
  ASSERT_TRUE(RunUntil([&] {
    return G().nAxisPhase[0] == PathPhase::FinalRampDown && G().nAxisPhase[1] == PathPhase::Cruise &&
           remaining(1) > G().dfPtPDecTime[1] * speed(1) * 0.0005;
  }));
  const double roomY = remaining(1), speedY = speed(1);
  ASSERT_LT(roomY, G().dfPtPAccTime[1] * speedY * 0.0005) << "the re-plan's cruise speed comes out negative";
  ASSERT_LE(remaining(0), G().dfPtPDecTime[0] * speed(0) * 0.0005);
  const std::size_t from = Samples();

  EXPECT_DOUBLE_EQ(QMX_SetPtPOverSpeed(50.0, 0), 50.0);
  EXPECT_EQ(G().nAxisPhase[0], PathPhase::FinalRampDown);
  EXPECT_EQ(G().nAxisPhase[1], PathPhase::FinalRampDown) << "Y ramps down to its end now";
  EXPECT_DOUBLE_EQ(G().AxisProfile[1].dfRampDownLength, roomY);
  EXPECT_GT(G().AxisProfile[1].dfRampDownTime, G().dfPtPDecTime[1]) << "over its whole room";
  ASSERT_TRUE(RunOut());
  EXPECT_EQ(Counter(0), Pulses(20.5));
  EXPECT_EQ(Counter(1), Pulses(20.0));
  // From its cruise to rest over its whole room: gentler than its own ramp down.
  EXPECT_LE(LargestStepChange(1, from), RampPeak(100.0 / 6.0) + 3.0);
}

// The point-to-point override leaves a line alone; the feed override a
// point-to-point move; either at rest changes nothing but the stored percent.
TEST_F(Override, AnOverrideOfTheOtherFamilyOrAtRestChangesNothingRunning) {
  ASSERT_GT(QMX_Line(30.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0), 0);
  ASSERT_TRUE(RunUntil([&] { return G().nPathPhase == PathPhase::Cruise; }));
  const double cruise = G().Path.dfCruiseSpeed;
  EXPECT_DOUBLE_EQ(QMX_SetPtPOverSpeed(20.0, 0), 20.0);
  EXPECT_EQ(G().nPathPhase, PathPhase::Cruise);
  EXPECT_DOUBLE_EQ(G().Path.dfCruiseSpeed, cruise);
  ASSERT_TRUE(RunOut());
  EXPECT_EQ(Counter(0), Pulses(30.0));
  EXPECT_DOUBLE_EQ(QMX_SetOverSpeed(60.0, 0), 60.0) << "at rest: stored for the next command";
  ASSERT_GT(QMX_Line(40.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0), 0);
  ASSERT_TRUE(RunUntil([&] { return G().nPathPhase == PathPhase::Cruise; }));
  EXPECT_NEAR(G().Path.dfCruiseSpeed, 60.0, 0.5) << "the next command takes the override at its set-up";
  ASSERT_TRUE(RunOut());
  EXPECT_EQ(Counter(0), Pulses(40.0));
}

// A line at rest on its end, still the executing command while the group
// waits for in-position: the override leaves it as it is, and the next line
// sets itself up at the new speed.
TEST_F(Override, AtRestInTheInPositionWaitTheMoveIsLeftAsItIs) {
  ASSERT_GT(QMX_EnableInPos(0), 0);
  ASSERT_GT(QMX_Line(10.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0), 0);
  ASSERT_GT(QMX_Line(60.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0), 0);
  ASSERT_TRUE(RunUntil([&] {
    return G().NextCommand.wCode == QMX_CMD_LINE && G().NextCommand.dfTarget[0] == 10.0 && G().nFetchNext == 1;
  }));
  EXPECT_DOUBLE_EQ(QMX_SetOverSpeed(140.0, 0), 140.0);
  ASSERT_TRUE(RunUntil([&] { return G().nPathPhase == PathPhase::Cruise; }));
  EXPECT_EQ(G().NextCommand.dfTarget[0], 60.0);
  EXPECT_NEAR(G().Path.dfCruiseSpeed, 140.0, 1.5) << "the next line at the new speed";
  ASSERT_TRUE(RunOut());
  EXPECT_EQ(Counter(0), Pulses(60.0));
  EXPECT_LE(LargestStepChange(0), RampPeak(140.0) + 3.0);
}

TEST_F(Override, SettingsOfTheOverrideExports) {
  EXPECT_DOUBLE_EQ(QMX_SetOverSpeed(0.5, 0), 1.0) << "floor 1 %";
  EXPECT_DOUBLE_EQ(QMX_OverrideSpeed(120.0, 0), 120.0);
  EXPECT_DOUBLE_EQ(QMX_GetOverrideRate(0), 120.0);
  EXPECT_DOUBLE_EQ(QMX_SetOverSpeed(300.0, 0), 150.0) << "capped by the system speed: 150 / feed 100";
  EXPECT_DOUBLE_EQ(QMX_SetOverSpeed(std::nan(""), 0), QMX_BAD_ARGUMENT);
  EXPECT_DOUBLE_EQ(QMX_SetOverSpeed(50.0, 1), QMX_NO_GROUP);
  EXPECT_DOUBLE_EQ(QMX_ChangeFeedSpeed(50.0, 0), 50.0) << "50 % of the feed speed 100";
  EXPECT_DOUBLE_EQ(QMX_GetOverSpeed(0), 50.0);
  EXPECT_DOUBLE_EQ(QMX_OverridePtPSpeed(0.2, 0), 1.0);
  EXPECT_DOUBLE_EQ(QMX_GetPtPOverrideRate(0), 1.0);
  // Ratio 100 % of 16.67 mm/s: at most 150 / 16.67 x 100 = 900 % of it.
  EXPECT_NEAR(QMX_SetPtPOverSpeed(2000.0, 0), 900.0, 1e-9);
  EXPECT_DOUBLE_EQ(QMX_ChangePtPSpeed(25.0, 0), 25.0) << "a ratio of 25 is 25 % of the ratio 100";
  EXPECT_DOUBLE_EQ(QMX_GetPtPOverSpeed(7), QMX_NO_GROUP);
}

TEST_F(Override, ASettingNotTakenTimesOutAndIsTakenLater) {
  Card().SetNeverInterrupts(true);
  EXPECT_DOUBLE_EQ(QMX_SetOverSpeed(70.0, 0), QMX_TIMEOUT);
  EXPECT_DOUBLE_EQ(QMX_GetOverSpeed(0), 70.0) << "the stored value stays";
  Card().SetNeverInterrupts(false);
  ASSERT_TRUE(Advance(2));
  EXPECT_DOUBLE_EQ(G().dfFeedOverrideUse, 70.0) << "the step took it later";
  EXPECT_DOUBLE_EQ(QMX_SetOverSpeed(80.0, 0), 80.0);
}

}  // namespace
}  // namespace pelmor::test
