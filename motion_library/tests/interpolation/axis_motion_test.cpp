// Point-to-point moves and jogs on the simulated card: speeds from the axes'
// maximum speeds, arrival of each axis, the jog's last cycle, jog blends.
#include <gtest/gtest.h>

#include <cmath>

#include "profile_codes.h"
#include "support/path_checks.h"
#include "support/simulated_group.h"

namespace qmx::test {
namespace {

constexpr double kMaxSpeed = 100.0;  // units/s of every axis: 6000 rpm, pitch 1

std::size_t ArrivalStep(const std::vector<Step>& steps, int axis, double target) {
  for (std::size_t i = 0; i < steps.size(); ++i)
    if (steps[i].position[axis] == target) return i;
  return steps.size();
}

// X by 100 and Y by 1 at 50 %: Y arrives long before X, stays on its target,
// and the move ends when X arrives; each axis keeps to its own speed and ramps.
TEST(PointToPointMotion, EachAxisArrivesOnItsOwnProfile) {
  SimulatedGroup g;
  ASSERT_TRUE(g.Queue(PointToPointRecord({100, 1, 0, 0, 0, 0}, 50.0)));
  ASSERT_TRUE(g.RunToIdle());
  const std::vector<Step>& steps = g.recorder.steps;
  const std::size_t yArrives = ArrivalStep(steps, 1, 1.0);
  const std::size_t xArrives = ArrivalStep(steps, 0, 100.0);
  EXPECT_LT(yArrives * 3, xArrives);
  EXPECT_GE(xArrives + 2, steps.size());
  for (std::size_t i = yArrives; i < steps.size(); ++i) ASSERT_EQ(steps[i].position[1], 1.0);
  EXPECT_EQ(g.Position(), (Axes{100, 1, 0, 0, 0, 0}));
  EXPECT_EQ(g.PulsesSent(0), 100000);
  EXPECT_EQ(g.PulsesSent(1), 1000);
  EXPECT_LE(PeakSpeed(Axes{}, steps, Along({0}), 5.0), 0.5 * kMaxSpeed * (1 + 1e-12));
  EXPECT_GT(PeakSpeed(Axes{}, steps, Along({0}), 5.0), 0.49 * kMaxSpeed);
  for (int axis : {0, 1})
    ExpectSmoothTravel(Axes{}, steps, Along({axis}), 5.0,
                       PeakAcceleration(steps[0].axisCruise[axis], 300, 1, 300, 1), "point-to-point");
  EXPECT_EQ(g.kernel().commandDone, 1);
}

// Per-axis ramps of their own, shapes mixed, axes of different speeds.
TEST(PointToPointMotion, AxesTakeTheirOwnRamps) {
  AxisSetup slow;
  slow.rpm = 1200;  // 20 units/s
  SimulatedGroup g(5, slow);
  std::array<Ramps, 6> ramps;
  ramps.fill(Ramps{});
  ramps[0] = {10, 80, 0, 1};
  ramps[1] = {41, 41, 1, 0};
  ramps[2] = {1, 1, 0, 0};
  ASSERT_TRUE(g.Queue(PointToPointRecord({-3, 7, 0.25, 0, 0, 0}, 120.0, ramps)));  // ratio capped at 100
  ASSERT_TRUE(g.RunToIdle());
  const std::vector<Step>& steps = g.recorder.steps;
  for (int axis = 0; axis < 3; ++axis) {
    const Step& first = steps[0];
    EXPECT_LE(PeakSpeed(Axes{}, steps, Along({axis}), 5.0), 20.0 * (1 + 1e-12)) << axis;
    ExpectSmoothTravel(Axes{}, steps, Along({axis}), 5.0,
                       PeakAcceleration(first.axisCruise[axis], first.axisAccTime[axis], ramps[axis].accShape,
                                        first.axisDecTime[axis], ramps[axis].decShape),
                       "axis");
  }
  EXPECT_EQ(g.Position(), (Axes{-3, 7, 0.25, 0, 0, 0}));
  EXPECT_EQ(g.PulsesSent(0), -3000);
  EXPECT_EQ(g.PulsesSent(2), 250);
}

TEST(PointToPointMotion, MovesWithoutRatioOrMotionFinishAtOnce) {
  for (const auto& [target, ratio] : {std::pair{Axes{1, 0, 0, 0, 0, 0}, 0.0}, std::pair{Axes{}, 50.0}}) {
    SimulatedGroup g;
    ASSERT_TRUE(g.Queue(PointToPointRecord(target, ratio)));
    ASSERT_TRUE(g.RunToIdle());
    EXPECT_EQ(g.recorder.steps.size(), 1u);
    EXPECT_EQ(g.Position(), Axes{});
  }
}

// ---- jogs ---------------------------------------------------------------------

// A jog of 5 units on U at 100 % cruises at U's maximum speed, or just below
// when the move does not fill whole cycles at it; its last cycle, which puts U
// on the target exactly, is output, so no pulse is left unsent.
TEST(JogMotion, CruisesAtTheRatioOfTheMaximumSpeedAndSendsItsLastCycle) {
  AxisSetup axes;
  axes.rpm = 3000;
  axes.pitch = 0.5;
  axes.gear = 2.0;  // 12.5 units/s
  SimulatedGroup g(5, axes);
  ASSERT_TRUE(g.Queue(JogRecord({0, 0, 0, 5.0, 0, 0}, 100.0)));
  ASSERT_TRUE(g.RunToIdle());
  const std::vector<Step>& steps = g.recorder.steps;
  const double maxSpeed = 3000 * 0.5 / (2.0 * 60.0);
  const double cruise = g.kernel().plan.cruiseSpeed;
  EXPECT_LE(cruise, maxSpeed);
  EXPECT_GT(cruise, maxSpeed * (1 - 5.0 / g.kernel().plan.equivalentTime));
  EXPECT_LE(PeakSpeed(Axes{}, steps, Along({3}), 5.0), maxSpeed * (1 + 1e-12));
  EXPECT_EQ(steps.back().result, kResultEnd);
  EXPECT_EQ(g.Position()[3], 5.0);
  const double pulsesPerUnit = 1000 * 2.0 / 0.5;
  EXPECT_EQ(g.PulsesSent(3), static_cast<std::int32_t>(5.0 * pulsesPerUnit));
  ExpectNoFractionLost(Axes{}, steps, 3, pulsesPerUnit);
}

// The lead axis is the one that needs longest at its own maximum speed; the
// others move in proportion and stay within their own maximum speeds.
TEST(JogMotion, LeadAxisIsTheSlowestToArrive) {
  SimulatedGroup g;
  ASSERT_TRUE(g.Queue(JogRecord({2, -8, 0, 0, 0, 0}, 40.0)));
  ASSERT_TRUE(g.RunToIdle());
  EXPECT_EQ(g.kernel().leadAxis, 1);
  const std::vector<Step>& steps = g.recorder.steps;
  EXPECT_LE(PeakSpeed(Axes{}, steps, Along({1}), 5.0), 40.0 * (1 + 1e-12));
  for (const Step& s : steps) ASSERT_NEAR(s.position[0], -s.position[1] / 4, 1e-12);
  EXPECT_EQ(g.Position(), (Axes{2, -8, 0, 0, 0, 0}));
}

// With blending on, two jogs run without a stop between: the blend replaces
// the first jog's deceleration and the second's acceleration, the speed stays
// smooth, and the second continues with its constant part where the blend ends.
TEST(JogMotion, ConsecutiveJogsBlendWithoutStopping) {
  SimulatedGroup g;
  ASSERT_TRUE(g.Queue(SwitchRecord(QMX_CMD_BLEND_ON)));
  ASSERT_TRUE(g.Queue(JogRecord({40, 0, 0, 0, 0, 0}, 50.0)));
  ASSERT_TRUE(g.Queue(JogRecord({40, 40, 0, 0, 0, 0}, 50.0)));
  ASSERT_TRUE(g.RunToIdle());
  const std::vector<Step>& steps = g.recorder.steps;
  std::size_t blendFirst = steps.size();
  std::size_t blendLast = 0;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    if (steps[i].result != kResultJogBlend) continue;
    blendFirst = std::min(blendFirst, i);
    blendLast = i;
  }
  ASSERT_LT(blendFirst, blendLast);
  EXPECT_EQ(blendLast - blendFirst + 1, 60u) << "twice the half time of a 300 ms ramp";
  EXPECT_EQ(steps[blendLast + 1].result, kResultConstant);
  const double cruise = 50.0;
  const auto speed = [&](std::size_t i) {
    return std::hypot(steps[i].position[0] - steps[i - 1].position[0], steps[i].position[1] - steps[i - 1].position[1]) /
           0.005;
  };
  EXPECT_NEAR(speed(blendFirst), cruise, 0.1);
  EXPECT_NEAR(speed(blendLast + 1), cruise, 1e-9);
  for (std::size_t i = blendFirst; i <= blendLast + 1; ++i)
    ASSERT_GT(speed(i), cruise / 2) << "the group never stops between the jogs, step " << i;
  // Per axis, the change of travel per cycle stays within what the ramps allow.
  for (int axis : {0, 1})
    ExpectSmoothTravel(Axes{}, steps, Along({axis}), 5.0, PeakAcceleration(cruise, 300, 1, 300, 1) * 1.01, "blend");
  EXPECT_EQ(g.Position(), (Axes{40, 40, 0, 0, 0, 0}));
  EXPECT_EQ(g.PulsesSent(1), 40000);
}

// A jog followed by one that moves nothing ends after the blend, exactly on
// the first jog's target: with a constant part and without one.
TEST(JogMotion, BlendIntoAnEmptyJogEndsOnTheFirstTarget) {
  for (const double length : {20.0, 3.0}) {
    SimulatedGroup g;
    ASSERT_TRUE(g.Queue(SwitchRecord(QMX_CMD_BLEND_ON)));
    ASSERT_TRUE(g.Queue(JogRecord({length, 0, 0, 0, 0, 0}, 60.0)));
    ASSERT_TRUE(g.Queue(JogRecord({length, 0, 0, 0, 0, 0}, 60.0)));
    ASSERT_TRUE(g.RunToIdle());
    const std::vector<Step>& steps = g.recorder.steps;
    EXPECT_EQ(steps.back().result, kResultEnd) << length;
    double farthest = 0.0;
    for (const Step& s : steps) farthest = std::max(farthest, s.position[0]);
    EXPECT_LE(farthest, length) << "no overshoot past the end";
    EXPECT_EQ(g.Position()[0], length);
    ExpectSmoothTravel(Axes{}, steps, Along({0}), 5.0, PeakAcceleration(steps[0].cruise, 300, 1, 300, 1) * 1.01,
                       "blend to rest");
  }
}

// A jog that a blend led into is under way: held in its constant part and
// resumed, it is replanned at its own overridden speed, not overridden again.
TEST(JogMotion, HoldAfterABlendResumesAtTheSameSpeed) {
  SimulatedGroup g;
  g.kernel().ptpOverride = 50.0;
  ASSERT_TRUE(g.Queue(SwitchRecord(QMX_CMD_BLEND_ON)));
  IPO_COMMAND first = JogRecord({30, 0, 0, 0, 0, 0}, 80.0);
  IPO_COMMAND second = JogRecord({0, 40, 0, 0, 0, 0}, 80.0);
  first.relative = second.relative = 1;
  ASSERT_TRUE(g.Queue(first));
  ASSERT_TRUE(g.Queue(second));
  bool blended = false;
  bool raised = false;
  g.recorder.afterStep = [&](GroupKernel& k, const Step& s) {
    blended = blended || s.result == kResultJogBlend;
    if (!blended || raised || s.segmentState != kConstRunning || k.plan.segmentClock < 100.0) return;
    raised = true;
    k.holdRequest.Store(kRaised);
  };
  ASSERT_TRUE(g.RunUntil([&] { return g.kernel().state.Load() == kGroupHeld; }));
  const std::size_t held = g.recorder.steps.size();
  g.RaiseContinue();
  ASSERT_TRUE(g.RunToIdle());
  const std::vector<Step>& steps = g.recorder.steps;
  const std::vector<Step> resumed(steps.begin() + static_cast<std::ptrdiff_t>(held), steps.end());
  const double cruise = 0.8 * 0.5 * kMaxSpeed;
  EXPECT_NEAR(PeakSpeed(steps[held - 1].position, resumed, Along({1}), 5.0), cruise, 0.01 * cruise);
  EXPECT_EQ(g.Position(), (Axes{30, 40, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace qmx::test
