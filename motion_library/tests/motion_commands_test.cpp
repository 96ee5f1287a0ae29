// Motion commands: the records the exports queue (read back from the queue
// while the cycle stands still), their geometry and their refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "QMXLPCI_50.h"
#include "conversions.h"
#include "exports_fixture.h"
#include "library_state.h"
#include "queues.h"

namespace qmx::test {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Opens group 0 before each test and lets a test place the group's target position directly. A
// queued command starts from that target, so each expected geometry rests on a known point and not
// on earlier moves.
class MotionCommands : public ExportsTest {
 protected:
  void SetUp() override {
    ExportsTest::SetUp();
    OpenGroup();
  }
  // Stores from axis 0 upwards and leaves the axes past the end of the list as they are: {1.0,
  // 0.0} sets X and Y alone. The list must not be longer than the target array. Nothing is queued
  // and no command index is used.
  static void SetTarget(std::initializer_list<double> t) {
    int i = 0;
    for (double v : t) State().groups[0].target[i++].Store(v);
  }
  static double Target(int axis) { return State().groups[0].target[axis].Load(); }
  static double Distance(const double a[3], const double b[3]) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
  }
};

// Unit 2 brings in the inch factor, so 10.0 becomes 254.0. The last argument is the axis mask:
// with mask 1 the values 99.0 are ignored and those axes keep the stored target.
TEST_F(MotionCommands, LineScalesByTheUnitFactorInBothCoordinateModes) {
  SetTarget({3.0, 4.0, 5.0, 6.0});
  ASSERT_EQ(QMX_SetUnit(2, 0), 2);
  ASSERT_GE(QMX_Line(10.0, 99.0, 99.0, 99.0, 99.0, 99.0, 0, 1), 0);
  IPO_COMMAND line = TakeLast();
  EXPECT_EQ(line.code, QMX_CMD_LINE);
  EXPECT_DOUBLE_EQ(line.target[0], 254.0);
  EXPECT_EQ(line.target[1], 4.0) << "axes outside the mask stay at the target position";
  EXPECT_EQ(line.target[3], 6.0);
  EXPECT_EQ(line.relative, 0);
  EXPECT_DOUBLE_EQ(Target(0), 254.0) << "queueing advances the group target position";

  // From here the values are offsets from the target: 254 + 10 x 25.4 = 508, then 508 - 1 x 25.4 =
  // 482.6. Each call builds on the target that the one before it left behind, so the order of the
  // calls matters.
  ASSERT_EQ(QMX_SetIncrease(0), 0);
  ASSERT_EQ(QMX_GetCoordType(0), 0);
  ASSERT_GE(QMX_Line(10.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0, 1), 0);
  EXPECT_DOUBLE_EQ(TakeLast().target[0], 508.0);
  ASSERT_GE(QMX_PtP(-1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0, 1), 0);
  const IPO_COMMAND ptp = TakeLast();
  EXPECT_EQ(ptp.code, QMX_CMD_PTP);
  EXPECT_DOUBLE_EQ(ptp.target[0], 508.0 - 25.4);
  EXPECT_EQ(ptp.speed, State().groups[0].ptpRatio.Load());
}

// The three calls share one running target. U = 7 from the first still stands in the second
// record, and X = -2 from the second in the third, which shows that axes a call doesn't name are
// filled in from the target.
TEST_F(MotionCommands, OneAxisFormsMoveOnlyTheirAxes) {
  SetTarget({1.0, 2.0, 3.0, 4.0});
  ASSERT_GE(QMX_LineUVW(7.0, 8.0, 9.0, 0), 0);
  IPO_COMMAND uvw = TakeLast();
  EXPECT_EQ(uvw.target[0], 1.0);
  EXPECT_EQ(uvw.target[2], 3.0);
  EXPECT_EQ(uvw.target[3], 7.0);
  EXPECT_EQ(uvw.target[4], 0.0) << "V and W are not mapped in this group";
  ASSERT_GE(QMX_LineX(-2.0, 0), 0);
  IPO_COMMAND x = TakeLast();
  EXPECT_EQ(x.target[0], -2.0);
  EXPECT_EQ(x.target[1], 2.0);
  EXPECT_EQ(x.target[3], 7.0);
  ASSERT_GE(QMX_PtPZ(0.5, 0), 0);
  IPO_COMMAND z = TakeLast();
  EXPECT_EQ(z.code, QMX_CMD_PTP);
  EXPECT_EQ(z.target[0], -2.0);
  EXPECT_EQ(z.target[2], 0.5);
}

TEST_F(MotionCommands, ThreePointArcCentreIsEquidistantFromItsPoints) {
  struct Case {
    const char* what;
    double start[3];
    double via[2], end[2];
    std::int32_t (*queue)(double, double, double, double, uint16_t);
    // Axis numbers: p and q take the first and second value of each pair, r is the axis that stays
    // still. For ZX they are 2, 0, 1, so the via pair {-1, 8} means Z = -1 and X = 8, while start
    // is in X, Y, Z order.
    int p, q, r;
    std::uint16_t plane;
  };
  const Case cases[] = {
      {"XY quarter", {0, 0, 1}, {0.2928932, 0.7071068}, {1, 1}, &QMX_ArcXY, 0, 1, 2, QMX_PLANE_XY},
      {"XY wide", {3, -2, 0}, {7.5, 4.25}, {-6, 1}, &QMX_ArcXY, 0, 1, 2, QMX_PLANE_XY},
      {"YZ", {5, 1, 1}, {2, 3}, {4, -2}, &QMX_ArcYZ, 1, 2, 0, QMX_PLANE_YZ},
      {"ZX", {0.5, 9, -3}, {-1, 8}, {2, 2}, &QMX_ArcZX, 2, 0, 1, QMX_PLANE_ZX},
  };
  // The centre is checked by equal distances and not against fixed numbers, since the via point of
  // the first case is rounded to seven digits and its centre is only close to (1, 0). The
  // tolerance scales with the radius for the same reason of magnitude.
  for (const Case& c : cases) {
    SetTarget({c.start[0], c.start[1], c.start[2], 0.0});
    ASSERT_GE(c.queue(c.via[0], c.via[1], c.end[0], c.end[1], 0), 0) << c.what;
    const IPO_COMMAND arc = TakeLast();
    EXPECT_EQ(arc.code, QMX_CMD_ARC);
    EXPECT_EQ(arc.plane, c.plane) << c.what;
    double via[3], end[3];
    via[c.p] = c.via[0], via[c.q] = c.via[1], via[c.r] = c.start[c.r];
    end[c.p] = c.end[0], end[c.q] = c.end[1], end[c.r] = c.start[c.r];
    const double radius = Distance(arc.centre, c.start);
    EXPECT_NEAR(Distance(arc.centre, via), radius, 1e-9 * radius) << c.what;
    EXPECT_NEAR(Distance(arc.centre, end), radius, 1e-9 * radius) << c.what;
    EXPECT_EQ(arc.centre[c.r], c.start[c.r]) << c.what << ": the centre lies in the plane of the start";
    for (int i = 0; i < 3; ++i) EXPECT_EQ(arc.target[i], end[i]) << c.what;
  }
}

// Both arcs run from (1, 0) to (-1, 0), so start and end alone can't tell them apart. Only the
// side on which the via point lies decides between direction 1 and 0.
TEST_F(MotionCommands, ThreePointArcDirectionFollowsTheViaPoint) {
  SetTarget({1.0, 0.0});
  ASSERT_GE(QMX_ArcXY(0.0, 1.0, -1.0, 0.0, 0), 0);  // over the top: counter-clockwise
  EXPECT_EQ(TakeLast().direction, 1);
  // The first arc moved the target to (-1, 0), so the start has to be put back. Without this the
  // second arc would start on its own end point.
  SetTarget({1.0, 0.0});
  ASSERT_GE(QMX_ArcXY(0.0, -1.0, -1.0, 0.0, 0), 0);  // under the bottom: clockwise
  EXPECT_EQ(TakeLast().direction, 0);
}

// No single circle passes through three points on a line. The space case steps by (1, 1, 1) from
// (1, 1, 0), and in the YZ case all three points are (1, 0). The count and the target show that a
// refusal leaves no trace in the group.
TEST_F(MotionCommands, CollinearPointsQueueNothing) {
  SetTarget({1.0, 1.0, 0.0});
  EXPECT_EQ(QMX_ArcXY(2.0, 2.0, 3.0, 3.0, 0), QMX_BAD_ARGUMENT);
  EXPECT_EQ(QMX_ArcXYZ(2.0, 2.0, 1.0, 3.0, 3.0, 2.0, 0), QMX_BAD_ARGUMENT);
  EXPECT_EQ(QMX_ArcYZUVW(1.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0), QMX_BAD_ARGUMENT) << "via and end on the start";
  EXPECT_EQ(CommandCount(0), 0);
  EXPECT_EQ(Target(0), 1.0);
}

// All three points have X = 2, so the circle about (2, 0, 1) lies in a YZ plane and the record
// names that plane instead of the general one. The returned index must match the one stored in the
// record.
TEST_F(MotionCommands, SpaceArcInAnAxisPlaneBecomesAPlaneArc) {
  SetTarget({2.0, 0.0, 0.0});
  const std::int32_t index = QMX_ArcXYZUVW(2.0, 1.0, 1.0, 2.0, 0.0, 2.0, 0.0, 0.0, 0.0, 0);
  ASSERT_GE(index, 0);
  const IPO_COMMAND arc = TakeLast();
  EXPECT_EQ(arc.plane, QMX_PLANE_YZ);
  EXPECT_EQ(arc.index, index);
  EXPECT_EQ(arc.target[2], 2.0);
}

TEST_F(MotionCommands, SpaceArcRunsThroughItsViaPoint) {
  // A circle of radius 1 about (1, 1, 1) in the plane x + y + z = 3.
  const double u[3] = {1 / std::sqrt(2.0), -1 / std::sqrt(2.0), 0};
  // Together with u this forms an orthonormal pair at right angles to (1, 1, 1): the components of
  // each add up to 0. That keeps every generated point in the plane and at distance 1 from the
  // centre.
  const double v[3] = {1 / std::sqrt(6.0), 1 / std::sqrt(6.0), -2 / std::sqrt(6.0)};
  auto point = [&](double degrees, double out[3]) {
    const double a = degrees * kPi / 180.0;
    for (int i = 0; i < 3; ++i) out[i] = 1.0 + std::cos(a) * u[i] + std::sin(a) * v[i];
  };
  struct Case {
    double via, end;
    // Via 40 and end 100 go straight there, 100 degrees, so 1. Via 230 and end 100 must run
    // backwards through -130 to -260, the longer way, so 0. The half turn, where both ways are
    // equally long, counts as 1.
    std::int32_t direction;  // 1: the shorter way round
  };
  for (const Case c : {Case{40.0, 100.0, 1}, Case{230.0, 100.0, 0}, Case{-60.0, -100.0, 1}, Case{170.0, -100.0, 0},
                       Case{90.0, 180.0, 1}}) {
    double start[3], via[3], end[3];
    point(0.0, start);
    point(c.via, via);
    point(c.end, end);
    SetTarget({start[0], start[1], start[2]});
    ASSERT_GE(QMX_ArcXYZ(via[0], via[1], via[2], end[0], end[1], end[2], 0), 0);
    const IPO_COMMAND arc = TakeLast();
    EXPECT_EQ(arc.plane, QMX_PLANE_SPACE);
    EXPECT_EQ(arc.direction, c.direction) << "via " << c.via << ", end " << c.end;
    const double centre[3] = {1.0, 1.0, 1.0};
    EXPECT_NEAR(Distance(arc.centre, centre), 0.0, 1e-12);
    EXPECT_EQ(std::vector<double>(arc.via, arc.via + 3), std::vector<double>(via, via + 3));
  }
}

// The sign of the angle picks the direction, and 0 counts as positive. For 90 degrees the offset
// (3, 2) from the centre turns into (-2, 3), so the arc ends at (-1, 2). An arc of -200 ends where
// one of 160 would, and only the direction separates them.
TEST_F(MotionCommands, ArcByAngleEndsWhereTheRotationTakesTheStart) {
  struct Case {
    double angle;
    std::int32_t direction;
  };
  for (const Case c : {Case{90.0, 1}, Case{-90.0, 0}, Case{37.5, 1}, Case{-200.0, 0}, Case{0.0, 1}}) {
    SetTarget({4.0, 1.0, 2.5});
    ASSERT_GE(QMX_ArcThetaXY(1.0, -1.0, c.angle, 0), 0);
    const IPO_COMMAND arc = TakeLast();
    const double a = c.angle * kPi / 180.0;
    const double sx = 3.0, sy = 2.0;  // the start relative to the centre
    EXPECT_NEAR(arc.target[0], 1.0 + std::cos(a) * sx - std::sin(a) * sy, 1e-12) << c.angle;
    EXPECT_NEAR(arc.target[1], -1.0 + std::sin(a) * sx + std::cos(a) * sy, 1e-12) << c.angle;
    EXPECT_EQ(arc.target[2], 2.5);
    EXPECT_EQ(arc.centre[2], 2.5);
    EXPECT_EQ(arc.direction, c.direction);
  }
  // The plane's first axis is Z and its second is X. The start is Z = 1, X = 0 about the origin,
  // and a positive quarter turn takes it to Z = 0, X = 1. Swapping the axes would end at X = -1.
  SetTarget({0.0, 4.0, 1.0});
  ASSERT_GE(QMX_ArcThetaZX(0.0, 0.0, 90.0, 0), 0);  // Z turns toward X
  const IPO_COMMAND zx = TakeLast();
  EXPECT_EQ(zx.plane, QMX_PLANE_ZX);
  EXPECT_NEAR(zx.target[2], 0.0, 1e-12);
  EXPECT_NEAR(zx.target[0], 1.0, 1e-12);
  EXPECT_EQ(QMX_ArcThetaXY(0.0, 0.0, std::nan(""), 0), QMX_BAD_ARGUMENT);
}

// A direction other than 0 or 1 is refused before anything changes, so the third call still starts
// from {1, 2, 3, 4}. X = 1 is filled into the centre from the start, and U travels from 4 to 9
// along with the circle.
TEST_F(MotionCommands, FullCircleEndsWhereItStarts) {
  SetTarget({1.0, 2.0, 3.0, 4.0});
  EXPECT_EQ(QMX_CircleXYUVW(0.0, 0.0, 0.0, 0.0, 0.0, 2, 0), QMX_BAD_ARGUMENT);
  EXPECT_EQ(QMX_CircleXY(0.0, 0.0, -1, 0), QMX_BAD_ARGUMENT);
  ASSERT_GE(QMX_CircleYZUVW(5.0, 6.0, 9.0, 0.0, 0.0, 1, 0), 0);
  const IPO_COMMAND circle = TakeLast();
  EXPECT_EQ(circle.plane, QMX_PLANE_YZ);
  EXPECT_EQ(circle.direction, 1);
  EXPECT_EQ(std::vector<double>(circle.target, circle.target + 3), (std::vector<double>{1.0, 2.0, 3.0}));
  EXPECT_EQ(circle.target[3], 9.0);
  EXPECT_EQ(std::vector<double>(circle.centre, circle.centre + 3), (std::vector<double>{1.0, 5.0, 6.0}));
  ASSERT_GE(QMX_CircleXY(0.0, 0.0, 0, 0), 0);
  EXPECT_EQ(TakeLast().target[3], 9.0) << "the short form leaves U where it is";
}

// The fall from 1 to -4 is 5, and 5 / 2 gives 2.5 turns. The whole turns cancel out, and the half
// turn takes (3, 0) about (1, 0) to (-1, 0).
TEST_F(MotionCommands, HelixWithPitchTwoAndAFallOfFive) {
  SetTarget({3.0, 0.0, 1.0});
  ASSERT_GE(QMX_HelicaXY_Z(1.0, 0.0, -4.0, 2.0, 1, 0), 0);
  const IPO_COMMAND helix = TakeLast();
  EXPECT_EQ(helix.code, QMX_CMD_HELIX);
  EXPECT_EQ(helix.helixPlane, QMX_PLANE_XY);
  EXPECT_EQ(helix.helixDirection, 1);
  // The caller passes the pitch as 2.0. Its stored sign follows the travel along the axis, which
  // is downward here.
  EXPECT_EQ(helix.helixPitch, -2.0);
  // Two whole turns and half a turn: the plane end lies opposite the start.
  EXPECT_NEAR(helix.target[0], -1.0, 1e-12);
  EXPECT_NEAR(helix.target[1], 0.0, 1e-12);
  EXPECT_EQ(helix.target[2], -4.0);
  EXPECT_EQ(std::vector<double>(helix.centre, helix.centre + 3), (std::vector<double>{1.0, 0.0, 1.0}));
}

// A rise of 4.5 at pitch 2 makes 2.25 turns, so a quarter turn is left over. From (Y, Z) = (2, 0)
// it ends at Z = 2 for direction 1 and at Z = -2 for direction 0, with Y = 0 both times.
TEST_F(MotionCommands, HelixQuarterTurnGoesTheWayOfItsDirection) {
  for (std::int8_t direction : {1, 0}) {
    SetTarget({0.0, 2.0, 0.0});  // start (Y, Z) = (2, 0) about the centre (0, 0)
    ASSERT_GE(QMX_HelicaYZ_X_UVW(0.0, 0.0, 4.5, 7.0, 0.0, 0.0, 2.0, direction, 0), 0);
    const IPO_COMMAND helix = TakeLast();
    EXPECT_EQ(helix.helixPlane, QMX_PLANE_YZ);
    EXPECT_NEAR(helix.target[1], 0.0, 1e-12);
    EXPECT_NEAR(helix.target[2], direction == 1 ? 2.0 : -2.0, 1e-12);
    EXPECT_EQ(helix.target[0], 4.5);
    EXPECT_EQ(helix.target[3], 7.0);
    EXPECT_EQ(helix.helixPitch, 2.0);
  }
}

// Each call breaks one rule the geometry depends on. The number of turns is the rise divided by
// the pitch, so the pitch can't be 0, and a centre on the start leaves no radius and no start
// angle to turn from.
TEST_F(MotionCommands, HelixRefusals) {
  SetTarget({3.0, 0.0, 1.0});
  EXPECT_EQ(QMX_HelicaXY_Z(1.0, 0.0, 5.0, 0.0, 1, 0), QMX_BAD_ARGUMENT) << "pitch 0";
  EXPECT_EQ(QMX_HelicaXY_Z(1.0, 0.0, 5.0, 1.0, 2, 0), QMX_BAD_ARGUMENT) << "direction 2";
  EXPECT_EQ(QMX_HelicaXY_Z(1.0, 0.0, 1.0, 1.0, 1, 0), QMX_BAD_ARGUMENT) << "no rise";
  EXPECT_EQ(QMX_HelicaXY_Z(3.0, 0.0, 5.0, 1.0, 1, 0), QMX_BAD_ARGUMENT) << "centre on the start";
  EXPECT_EQ(CommandCount(0), 0);
}

TEST_F(MotionCommands, HelixPitchIsInTheCallersUnit) {
  ASSERT_EQ(QMX_SetUnit(2, 0), 2);
  // The stored target is in machine units whatever unit is set, so one inch is written as 25.4.
  // The rise of 1 inch at half an inch per turn gives two whole turns, which end above the start.
  SetTarget({25.4, 0.0, 0.0});
  ASSERT_GE(QMX_HelicaXY_Z(0.0, 0.0, 1.0, 0.5, 1, 0), 0);  // two turns of half an inch
  const IPO_COMMAND helix = TakeLast();
  EXPECT_DOUBLE_EQ(helix.helixPitch, 12.7);
  EXPECT_NEAR(helix.target[0], 25.4, 1e-9);
  EXPECT_NEAR(helix.target[1], 0.0, 1e-9);
}

// The record carries the dwell time in its speed field. A time of 0 is refused, and the target
// stays put so that the next move starts from the same place.
TEST_F(MotionCommands, DwellKeepsTheTargetPosition) {
  SetTarget({1.0, 2.0});
  EXPECT_EQ(QMX_DelayMotion(0, 0), QMX_BAD_ARGUMENT);
  ASSERT_GE(QMX_DelayMotion(500, 0), 0);
  const IPO_COMMAND dwell = TakeLast();
  EXPECT_EQ(dwell.code, QMX_CMD_DWELL);
  EXPECT_EQ(dwell.speed, 500.0);
  EXPECT_EQ(Target(0), 1.0);
  EXPECT_EQ(Target(1), 2.0);
}

// Indices run from 0 to 29999 and then start over. The full queue shows that the number is taken
// before the push: 1 is accepted, 2 is lost with the refused line and 3 is the next one returned.
TEST_F(MotionCommands, CommandIndexWrapsAndARefusedPushStillTakesOne) {
  State().groups[0].commandCounter.Store(29998);
  EXPECT_EQ(QMX_LineX(1.0, 0), 29998);
  EXPECT_EQ(QMX_LineX(2.0, 0), 29999);
  EXPECT_EQ(QMX_LineX(3.0, 0), 0);
  // The three lines must be out before the queue size is changed, since a group with work in it
  // refuses a new size. With room for one command, the first line then fills the queue.
  TakeQueued();
  ASSERT_EQ(QMX_SetCmdQueueSize(1, 0), 0);
  ASSERT_EQ(QMX_LineX(4.0, 0), 1);
  EXPECT_EQ(QMX_LineX(5.0, 0), QMX_QUEUE_FULL);
  EXPECT_EQ(Target(0), 4.0) << "a refused push leaves the target position";
  TakeQueued();
  EXPECT_EQ(QMX_LineX(6.0, 0), 3) << "index 2 went to the refused line";
}

// Calls that are wrong in two ways show the order of the tests. A bad circle direction is reported
// even while an abort stands, so it comes before the group's state.
TEST_F(MotionCommands, NoCommandWhileAResyncOrAnErrorStands) {
  State().groups[0].resyncMask.Store(1);
  EXPECT_EQ(QMX_LineX(1.0, 0), QMX_RESYNC_PENDING);
  EXPECT_EQ(QMX_ArcThetaXY(0.0, 0.0, 90.0, 0), QMX_RESYNC_PENDING);
  EXPECT_EQ(QMX_DelayMotion(10, 0), QMX_RESYNC_PENDING);
  State().groups[0].resyncMask.Store(0);
  State().groups[0].abortWithDeceleration.Store(1);
  EXPECT_EQ(QMX_CircleXY(1.0, 0.0, 1, 0), QMX_RESYNC_PENDING);
  EXPECT_EQ(QMX_CircleXY(1.0, 0.0, 5, 0), QMX_BAD_ARGUMENT) << "the direction is tested first";
  State().groups[0].abortWithDeceleration.Store(0);
  State().groups[0].dispatchError.Store(7);
  EXPECT_EQ(QMX_PtPX(1.0, 0), QMX_FAILED);
  EXPECT_EQ(QMX_HelicaXY_Z(1.0, 0.0, 1.0, -1.0, 1, 0), QMX_FAILED) << "the error is tested before the pitch";
  State().groups[0].dispatchError.Store(0);
  EXPECT_EQ(CommandCount(0), 0);
  EXPECT_EQ(QMX_LineX(1.0, 9), QMX_NO_GROUP);
}

TEST_F(MotionCommands, NonFiniteCoordinatesAreRefused) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(QMX_Line(nan, 0, 0, 0, 0, 0, 0, 1), QMX_BAD_ARGUMENT);
  EXPECT_EQ(QMX_Line(1e308, 0, 0, 0, 0, 0, 0, 1), QMX_BAD_ARGUMENT) << "finite, but beyond the pulse counters";
  ASSERT_EQ(QMX_SetUnit(2, 0), 2);
  EXPECT_EQ(QMX_Line(1e308, 0, 0, 0, 0, 0, 0, 1), QMX_BAD_ARGUMENT) << "overflows with the inch factor";
  // NaN in X doesn't matter, because mask 2 selects Y alone. The 0 returned is the first command
  // index, so the refusals above used none up, unlike a push refused by a full queue.
  EXPECT_EQ(QMX_Line(nan, 0, 0, 0, 0, 0, 0, 2), 0) << "only the masked axes count";
  EXPECT_EQ(QMX_CircleXYUVW(0.0, 0.0, nan, 0.0, 0.0, 1, 0), QMX_BAD_ARGUMENT);
}

}  // namespace
}  // namespace qmx::test

namespace qmx::test {
namespace {

// The plain axis record gives 1000 pulses per unit: 0.0019 makes 1.9 pulses and is cut to 1, and
// -0.0019 gives -1, where rounding down would give -2. With factor 25.4, 0.001 makes 25.4 and is
// cut to 25. A value too large for 32 bits ends at the nearest limit, and on the reversed axis
// 1e30 ends at the lower one.
TEST_F(MotionCommands, UnitsBecomePulsesTruncatedTowardZeroAndSaturated) {
  MACH_PARAM reversed = PlainAxisRecord();
  reversed.wDirection = 1;
  State().axisRecords[1] = reversed;  // Y counts the other way on the card
  struct Case {
    int axis;
    double unitFactor, value;
    std::int32_t pulses;
  };
  const Case cases[] = {
      {0, 1.0, 0.0019, 1},       {0, 1.0, -0.0019, -1},        {0, 1.0, 2.5, 2500},
      {0, 25.4, 0.001, 25},      {0, 25.4, -0.001, -25},       {1, 1.0, 0.0019, -1},
      {0, 1.0, 1e30, INT32_MAX}, {0, 1.0, -1e30, INT32_MIN},   {1, 1.0, 1e30, INT32_MIN},
  };
  for (const Case c : cases) {
    State().groups[0].unitFactor.Store(c.unitFactor);
    EXPECT_EQ(UnitsToPulses(0, c.axis, c.value, false), c.pulses) << c.value << " x " << c.unitFactor;
  }
}

}  // namespace
}  // namespace qmx::test
