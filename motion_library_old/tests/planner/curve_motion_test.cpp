// Helices and space arcs on the lockstep card: on their circle every cycle,
// the helix's linear axis and U in proportion to the turn angle, the space
// arc through its via point, the along-path step changing within the ramp's
// peak acceleration, and exactly on the end point.
#include <gtest/gtest.h>

#include <cmath>

#include "curve_run.h"
#include "planner/planner_state.h"

namespace pelmor::test {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kFeed = 20.0;  // mm/s

// Peak per-cycle change of the along-path step of a ramp of 30 cycles from
// rest to the feed, pulses: 1.5x the mean for S, the mean for trapezoid.
double PeakStepChange(char shape) {
  const double cruiseStep = kFeed * kPulsesPerMm * 0.005;
  return (shape == 'S' ? 1.5 : 1.0) * cruiseStep / 30.0;
}

class CurveMotion : public CurveRun {
 protected:
  void Shapes(char shape) {
    ASSERT_EQ(QMX_SetAccType(shape, 0), QMX_OK);
    ASSERT_EQ(QMX_SetDecType(shape, 0), QMX_OK);
  }
};

TEST_F(CurveMotion, HelixTurnsOnItsCircleWithTheLinearAxisAndUInStep) {
  ASSERT_GT(QMX_LineX(1.0, 0), 0);
  RunOut();
  struct {
    char shape;
    double endZ, pitch;
    std::uint8_t direction;
    double endU;
  } cases[] = {{'S', 10.0, 4.0, 1, 3.0}, {'T', 0.0, 4.0, 0, 0.0}, {'S', -3.0, 1.5, 0, -2.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.shape << " z " << c.endZ);
    Shapes(c.shape);
    const double z0 = L().group[0].targetPos[2] * kPulsesPerMm, u0 = L().group[0].targetPos[3] * kPulsesPerMm;
    Mark();
    ASSERT_GT(QMX_HelicaXY_Z_UVW(0.0, 0.0, c.endZ, c.endU, 0.0, 0.0, c.pitch, c.direction, 0), 0);
    const planner::HELIX_GEOMETRY& h = planner::Groups()[0].Helix;
    const double total = h.dfTotalAngle;
    RunOut();
    ExpectOnTarget();
    const double zTravel = c.endZ * kPulsesPerMm - z0, uTravel = c.endU * kPulsesPerMm - u0;
    double angle = 0.0, last = std::atan2(trace_[0][1], trace_[0][0]), worstRadius = 0.0, worstZ = 0.0,
           worstU = 0.0;
    for (const Counts& p : trace_) {
      const double a = std::atan2(p[1], p[0]);
      double turn = a - last;
      if (turn > kPi) turn -= 2 * kPi;
      if (turn < -kPi) turn += 2 * kPi;
      angle += std::fabs(turn);
      last = a;
      worstRadius = std::max(worstRadius, std::fabs(std::hypot(p[0], p[1]) - kPulsesPerMm));
      // The linear axis and U in proportion to the angle turned (the angle read
      // back from whole pulses is good to about 1 / radius).
      worstZ = std::max(worstZ, std::fabs(p[2] - z0 - zTravel * angle / total));
      worstU = std::max(worstU, std::fabs(p[3] - u0 - uTravel * angle / total));
    }
    EXPECT_NEAR(angle, total, 0.01);
    EXPECT_LE(worstRadius, 1.5);
    EXPECT_LE(worstZ, 2.0 + std::fabs(zTravel) / total * 0.002);
    EXPECT_LE(worstU, 2.0 + std::fabs(uTravel) / total * 0.002);
    EXPECT_LE(LargestStepChange({0, 1}), PeakStepChange(c.shape) + 3.0);
  }
}

TEST_F(CurveMotion, HelixStartsCounterClockwiseTowardsPlusY) {
  ASSERT_GT(QMX_LineX(1.0, 0), 0);
  RunOut();
  Mark();
  ASSERT_GT(QMX_HelicaXY_Z(0.0, 0.0, 1.0, 5.0, 1, 0), 0);
  RunOut();
  ASSERT_GT(trace_.size(), 4u);
  ASSERT_GT(trace_.size(), 10u);
  EXPECT_GT(trace_[10][1], 0.0) << "counter-clockwise seen from +Z";
  EXPECT_GT(trace_[10][2], 0.0);
}

TEST_F(CurveMotion, SpaceArcPassesItsViaPointOnItsCircle) {
  for (char shape : {'S', 'T'}) {
    SCOPED_TRACE(shape);
    Shapes(shape);
    // Start (0, 0, 0), via (1, r, 1), end (2, 0, 2) in absolute coordinates:
    // centre (1, 0, 1), radius r = sqrt 2, in the plane X = Z.
    const double r = std::sqrt(2.0);
    Mark();
    ASSERT_GT(QMX_ArcXYZ(1.0, r, 1.0, 2.0, 0.0, 2.0, 0), 0);
    RunOut();
    ExpectOnTarget();
    double worstCircle = 0.0, worstPlane = 0.0, nearestVia = 1e9, largestStep = 0.0;
    for (std::size_t k = 0; k < trace_.size(); ++k) {
      const Counts& p = trace_[k];
      const double dx = p[0] - 1000.0, dy = p[1], dz = p[2] - 1000.0;
      worstCircle = std::max(worstCircle, std::fabs(std::sqrt(dx * dx + dy * dy + dz * dz) - r * 1000.0));
      worstPlane = std::max(worstPlane, std::fabs(p[0] - p[2]) / r);
      nearestVia = std::min(nearestVia, std::hypot(dx, p[1] - r * 1000.0, dz));
      if (k > 0)
        largestStep = std::max(largestStep, std::hypot(p[0] - trace_[k - 1][0], p[1] - trace_[k - 1][1],
                                                       p[2] - trace_[k - 1][2]));
    }
    EXPECT_LE(worstCircle, 1.5);
    EXPECT_LE(worstPlane, 1.5);
    EXPECT_LE(nearestVia, largestStep / 2 + 1.5) << "through the via point";
    EXPECT_LE(largestStep, kFeed * kPulsesPerMm * 0.005 + 2.0);
    EXPECT_LE(LargestStepChange({0, 1, 2}), PeakStepChange(shape) + 3.0);
    // Back to the start the other way round, through (1, -r, 1).
    Mark();
    ASSERT_GT(QMX_ArcXYZ(1.0, -r, 1.0, 0.0, 0.0, 0.0, 0), 0);
    RunOut();
    ExpectOnTarget();
    double lowest = 0.0;
    for (const Counts& p : trace_) lowest = std::min(lowest, p[1]);
    EXPECT_NEAR(lowest, -r * 1000.0, 1.5);
  }
}

TEST_F(CurveMotion, RawHelixWithoutGeometryStopsWithErrorAndMovesNothing) {
  struct {
    std::uint16_t plane;
    double pitch, endZ;
  } cases[] = {{QMX_PLANE_XY, 0.0, 5.0}, {0x1234, 4.0, 5.0}, {QMX_PLANE_XY, 4.0, 0.0}, {QMX_PLANE_XY, NAN, 5.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.plane);
    QUEUED_COMMAND raw{};
    raw.wCode = QMX_CMD_HELIX;
    raw.dfSpeed = 10.0;
    raw.dfTarget[2] = c.endZ;
    raw.dfCentre[0] = 1.0;
    raw.geometry.helix.nHelixDir = 1;
    raw.geometry.helix.wHelixPlane = c.plane;
    raw.geometry.helix.dfHelixPitch = c.pitch;
    ASSERT_EQ(QMX_EnqueueCommand(&raw, 0), QMX_OK);
    L().planner[0].bStartReq.Store(kRaised);
    for (int n = 0; n < 20; ++n) ASSERT_TRUE(Advance(1));
    EXPECT_EQ(L().planner[0].bErrorCodeOut.Load(), 0x90);
    for (int a = 0; a < kCardAxes; ++a) EXPECT_EQ(Card().OutputCounter(a), 0);
    for (double v : planner::Groups()[0].CurPos.dfCoord) EXPECT_TRUE(std::isfinite(v));
    ASSERT_EQ(QMX_ClearError(0), QMX_OK);
  }
}

}  // namespace
}  // namespace pelmor::test
