// Lines run on the simulated card: worked profiles, the end on the target,
// pulses, path kinds and refused plans.
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <limits>

#include "line.h"
#include "profile_codes.h"
#include "support/path_checks.h"
#include "support/simulated_group.h"

namespace qmx::test {
namespace {

struct WorkedLine {
  const char* name;
  double length;
  double cruise;
  bool constPart;
  double constTime;
  double accDistance;
  double constDistance;
  std::size_t steps;  // ramps, constant part and the final cycle on the target
};

void PrintTo(const WorkedLine& c, std::ostream* os) { *os << c.name; }

class WorkedLines : public ::testing::TestWithParam<WorkedLine> {};

// Feed 100 with 60-cycle ramps on a 5 ms cycle (300 ms each way).
TEST_P(WorkedLines, PlanAndRunAsWorkedOut) {
  const WorkedLine& w = GetParam();
  SimulatedGroup g;
  ASSERT_TRUE(g.Queue(LineRecord({w.length, 0, 0, 0, 0, 0}, 100.0)));
  ASSERT_TRUE(g.RunToIdle());

  const PathPlan& plan = g.kernel().plan;
  EXPECT_NEAR(plan.cruiseSpeed, w.cruise, 1e-12 * w.cruise);
  EXPECT_EQ(plan.hasConstPhase, w.constPart ? 1 : 0);
  EXPECT_NEAR(plan.constTime, w.constTime, 1e-9);
  EXPECT_NEAR(plan.accDistance, w.accDistance, 1e-12);
  EXPECT_NEAR(plan.constDistance, w.constDistance, 1e-9);
  EXPECT_NEAR(plan.decDistance, w.accDistance, 1e-9);

  const std::vector<Step>& steps = g.recorder.steps;
  EXPECT_EQ(steps.size(), w.steps);
  EXPECT_EQ(steps.back().result, kResultEnd);
  EXPECT_EQ(g.Position()[0], w.length);
  EXPECT_EQ(g.PulsesSent(0), static_cast<std::int32_t>(w.length * 1000));
  ExpectSmoothTravel(Axes{}, steps, Along({0}), 5.0, PeakAcceleration(w.cruise, 300, 1, 300, 1), w.name);
  EXPECT_LE(PeakSpeed(Axes{}, steps, Along({0}), 5.0), w.cruise * (1 + 1e-12));
}

INSTANTIATE_TEST_SUITE_P(
    FeedHundred, WorkedLines,
    ::testing::Values(WorkedLine{"TenUnitsNeverReachTheFeed", 10.0, 10.0 / 0.3, false, 0.0, 5.0, 0.0, 121},
                      WorkedLine{"HundredUnitsCruiseAtTheFeed", 100.0, 100.0, true, 700.0, 15.0, 70.0, 261}),
    [](const auto& info) { return std::string(info.param.name); });

// When the move does not fill whole cycles at the feed, the constant part is
// lengthened to whole cycles and the cruise speed lowered to match.
TEST(LineMotion, ConstantPartIsWholeCyclesAtALowerCruise) {
  SimulatedGroup g;
  g.UsePeriod(4.9152);
  ASSERT_TRUE(g.Queue(LineRecord({37.3, -12.1, 4.0, 0, 0, 0}, 80.0, {61, 61, 1, 1})));
  ASSERT_TRUE(g.RunToIdle());
  const PathPlan& plan = g.kernel().plan;
  const double constCycles = plan.constTime / 4.9152;
  EXPECT_NEAR(constCycles, std::round(constCycles), 1e-9);
  EXPECT_LT(plan.cruiseSpeed, 80.0);
  EXPECT_GT(plan.cruiseSpeed, 80.0 * (1 - 4.9152 / plan.equivalentTime));
  EXPECT_EQ(g.recorder.steps.size(), 61 + static_cast<std::size_t>(std::round(constCycles)) + 61 + 1);
  EXPECT_EQ(g.Position(), (Axes{37.3, -12.1, 4.0, 0, 0, 0}));
}

// Ramps whose step counts differ in parity make (ta + td) / 2 a half cycle;
// it stays in the equivalent time and the constant part remains whole cycles
// at the cruise speed, so the speed does not dip where the ramps meet it.
TEST(LineMotion, RampsOfDifferingParityKeepTheConstantPartWhole) {
  SimulatedGroup g;
  ASSERT_TRUE(g.Queue(LineRecord({50, 0, 0, 0, 0, 0}, 100.0, {40, 61, 0, 1})));
  ASSERT_TRUE(g.RunToIdle());
  const PathPlan& plan = g.kernel().plan;
  EXPECT_EQ(plan.constTime, std::round(plan.constTime / 5.0) * 5.0);
  EXPECT_EQ(g.recorder.steps.size(), 40 + static_cast<std::size_t>(plan.constTime / 5.0) + 61 + 1);
  const double cruisePerCycle = plan.cruiseSpeed * 0.005;
  for (std::size_t n = 40; n < 40 + static_cast<std::size_t>(plan.constTime / 5.0); ++n) {
    const double d = g.recorder.steps[n].position[0] - g.recorder.steps[n - 1].position[0];
    ASSERT_NEAR(d, cruisePerCycle, 1e-12) << "constant step " << n;
  }
  ExpectSmoothTravel(Axes{}, g.recorder.steps, Along({0}), 5.0,
                     PeakAcceleration(plan.cruiseSpeed, 200, 0, 305, 1), "parity");
}

TEST(LineMotion, MoveOfTheExtraAxesLeadsWithTheLongestOne) {
  SimulatedGroup g;
  ASSERT_TRUE(g.Queue(LineRecord({0, 0, 0, -6.0, 2.0, 0}, 50.0)));
  ASSERT_TRUE(g.RunToIdle());
  const GroupKernel& k = g.kernel();
  EXPECT_EQ(k.pathKind, 0);
  EXPECT_EQ(k.leadAxis, 3);
  EXPECT_EQ(k.plan.length, 6.0);
  EXPECT_EQ(k.plan.direction[3], -1.0);
  EXPECT_NEAR(k.plan.direction[4], 1.0 / 3.0, 1e-15);
  for (int axis = 0; axis < 3; ++axis) EXPECT_EQ(k.plan.direction[axis], 0.0);
  EXPECT_EQ(g.Position(), (Axes{0, 0, 0, -6.0, 2.0, 0}));
  EXPECT_EQ(g.PulsesSent(3), -6000);
  EXPECT_EQ(g.PulsesSent(4), 2000);
}

TEST(LineMotion, ExtraAxesMoveInProportionToTheSpatialPath) {
  SimulatedGroup g;
  ASSERT_TRUE(g.Queue(LineRecord({3, 4, 0, 10, 0, 0}, 40.0)));
  ASSERT_TRUE(g.RunToIdle());
  EXPECT_EQ(g.kernel().pathKind, 1);
  for (const Step& s : g.recorder.steps) {
    const double along = std::hypot(s.position[0], s.position[1]);
    ASSERT_NEAR(s.position[3], 2.0 * along, 1e-12);
  }
  EXPECT_LE(PeakSpeed(Axes{}, g.recorder.steps, Along({0, 1, 2}), 5.0), 40.0 * (1 + 1e-12));
}

TEST(LineMotion, FeedAboveTheGroupMaximumIsCapped) {
  SimulatedGroup g(5, AxisSetup{}, 60.0);
  ASSERT_TRUE(g.Queue(LineRecord({200, 0, 0, 0, 0, 0}, 500.0)));
  ASSERT_TRUE(g.RunToIdle());
  const PathPlan& plan = g.kernel().plan;
  EXPECT_LE(plan.cruiseSpeed, 60.0);
  EXPECT_GT(plan.cruiseSpeed, 60.0 * (1 - 5.0 / plan.equivalentTime));
  EXPECT_LE(PeakSpeed(Axes{}, g.recorder.steps, Along({0}), 5.0), 60.0 * (1 + 1e-12));
}

// Without a feed, with a feed below zero, or with no axis moving by 1e-7 the
// line finishes at once without motion; 2e-7 on Z is a line of its own.
TEST(LineMotion, LinesWithoutFeedOrMotionFinishAtOnce) {
  struct Case {
    const char* name;
    Axes target;
    double feed;
  } cases[] = {
      {"no feed", {5, 0, 0, 0, 0, 0}, 0.0},
      {"feed below zero", {5, 0, 0, 0, 0, 0}, -20.0},
      {"feed not a number", {5, 0, 0, 0, 0, 0}, std::numeric_limits<double>::quiet_NaN()},
      {"moves below 1e-7", {5e-8, -9e-8, 0, 9.9e-8, 0, 0}, 20.0},
  };
  for (const Case& c : cases) {
    SimulatedGroup g;
    ASSERT_TRUE(g.Queue(LineRecord(c.target, c.feed)));
    ASSERT_TRUE(g.RunToIdle()) << c.name;
    ASSERT_EQ(g.recorder.steps.size(), 1u) << c.name;
    EXPECT_EQ(g.recorder.steps[0].result, -1) << c.name;
    EXPECT_EQ(g.Position(), Axes{}) << c.name;
  }
  SimulatedGroup g;
  ASSERT_TRUE(g.Queue(LineRecord({0, 0, 2e-7, 0, 0, 0}, 20.0)));
  ASSERT_TRUE(g.RunToIdle());
  EXPECT_EQ(g.kernel().plan.length, 2e-7);
  EXPECT_EQ(g.Position()[2], 2e-7);
}

// A start speed too high for the path left would give a cruise speed below
// zero, that is a move backwards: the plan is refused.
TEST(LineMotion, PlanRefusesACruiseSpeedBelowZero) {
  SimulatedGroup g;
  GroupKernel& k = g.kernel();
  k.plan.startSpeed = 100.0;  // 15 units of the 300 ms first ramp
  IpoCommand line = LineRecord({10, 0, 0, 0, 0, 0}, 50.0);
  EXPECT_EQ(PlanLine(k, k.plan, line, k.geometry.period), kPlanStartTooFast);
  k.plan.startSpeed = 50.0;  // 7.5 units: plannable
  EXPECT_EQ(PlanLine(k, k.plan, line, k.geometry.period), 0);
  EXPECT_GE(k.plan.cruiseSpeed, 0.0);
}

// With blending on, a line followed by something that is no path (a dwell)
// decelerates to a stop on its target before it.
TEST(LineMotion, BlendingOnLineBeforeADwellStopsOnItsTarget) {
  SimulatedGroup g;
  IPO_COMMAND dwell = SwitchRecord(QMX_CMD_DWELL);
  dwell.speed = 50.0;
  ASSERT_TRUE(g.Queue(SwitchRecord(QMX_CMD_BLEND_ON)));
  ASSERT_TRUE(g.Queue(LineRecord({20, 0, 0, 0, 0, 0}, 50.0)));
  ASSERT_TRUE(g.Queue(dwell));
  ASSERT_TRUE(g.Queue(LineRecord({20, 5, 0, 0, 0, 0}, 50.0)));
  ASSERT_TRUE(g.RunToIdle());
  const std::vector<Step> first = StepsFrom(g.recorder.steps, 0);
  ASSERT_EQ(first.back().result, kResultEnd);
  EXPECT_EQ(first.back().position[0], 20.0);
  ExpectSmoothTravel(Axes{}, first, Along({0}), 5.0, PeakAcceleration(first[0].cruise, 300, 1, 300, 1), "to rest");
  EXPECT_EQ(g.Position(), (Axes{20, 5, 0, 0, 0, 0}));
}

// An axis moving 0.3 pulses per cycle sends whole pulses as they fill up,
// 0 or 1 in each cycle (0 or -1 the other way): each cycle sends the whole
// pulses of its position not sent before, and the fraction waits.
TEST(LineMotion, FractionsOfAPulseCarryOver) {
  for (const double sign : {1.0, -1.0}) {
    SimulatedGroup g;
    // 0.06 units/s is 0.3 pulses per 5 ms cycle; one-cycle ramps keep the speed nearly constant.
    ASSERT_TRUE(g.Queue(LineRecord({sign * 0.03, 0, 0, 0, 0, 0}, 0.06, {1, 1, 0, 0})));
    ASSERT_TRUE(g.RunToIdle());
    const std::vector<Step>& steps = g.recorder.steps;
    ASSERT_EQ(steps.size(), 102u);
    for (std::size_t n = 1; n < steps.size(); ++n) {
      const double pulses = steps[n - 1].position[0] * 1000.0;
      ASSERT_EQ(steps[n].sentBefore[0], static_cast<std::int32_t>(std::trunc(pulses))) << n;
      ASSERT_LE(std::abs(steps[n].sentBefore[0] - steps[n - 1].sentBefore[0]), 1) << n;
    }
    EXPECT_EQ(steps[3].sentBefore[0], 0);  // 0.75 pulses
    EXPECT_EQ(steps[4].sentBefore[0], sign * 1);  // 1.05 pulses
    EXPECT_EQ(g.PulsesSent(0), static_cast<std::int32_t>(sign * 30));
  }
}

}  // namespace
}  // namespace qmx::test
