// Three-point arcs and full circles in the XY, ZX and YZ planes, with or
// without U, V, W moving along.
#include <cmath>

#include "Pelmor.h"
#include "arc_building.h"
#include "library_state.h"
#include "motion_build.h"
#include "motion_common/export_guard.h"

namespace pelmor {
namespace {

// Carries only the via point, in plane order. The end point travels separately through the values
// of MotionArgs and is read back from the record.
struct ThreePoint {
  Plane plane;
  double via[2];
};

// Finds the circle through the present target, the via point and the end point, then writes its
// centre and direction into the record. It needs the in-plane entries of rec.dfTarget to be filled
// before it runs.
std::int32_t FillThreePoint(QUEUED_COMMAND& rec, GroupSettings& s, const void* context) {
  const ThreePoint& c = *static_cast<const ThreePoint*>(context);
  double p0[3], via[3], end[3], centre[3], normal[3];
  // All three points start as the present target, so they share the coordinate outside the plane
  // and the circle lies flat in it.
  for (int i = 0; i < 3; ++i) p0[i] = via[i] = end[i] = s.targetPos[i];
  // The via point is still as the caller gave it and has to go through the target rule here, while
  // the end point is read from the record as it stands.
  via[c.plane.first] = ByTargetRule(s, c.via[0], c.plane.first);
  via[c.plane.second] = ByTargetRule(s, c.via[1], c.plane.second);
  end[c.plane.first] = rec.dfTarget[c.plane.first];
  end[c.plane.second] = rec.dfTarget[c.plane.second];
  // Points that give no circle refuse the command; the stamp leaves the reason in the group's
  // settings.
  if (ArcCentreFromThreePoints(p0, via, end, centre, normal) != 0) {
    s.errorStamp.Store(kCollinearStamp);
    return QMX_BAD_ARGUMENT;
  }
  for (int i = 0; i < 3; ++i) rec.dfCentre[i] = centre[i];
  // The sign of the circle's normal along the plane's third axis tells which way round the via
  // point lies: zero or more gives direction 1, negative gives 0.
  rec.nDirection = normal[c.plane.normal] >= 0.0 ? 1 : 0;
  rec.wPlane = c.plane.code;
  return QMX_OK;
}

}  // namespace

// Has external linkage, unlike the circle helper, so it can be called from other source files.
// Both the context and the uvw pointer need to stay valid only for the QueueCurve call.
std::int32_t QueueThreePoint(const Plane& plane, double via1, double via2, double end1, double end2,
                             const double* uvw, int group) {
  const ThreePoint context{plane, {via1, via2}};
  MotionArgs a{};
  a.code = QMX_CMD_ARC;
  // These arrays are indexed by axis, not by argument order, so the end values of a ZX arc land in
  // the Z and X entries. The extra values below keep the caller's order.
  a.takes[plane.first] = a.takes[plane.second] = true;
  a.values[plane.first] = end1;
  a.values[plane.second] = end2;
  a.extra[0] = via1;
  a.extra[1] = via2;
  a.fill = FillThreePoint;
  a.context = &context;
  return QueueCurve(a, uvw, group);
}

namespace {
struct Circle {
  Plane plane;
  double centre[2];
  std::uint8_t direction;
};

// Runs as the check callback and takes the settings as const, so a bad direction is refused
// without changing the group. Only 0 and 1 pass; 2 is refused.
std::int32_t CheckCircle(const GroupSettings&, const void* context) {
  const Circle& c = *static_cast<const Circle*>(context);
  return c.direction > 1 ? QMX_BAD_ARGUMENT : QMX_OK;
}

// Writes the centre, direction and plane but no end point, because a full circle ends where it
// starts.
std::int32_t FillCircle(QUEUED_COMMAND& rec, GroupSettings& s, const void* context) {
  const Circle& c = *static_cast<const Circle*>(context);
  // The axis outside the plane keeps its present coordinate as part of the centre.
  for (int i = 0; i < 3; ++i) rec.dfCentre[i] = s.targetPos[i];
  rec.dfCentre[c.plane.first] = ByTargetRule(s, c.centre[0], c.plane.first);
  rec.dfCentre[c.plane.second] = ByTargetRule(s, c.centre[1], c.plane.second);
  rec.nDirection = c.direction;
  rec.wPlane = c.plane.code;
  return QMX_OK;
}

// Marks no in-plane axis as taken, since the caller gives no end point for them. A null uvw means
// U, V and W were not given.
std::int32_t QueueCircle(const Plane& plane, double c1, double c2, const double* uvw, std::uint8_t direction,
                         int group) {
  const Circle context{plane, {c1, c2}, direction};
  MotionArgs a{};
  a.code = QMX_CMD_ARC;
  a.extra[0] = c1;
  a.extra[1] = c2;
  a.check = CheckCircle;
  a.fill = FillCircle;
  a.context = &context;
  return QueueCurve(a, uvw, group);
}

}  // namespace
}  // namespace pelmor

using namespace pelmor;

PELMOR_API QMX_RESULT QMX_ArcXY(double viaX, double viaY, double endX, double endY, uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    return QueueThreePoint(kXY, viaX, viaY, endX, endY, nullptr, group);
  });
}
// Both points are given as Z then X, matching the plane's order; swapping them would mirror the
// arc.
PELMOR_API QMX_RESULT QMX_ArcZX(double viaZ, double viaX, double endZ, double endX, uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    return QueueThreePoint(kZX, viaZ, viaX, endZ, endX, nullptr, group);
  });
}
PELMOR_API QMX_RESULT QMX_ArcYZ(double viaY, double viaZ, double endY, double endZ, uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    return QueueThreePoint(kYZ, viaY, viaZ, endY, endZ, nullptr, group);
  });
}
// The direction is passed on unchecked here; CheckCircle refuses values above 1 when the command
// is queued.
PELMOR_API QMX_RESULT QMX_CircleXY(double centreX, double centreY, uint8_t direction, uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    return QueueCircle(kXY, centreX, centreY, nullptr, direction, group);
  });
}
PELMOR_API QMX_RESULT QMX_CircleZX(double centreZ, double centreX, uint8_t direction, uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    return QueueCircle(kZX, centreZ, centreX, nullptr, direction, group);
  });
}
PELMOR_API QMX_RESULT QMX_CircleYZ(double centreY, double centreZ, uint8_t direction, uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    return QueueCircle(kYZ, centreY, centreZ, nullptr, direction, group);
  });
}
// U, V and W are gathered into a local array that outlives the queue call, and they take no part
// in finding the arc's centre.
PELMOR_API QMX_RESULT QMX_ArcXYUVW(double viaX, double viaY, double endX, double endY, double u, double v,
                                   double w, uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    const double uvw[3]{u, v, w};
    return QueueThreePoint(kXY, viaX, viaY, endX, endY, uvw, group);
  });
}
PELMOR_API QMX_RESULT QMX_ArcZXUVW(double viaZ, double viaX, double endZ, double endX, double u, double v,
                                   double w, uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    const double uvw[3]{u, v, w};
    return QueueThreePoint(kZX, viaZ, viaX, endZ, endX, uvw, group);
  });
}
PELMOR_API QMX_RESULT QMX_ArcYZUVW(double viaY, double viaZ, double endY, double endZ, double u, double v,
                                   double w, uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    const double uvw[3]{u, v, w};
    return QueueThreePoint(kYZ, viaY, viaZ, endY, endZ, uvw, group);
  });
}
// Here the direction comes after U, V and W, so it is not in the same argument position as in
// QMX_CircleXY.
PELMOR_API QMX_RESULT QMX_CircleXYUVW(double centreX, double centreY, double u, double v, double w,
                                      uint8_t direction, uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    const double uvw[3]{u, v, w};
    return QueueCircle(kXY, centreX, centreY, uvw, direction, group);
  });
}
PELMOR_API QMX_RESULT QMX_CircleZXUVW(double centreZ, double centreX, double u, double v, double w,
                                      uint8_t direction, uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    const double uvw[3]{u, v, w};
    return QueueCircle(kZX, centreZ, centreX, uvw, direction, group);
  });
}
// The U, V, W values accompany the circle; the centre and direction are handled just as in
// QMX_CircleYZ.
PELMOR_API QMX_RESULT QMX_CircleYZUVW(double centreY, double centreZ, double u, double v, double w,
                                      uint8_t direction, uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    const double uvw[3]{u, v, w};
    return QueueCircle(kYZ, centreY, centreZ, uvw, direction, group);
  });
}
