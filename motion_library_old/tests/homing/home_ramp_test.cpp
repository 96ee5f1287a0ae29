// One axis's homing ramps, cycle by cycle: up at the find speed, down
// through the deceleration table or back down the acceleration table, at
// once to rest, and a slow-down that holds the leave speed.
#include <gtest/gtest.h>

#include <vector>

#include "homing/home_ramp.h"

namespace pelmor::homing {
namespace {

class HomeRampTest : public ::testing::Test {
 protected:
  // Cycles of the accelerating form, each followed by the step update.
  std::vector<std::int32_t> Accelerate(int cycles) {
    std::vector<std::int32_t> out;
    for (int k = 0; k < cycles; ++k) {
      out.push_back(ramp.AcceleratingPulses());
      ramp.StepUpdate(false, leave);
    }
    return out;
  }
  // Cycles of the decelerating form until the axis has stopped.
  std::vector<std::int32_t> Decelerate(bool slowToLeave = false, int limit = 100) {
    std::vector<std::int32_t> out;
    while (ramp.phase != RampPhase::Stopped && limit-- > 0) {
      out.push_back(ramp.DeceleratingPulses(slowToLeave));
      ramp.StepUpdate(slowToLeave, leave);
    }
    return out;
  }

  HomeRamp ramp;
  double leave = 3.0;
};

TEST_F(HomeRampTest, FindSpeedRampUpIsTheTable) {
  ramp.BuildTables(4, 5, 20.0, leave);
  ramp.Restart(1);
  EXPECT_EQ(Accelerate(7), (std::vector<std::int32_t>{0, 5, 10, 15, 20, 20, 20}));
  ramp.Restart(-1);
  EXPECT_EQ(Accelerate(3), (std::vector<std::int32_t>{0, -5, -10})) << "negative pulses in the other direction";
}

TEST_F(HomeRampTest, RampDownFromFullSpeedOrFromPartWay) {
  ramp.BuildTables(4, 5, 20.0, leave);
  ramp.Restart(1);
  Accelerate(6);
  ramp.StartDecel();
  EXPECT_TRUE(ramp.decRamp);
  EXPECT_EQ(Decelerate(), (std::vector<std::int32_t>{20, 16, 12, 8, 4})) << "through the 5-cycle table";

  ramp.decRamp = false;
  ramp.Restart(1);
  Accelerate(2);  // at 5 pulses, next entry 10
  ramp.StartDecel();
  EXPECT_FALSE(ramp.decRamp);
  EXPECT_EQ(Decelerate(), (std::vector<std::int32_t>{10, 5})) << "back down the acceleration table";
}

TEST_F(HomeRampTest, LeaveSpeedTablesAndStopNow) {
  ramp.BuildTables(4, 4, 20.0, 8.0);
  ramp.fast = false;
  ramp.Restart(-1);
  EXPECT_EQ(Accelerate(6), (std::vector<std::int32_t>{0, -2, -4, -6, -8, -8}));
  ramp.StopNow();
  EXPECT_EQ(ramp.phase, RampPhase::Stopped);
  EXPECT_EQ(ramp.lastPulses, 0);
  ramp.Reverse();
  EXPECT_EQ(ramp.moveDir(), 1);
  EXPECT_EQ(ramp.phase, RampPhase::Accelerating);
  EXPECT_EQ(ramp.step, 0);
}

TEST_F(HomeRampTest, SlowingToTheLeaveSpeedHoldsIt) {
  ramp.BuildTables(10, 20, 20.0, leave);
  ramp.Restart(1);
  Accelerate(11);
  ramp.fast = false;
  ramp.StartDecel();
  // From full speed down the find deceleration table (20 cycles, one pulse
  // less each) until the pulses are at the leave speed, then at that speed.
  std::vector<std::int32_t> out;
  for (int k = 0; k < 20; ++k) {
    out.push_back(ramp.DeceleratingPulses(true));
    ramp.StepUpdate(true, leave);
  }
  std::vector<std::int32_t> want;
  for (int p = 20; p >= 4; --p) want.push_back(p);
  want.insert(want.end(), {3, 3, 3});
  EXPECT_EQ(out, want);
  EXPECT_NE(ramp.phase, RampPhase::Stopped);
}

TEST_F(HomeRampTest, OnePulsePerCycleWithOneCycleRamps) {
  const FindStep f = LimitFindStep({0.4, 50, 50});
  ramp.BuildTables(f.accSteps, f.decSteps, f.step, 1.0);
  ramp.Restart(1);
  EXPECT_EQ(Accelerate(3), (std::vector<std::int32_t>{0, 1, 1}));
  ramp.StartDecel();
  EXPECT_EQ(Decelerate(), (std::vector<std::int32_t>{1}));
}

}  // namespace
}  // namespace pelmor::homing
