// Speed overrides of running commands on the simulated card in lockstep: the
// new speed is felt at once, ramped as the profiles allow, and every command
// still ends exactly on its target.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "QMXLPCI_50.h"
#include "library_state.h"
#include "marvek_sim/bus.h"
#include "platform/kernel_driver.h"
#include "profile_codes.h"
#include "speed_override.h"
#include "support/simulated_group.h"
#include "trajectory_checks.h"

namespace qmx::test {
namespace {

constexpr std::int32_t kRampSteps = 60;

class Override : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(g.opened()); }
  double Ramp() const { return kRampSteps * g.period(); }
  std::size_t StepCount() const { return g.recorder.steps.size(); }
  // Steps from `from` on whose plan is not the one of step `from - 1`: the replanned rest.
  std::size_t FirstReplannedStep(std::size_t from) const {
    const std::vector<Step>& steps = g.recorder.steps;
    for (std::size_t n = from; n < steps.size(); ++n)
      if (steps[n].cruise != steps[from - 1].cruise || steps[n].decTime != steps[from - 1].decTime) return n;
    return steps.size();
  }
  // Where the last step put the axis (lines move the output, not the nominal machine position).
  double At(int axis = 0) const { return g.recorder.steps.empty() ? 0.0 : g.recorder.steps.back().position[axis]; }
  double SpeedOf(std::size_t n, int axis = 0) const {
    return std::fabs(VelocityOf(g.recorder.steps, n, g.period())[axis]);
  }

  SimulatedGroup g{5, AxisSetup{}, 100.0, CardKind::kLockstep};
};

struct RateChange {
  const char* name;
  double feed;
  double percent;
  std::int32_t firstRamp;  // the phase the replanned line starts with
};

class CruiseOverride : public Override, public ::testing::WithParamInterface<RateChange> {};

// Halving the rate while a long line cruises decelerates it over the
// deceleration time to half its speed; doubling it accelerates it over the
// acceleration time. Either way the line ends exactly on its target.
TEST_P(CruiseOverride, ChangesSpeedOverOneRampAndEndsOnTarget) {
  const RateChange& c = GetParam();
  ASSERT_TRUE(g.Queue(LineRecord({200, 0, 0, 0, 0, 0}, c.feed)));
  ASSERT_TRUE(g.RunUntil([&] { return At() > 60.0; }));
  const std::size_t before = StepCount();
  const double cruise = g.recorder.steps.back().cruise;
  ASSERT_EQ(QMX_OverrideSpeed(c.percent, 0), c.percent);
  ASSERT_TRUE(g.RunToIdle());

  const std::vector<Step>& steps = g.recorder.steps;
  const std::size_t replanned = FirstReplannedStep(before);
  ASSERT_LT(replanned, steps.size());
  std::size_t ramp = 0;
  while (replanned + ramp < steps.size() && steps[replanned + ramp].phase == c.firstRamp) ++ramp;
  EXPECT_EQ(ramp, static_cast<std::size_t>(kRampSteps));
  const double newCruise = steps[replanned].cruise;
  // lowered a little, for a constant part of whole cycles
  EXPECT_NEAR(newCruise, c.feed * c.percent / 100.0, c.feed * c.percent / 100.0 * 0.01);
  EXPECT_NEAR(SpeedOf(replanned - 1), cruise, 1e-6) << "cruising when the override came";
  EXPECT_NEAR(SpeedOf(replanned + ramp), newCruise, 1e-9);
  ExpectAccelerationWithin(steps, {}, g.period(),
                           AllowedAcceleration({LinePiece(std::max(c.feed, newCruise), {}, {1, 0, 0, 0, 0, 0}, Ramp())}));
  EXPECT_EQ(g.Position()[0], 200.0);
  EXPECT_EQ(g.PulsesSent(0), 200000);
}

INSTANTIATE_TEST_SUITE_P(Rates, CruiseOverride,
                         ::testing::Values(RateChange{"Halved", 50.0, 50.0, kPhaseInitialDeceleration},
                                           RateChange{"Doubled", 25.0, 200.0, kPhaseAcceleration}),
                         [](const auto& info) { return std::string(info.param.name); });

// Within its stopping distance the line decelerates over exactly what is
// left, in an even number of cycles, and ends on its target.
TEST_F(Override, InsideTheStoppingDistanceTheLineStopsOnItsTarget) {
  ASSERT_TRUE(g.Queue(LineRecord({100, 0, 0, 0, 0, 0}, 50.0)));
  int finalSteps = 0;
  ASSERT_TRUE(g.RunUntil([&] {
    finalSteps = 0;
    for (const Step& s : g.recorder.steps) finalSteps += s.phase == kPhaseFinalDeceleration ? 1 : 0;
    return finalSteps >= 20;
  }));
  const std::size_t before = StepCount();
  ASSERT_EQ(QMX_OverrideSpeed(50.0, 0), 50.0);
  ASSERT_TRUE(g.RunToIdle());

  const std::vector<Step>& steps = g.recorder.steps;
  const std::size_t stop = FirstReplannedStep(before);
  ASSERT_LT(stop, steps.size());
  const double left = 100.0 - PositionBefore(steps, stop)[0];
  const double speed = SpeedOf(stop - 1);
  std::size_t cycles = 0;
  while (stop + cycles < steps.size() && steps[stop + cycles].result != kResultEnd) ++cycles;
  EXPECT_EQ(cycles % 2, 0u);
  EXPECT_DOUBLE_EQ(cycles * g.period(), FinalStopTime(left, speed, g.period()));
  EXPECT_NEAR(steps[stop + cycles - 1].position[0], 100.0, 1e-9) << "the stop covers what was left";
  EXPECT_EQ(g.Position()[0], 100.0);
  EXPECT_EQ(g.PulsesSent(0), 100000);
}

// Three blended lines; an override while the first blend runs changes no
// plan: the path is the same up to the second blend, whose following line is
// the first one planned afterwards and takes the new rate.
TEST(OverrideDuringBlend, ChangesNothingPlannedAndReachesTheNextCommand) {
  const auto run = [](bool override) {
    SimulatedGroup g{5, AxisSetup{}, 100.0, CardKind::kLockstep};
    EXPECT_TRUE(g.opened());
    g.Queue(SwitchRecord(QMX_CMD_BLEND_ON));
    g.Queue(LineRecord({100, 0, 0, 0, 0, 0}, 50.0));
    g.Queue(LineRecord({100, 100, 0, 0, 0, 0}, 50.0));
    g.Queue(LineRecord({0, 100, 0, 0, 0, 0}, 50.0));
    if (override) {
      EXPECT_TRUE(g.RunUntil([&] {
        return RunsOf(g.recorder.steps, kResultLineBlend).size() == 1 &&
               g.recorder.steps.back().result == kResultLineBlend && g.recorder.steps.back().segmentState == 11 &&
               g.kernel().plan.segmentFraction > 0.2;
      }));
      EXPECT_EQ(QMX_OverrideSpeed(50.0, 0), 50.0);
      EXPECT_EQ(g.kernel().segmentState, kBlending) << "taken while the blend ran";
    }
    EXPECT_TRUE(g.RunToIdle());
    EXPECT_EQ(g.Position(), (Axes{0, 100, 0, 0, 0, 0}));
    return g.recorder.steps;
  };
  const std::vector<Step> plain = run(false);
  const std::vector<Step> overridden = run(true);
  const std::vector<StepRun> blends = RunsOf(plain, kResultLineBlend);
  ASSERT_EQ(blends.size(), 2u);
  ASSERT_GT(overridden.size(), blends[1].first);
  for (std::size_t n = 0; n < blends[1].first; ++n)
    ASSERT_EQ(overridden[n].position, plain[n].position) << "step " << n;
  EXPECT_NEAR(overridden.back().cruise, plain.back().cruise / 2.0, 0.25);
}

struct PtpCase {
  const char* name;
  double overrideAtX;  // X position at which the override comes
};

class PointToPointOverride : public Override, public ::testing::WithParamInterface<PtpCase> {};

// Early, every axis is replanned; later, Y is inside its stopping distance
// and stops over what it has left while X alone is replanned. Each axis
// ends exactly on its target.
TEST_P(PointToPointOverride, SlowsTheAxesAndEachEndsOnItsTarget) {
  const PtpCase& c = GetParam();
  const Axes target{80, 30, 0, 0, 0, 0};
  ASSERT_TRUE(g.Queue(PointToPointRecord(target, 50.0)));
  ASSERT_TRUE(g.RunUntil([&] { return At() > c.overrideAtX; }));
  ASSERT_EQ(QMX_OverridePtPSpeed(50.0, 0), 50.0);
  ASSERT_TRUE(g.RunToIdle());
  EXPECT_NEAR(g.kernel().axisPlans[0].cruiseSpeed, 25.0, 0.25) << "X runs at 25 % of its maximum";
  EXPECT_EQ(g.Position(), target);
  EXPECT_EQ(g.PulsesSent(0), 80000);
  EXPECT_EQ(g.PulsesSent(1), 30000);
}

INSTANTIATE_TEST_SUITE_P(Moments, PointToPointOverride,
                         ::testing::Values(PtpCase{"WhileBothAxesRun", 5.0}, PtpCase{"WhileYStops", 24.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A helix is planned along its circle while its measured speed includes the
// climb along its axis; replanned, it goes on from its speed along the circle
// without a jump, and ends on its target.
TEST_F(Override, HelixReplansFromItsSpeedAlongTheCircle) {
  const Axes target{0, 0, 40, 0, 0, 0};  // two turns of pitch 20 around (5, 0)
  ASSERT_TRUE(g.Queue(HelixRecord(target, {5, 0, 0}, 1, QMX_PLANE_XY, 20.0, 40.0)));
  ASSERT_TRUE(g.RunUntil([&] { return At(2) > 15.0; }));
  ASSERT_EQ(QMX_OverrideSpeed(50.0, 0), 50.0);
  ASSERT_TRUE(g.RunToIdle());
  const std::vector<Step>& steps = g.recorder.steps;
  const double seconds = g.period() * 0.001;
  const double allowed = 1.5 * 40.0 / (Ramp() * 0.001) * seconds * 1.01;
  double before = 0.0;
  for (std::size_t n = 0; n < steps.size(); ++n) {
    const Axes step = Minus(steps[n].position, PositionBefore(steps, n));
    const double alongCircle = std::hypot(step[0], step[1]) / seconds;
    ASSERT_LE(std::fabs(alongCircle - before), allowed) << "step " << n;
    before = alongCircle;
  }
  EXPECT_EQ(g.Position(), target);
}

// A jog follows the point-to-point rate like a line follows the path rate.
TEST_F(Override, JogSlowsToThePointToPointRate) {
  ASSERT_TRUE(g.Queue(JogRecord({0, 0, 0, 90, 0, 0}, 60.0)));
  ASSERT_TRUE(g.RunUntil([&] { return At(3) > 30.0; }));
  ASSERT_EQ(QMX_OverridePtPSpeed(50.0, 0), 50.0);
  ASSERT_TRUE(g.RunToIdle());
  EXPECT_NEAR(g.kernel().plan.previousCommand.speed, 30.0, 1e-9) << "the jog's ratio as replanned";
  double slowest = 1e9;
  for (std::size_t n = 1; n < StepCount(); ++n)
    if (g.recorder.steps[n].phase == kPhaseConstant) slowest = std::min(slowest, SpeedOf(n, 3));
  EXPECT_NEAR(slowest, 30.0, 0.3);
  EXPECT_EQ(g.Position(), (Axes{0, 0, 0, 90, 0, 0}));
}

// What an override does not reach runs as planned: a path override of a
// point-to-point move, and a rise whose replan would need a negative cruise
// speed (an acceleration far longer than what is left).
struct Untouched {
  const char* name;
  IPO_COMMAND record;
  double overrideAtX;
  bool path;
  double percent;
};

class OverrideUntouched : public ::testing::TestWithParam<Untouched> {};

TEST_P(OverrideUntouched, RunsExactlyAsWithoutIt) {
  const Untouched& c = GetParam();
  const auto run = [&](bool override) {
    SimulatedGroup g{5, AxisSetup{}, 100.0, CardKind::kLockstep};
    EXPECT_TRUE(g.opened());
    g.Queue(c.record);
    if (override) {
      EXPECT_TRUE(g.RunUntil(
          [&] { return !g.recorder.steps.empty() && g.recorder.steps.back().position[0] > c.overrideAtX; }));
      EXPECT_EQ(c.path ? QMX_OverrideSpeed(c.percent, 0) : QMX_OverridePtPSpeed(c.percent, 0), c.percent);
    }
    EXPECT_TRUE(g.RunToIdle());
    return g.recorder.steps;
  };
  const std::vector<Step> plain = run(false);
  const std::vector<Step> overridden = run(true);
  ASSERT_EQ(overridden.size(), plain.size());
  for (std::size_t n = 0; n < plain.size(); ++n) ASSERT_EQ(overridden[n].position, plain[n].position) << n;
  EXPECT_EQ(plain.back().position, TargetOf(c.record));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OverrideUntouched,
    ::testing::Values(Untouched{"PathRateOfAPointToPointMove", PointToPointRecord({80, 30, 0, 0, 0, 0}, 50.0), 20.0,
                                true, 50.0},
                      Untouched{"RiseThatWouldNeedANegativeCruise",
                                LineRecord({100, 0, 0, 0, 0, 0}, 25.0, Ramps{120, 20, 1, 1}), 96.0, true, 200.0}),
    [](const auto& info) { return std::string(info.param.name); });

// While the cycle stands still the export gives up after its polls; the
// request stays posted and the cycle applies it when it runs again.
TEST_F(Override, TimedOutRequestIsAppliedLater) {
  auto bus = std::static_pointer_cast<marvek_sim::Bus>(platform::kdrv::InstalledKernelDriver());
  ASSERT_TRUE(bus);
  bus->card(0).StallInterruptThread(1000);
  EXPECT_EQ(QMX_OverrideSpeed(40.0, 0), -3.0);
  EXPECT_EQ(g.kernel().feedOverride, 100.0);
  ASSERT_TRUE(g.RunUntil([&] { return g.kernel().feedOverride == 40.0; }, 2000));
  EXPECT_EQ(QMX_GetOverrideRate(0), 40.0);
}

}  // namespace
}  // namespace qmx::test
