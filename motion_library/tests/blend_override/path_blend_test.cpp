// Blended paths on the simulated card in lockstep, checked on the positions of
// every interpolation cycle: where a blend leaves one command and joins the
// next, that it cuts the corner, how hard it accelerates, and that every
// blended path ends exactly on its final target.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QMXLPCI_50.h"
#include "exports_fixture.h"
#include "library_state.h"
#include "marvek_sim/bus.h"
#include "profile_codes.h"
#include "qmx_testing/sim_fixture.h"
#include "support/simulated_group.h"
#include "trajectory_checks.h"

namespace qmx::test {
namespace {

constexpr double kPulsesPerUnit = 1000.0;
constexpr std::int32_t kRampSteps = 60;  // of every record unless a case says otherwise

class PathBlend : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(g.opened()); }
  double Ramp() const { return kRampSteps * g.period(); }
  void ExpectOnTarget(const Axes& target) {
    EXPECT_EQ(g.Position(), target);
    for (int axis = 0; axis < 6; ++axis)
      EXPECT_EQ(g.PulsesSent(axis), static_cast<std::int32_t>(std::trunc(target[axis] * kPulsesPerUnit)))
          << "axis " << axis;
  }

  SimulatedGroup g{5, AxisSetup{}, 100.0, CardKind::kLockstep};
};

// Two lines at a right angle: the blend takes the first line from where its
// deceleration would begin, at its speed, to where the second line ends its
// acceleration, at that line's speed, and never reaches the corner.
TEST_F(PathBlend, RightAngleCutsTheCornerFromSpeedToSpeed) {
  const Axes corner{100, 0, 0, 0, 0, 0};
  const Axes target{100, 100, 0, 0, 0, 0};
  ASSERT_GE(QMX_EnableBlend(0), 0);
  ASSERT_TRUE(g.Queue(LineRecord(corner, 50.0)));
  ASSERT_TRUE(g.Queue(LineRecord(target, 50.0)));
  ASSERT_GE(QMX_DisableBlend(0), 0);
  ASSERT_TRUE(g.RunToIdle());

  const std::vector<Step>& steps = g.recorder.steps;
  const double period = g.period();
  const std::vector<StepRun> blends = RunsOf(steps, kResultLineBlend);
  ASSERT_EQ(blends.size(), 1u);
  const StepRun blend = blends[0];
  ASSERT_GT(blend.first, 0u);
  EXPECT_EQ(blend.last - blend.first + 1, static_cast<std::size_t>(kRampSteps)) << "half of each ramp";

  const Step& leaving = steps[blend.first - 1];
  const double firstCruise = leaving.cruise;
  EXPECT_NEAR(leaving.position[0], 100.0 - firstCruise * leaving.decTime / 2000.0, 1e-9);
  EXPECT_EQ(leaving.position[1], 0.0);
  const Axes allowed = AllowedAcceleration({LinePiece(50.0, {}, corner, Ramp()), LinePiece(50.0, corner, target, Ramp())});
  const double change = allowed[0] * period * 0.001;
  const Axes firstStep = VelocityOf(steps, blend.first, period);
  EXPECT_NEAR(firstStep[0], firstCruise, change);
  EXPECT_NEAR(firstStep[1], 0.0, change);

  const Step& joined = steps[blend.last];
  const double secondCruise = joined.cruise;
  EXPECT_NEAR(joined.position[0], 100.0, 1e-9);
  EXPECT_NEAR(joined.position[1], secondCruise * joined.accTime / 2000.0, 1e-9);
  const Axes afterBlend = VelocityOf(steps, blend.last + 1, period);
  EXPECT_NEAR(afterBlend[0], 0.0, 1e-9);
  EXPECT_NEAR(afterBlend[1], secondCruise, 1e-9);
  EXPECT_EQ(steps[blend.last + 1].result, kResultConstant);

  double closest = 1e9;
  for (const Step& s : steps) {
    ASSERT_LE(s.position[0], 100.0);
    ASSERT_GE(s.position[1], 0.0);
    closest = std::min(closest, Length(Minus(s.position, corner)));
  }
  EXPECT_GT(closest, 1.0) << "the path keeps away from the corner";
  ExpectAccelerationWithin(steps, {}, period, allowed);
  ExpectOnTarget(target);
}

struct BlendCase {
  const char* name;
  std::vector<IPO_COMMAND> records;
  std::vector<Piece> pieces;  // their ramp times in cycles
  Axes target;
};

IPO_COMMAND Line(const Axes& target, double feed, Ramps ramps = {}) { return LineRecord(target, feed, ramps); }

IPO_COMMAND ArcXY(const Axes& target, double cx, double cy, std::int32_t direction, double feed) {
  return ArcRecord(target, {cx, cy, 0}, direction, QMX_PLANE_XY, feed);
}

std::vector<BlendCase> BlendCases() {
  const Axes o{};
  return {
      {"SharpReversal",
       {Line({100, 0, 0, 0, 0, 0}, 50), Line({60, 8, 0, 0, 0, 0}, 40)},
       {LinePiece(50, o, {100, 0, 0, 0, 0, 0}, 60), LinePiece(40, {100, 0, 0, 0, 0, 0}, {60, 8, 0, 0, 0, 0}, 60)},
       {60, 8, 0, 0, 0, 0}},
      {"ShortZigzagWithoutConstantParts",
       {Line({8, 2, 0, 0, 0, 0}, 60), Line({16, 0, 0, 0, 0, 0}, 60), Line({24, 2, 0, 0, 0, 0}, 60),
        Line({32, 0, 0, 0, 0, 0}, 60)},
       {LinePiece(60, o, {8, 2, 0, 0, 0, 0}, 60), LinePiece(60, {8, 2, 0, 0, 0, 0}, {16, 0, 0, 0, 0, 0}, 60)},
       {32, 0, 0, 0, 0, 0}},
      {"TurnWithExtraAxis",
       {Line({60, 0, 0, 20, 0, 0}, 50), Line({60, 0, 40, 40, 0, 0}, 50)},
       {LinePiece(50, o, {60, 0, 0, 20, 0, 0}, 60), LinePiece(50, {60, 0, 0, 20, 0, 0}, {60, 0, 40, 40, 0, 0}, 60)},
       {60, 0, 40, 40, 0, 0}},
      {"ShorterAccelerationOfTheSecondLine",
       {Line({80, 0, 0, 0, 0, 0}, 50), Line({80, 60, 0, 0, 0, 0}, 50, {40, 60, 1, 1})},
       {LinePiece(50, o, {80, 0, 0, 0, 0, 0}, 60), LinePiece(50, {80, 0, 0, 0, 0, 0}, {80, 60, 0, 0, 0, 0}, 40)},
       {80, 60, 0, 0, 0, 0}},
      {"LineIntoArcIntoLine",
       {Line({50, 0, 0, 0, 0, 0}, 50), ArcXY({70, 20, 0, 0, 0, 0}, 50, 20, 1, 50), Line({70, 80, 0, 0, 0, 0}, 50)},
       {LinePiece(50, o, {50, 0, 0, 0, 0, 0}, 60), ArcPiece(50, 20, 60),
        LinePiece(50, {70, 20, 0, 0, 0, 0}, {70, 80, 0, 0, 0, 0}, 60)},
       {70, 80, 0, 0, 0, 0}},
      {"ArcIntoArcOfTheOtherSense",
       {ArcXY({20, 20, 0, 0, 0, 0}, 0, 20, 1, 40), ArcXY({40, 40, 0, 0, 0, 0}, 40, 20, 0, 40)},
       {ArcPiece(40, 20, 60), ArcPiece(40, 20, 60)},
       {40, 40, 0, 0, 0, 0}},
      {"EmptyLineBetween",
       {Line({50, 0, 0, 0, 0, 0}, 50), Line({50, 0, 0, 0, 0, 0}, 50), Line({50, 50, 0, 0, 0, 0}, 50)},
       {LinePiece(50, o, {50, 0, 0, 0, 0, 0}, 60), LinePiece(50, {50, 0, 0, 0, 0, 0}, {50, 50, 0, 0, 0, 0}, 60)},
       {50, 50, 0, 0, 0, 0}},
  };
}

class BlendedPaths : public PathBlend, public ::testing::WithParamInterface<BlendCase> {};

// Every blended path ends exactly on its final target, sends every pulse,
// and no axis accelerates harder than the profiles it blends allow together.
TEST_P(BlendedPaths, EndExactlyOnTheFinalTarget) {
  const BlendCase& c = GetParam();
  ASSERT_TRUE(g.Queue(SwitchRecord(QMX_CMD_BLEND_ON)));
  for (const IPO_COMMAND& r : c.records) ASSERT_TRUE(g.Queue(r));
  ASSERT_TRUE(g.Queue(SwitchRecord(QMX_CMD_BLEND_OFF)));
  ASSERT_TRUE(g.RunToIdle());

  const std::vector<Step>& steps = g.recorder.steps;
  EXPECT_FALSE(RunsOf(steps, kResultLineBlend).empty() && RunsOf(steps, kResultCornerBlend).empty())
      << "the path blends";
  std::vector<Piece> pieces = c.pieces;
  for (Piece& p : pieces) p.rampMs *= g.period();
  ExpectAccelerationWithin(steps, {}, g.period(), AllowedAcceleration(pieces));
  EXPECT_EQ(g.kernel().interpolationError.Load(), 0);
  ExpectOnTarget(c.target);
}

INSTANTIATE_TEST_SUITE_P(Paths, BlendedPaths, ::testing::ValuesIn(BlendCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The corner blends: out of a line onto an arc at the arc's speed, on the
// circle where the arc ends its acceleration; out of the arc along its
// tangent onto the following line where that line ends its acceleration.
TEST_F(PathBlend, CornerBlendsJoinOnThePathsAtTheirSpeeds) {
  ASSERT_GE(QMX_EnableBlend(0), 0);
  ASSERT_TRUE(g.Queue(Line({50, 0, 0, 0, 0, 0}, 50)));
  ASSERT_TRUE(g.Queue(ArcXY({70, 20, 0, 0, 0, 0}, 50, 20, 1, 50)));
  ASSERT_TRUE(g.Queue(Line({70, 80, 0, 0, 0, 0}, 50)));
  ASSERT_TRUE(g.RunToIdle());
  const std::vector<Step>& steps = g.recorder.steps;
  const double period = g.period();
  const std::vector<StepRun> corners = RunsOf(steps, kResultCornerBlend);
  ASSERT_EQ(corners.size(), 2u);
  const double change = 1.5 * 50.0 / (Ramp() * 0.001) * period * 0.001 * 2;

  // Into the arc: leaves the line along it at its speed ...
  const StepRun in = corners[0];
  const Step& leavingLine = steps[in.first - 1];
  EXPECT_NEAR(leavingLine.position[0], 50.0 - leavingLine.cruise * leavingLine.decTime / 2000.0, 1e-9);
  const Axes firstIn = VelocityOf(steps, in.first, period);
  EXPECT_NEAR(firstIn[0], leavingLine.cruise, change);
  EXPECT_NEAR(firstIn[1], 0.0, change);
  // ... and ends on the circle, the arc's acceleration distance past its start.
  const Step& onArc = steps[in.last];
  const double radius = 20.0;
  EXPECT_NEAR(std::hypot(onArc.position[0] - 50.0, onArc.position[1] - 20.0), radius, 1e-9);
  const double swept = std::atan2(onArc.position[0] - 50.0, 20.0 - onArc.position[1]);
  EXPECT_NEAR(swept * radius, onArc.cruise * onArc.accTime / 2000.0, 1e-9);
  const Axes endIn = VelocityOf(steps, in.last, period);
  const Axes arcOn = VelocityOf(steps, in.last + 1, period);
  EXPECT_NEAR(Length(arcOn), onArc.cruise, 0.05) << "the arc runs on at its cruise speed";
  for (int axis = 0; axis < 2; ++axis) EXPECT_NEAR(endIn[axis], arcOn[axis], change) << "along the tangent";

  // Out of the arc onto the line: its last blend position is on the line.
  const StepRun out = corners[1];
  const Axes firstOut = VelocityOf(steps, out.first, period);
  const Axes arcBefore = VelocityOf(steps, out.first - 1, period);
  for (int axis = 0; axis < 2; ++axis) EXPECT_NEAR(firstOut[axis], arcBefore[axis], change);
  const Step& onLine = steps[out.last];
  EXPECT_NEAR(onLine.position[0], 70.0, 1e-9);
  EXPECT_NEAR(onLine.position[1], 20.0 + onLine.cruise * onLine.accTime / 2000.0, 1e-9);
  const Axes lineOn = VelocityOf(steps, out.last + 1, period);
  EXPECT_NEAR(lineOn[0], 0.0, 1e-9);
  EXPECT_NEAR(lineOn[1], onLine.cruise, 1e-9);
  ExpectOnTarget({70, 80, 0, 0, 0, 0});
}

// A blend into a line that moves nothing runs into the corner and stops there.
TEST_F(PathBlend, BlendIntoAnEmptyLineEndsOnTheCorner) {
  ASSERT_GE(QMX_EnableBlend(0), 0);
  ASSERT_TRUE(g.Queue(Line({50, 0, 0, 0, 0, 0}, 50)));
  ASSERT_TRUE(g.Queue(Line({50, 0, 0, 0, 0, 0}, 50)));
  ASSERT_TRUE(g.RunToIdle());
  const std::vector<Step>& steps = g.recorder.steps;
  const std::vector<StepRun> blends = RunsOf(steps, kResultLineBlend);
  ASSERT_EQ(blends.size(), 1u);
  EXPECT_EQ(steps[blends[0].last].position, (Axes{50, 0, 0, 0, 0, 0}));
  EXPECT_LT(Length(VelocityOf(steps, blends[0].last, g.period())), 0.1) << "at rest";
  ExpectOnTarget({50, 0, 0, 0, 0, 0});
}

struct NoBlendCase {
  const char* name;
  std::vector<IPO_COMMAND> records;
  bool blends;
};

class BlendDecision : public PathBlend, public ::testing::WithParamInterface<NoBlendCase> {};

// A dwell after a line, or a line of less than a unit on every axis after an
// arc, lets the command decelerate to its end instead of blending.
TEST_P(BlendDecision, BlendsOnlyWhatMayBeBlended) {
  const NoBlendCase& c = GetParam();
  ASSERT_TRUE(g.Queue(SwitchRecord(QMX_CMD_BLEND_ON)));
  for (const IPO_COMMAND& r : c.records) ASSERT_TRUE(g.Queue(r));
  ASSERT_TRUE(g.RunToIdle());
  const std::vector<Step>& steps = g.recorder.steps;
  const bool blended = !RunsOf(steps, kResultLineBlend).empty() || !RunsOf(steps, kResultCornerBlend).empty();
  EXPECT_EQ(blended, c.blends);
  const Axes end = TargetOf(c.records.back().code == QMX_CMD_DWELL ? c.records.front() : c.records.back());
  EXPECT_EQ(g.Position(), end);
}

IPO_COMMAND Dwell(double ms) {
  IPO_COMMAND d = SwitchRecord(QMX_CMD_DWELL);
  d.speed = ms;
  return d;
}

INSTANTIATE_TEST_SUITE_P(
    Followers, BlendDecision,
    ::testing::Values(
        NoBlendCase{"LineThenDwell", {Line({50, 0, 0, 0, 0, 0}, 50), Dwell(20)}, false},
        NoBlendCase{"ArcThenHalfUnitLine",
                    {ArcXY({20, 20, 0, 0, 0, 0}, 0, 20, 1, 40), Line({20.5, 20.5, 0.5, 0.5, 0, 0}, 40)},
                    false},
        NoBlendCase{"ArcThenOneUnitLine",
                    {ArcXY({20, 20, 0, 0, 0, 0}, 0, 20, 1, 40), Line({20, 21, 0, 0, 0, 0}, 40)}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// An arc that cannot start from the corner is not blended into: the line
// decelerates to its end, and the arc meets its refusal there.
TEST_F(PathBlend, ArcOffItsCircleIsNotBlendedInto) {
  ASSERT_TRUE(g.Queue(SwitchRecord(QMX_CMD_BLEND_ON)));
  ASSERT_TRUE(g.Queue(Line({20, 0, 0, 0, 0, 0}, 40)));
  ASSERT_TRUE(g.Queue(ArcXY({60, 25, 0, 0, 0, 0}, 20, 20, 1, 40)));
  ASSERT_TRUE(g.RunUntil([&] { return g.kernel().interpolationError.Load() != 0; }));
  EXPECT_TRUE(RunsOf(g.recorder.steps, kResultCornerBlend).empty());
  EXPECT_EQ(QMX_GetErrorCode(0), QMX_ERROR_ARC_GEOMETRY);
  EXPECT_EQ(g.Position(), (Axes{20, 0, 0, 0, 0, 0}));
}

class HoldDuringBlend : public ::testing::TestWithParam<int> {};

// A hold asked for while a blend runs waits until the blend is over; the
// group then stops along the second line and a continue ends on the target.
// The first step of a blend is the one before the fetch takes the second line.
TEST_P(HoldDuringBlend, WaitsForTheBlendsEnd) {
  const int holdAt = GetParam();
  {
    SimulatedGroup h{5, AxisSetup{}, 100.0, CardKind::kLockstep};
    const double ramp = kRampSteps * h.period();
    ASSERT_TRUE(h.opened());
    int blendSteps = 0;
    h.recorder.afterStep = [&](GroupKernel& k, const Step& s) {
      if (s.result == kResultLineBlend && ++blendSteps == holdAt) k.holdRequest.Store(kRaised);
    };
    ASSERT_TRUE(h.Queue(SwitchRecord(QMX_CMD_BLEND_ON)));
    ASSERT_TRUE(h.Queue(Line({100, 0, 0, 0, 0, 0}, 50)));
    ASSERT_TRUE(h.Queue(Line({100, 100, 0, 0, 0, 0}, 50)));
    ASSERT_TRUE(h.RunUntil([&] { return h.kernel().state.Load() == kGroupHeld; }));
    EXPECT_EQ(blendSteps, kRampSteps) << "the whole blend ran";
    const std::vector<Step>& steps = h.recorder.steps;
    const StepRun blend = RunsOf(steps, kResultLineBlend).at(0);
    for (std::size_t n = blend.last + 1; n < steps.size(); ++n) ASSERT_EQ(steps[n].code, 0x100D) << n;
    const double joinedAt = steps[blend.last].position[1];
    EXPECT_GT(steps.size(), blend.last + 10) << "a deceleration, not a stop at once";
    EXPECT_EQ(steps.back().position[0], 100.0);
    EXPECT_GT(steps.back().position[1], joinedAt) << "stopped along the second line";
    ExpectAccelerationWithin(steps, {}, h.period(),
                             AllowedAcceleration({LinePiece(50, {}, {100, 0, 0, 0, 0, 0}, ramp),
                                                  LinePiece(50, {100, 0, 0, 0, 0, 0}, {100, 100, 0, 0, 0, 0}, ramp)}));
    h.RaiseContinue();
    ASSERT_TRUE(h.RunToIdle());
    EXPECT_EQ(h.Position(), (Axes{100, 100, 0, 0, 0, 0}));
  }
}

INSTANTIATE_TEST_SUITE_P(BlendSteps, HoldDuringBlend, ::testing::Values(1, 20),
                         [](const auto& info) { return "AtStep" + std::to_string(info.param); });

// Two groups of one card blend at the same time, each around its own
// corners: each puts out exactly the positions it puts out alone.
class TwoGroups {
 public:
  explicit TwoGroups(bool first, bool second) {
    ResetLibraryStateForTests();
    InstallInterpolators(nullptr);
    card_.emplace(qmx_testing::CardClock::kLockstep);
    QMX_CreateGroup(0, 1, -1, -1, -1, -1, 0);
    QMX_CreateGroup(2, 3, -1, -1, -1, -1, 0);
    const MACH_PARAM record = PlainAxisRecord();
    for (std::uint16_t channel = 0; channel < 4; ++channel) QMX_SetMachParam(&record, channel, 0);
    CARD_CONFIG card{QMX_CARD_PCI_4, 0, 0, 0};
    opened_ = QMX_InitSystem(5, &card, 1) == 0;
    if (first) Queue(0, {Line({60, 0, 0, 0, 0, 0}, 50), Line({60, 60, 0, 0, 0, 0}, 50), Line({0, 60, 0, 0, 0, 0}, 50)});
    if (second)
      Queue(1, {Line({0, 30, 0, 0, 0, 0}, 40), ArcXY({20, 50, 0, 0, 0, 0}, 20, 30, 0, 40),
                Line({70, 50, 0, 0, 0, 0}, 40)});
  }
  ~TwoGroups() {
    card_.reset();
    ResetLibraryStateForTests();
  }
  bool opened() const { return opened_; }

  // Card positions of every channel per cycle until both groups stand.
  std::vector<std::array<std::int64_t, 4>> Run() {
    std::vector<std::array<std::int64_t, 4>> trace;
    int still = 0;
    for (int n = 0; n < 20000 && still < 10; ++n) {
      card_->Advance(1);
      std::array<std::int64_t, 4> p{};
      for (int ch = 0; ch < 4; ++ch) p[ch] = card_->Card().AxisPosition(ch);
      still = !trace.empty() && p == trace.back() && QMX_GetMotionStatus(0) == QMX_STOPPED &&
                      QMX_GetMotionStatus(1) == QMX_STOPPED
                  ? still + 1
                  : 0;
      trace.push_back(p);
    }
    return trace;
  }

 private:
  void Queue(int group, const std::vector<IPO_COMMAND>& records) {
    IPO_COMMAND on = SwitchRecord(QMX_CMD_BLEND_ON);
    QMX_EnqueueIPOCommand(group, &on);
    for (IPO_COMMAND r : records) QMX_EnqueueIPOCommand(group, &r);
  }

  std::optional<qmx_testing::SimulatedCardLibrary> card_;
  bool opened_ = false;
};

// The positions of two channels from their first move on.
std::vector<std::array<std::int64_t, 2>> Channels(const std::vector<std::array<std::int64_t, 4>>& trace, int first) {
  std::vector<std::array<std::int64_t, 2>> out;
  for (const auto& p : trace) {
    const std::array<std::int64_t, 2> q{p[first], p[first + 1]};
    if (out.empty() && q == std::array<std::int64_t, 2>{0, 0}) continue;
    out.push_back(q);
  }
  while (out.size() > 1 && out[out.size() - 2] == out.back()) out.pop_back();
  return out;
}

TEST(PathBlendGroups, TwoGroupsBlendingAtOnceKeepTheirOwnCorners) {
  std::vector<std::array<std::int64_t, 4>> alone0;
  std::vector<std::array<std::int64_t, 4>> alone1;
  std::vector<std::array<std::int64_t, 4>> both;
  {
    TwoGroups run(true, false);
    ASSERT_TRUE(run.opened());
    alone0 = run.Run();
  }
  {
    TwoGroups run(false, true);
    ASSERT_TRUE(run.opened());
    alone1 = run.Run();
  }
  {
    TwoGroups run(true, true);
    ASSERT_TRUE(run.opened());
    both = run.Run();
  }
  EXPECT_EQ(Channels(both, 0), Channels(alone0, 0));
  EXPECT_EQ(Channels(both, 2), Channels(alone1, 2));
  EXPECT_EQ(both.back(), (std::array<std::int64_t, 4>{0, 60000, 70000, 50000}));
}

}  // namespace
}  // namespace qmx::test
