// Arcs about a centre by an angle, in the XY, ZX and YZ planes. The record
// carries no angle: angles a whole number of turns apart queue the same arc.
#include "Pelmor.h"
#include "arc_building.h"
#include "library_state.h"
#include "motion_build.h"
#include "motion_common/export_guard.h"

namespace pelmor {
namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;

struct AngleArc {
  Plane plane;
  double centre[2];
  double degrees;
};

// Runs as the fill callback of QueueAngleArc. It works out the end point by turning the offset
// from the centre to the present target by the angle, then adding the centre back.
std::int32_t FillAngleArc(QUEUED_COMMAND& rec, GroupSettings& s, const void* context) {
  const AngleArc& c = *static_cast<const AngleArc*>(context);
  const int first = c.plane.first, second = c.plane.second;
  // Starting from the present target gives the axis outside the plane its current coordinate; only
  // the two in-plane entries are replaced below.
  for (int i = 0; i < 3; ++i) rec.dfCentre[i] = s.targetPos[i];
  // The rule is applied before the offsets are taken, because targetPos and the centre must be in
  // the same terms to be subtracted.
  const double c1 = ByTargetRule(s, c.centre[0], first), c2 = ByTargetRule(s, c.centre[1], second);
  rec.dfCentre[first] = c1;
  rec.dfCentre[second] = c2;
  double x = 0.0, y = 0.0;
  TurnInPlane(s.targetPos[first] - c1, s.targetPos[second] - c2, c.degrees * kRadiansPerDegree, x, y);
  rec.dfTarget[first] = c1 + x;
  rec.dfTarget[second] = c2 + y;
  // The sign of the angle picks the direction: 90 gives 1, -90 gives 0, and an angle of 0 counts
  // as 1.
  rec.nDirection = c.degrees >= 0.0 ? 1 : 0;
  rec.wPlane = c.plane.code;
  return QMX_OK;
}

// No end values are passed in, since FillAngleArc computes them. The context lives on this stack
// frame, so its pointer is good only until QueueCurve returns.
std::int32_t QueueAngleArc(const Plane& plane, double c1, double c2, double degrees, int group) {
  const AngleArc context{plane, {c1, c2}, degrees};
  MotionArgs a{};
  a.code = QMX_CMD_ARC;
  a.extra[0] = c1;
  a.extra[1] = c2;
  a.extra[2] = degrees;
  a.fill = FillAngleArc;
  a.context = &context;
  return QueueCurve(a, nullptr, group);
}

}  // namespace
}  // namespace pelmor

using namespace pelmor;

PELMOR_API QMX_RESULT QMX_ArcThetaXY(double centreX, double centreY, double degrees, uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    return QueueAngleArc(kXY, centreX, centreY, degrees, group);
  });
}
// Centre coordinates come in the order of the plane's name, so Z goes before X here.
PELMOR_API QMX_RESULT QMX_ArcThetaZX(double centreZ, double centreX, double degrees, uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    return QueueAngleArc(kZX, centreZ, centreX, degrees, group);
  });
}
PELMOR_API QMX_RESULT QMX_ArcThetaYZ(double centreY, double centreZ, double degrees, uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    return QueueAngleArc(kYZ, centreY, centreZ, degrees, group);
  });
}
