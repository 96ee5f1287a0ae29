// The records that the angle-arc, helix and space-arc exports queue: end
// points, centres, directions, planes and pitches, and what they refuse.
#include <gtest/gtest.h>

#include <cmath>

#include "Pelmor.h"
#include "curve_run.h"
#include "library_state.h"
#include "planner/planner_state.h"

namespace pelmor::test {
namespace {

// The record the planner fetched last: queueing starts the group, and the step
// that takes the start request fetches it.
const QUEUED_COMMAND& Fetched() { return planner::Groups()[0].NextCommand; }

class CurveRecords : public CurveRun {};

TEST_F(CurveRecords, AngleArcsTurnTheStartAboutTheCentre) {
  ASSERT_GT(QMX_LineX(1.0, 0), 0);
  RunOut();
  struct {
    double degrees;
    double cosine, sine;
    int direction;
  } cases[] = {
      {90.0, 0.0, 1.0, 1}, {-90.0, 0.0, -1.0, 0}, {450.0, 0.0, 1.0, 1},  // a whole turn more: the same record
      {0.0, 1.0, 0.0, 1},                                                 // 0 degrees: a full circle
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.degrees);
    const double startX = L().group[0].targetPos[0], startY = L().group[0].targetPos[1];
    ASSERT_GT(QMX_ArcThetaXY(0.0, 0.0, c.degrees, 0), 0);
    const QUEUED_COMMAND& r = Fetched();
    EXPECT_NEAR(r.dfTarget[0], c.cosine * startX - c.sine * startY, 1e-12);
    EXPECT_NEAR(r.dfTarget[1], c.sine * startX + c.cosine * startY, 1e-12);
    EXPECT_EQ(r.nDirection, c.direction);
    EXPECT_EQ(r.wPlane, QMX_PLANE_XY);
    EXPECT_EQ(r.dfCentre[0], 0.0);
    RunOut();
    ExpectOnTarget();
  }
  // The other planes take their axes in their own order: ZX turns Z towards X.
  // From X 0, Z 0 about Z 0, X 1: (Z, X) - centre = (0, -1) turns to (1, 0).
  ASSERT_GT(QMX_ArcThetaZX(0.0, 1.0, 90.0, 0), 0);
  EXPECT_EQ(Fetched().wPlane, QMX_PLANE_ZX);
  EXPECT_NEAR(Fetched().dfTarget[2], 1.0, 1e-12);
  EXPECT_NEAR(Fetched().dfTarget[0], 1.0, 1e-12);
  RunOut();
  ExpectOnTarget();
  EXPECT_EQ(QMX_ArcThetaYZ(0.0, 0.0, NAN, 0), QMX_BAD_ARGUMENT);
}

TEST_F(CurveRecords, HelixEndsAfterItsWholeAndPartTurns) {
  ASSERT_GT(QMX_LineX(1.0, 0), 0);
  RunOut();
  struct {
    double centreX, endZ, pitch;
    std::uint8_t direction;
  } refused[] = {
      {0.0, 20.0, 0.0, 1},   // no pitch
      {0.0, 20.0, -1.0, 1},  // negative pitch
      {0.0, 20.0, 4.0, 2},   // no such direction
      {0.0, 0.0, 4.0, 1},    // no linear travel
      {1.0, 20.0, 4.0, 1},   // the start on the centre
      {0.0, NAN, 4.0, 1},
  };
  const std::int32_t index = L().group[0].nextCommandIndex;
  for (const auto& c : refused)
    EXPECT_EQ(QMX_HelicaXY_Z(c.centreX, 0.0, c.endZ, c.pitch, c.direction, 0), QMX_BAD_ARGUMENT)
        << c.centreX << " " << c.endZ << " " << c.pitch;
  EXPECT_EQ(L().group[0].nextCommandIndex, index) << "nothing queued";

  ASSERT_GT(QMX_HelicaXY_Z(0.0, 0.0, 10.0, 4.0, 1, 0), 0);  // two and a half turns
  const QUEUED_COMMAND& r = Fetched();
  EXPECT_EQ(r.wCode, QMX_CMD_HELIX);
  EXPECT_NEAR(r.dfTarget[0], -1.0, 1e-12);
  EXPECT_NEAR(r.dfTarget[1], 0.0, 1e-12);
  EXPECT_EQ(r.dfTarget[2], 10.0);
  EXPECT_EQ(r.geometry.helix.dfHelixPitch, 4.0);
  EXPECT_EQ(r.geometry.helix.nHelixDir, 1u);
  EXPECT_EQ(r.geometry.helix.wHelixPlane, QMX_PLANE_XY);
  EXPECT_EQ(r.dfCentre[2], 0.0) << "the linear axis's centre coordinate is the start's";
  RunOut();
  ExpectOnTarget();
  ASSERT_GT(QMX_HelicaXY_Z(0.0, 0.0, -10.0, 4.0, 0, 0), 0);  // down 20: five whole turns
  EXPECT_EQ(Fetched().geometry.helix.dfHelixPitch, -4.0);
  EXPECT_NEAR(Fetched().dfTarget[0], -1.0, 1e-12);
  RunOut();
  ExpectOnTarget();

}

TEST_F(CurveRecords, InchModeScalesTheUVWFormsAndKeepsUVWOtherwise) {
  ASSERT_EQ(QMX_SetUnit(2, 0), 2);
  ASSERT_GT(QMX_SetFeedSpeed(1.0, 0), 0.0);
  ASSERT_GT(QMX_LineX(0.1, 0), 0);
  RunOut();
  ASSERT_GT(QMX_HelicaXY_Z_UVW(0.0, 0.0, 0.1, 1.0, 0.0, 0.0, 0.1, 1, 0), 0);
  EXPECT_NEAR(Fetched().dfTarget[3], 25.4, 1e-12);
  EXPECT_NEAR(Fetched().dfTarget[2], 2.54, 1e-12);
  EXPECT_NEAR(Fetched().geometry.helix.dfHelixPitch, 2.54, 1e-12) << "the pitch is a length in inches too";
  RunOut();
  ExpectOnTarget();
  ASSERT_GT(QMX_ArcXYZ(0.0, 0.1, 0.1, -0.1, 0.0, 0.1, 0), 0);
  EXPECT_NEAR(Fetched().dfTarget[3], 25.4, 1e-12) << "U stays where it was";
  RunOut();
  ExpectOnTarget();
  ASSERT_GT(QMX_ArcXYUVW(0.0, 0.1, 0.1, 0.0, 0.0, 0.0, 0.0, 0), 0);
  EXPECT_EQ(Fetched().dfTarget[3], 0.0);
  RunOut();
  ExpectOnTarget();
}

TEST_F(CurveRecords, SpaceArcsAndTheirPlaneCases) {
  // Via and end keep the start's X: an arc in the YZ plane.
  ASSERT_GT(QMX_ArcXYZUVW(0.0, 1.0, 1.0, 0.0, 2.0, 0.0, 0.0, 0.0, 0.0, 0), 0);
  EXPECT_EQ(Fetched().wPlane, QMX_PLANE_YZ);
  EXPECT_NEAR(Fetched().dfCentre[1], 1.0, 1e-12);
  RunOut();
  ExpectOnTarget();
  // A tilted arc: plane code space, the via point stored, and the direction
  // that runs through it.
  ASSERT_GT(QMX_ArcXYZUVW(1.0, 2.0, 1.0, 2.0, 0.0, 2.0, 0.0, 0.0, 0.0, 0), 0);
  const QUEUED_COMMAND& r = Fetched();
  EXPECT_EQ(r.wPlane, QMX_PLANE_SPACE);
  EXPECT_EQ(r.geometry.dfVia[0], 1.0);
  EXPECT_EQ(r.geometry.dfVia[2], 1.0);
  EXPECT_EQ(r.nDirection, 0);
  RunOut();
  ExpectOnTarget();
  EXPECT_EQ(QMX_ArcXYZ(1.0, 1.0, 1.0, 0.0, 0.0, 0.0, 72), QMX_NO_GROUP);
  EXPECT_EQ(QMX_ArcXYZ(3.0, 1.0, 3.0, 4.0, 2.0, 4.0, 0), QMX_BAD_ARGUMENT) << "three points on a line";
  EXPECT_EQ(L().group[0].errorStamp.Load(), 0xF104);
}

}  // namespace
}  // namespace pelmor::test
