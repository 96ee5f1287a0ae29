// Arc set-up: angle, length and orientation from the start, end and centre.
#include <gtest/gtest.h>

#include <cmath>

#include "planner/arc.h"

using namespace pelmor::planner;

namespace {
constexpr double kPi = 3.141592653589793;

PLANNER_GROUP Group() {
  PLANNER_GROUP g{};
  g.Geo.nAxes = 6;
  g.Geo.dfPeriod = 5.0;
  g.Geo.dfMaxFeed = 100.0;
  for (double& s : g.Geo.dfScale) s = 1000.0;
  g.dfStepLength = std::sqrt(3.0) / 1000.0;
  g.dfAccTime = g.dfDecTime = 150.0;
  g.nSubCode = QMX_TARGET_ABSOLUTE;
  g.MoveStart.dfCoord[0] = 10.0;
  return g;
}

QUEUED_COMMAND Arc(double x, double y, int direction, double u = 0.0) {
  QUEUED_COMMAND c{};
  c.wCode = QMX_CMD_ARC;
  c.dfSpeed = 10.0;
  c.dfTarget[0] = x;
  c.dfTarget[1] = y;
  c.dfTarget[3] = u;
  c.nDirection = direction;
  c.wPlane = QMX_PLANE_XY;
  return c;
}

TEST(ArcSetUp, AnglesLengthsAndOrientation) {
  struct {
    double x, y;
    int direction;
    double angle, length, normalZ, tangentY;
  } cases[] = {
      {0.0, 10.0, 1, kPi / 2, 15.708, 1.0, 1.0},       // quarter circle counter-clockwise
      {0.0, 10.0, 0, 3 * kPi / 2, 47.124, -1.0, -1.0},  // the same points clockwise
      {10.0, 0.0, 1, 2 * kPi, 62.832, 1.0, 1.0},       // full circle: end = start
      {-10.0, 0.0, 1, kPi, 31.416, 1.0, 1.0},          // half circle: normal from the plane
      {-10.0, 0.0, 0, kPi, 31.416, -1.0, -1.0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " dir " << c.direction);
    PLANNER_GROUP g = Group();
    ASSERT_EQ(SetUpArc(g, Arc(c.x, c.y, c.direction)), 0);
    EXPECT_NEAR(g.Arc.dfTotalAngle, c.angle, 1e-9);
    EXPECT_NEAR(g.Path.dfDistance, c.length, 5e-4);
    EXPECT_NEAR(g.Arc.dfRadius, 10.0, 1e-12);
    EXPECT_NEAR(g.Arc.dfNormal[2], c.normalZ, 1e-12);
    EXPECT_NEAR(g.Arc.dfTangent[1], c.tangentY, 1e-12);
  }
}

TEST(ArcSetUp, RadiiOneStepApartAreAcceptedFurtherRefused) {
  PLANNER_GROUP g = Group();
  const double step = g.dfStepLength;
  EXPECT_TRUE(CheckArcPoints(g, Arc(0.0, 10.0 + step * 0.999, 1)));
  EXPECT_FALSE(CheckArcPoints(g, Arc(0.0, 10.0 + step * 1.5, 1)));
  QUEUED_COMMAND tiny = Arc(10.0, 0.0, 1);
  tiny.dfCentre[0] = 10.0 - step * 0.5;
  EXPECT_FALSE(CheckArcPoints(g, tiny)) << "a radius below one step";
}

TEST(ArcSetUp, ExtraAxesMoveInProportionToTheAngle) {
  PLANNER_GROUP g = Group();
  ASSERT_EQ(SetUpArc(g, Arc(0.0, 10.0, 1, 30.0)), 0);
  double out[6]{};
  ArcPointAt(g, kPi / 4, out);
  EXPECT_NEAR(out[3], 15.0, 1e-9);
  EXPECT_NEAR(std::hypot(10.0 + out[0], out[1]), 10.0, 1e-12);
  ArcPointAt(g, kPi / 2, out);
  EXPECT_NEAR(out[3], 30.0, 1e-9);
  EXPECT_NEAR(out[0], -10.0, 1e-12);
  EXPECT_NEAR(out[1], 10.0, 1e-12);
}

TEST(ArcSetUp, ZeroSpeedIsSkipped) {
  PLANNER_GROUP g = Group();
  QUEUED_COMMAND c = Arc(0.0, 10.0, 1);
  c.dfSpeed = 0.0;
  EXPECT_EQ(SetUpArc(g, c), 1);
}
}  // namespace
