// Three-point arcs and full circles in the XY, ZX and YZ planes.
#include <cmath>

#include "Pelmor.h"
#include "library_state.h"
#include "motion_build.h"
#include "planner/vectors.h"

namespace pelmor {
namespace {

constexpr double kCollinear = 0.00001;
constexpr std::int32_t kCollinearStamp = 0xF104;

// The plane's two axes in argument order, and its normal axis.
struct Plane {
  std::uint16_t code;
  int first, second, normal;
};
constexpr Plane kXY{QMX_PLANE_XY, 0, 1, 2};
constexpr Plane kZX{QMX_PLANE_ZX, 2, 0, 1};
constexpr Plane kYZ{QMX_PLANE_YZ, 1, 2, 0};

// The centre of the circle through three points: 0, or -1 when they lie in one line.
int ArcCentreFromThreePoints(const double p0[3], const double p1[3], const double p2[3], double centre[3],
                             double normal[3]) {
  double a[3], b[3];
  for (int i = 0; i < 3; ++i) {
    a[i] = p1[i] - p0[i];
    b[i] = p2[i] - p0[i];
  }
  planner::Cross(normal, a, b);
  if (std::fabs(normal[0]) < kCollinear && std::fabs(normal[1]) < kCollinear && std::fabs(normal[2]) < kCollinear)
    return -1;
  const double aa = planner::Dot(a, a), bb = planner::Dot(b, b), ab = planner::Dot(a, b);
  const double d = aa * bb - ab * ab;
  const double s = bb * (aa - ab) / (2.0 * d), t = aa * (bb - ab) / (2.0 * d);
  for (int i = 0; i < 3; ++i) centre[i] = p0[i] + s * a[i] + t * b[i];
  return 0;
}

struct ThreePoint {
  Plane plane;
  double via[2];
};

std::int32_t FillThreePoint(QUEUED_COMMAND& rec, GroupSettings& s, const void* context) {
  const ThreePoint& c = *static_cast<const ThreePoint*>(context);
  double p0[3], via[3], end[3], centre[3], normal[3];
  for (int i = 0; i < 3; ++i) p0[i] = via[i] = end[i] = s.targetPos[i];
  via[c.plane.first] = ByTargetRule(s, c.via[0], c.plane.first);
  via[c.plane.second] = ByTargetRule(s, c.via[1], c.plane.second);
  end[c.plane.first] = rec.dfTarget[c.plane.first];
  end[c.plane.second] = rec.dfTarget[c.plane.second];
  if (ArcCentreFromThreePoints(p0, via, end, centre, normal) != 0) {
    s.errorStamp.Store(kCollinearStamp);
    return QMX_BAD_ARGUMENT;
  }
  for (int i = 0; i < 3; ++i) rec.dfCentre[i] = centre[i];
  rec.nDirection = normal[c.plane.normal] >= 0.0 ? 1 : 0;
  rec.wPlane = c.plane.code;
  return QMX_OK;
}

std::int32_t QueueThreePoint(const Plane& plane, double via1, double via2, double end1, double end2, int group) {
  const ThreePoint context{plane, {via1, via2}};
  MotionArgs a{};
  a.code = QMX_CMD_ARC;
  a.takes[plane.first] = a.takes[plane.second] = true;
  a.values[plane.first] = end1;
  a.values[plane.second] = end2;
  a.extra[0] = via1;
  a.extra[1] = via2;
  a.fill = FillThreePoint;
  a.context = &context;
  QUEUED_COMMAND rec{};
  return BuildMotionCommand(a, rec, group);
}

struct Circle {
  Plane plane;
  double centre[2];
  std::uint8_t direction;
};

std::int32_t CheckCircle(const GroupSettings&, const void* context) {
  const Circle& c = *static_cast<const Circle*>(context);
  return c.direction > 1 ? QMX_BAD_ARGUMENT : QMX_OK;
}

std::int32_t FillCircle(QUEUED_COMMAND& rec, GroupSettings& s, const void* context) {
  const Circle& c = *static_cast<const Circle*>(context);
  for (int i = 0; i < 3; ++i) rec.dfCentre[i] = s.targetPos[i];
  rec.dfCentre[c.plane.first] = ByTargetRule(s, c.centre[0], c.plane.first);
  rec.dfCentre[c.plane.second] = ByTargetRule(s, c.centre[1], c.plane.second);
  rec.nDirection = c.direction;
  rec.wPlane = c.plane.code;
  return QMX_OK;
}

std::int32_t QueueCircle(const Plane& plane, double c1, double c2, std::uint8_t direction, int group) {
  const Circle context{plane, {c1, c2}, direction};
  MotionArgs a{};
  a.code = QMX_CMD_ARC;
  a.extra[0] = c1;
  a.extra[1] = c2;
  a.check = CheckCircle;
  a.fill = FillCircle;
  a.context = &context;
  QUEUED_COMMAND rec{};
  return BuildMotionCommand(a, rec, group);
}

}  // namespace
}  // namespace pelmor

using namespace pelmor;

PELMOR_API QMX_RESULT QMX_ArcXY(double viaX, double viaY, double endX, double endY, uint16_t group) {
  return QueueThreePoint(kXY, viaX, viaY, endX, endY, group);
}
PELMOR_API QMX_RESULT QMX_ArcZX(double viaZ, double viaX, double endZ, double endX, uint16_t group) {
  return QueueThreePoint(kZX, viaZ, viaX, endZ, endX, group);
}
PELMOR_API QMX_RESULT QMX_ArcYZ(double viaY, double viaZ, double endY, double endZ, uint16_t group) {
  return QueueThreePoint(kYZ, viaY, viaZ, endY, endZ, group);
}
PELMOR_API QMX_RESULT QMX_CircleXY(double centreX, double centreY, uint8_t direction, uint16_t group) {
  return QueueCircle(kXY, centreX, centreY, direction, group);
}
PELMOR_API QMX_RESULT QMX_CircleZX(double centreZ, double centreX, uint8_t direction, uint16_t group) {
  return QueueCircle(kZX, centreZ, centreX, direction, group);
}
PELMOR_API QMX_RESULT QMX_CircleYZ(double centreY, double centreZ, uint8_t direction, uint16_t group) {
  return QueueCircle(kYZ, centreY, centreZ, direction, group);
}
