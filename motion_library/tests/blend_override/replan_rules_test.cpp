// The rules of a replan on a running group, called as the cycle calls them:
// how long a final stop lasts, where the stopping distance puts the line
// between a final stop and a new cruise, and a replan that would need a
// negative cruise speed or a profile of no duration.
#include <gtest/gtest.h>

#include <cmath>

#include "profile_codes.h"
#include "speed_override.h"
#include "support/simulated_group.h"

namespace qmx::test {
namespace {

struct StopCase {
  const char* name;
  double distance;
  double speed;
  double cycles;  // of a 5 ms period
};

class FinalStop : public ::testing::TestWithParam<StopCase> {};

// A linear ramp from the speed covers the distance in 2 d / v; the stop takes
// that in whole cycles, cut to an even number, or one cycle when none is left.
TEST_P(FinalStop, LastsAnEvenNumberOfCyclesOrOne) {
  const StopCase& c = GetParam();
  const double ms = FinalStopTime(c.distance, c.speed, 5.0);
  EXPECT_TRUE(std::isfinite(ms));
  EXPECT_DOUBLE_EQ(ms, c.cycles * 5.0);
}

// At 40 units/s one cycle of the linear ramp covers 0.1.
INSTANTIATE_TEST_SUITE_P(
    Stops, FinalStop,
    ::testing::Values(StopCase{"TenCyclesExactly", 1.0, 40.0, 10}, StopCase{"ElevenLoseOne", 1.1, 40.0, 10},
                      StopCase{"APartCycleRoundsUpFirst", 1.02, 40.0, 10}, StopCase{"TwoCycles", 0.2, 40.0, 2},
                      StopCase{"ThreeLoseOne", 0.25, 40.0, 2}, StopCase{"UnderOneCycleIsOne", 0.04, 40.0, 1},
                      StopCase{"FromStandstill", 0.0, 0.0, 1}, StopCase{"NothingLeftAtSpeed", 0.0, 40.0, 1},
                      StopCase{"DistanceButNoSpeed", 0.5, 0.0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A line of 100 at feed 50, cruising.
class RunningLine : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(g.opened());
    ASSERT_TRUE(g.Queue(LineRecord({100, 0, 0, 0, 0, 0}, 50.0)));
    ASSERT_TRUE(g.RunUntil([this] { return g.kernel().phase == kPhaseConstant && At() > 40.0; }));
  }
  double At() { return g.recorder.steps.empty() ? 0.0 : g.recorder.steps.back().position[0]; }
  double Left() { return 100.0 - At(); }

  SimulatedGroup g;
};

TEST_F(RunningLine, FinalStopFromStandstillTakesOneCycle) {
  GroupKernel& k = g.kernel();
  k.plan.startSpeed = 0.0;
  EXPECT_EQ(PlanFinalStop(k, 0.0), 1);
  EXPECT_DOUBLE_EQ(k.plan.decTime, k.geometry.period);
  EXPECT_EQ(k.plan.decDistance, 0.0);
  EXPECT_EQ(k.phase, kPhaseFinalDeceleration);
  EXPECT_EQ(k.segmentState, kDecStart);
}

// The stopping distance of the present speed v over the deceleration time T
// is v x T x 0.0005: with what is left just inside it the line stops over
// exactly what is left; just outside it, it is planned afresh.
TEST_F(RunningLine, StoppingDistanceDecidesBetweenFinalStopAndNewCruise) {
  for (const double share : {1.0 + 1e-9, 1.0 - 1e-9}) {
    SCOPED_TRACE(share);
    GroupKernel& k = g.kernel();
    const double left = Left();
    const double v = k.plan.startSpeed;
    const std::int32_t phase = k.phase;
    const double decTime = k.decTime;
    k.decTime = left * share / (v * 0.0005);
    ASSERT_EQ(ReplanPathForOverride(k), 0);
    if (share > 1.0) {
      EXPECT_EQ(k.phase, kPhaseFinalDeceleration);
      EXPECT_DOUBLE_EQ(k.plan.decDistance, left);
      EXPECT_EQ(std::fmod(std::round(k.plan.decTime / k.geometry.period), 2.0), 0.0);
    } else {
      EXPECT_EQ(k.phase, kPhasePlan);
    }
    k.phase = phase;  // the next share starts from the cruise again
    k.decTime = decTime;
  }
}

// Raised to 200 % with an acceleration so long that the present speed alone
// would cover more than what is left, the line would need a negative cruise
// speed: it keeps its plan and still ends on its target.
TEST_F(RunningLine, ReplanNeedingANegativeCruiseKeepsThePlan) {
  GroupKernel& k = g.kernel();
  const double left = Left();
  const double cruise = k.plan.cruiseSpeed;
  k.accTime = 2.5 * 2000.0 * left / k.plan.startSpeed;
  k.feedOverride = 200.0;
  EXPECT_EQ(ReplanPathForOverride(k), kReplanRefused);
  EXPECT_EQ(k.phase, kPhaseConstant);
  EXPECT_EQ(k.plan.cruiseSpeed, cruise);

  ASSERT_TRUE(g.RunToIdle());
  EXPECT_EQ(g.Position(), (Axes{100, 0, 0, 0, 0, 0}));
  for (const Step& s : g.recorder.steps) ASSERT_TRUE(std::isfinite(s.position[0]));
}

struct AxisCase {
  const char* name;
  double accMs;
  double decMs;
  bool onTarget;  // the axis stands on its target
};

class RunningPointToPoint : public ::testing::TestWithParam<AxisCase> {};

// An axis whose rest would need a negative cruise speed, or whose profile
// would last no time, keeps its plan: nothing of it becomes not a number.
TEST_P(RunningPointToPoint, RefusedAxisReplanLeavesTheAxisPlan) {
  const AxisCase& c = GetParam();
  SimulatedGroup g;
  ASSERT_TRUE(g.opened());
  ASSERT_TRUE(g.Queue(PointToPointRecord({0, 60, 0, 0, 0, 0}, 50.0)));
  ASSERT_TRUE(g.RunUntil([&] { return g.Position()[1] > 20.0; }));
  GroupKernel& k = g.kernel();
  const int axis = c.onTarget ? 0 : 1;  // X does not move
  const PathPlan before = k.axisPlans[axis];
  k.savedCommand.speed = 50.0;
  k.axisAccTime[axis] = c.accMs;
  k.axisDecTime[axis] = c.decMs;
  EXPECT_EQ(ReplanAxis(k, axis), kReplanRefused);
  const PathPlan& after = k.axisPlans[axis];
  EXPECT_EQ(after.cruiseSpeed, before.cruiseSpeed);
  EXPECT_EQ(after.decDistance, before.decDistance);
  EXPECT_EQ(after.equivalentTime, before.equivalentTime);
}

// Ramps of 60 and 61 cycles average to a half cycle. The generator runs a
// constant part of a part cycle over a whole one, at less than the speed its
// ramps end at; the half cycle belongs to the ramps' average instead.
TEST(ReplannedAxis, ConstantPartOfWholeCyclesRunsAtTheRampsEndSpeed) {
  SimulatedGroup g;
  ASSERT_TRUE(g.opened());
  ASSERT_TRUE(g.Queue(PointToPointRecord({0, 60, 0, 0, 0, 0}, 50.0)));
  ASSERT_TRUE(g.RunUntil([&] { return g.Position()[1] > 20.0; }));
  GroupKernel& k = g.kernel();
  const double period = k.geometry.period;
  k.savedCommand.speed = 25.0;
  k.axisAccTime[1] = 60 * period;
  k.axisDecTime[1] = 61 * period;
  ASSERT_EQ(ReplanAxis(k, 1), 0);
  const PathPlan& p = k.axisPlans[1];
  ASSERT_EQ(p.hasConstPhase, 1);
  const double constCycles = std::round(p.constTime / period);
  EXPECT_NEAR(p.constTime, constCycles * period, 1e-9);
  EXPECT_NEAR(1000.0 * p.constDistance / (constCycles * period), p.cruiseSpeed, 1e-9);
  EXPECT_NEAR(2000.0 * p.decDistance / p.decTime, p.cruiseSpeed, 1e-9) << "the final ramp starts at it too";
}

INSTANTIATE_TEST_SUITE_P(Axes, RunningPointToPoint,
                         ::testing::Values(AxisCase{"NegativeCruise", 1e6, 300.0, false},
                                           AxisCase{"NoDuration", 0.0, 0.0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qmx::test
