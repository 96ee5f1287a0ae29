// Arcs and circles on the simulated card: sense of rotation, the end on the
// target, points on the circle, extra axes, geometry errors, space arcs.
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <numbers>

#include "arc.h"
#include "conversions.h"
#include "profile_codes.h"
#include "support/path_checks.h"
#include "support/simulated_group.h"

namespace qmx::test {
namespace {

constexpr double kPulse = 0.001;  // one pulse with 1000 pulses per unit
constexpr double kPi = std::numbers::pi;

std::array<double, 3> Spatial(const Axes& a) { return {a[0], a[1], a[2]}; }

// A full circle in XY, direction 1 (counter-clockwise), centre (10, 0) from
// the origin: it sets off toward -Y and ends exactly where it started.
TEST(ArcMotion, FullCircleEndsBitExactlyOnItsStart) {
  SimulatedGroup g;
  ASSERT_TRUE(g.Queue(ArcRecord(Axes{}, {10, 0, 0}, 1, QMX_PLANE_XY, 50.0)));
  ASSERT_TRUE(g.RunToIdle());
  EXPECT_EQ(g.kernel().arc.totalAngle, 2 * kPi);
  const std::vector<Step>& steps = g.recorder.steps;
  EXPECT_LT(steps[0].position[1], 0.0);
  EXPECT_EQ(g.Position(), Axes{});
  for (int axis = 0; axis < 3; ++axis) EXPECT_EQ(g.PulsesSent(axis), 0);
  ExpectOnCircle(steps, {0, 0, 0}, {10, 0, 0}, {0, 0, 1}, kPulse);
  const std::vector<double> turned = TurnedAngles(steps, {0, 0, 0}, {10, 0, 0}, {0, 0, 1});
  EXPECT_NEAR(turned[turned.size() - 2], 2 * kPi, 1e-6);
  for (std::size_t i = 1; i < turned.size(); ++i) ASSERT_GE(turned[i], turned[i - 1] - 1e-12);
  EXPECT_EQ(g.kernel().interpolationError.Load(), 0);
}

// Counter-clockwise turns from the first plane coordinate toward the second:
// XY from X to Y, ZX from Z to X, YZ from Y to Z; direction 0 turns back.
TEST(ArcMotion, DirectionTurnsEachPlaneItsOwnWay) {
  struct Case {
    const char* name;
    std::uint16_t plane;
    std::array<double, 3> centre;
    std::array<double, 3> end;
    std::array<double, 3> normal;  // counter-clockwise seen from its tip
  } cases[] = {
      {"XY", QMX_PLANE_XY, {-5, 0, 0}, {-5, 5, 0}, {0, 0, 1}},
      {"ZX", QMX_PLANE_ZX, {0, 0, -5}, {5, 0, -5}, {0, 1, 0}},
      {"YZ", QMX_PLANE_YZ, {0, -5, 0}, {0, -5, 5}, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    for (const std::int32_t direction : {1, 0}) {
      SimulatedGroup g;
      ASSERT_TRUE(g.Queue(ArcRecord({c.end[0], c.end[1], c.end[2], 0, 0, 0}, c.centre, direction, c.plane, 30.0)));
      ASSERT_TRUE(g.RunToIdle());
      const std::vector<double> turned = TurnedAngles(g.recorder.steps, {0, 0, 0}, c.centre, c.normal);
      const double expected = direction == 1 ? kPi / 2 : -3 * kPi / 2;
      EXPECT_NEAR(turned[turned.size() - 2], expected, 1e-6) << c.name << " direction " << direction;
      EXPECT_EQ(Spatial(g.Position()), c.end) << c.name;
      ExpectOnCircle(g.recorder.steps, {0, 0, 0}, c.centre, c.normal, kPulse);
    }
  }
}

// An end opposite the start gives no normal of its own: the plane code's
// normal is taken and the direction picks the side.
TEST(ArcMotion, HalfCircleTakesItsSideFromTheDirection) {
  for (const std::int32_t direction : {1, 0}) {
    SimulatedGroup g;
    ASSERT_TRUE(g.Queue(ArcRecord({20, 0, 0, 0, 0, 0}, {10, 0, 0}, direction, QMX_PLANE_XY, 40.0)));
    ASSERT_TRUE(g.RunToIdle());
    EXPECT_NEAR(g.kernel().arc.totalAngle, kPi, 1e-12);
    double sideMost = 0.0;
    for (const Step& s : g.recorder.steps) sideMost = std::fabs(s.position[1]) > std::fabs(sideMost) ? s.position[1] : sideMost;
    EXPECT_NEAR(sideMost, direction == 1 ? -10.0 : 10.0, 1e-3) << direction;
    EXPECT_EQ(g.Position(), (Axes{20, 0, 0, 0, 0, 0}));
  }
}

TEST(ArcMotion, ExtraAxisMovesWithTheAngleAndEndsOnItsTarget) {
  SimulatedGroup g;
  ASSERT_TRUE(g.Queue(ArcRecord({10, 10, 0, 7.5, 0, 0}, {10, 0, 0}, 0, QMX_PLANE_XY, 25.0, {40, 70, 0, 1})));
  ASSERT_TRUE(g.RunToIdle());
  const std::vector<Step>& steps = g.recorder.steps;
  const double total = g.kernel().arc.totalAngle;
  EXPECT_NEAR(total, kPi / 2, 1e-12);
  const std::vector<double> turned = TurnedAngles(steps, {0, 0, 0}, {10, 0, 0}, {0, 0, -1});
  for (std::size_t i = 0; i + 1 < steps.size(); ++i)
    ASSERT_NEAR(steps[i].position[3], 7.5 * turned[i] / total, 1e-9) << i;
  EXPECT_EQ(g.Position(), (Axes{10, 10, 0, 7.5, 0, 0}));
  EXPECT_EQ(g.PulsesSent(3), 7500);
}

// The arc's fit, like the line's, keeps the constant part in whole cycles when
// the ramps' step counts differ in parity; the whole arc then still runs in
// whole cycles and its speed does not dip at the joins.
TEST(ArcMotion, RampsOfDifferingParityKeepTheConstantPartWhole) {
  SimulatedGroup g;
  ASSERT_TRUE(g.Queue(ArcRecord(Axes{}, {20, 0, 0}, 1, QMX_PLANE_XY, 60.0, {60, 61, 1, 1})));
  ASSERT_TRUE(g.RunToIdle());
  const PathPlan& plan = g.kernel().plan;
  const double constCycles = plan.constTime / 5.0;
  EXPECT_EQ(constCycles, std::round(constCycles));
  EXPECT_EQ(g.recorder.steps.size(), 60 + static_cast<std::size_t>(constCycles) + 61 + 1);
  EXPECT_LE(plan.cruiseSpeed, 60.0);
  ExpectSmoothTravel(Axes{}, g.recorder.steps, Along({0, 1, 2}), 5.0,
                     PeakAcceleration(plan.cruiseSpeed, 300, 1, 305, 1), "arc");
}

// Start and end not on one circle, or a centre on the start point: the arc is
// refused with the geometry error, nothing moves, and the group fetches no
// further command until the error is cleared.
TEST(ArcMotion, UnreachableGeometryStopsTheGroup) {
  struct Case {
    const char* name;
    Axes end;
    std::array<double, 3> centre;
  } cases[] = {
      {"end off the circle", {10, 10.01, 0, 0, 0, 0}, {10, 0, 0}},
      {"centre on the start", {10, 10, 0, 0, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SimulatedGroup g;
    ASSERT_TRUE(g.Queue(ArcRecord(c.end, c.centre, 1, QMX_PLANE_XY, 20.0)));
    ASSERT_TRUE(g.Queue(LineRecord({1, 0, 0, 0, 0, 0}, 20.0)));
    g.RunUntil([&] { return g.recorder.steps.size() >= 1; });
    for (int i = 0; i < 50; ++i) QMX_SimulationRoutine();
    EXPECT_EQ(g.kernel().interpolationError.Load(), kGeometryError) << c.name;
    EXPECT_EQ(g.recorder.steps.size(), 1u) << c.name;
    EXPECT_EQ(g.recorder.steps[0].result, kGeometryError) << c.name;
    EXPECT_EQ(g.Position(), Axes{}) << c.name;
    EXPECT_EQ(g.kernel().plan.currentCommand.target[0], 0.0) << "the last planned command ends where the group stands";
  }
}

TEST(ArcMotion, ArcWithoutFeedEndsWithoutMotionOrError) {
  SimulatedGroup g;
  ASSERT_TRUE(g.Queue(ArcRecord({10, 10, 0, 0, 0, 0}, {10, 0, 0}, 1, QMX_PLANE_XY, 0.0)));
  ASSERT_TRUE(g.Queue(LineRecord({0, 0, 1, 0, 0, 0}, 20.0)));
  ASSERT_TRUE(g.RunToIdle());
  EXPECT_EQ(g.recorder.steps[0].result, 1);
  EXPECT_EQ(g.kernel().interpolationError.Load(), 0);
  EXPECT_EQ(g.Position(), (Axes{0, 0, 1, 0, 0, 0}));
}

// An arc is not blended into a line that moves no axis by a whole unit: it
// runs to rest on its own end point.
TEST(ArcMotion, ArcBeforeAShortLineIsNotBlended) {
  SimulatedGroup g;
  ASSERT_TRUE(g.Queue(SwitchRecord(QMX_CMD_BLEND_ON)));
  ASSERT_TRUE(g.Queue(ArcRecord({10, 10, 0, 0, 0, 0}, {10, 0, 0}, 0, QMX_PLANE_XY, 40.0)));
  ASSERT_TRUE(g.Queue(LineRecord({10.5, 10.5, 0.5, 0.5, 0.5, 0.5}, 40.0)));
  ASSERT_TRUE(g.RunToIdle());
  const std::vector<Step> arc = StepsFrom(g.recorder.steps, 0);
  ASSERT_EQ(arc.back().result, -1);
  EXPECT_EQ(arc.back().position, (Axes{10, 10, 0, 0, 0, 0}));
  ExpectSmoothTravel(Axes{}, arc, Along({0, 1, 2}), 5.0, PeakAcceleration(arc[0].cruise, 300, 1, 300, 1), "to rest");
  EXPECT_EQ(g.Position(), (Axes{10.5, 10.5, 0.5, 0.5, 0.5, 0.5}));
}

// ---- space arcs through three points ----------------------------------------

struct SpaceArc {
  const char* name;
  std::array<double, 3> via;
  std::array<double, 3> end;
  std::int32_t direction;  // what the via point asks for
};

void PrintTo(const SpaceArc& c, std::ostream* os) { *os << c.name; }

class SpaceArcs : public ::testing::TestWithParam<SpaceArc> {};

// The direction derived for the record makes the arc run from the start
// through the via point to the end, on the circle through the three points.
TEST_P(SpaceArcs, RunThroughTheirViaPoint) {
  const SpaceArc& c = GetParam();
  const double start[3] = {0, 0, 0};
  double centre[3];
  double normal[3];
  ASSERT_EQ(CircumCentre(start, c.via.data(), c.end.data(), centre, normal), 1);
  SimulatedGroup g;
  const Axes target{c.end[0], c.end[1], c.end[2], 0, 0, 0};
  IPO_COMMAND record = SpaceArcRecord(target, {centre[0], centre[1], centre[2]}, c.via, 1, 30.0);
  record.direction = SpaceArcDirection(g.kernel(), record, start);
  EXPECT_EQ(record.direction, c.direction);
  ASSERT_TRUE(g.Queue(record));
  ASSERT_TRUE(g.RunToIdle());
  EXPECT_EQ(g.Position(), target);
  const std::vector<Step>& steps = g.recorder.steps;
  const std::array<double, 3> n{c.via[1] * c.end[2] - c.via[2] * c.end[1], c.via[2] * c.end[0] - c.via[0] * c.end[2],
                                c.via[0] * c.end[1] - c.via[1] * c.end[0]};
  ExpectOnCircle(steps, {0, 0, 0}, {centre[0], centre[1], centre[2]}, n, kPulse);
  double nearest = 1e9;
  double longestStep = 0.0;
  Axes previous{};
  for (const Step& s : steps) {
    nearest = std::min(nearest, std::hypot(s.position[0] - c.via[0], s.position[1] - c.via[1], s.position[2] - c.via[2]));
    longestStep = std::max(longestStep, std::hypot(s.position[0] - previous[0], s.position[1] - previous[1],
                                                   s.position[2] - previous[2]));
    previous = s.position;
  }
  EXPECT_LE(nearest, longestStep / 2 + kPulse) << "the arc misses its via point";
}

INSTANTIATE_TEST_SUITE_P(
    ThreePoints, SpaceArcs,
    ::testing::Values(SpaceArc{"ViaOnTheShortArc", {3, 4, 2}, {2, 9, 6}, 1},
                      SpaceArc{"ViaOnTheLongArc", {-2, -1, 1}, {6, 4, 4}, 0},
                      SpaceArc{"HalfCircleViaOneSide", {5, 3, 4}, {10, 0, 0}, 1},
                      SpaceArc{"HalfCircleViaOtherSide", {5, -3, -4}, {10, 0, 0}, 1},
                      SpaceArc{"NearlyFullCircle", {8, 1, 3}, {0.5, -1.5, 0.3}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qmx::test
