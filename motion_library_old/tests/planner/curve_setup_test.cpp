// Helix set-up and the direction of a three-point arc in space.
#include <gtest/gtest.h>

#include <cmath>

#include "planner/helix.h"
#include "planner/space_arc_direction.h"

using namespace pelmor::planner;

namespace {
// Exercises planner set-up with hand-built records and no card: the geometry taken from a helix
// record, the direction of a space arc, and the first cycle of a ramp. Group and Helix make the
// inputs of SetUpHelix, which leaves its results in the group for HelixPointAt to use. Settings
// and SpaceArc feed two direction functions that can answer differently for the same arc.
constexpr double kPi = 3.141592653589793;

PLANNER_GROUP Group(double x, double y, double z) {
  PLANNER_GROUP g{};
  g.Geo.nAxes = 6;
  g.Geo.dfPeriod = 5.0;
  g.Geo.dfMaxFeed = 100.0;
  // The diagonal of a 0.001 step on X, Y and Z together, about 0.00173.
  g.dfStepLength = std::sqrt(3.0) / 1000.0;
  g.dfAccTime = g.dfDecTime = 150.0;
  g.nSubCode = QMX_TARGET_ABSOLUTE;
  g.MoveStart.dfCoord[0] = x;
  g.MoveStart.dfCoord[1] = y;
  g.MoveStart.dfCoord[2] = z;
  return g;
}

// The centre stays at the origin and the other in-plane targets at 0 unless the caller fills them
// in. The travel is written as an absolute target, which equals the distance only because the
// linear axis starts at 0 in these tests.
QUEUED_COMMAND Helix(std::uint16_t plane, int linear, double travel, double pitch, std::uint32_t direction) {
  QUEUED_COMMAND c{};
  c.wCode = QMX_CMD_HELIX;
  c.dfSpeed = 10.0;
  c.dfTarget[linear] = travel;
  c.dfTarget[3] = 6.0;
  c.geometry.helix.nHelixDir = direction;
  c.geometry.helix.wHelixPlane = plane;
  c.geometry.helix.dfHelixPitch = pitch;
  return c;
}

TEST(HelixSetUp, TurnsLengthAndFirstDirection) {
  struct {
    std::uint16_t plane;
    int linear;
    double start[3];
    double travel, pitch;
    std::uint32_t direction;
    double turns, tangent[3];
  } cases[] = {
      // From (1, 0) about the origin: counter-clockwise leaves towards +Y.
      {QMX_PLANE_XY, 2, {1, 0, 0}, 10.0, 5.0, 1, 2.0, {0, 1, 0}},
      {QMX_PLANE_XY, 2, {1, 0, 0}, -10.0, -5.0, 1, 2.0, {0, 1, 0}},  // two turns going down
      {QMX_PLANE_XY, 2, {1, 0, 0}, 10.0, 4.0, 0, 2.5, {0, -1, 0}},
      {QMX_PLANE_ZX, 1, {0, 0, 1}, 3.0, 2.0, 1, 1.5, {1, 0, 0}},  // Z towards X
      {QMX_PLANE_YZ, 0, {0, 1, 0}, 3.0, 2.0, 1, 1.5, {0, 0, 1}},  // Y towards Z
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.plane << std::dec << " " << c.travel << " " << c.direction);
    PLANNER_GROUP g = Group(c.start[0], c.start[1], c.start[2]);
    QUEUED_COMMAND cmd = Helix(c.plane, c.linear, c.travel, c.pitch, c.direction);
    // The in-plane target is the start point even for 2.5 and 1.5 turns, so the expected angle
    // must come from travel over pitch: 10 / 4 = 2.5 turns.
    for (int i = 0; i < 3; ++i)
      if (i != c.linear) cmd.dfTarget[i] = c.start[i];
    ASSERT_EQ(SetUpHelix(g, cmd), 0);
    EXPECT_EQ(g.Helix.nLinearAxis, c.linear);
    EXPECT_NEAR(g.Helix.dfTotalAngle, c.turns * 2 * kPi, 1e-12);
    EXPECT_NEAR(g.Path.dfDistance, c.turns * 2 * kPi * 1.0, 1e-12) << "arc length in the plane, radius 1";
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(g.Helix.dfTangent[i], c.tangent[i], 1e-12) << i;
    EXPECT_NEAR(g.Path.dfDir[3], 6.0 / g.Helix.dfTotalAngle, 1e-12) << "U per radian";
    // Half way round the angle, the linear axis has gone half its travel.
    double d[6]{};
    // Nothing turned yet, so the angle passed next counts from the start of the helix. For two
    // turns it is 2 pi, where a travel of 10 has reached 5.
    g.dfAngleDone = 0.0;
    HelixPointAt(g, g.Helix.dfTotalAngle / 2, d);
    EXPECT_NEAR(d[c.linear], c.travel / 2, 1e-12);
    EXPECT_NEAR(d[3], 3.0, 1e-12);
  }
}

// Apart from the value under test, each record is a valid helix of radius 1, travel 10 and pitch
// 5. The centre at 1.0001 leaves a radius of 0.0001, below the step length of about 0.00173.
TEST(HelixSetUp, RecordsWithoutGeometryDoNotRun) {
  struct {
    const char* what;
    std::uint16_t plane;
    double centreX, travel, pitch;
  } cases[] = {
      {"start on the centre", QMX_PLANE_XY, 1.0, 10.0, 5.0}, {"radius below one step", QMX_PLANE_XY, 1.0001, 10.0, 5.0},
      {"no pitch", QMX_PLANE_XY, 0.0, 10.0, 0.0},           {"no linear travel", QMX_PLANE_XY, 0.0, 0.0, 5.0},
      {"no such plane", 0x8403, 0.0, 10.0, 5.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PLANNER_GROUP g = Group(1, 0, 0);
    QUEUED_COMMAND cmd = Helix(c.plane, 2, c.travel, c.pitch, 1);
    cmd.dfTarget[0] = 1.0;
    cmd.dfCentre[0] = c.centreX;
    EXPECT_EQ(SetUpHelix(g, cmd), -1);
  }
  PLANNER_GROUP g = Group(1, 0, 0);
  QUEUED_COMMAND cmd = Helix(QMX_PLANE_XY, 2, 10.0, 5.0, 1);
  // The geometry is good here, so the result 1 is due to the speed alone and stays distinct from
  // the -1 of a bad record.
  cmd.dfSpeed = 0.0;
  EXPECT_EQ(SetUpHelix(g, cmd), 1) << "no speed: skipped without error";
}

// The same values as in Group, but given by position, so they depend on the order SpaceArcSettings
// takes them in.
SpaceArcSettings Settings() { return {6, 100.0, 5.0, std::sqrt(3.0) / 1000.0, 150.0, 150.0}; }

QUEUED_COMMAND SpaceArc(const double end[3], const double centre[3], const double via[3]) {
  QUEUED_COMMAND c{};
  c.wCode = QMX_CMD_ARC;
  c.dfSpeed = 20.0;
  c.wSubCode = QMX_TARGET_ABSOLUTE;
  c.wPlane = QMX_PLANE_SPACE;
  for (int i = 0; i < 3; ++i) {
    c.dfTarget[i] = end[i];
    c.dfCentre[i] = centre[i];
    c.geometry.dfVia[i] = via[i];
  }
  return c;
}

// Start (0, 0, 0), end (1, 1, 0), centre (1, 0, 0): the trial leaves towards
// -Y, away from the quarter circle through (1 - 1/sqrt 2, 1/sqrt 2).
TEST(SpaceArcDirection, TrialStepAgainstTheViaPointsSide) {
  const double start[3]{0, 0, 0}, end[3]{1, 1, 0}, centre[3]{1, 0, 0};
  // The angle is measured at the centre from the start: 0 gives the start, 0.5 pi the end (1, 1),
  // and 0.25 pi about (0.293, 0.707).
  for (double a : {0.05, 0.25, 0.45}) {  // on the quarter circle (fractions of pi)
    const double via[3]{1 - std::cos(a * kPi), std::sin(a * kPi), 0};
    SCOPED_TRACE(a);
    EXPECT_EQ(ResolveSpaceArcDirection(SpaceArc(end, centre, via), start, Settings()), 1);
    // The planner's form gives 0 here although the resolved direction is 1; the two functions are
    // not interchangeable.
    EXPECT_EQ(SpaceArcDirectionForPlanner(SpaceArc(end, centre, via), start, Settings()), 0);
  }
  // The negated angle goes round the other way, where the end lies at 1.5 pi, so 1.4 is still
  // short of it.
  for (double a : {0.6, 1.0, 1.4}) {  // on the other three quarters
    const double via[3]{1 - std::cos(-a * kPi), std::sin(-a * kPi), 0};
    SCOPED_TRACE(a);
    EXPECT_EQ(ResolveSpaceArcDirection(SpaceArc(end, centre, via), start, Settings()), 0);
    EXPECT_EQ(SpaceArcDirectionForPlanner(SpaceArc(end, centre, via), start, Settings()), 0);
  }
  // The 0.25 pi point rounded to four decimals: a via point slightly off the circle must still
  // give the same side.
  const double via[3]{0.2929, 0.7071, 0};
  EXPECT_EQ(ResolveSpaceArcDirection(SpaceArc(end, centre, via), start, Settings()), 1);
  const double other[3]{2, 0, 0};
  EXPECT_EQ(ResolveSpaceArcDirection(SpaceArc(end, centre, other), start, Settings()), 0);
}

TEST(SpaceArcDirection, HalfCircleHasNoTrialAndRunsThroughTheVia) {
  const double start[3]{0, 0, 0}, end[3]{2, 0, 0}, centre[3]{1, 0, 0}, via[3]{1, 0, 1};
  // Start, centre and end lie on one line, so they fix no plane; only the via point does.
  EXPECT_EQ(ResolveSpaceArcDirection(SpaceArc(end, centre, via), start, Settings()), kNoDirection);
  EXPECT_EQ(SpaceArcDirectionForPlanner(SpaceArc(end, centre, via), start, Settings()), 0);
}

TEST(SpaceArcDirection, FirstRampUpDistance) {
  // A ramp of 150 ms (30 cycles of 5 ms) over 1.5 mm from rest: the first
  // cycle covers u^2 (trapezoid) or (2 - u) u^3 (S) of it, u = 1/30.
  const double u = 1.0 / 30.0;
  // A negative distance cannot be a result, so a first call that wrote nothing would fail the
  // check.
  double out = -1.0;
  FirstRampUpDistance(out, 0.0, 1.5, 150.0, 2, 5.0);
  EXPECT_NEAR(out, u * u * 1.5, 1e-15);
  FirstRampUpDistance(out, 0.0, 1.5, 150.0, 1, 5.0);
  EXPECT_NEAR(out, (2 - u) * u * u * u * 1.5, 1e-15);
  // Relies on the value left by the call before it; keep the two in this order.
  FirstRampUpDistance(out, 0.0, 1.5, 150.0, 7, 5.0);
  EXPECT_NEAR(out, (2 - u) * u * u * u * 1.5, 1e-15) << "another type leaves it";
  // D comes to 1.5 - 1.5 = 0, so only the starting speed counts: 10 mm/s over 5 ms is 0.05 mm.
  FirstRampUpDistance(out, 10.0, 1.5, 150.0, 2, 5.0);  // from 10 mm/s: D = 1.5 - 75 x 10 x 0.002
  EXPECT_NEAR(out, 0.05, 1e-15);
}

}  // namespace
