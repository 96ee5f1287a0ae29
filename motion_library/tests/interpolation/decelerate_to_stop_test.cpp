// Holds under way, one row per (kind of command x segment it is in): how far
// the stop runs, whether it completes the command, and that the resume ends
// every command exactly on its target.
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <functional>
#include <numbers>
#include <optional>

#include "arc.h"
#include "profile_codes.h"
#include "support/path_checks.h"
#include "support/simulated_group.h"

namespace qmx::test {
namespace {

using HoldWhen = std::function<bool(const GroupKernel&, const Step&, std::size_t index)>;

bool At(std::int32_t phase, std::int32_t state, const Step& s) { return s.phase == phase && s.segmentState == state; }

struct StopCase {
  const char* name;
  std::vector<IPO_COMMAND> commands;
  Axes target;  // where the last command ends
  HoldWhen holdWhen;
  bool completes;                   // the stop is the command's own end
  std::optional<double> stopTravel;  // along the path, from the last step before the stop
  bool rampFromPresentSpeed = false;  // the stop ramps down from the speed of that step over 300 ms
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

// Speed of the step at `i` along the first three axes (units/s on 5 ms).
double SpeedAt(const std::vector<Step>& steps, std::size_t i, int lead = -1) {
  const Axes& a = steps[i - 1].position;
  const Axes& b = steps[i].position;
  if (lead >= 0) return std::fabs(b[lead] - a[lead]) / 0.005;
  return std::hypot(b[0] - a[0], b[1] - a[1], b[2] - a[2]) / 0.005;
}

class DecelerateToStop : public ::testing::TestWithParam<StopCase> {};

TEST_P(DecelerateToStop, StopsAsTheSegmentAllowsAndResumesToTheTarget) {
  const StopCase& c = GetParam();
  SimulatedGroup g;
  for (const IPO_COMMAND& record : c.commands) ASSERT_TRUE(g.Queue(record));
  bool raised = false;
  const auto maybeHold = [&](GroupKernel& k, const Step& s) {
    if (raised || s.code == 0x100D || !c.holdWhen(k, s, g.recorder.steps.size() - 1)) return;
    raised = true;
    k.holdRequest.Store(kRaised);
  };
  g.recorder.afterStep = maybeHold;
  ASSERT_TRUE(g.RunUntil(
      [&] {
        maybeHold(g.kernel(), Step{});  // commands that are no interpolation step (a dwell)
        return g.kernel().state.Load() == kGroupHeld;
      },
      20000))
      << "never held";
  const std::vector<Step>& steps = g.recorder.steps;
  // The pass that takes the hold still runs the command; the stop follows.
  std::optional<std::size_t> holdAfter;
  for (std::size_t i = 1; i < steps.size() && !holdAfter; ++i)
    if (steps[i].code == 0x100D) holdAfter = i - 1;
  ASSERT_TRUE(holdAfter.has_value());
  const std::size_t held = steps.size() - 1;
  EXPECT_EQ(g.kernel().statusBits.Load() & kStatusCommandFinished, kStatusCommandFinished);
  EXPECT_EQ(g.kernel().commandDone == 1, c.completes);
  const Axes& from = steps[*holdAfter].position;
  const Axes& to = steps[held].position;
  const double travel = std::hypot(to[0] - from[0], to[1] - from[1], to[2] - from[2]);
  if (c.stopTravel) {
    EXPECT_NEAR(travel, *c.stopTravel, 1e-9 * *c.stopTravel);
  }
  if (c.rampFromPresentSpeed) {
    EXPECT_NEAR(travel, SpeedAt(steps, *holdAfter) * 300.0 / 2000.0, 1e-9);
  }
  // The stop sets off at the speed the command had, and stands still at its end.
  if (held > *holdAfter + 1 && *holdAfter > 0) {
    EXPECT_NEAR(SpeedAt(steps, *holdAfter + 1), SpeedAt(steps, *holdAfter), 0.05 * SpeedAt(steps, *holdAfter) + 0.5);
    EXPECT_LT(SpeedAt(steps, held), 0.05 * SpeedAt(steps, *holdAfter) + 0.1);
  }

  const std::size_t stepsWhenHeld = steps.size();
  for (int i = 0; i < 20; ++i) QMX_SimulationRoutine();
  EXPECT_EQ(g.kernel().state.Load(), kGroupHeld);
  EXPECT_EQ(g.recorder.steps.size(), stepsWhenHeld) << "a held group does not move";

  g.RaiseContinue();
  ASSERT_TRUE(g.RunToIdle());
  EXPECT_EQ(g.Position(), c.target);
  for (int axis = 0; axis < 6; ++axis)
    EXPECT_EQ(g.PulsesSent(axis), static_cast<std::int32_t>(std::trunc(c.target[axis] * 1000))) << axis;
}

IPO_COMMAND Dwell(double ms) {
  IPO_COMMAND d = SwitchRecord(QMX_CMD_DWELL);
  d.speed = ms;
  return d;
}

// A line of 100 on X at feed 100, 60-cycle ramps on 5 ms: it accelerates for
// steps 0-59 to 100 units/s, cruises 140 cycles, decelerates from step 200.
const IPO_COMMAND kLine = LineRecord({100, 0, 0, 0, 0, 0}, 100.0);
const Axes kLineEnd{100, 0, 0, 0, 0, 0};

IPO_COMMAND RelativeLine() {
  IPO_COMMAND r = LineRecord({100, 0, 0, 0, 0, 0}, 100.0);
  r.relative = 1;
  return r;
}

// A replanned line that begins with a deceleration from its present speed to a
// lower cruise speed, as an override brings about.
HoldWhen InInitialDeceleration(double holdAtMs) {
  return [holdAtMs, armed = std::make_shared<bool>(false)](const GroupKernel& k, const Step& s, std::size_t) {
    if (!*armed && s.phase == kPhaseConstant && s.segmentState == kConstRunning) {
      GroupKernel& mutableKernel = const_cast<GroupKernel&>(k);
      mutableKernel.phase = kPhasePlan;
      mutableKernel.plan.entryMode = kEntryDecelerate;
      mutableKernel.savedCommand.speed = 40.0;
      *armed = true;
      return false;
    }
    return *armed && s.phase == kPhaseInitialDeceleration && k.plan.segmentClock >= holdAtMs;
  };
}

// The same for a point-to-point move of X alone, slowed to 20 %.
HoldWhen InAxisInitialDeceleration(double holdAtMs) {
  return [holdAtMs, armed = std::make_shared<bool>(false)](const GroupKernel& k, const Step&, std::size_t) {
    if (!*armed && k.axisPhase[0] == kPhaseConstant && k.axisSegmentState[0] == kConstRunning) {
      GroupKernel& mutableKernel = const_cast<GroupKernel&>(k);
      for (std::int32_t& phase : mutableKernel.axisPhase) phase = kPhasePlan;
      mutableKernel.axisPlans[0].entryMode = kEntryDecelerate;
      mutableKernel.savedCommand.speed = 20.0;
      *armed = true;
      return false;
    }
    return *armed && k.axisPhase[0] == kPhaseInitialDeceleration && k.axisPlans[0].segmentClock >= holdAtMs;
  };
}

INSTANTIATE_TEST_SUITE_P(
    Holds, DecelerateToStop,
    ::testing::Values(
        // From the acceleration: a straight ramp from the present speed to rest
        // over the deceleration time, about 23 units/s x 300 ms / 2000.
        StopCase{"LineAccelerating", {kLine}, kLineEnd,
                 [](const GroupKernel& k, const Step& s, std::size_t) {
                   return s.phase == kPhaseAcceleration && k.plan.startSpeed >= 20.0;
                 },
                 false, std::nullopt, true},
        StopCase{"LineCruising", {kLine}, kLineEnd,
                 [](const GroupKernel&, const Step& s, std::size_t) { return At(kPhaseConstant, kConstRunning, s); },
                 false, 15.0},
        // Raised one cycle before the constant part ends: the stop comes just
        // as it ended, and is the planned final deceleration.
        StopCase{"LineAtTheEndOfItsConstantPart", {kLine}, kLineEnd,
                 [](const GroupKernel& k, const Step& s, std::size_t) {
                   return At(kPhaseConstant, kConstRunning, s) && k.plan.segmentClock >= k.plan.constTime - 7.5;
                 },
                 true, 15.0},
        StopCase{"LineInItsFinalRamp", {kLine}, kLineEnd,
                 [](const GroupKernel&, const Step& s, std::size_t) { return At(kPhaseFinalDeceleration, kDecRunning, s); },
                 true, std::nullopt},
        StopCase{"LineInItsInitialDeceleration", {kLine}, kLineEnd, InInitialDeceleration(100.0), false, std::nullopt},
        // Late in that deceleration the speed is still well above 0: the stop
        // ramps down from it over the whole deceleration time, not over what
        // is left of the ramp it interrupts.
        StopCase{"LineLateInItsInitialDeceleration", {kLine}, kLineEnd, InInitialDeceleration(290.0), false,
                 std::nullopt, true},
        StopCase{"PointToPointLateInItsInitialDeceleration", {PointToPointRecord({100, 0, 0, 0, 0, 0}, 50.0)},
                 {100, 0, 0, 0, 0, 0}, InAxisInitialDeceleration(290.0), false, std::nullopt, true},
        StopCase{"BetweenTwoLines", {LineRecord({10, 0, 0, 0, 0, 0}, 50.0), kLine}, kLineEnd,
                 [](const GroupKernel&, const Step& s, std::size_t) { return s.result == kResultEnd; }, true, 0.0},
        StopCase{"RelativeLineCruising", {LineRecord({5, 0, 0, 0, 0, 0}, 50.0), RelativeLine()},
                 {105, 0, 0, 0, 0, 0},
                 [](const GroupKernel& k, const Step& s, std::size_t) {
                   return k.relativeCommand == 1 && At(kPhaseConstant, kConstRunning, s);
                 },
                 false, 15.0},
        StopCase{"ArcAccelerating", {ArcRecord(Axes{}, {30, 0, 0}, 1, QMX_PLANE_XY, 60.0)}, Axes{},
                 [](const GroupKernel&, const Step& s, std::size_t i) { return s.phase == kPhaseAcceleration && i == 30; },
                 false, std::nullopt},
        StopCase{"ArcCruising", {ArcRecord(Axes{}, {30, 0, 0}, 1, QMX_PLANE_XY, 60.0)}, Axes{},
                 [](const GroupKernel&, const Step& s, std::size_t i) { return s.phase == kPhaseConstant && i == 100; },
                 false, std::nullopt},
        StopCase{"ArcInItsFinalRamp", {ArcRecord({30, 30, 0, 0, 0, 0}, {30, 0, 0}, 1, QMX_PLANE_XY, 60.0)},
                 {30, 30, 0, 0, 0, 0},
                 [](const GroupKernel&, const Step& s, std::size_t) { return At(kPhaseFinalDeceleration, kDecRunning, s); },
                 true, std::nullopt},
        StopCase{"HelixCruising", {HelixRecord({0, 0, 4, 0, 0, 0}, {10, 0, 0}, 1, QMX_PLANE_XY, 2.0, 50.0)},
                 {0, 0, 4, 0, 0, 0},
                 [](const GroupKernel&, const Step& s, std::size_t) { return At(kPhaseConstant, kConstRunning, s); },
                 false, std::nullopt},
        StopCase{"JogAccelerating", {JogRecord({0, 60, 0, 0, 0, 0}, 80.0)}, {0, 60, 0, 0, 0, 0},
                 [](const GroupKernel&, const Step& s, std::size_t i) { return s.phase == kPhaseAcceleration && i == 40; },
                 false, std::nullopt, true},
        StopCase{"JogCruising", {JogRecord({0, 60, 0, 0, 0, 0}, 80.0)}, {0, 60, 0, 0, 0, 0},
                 [](const GroupKernel&, const Step& s, std::size_t) { return At(kPhaseConstant, kConstRunning, s); },
                 false, 12.0},
        StopCase{"JogInItsFinalRamp", {JogRecord({0, 60, 0, 0, 0, 0}, 80.0)}, {0, 60, 0, 0, 0, 0},
                 [](const GroupKernel&, const Step& s, std::size_t) { return At(kPhaseFinalDeceleration, kDecRunning, s); },
                 true, std::nullopt},
        // Y has arrived and stays; X stops from its cruise and finishes on the resume.
        StopCase{"PointToPointWithOneAxisArrived", {PointToPointRecord({100, 1, 0, 0, 0, 0}, 50.0)},
                 {100, 1, 0, 0, 0, 0},
                 [](const GroupKernel& k, const Step&, std::size_t) {
                   return k.axisResults[1] == kResultArrived && k.axisPhase[0] == kPhaseConstant;
                 },
                 false, 7.5},
        StopCase{"PointToPointInTheFinalRamps", {PointToPointRecord({20, 20, 0, 0, 0, 0}, 50.0)},
                 {20, 20, 0, 0, 0, 0},
                 [](const GroupKernel& k, const Step&, std::size_t) {
                   return k.axisPhase[0] == kPhaseFinalDeceleration && k.axisSegmentState[0] == kDecRunning;
                 },
                 true, std::nullopt},
        // No motion to decelerate: held at once, and the dwell goes on after the resume.
        StopCase{"Dwell", {LineRecord({1, 0, 0, 0, 0, 0}, 10.0), Dwell(500)}, {1, 0, 0, 0, 0, 0},
                 [](const GroupKernel& k, const Step&, std::size_t) { return k.currentCommand.code == QMX_CMD_DWELL; },
                 false, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

// A space arc keeps its sense of rotation through a hold and the replan from
// the stopping point, from where the shorter way to the end would turn back.
TEST(DecelerateToStopSpaceArc, ResumeKeepsTheSenseOfRotation) {
  SimulatedGroup g;
  // Start, via and end on the circle around (5, 0, 5) in the plane y = 0; the
  // via point lies on the longer way, three quarters of a turn.
  const double start[3] = {0, 0, 0};
  const std::array<double, 3> centre{5, 0, 5};
  const Axes end{0, 0, 10, 0, 0, 0};
  IPO_COMMAND arc = SpaceArcRecord(end, centre, {10, 0, 0}, 1, 60.0);
  arc.direction = SpaceArcDirection(g.kernel(), arc, start);
  EXPECT_EQ(arc.direction, 0);
  ASSERT_TRUE(g.Queue(arc));
  bool raised = false;
  g.recorder.afterStep = [&](GroupKernel& k, const Step& s) {
    if (raised || s.phase != kPhaseAcceleration || k.plan.startSpeed < 20.0) return;
    raised = true;  // stops about a tenth of the way round: more than half a turn is left
    k.holdRequest.Store(kRaised);
  };
  ASSERT_TRUE(g.RunUntil([&] { return g.kernel().state.Load() == kGroupHeld; }, 20000));
  EXPECT_EQ(g.kernel().commandDone, 0);
  g.RaiseContinue();
  ASSERT_TRUE(g.RunToIdle());
  EXPECT_EQ(g.Position(), end);
  const std::array<double, 3> n{0, 1, 0};
  const std::vector<double> turned = TurnedAngles(g.recorder.steps, {0, 0, 0}, centre, n);
  const double sense = turned.back() > 0 ? 1.0 : -1.0;
  for (std::size_t i = 1; i < turned.size(); ++i) ASSERT_GE(sense * (turned[i] - turned[i - 1]), -1e-12) << i;
  EXPECT_NEAR(std::fabs(turned[turned.size() - 2]), 1.5 * std::numbers::pi, 1e-6);
  ExpectOnCircle(g.recorder.steps, {0, 0, 0}, centre, n, 0.001);
}

}  // namespace
}  // namespace qmx::test
