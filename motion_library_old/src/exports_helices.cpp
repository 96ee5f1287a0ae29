// Helices: a circle in a coordinate plane while the plane's normal axis (the
// linear axis) moves to its end by the pitch per turn.
#include <cmath>

#include "Pelmor.h"
#include "arc_building.h"
#include "library_state.h"
#include "motion_build.h"
#include "motion_common/export_guard.h"

namespace pelmor {
namespace {

// Turns each export call into one queued helix. BuildHelix packs the geometry into a Helix and a
// MotionArgs, and QueueCurve receives CheckHelix and FillHelix as callbacks with that Helix as
// their context. The caller gives only the centre, the end of the linear axis and the pitch;
// FillHelix works out where on the circle the move ends. The six exports differ in the plane
// constant and in whether values for u, v and w go along.
constexpr double kTwoPi = 6.283185307179586;

// Reaches both callbacks through an untyped pointer, so they must cast back to exactly this type.
// centre[0] belongs to plane.first and centre[1] to plane.second.
struct Helix {
  Plane plane;
  double centre[2];
  double pitch;
  std::uint8_t direction;
};

// Judges only the values of the call itself; the refusals that depend on the group's current
// target are in FillHelix.
std::int32_t CheckHelix(const GroupSettings&, const void* context) {
  const Helix& h = *static_cast<const Helix*>(context);
  return h.pitch <= 0.0 || h.direction > 1 ? QMX_BAD_ARGUMENT : QMX_OK;
}

// Reads rec.dfTarget[linear] as the linear end, so that entry must be filled before this runs; the
// two plane targets are written here.
std::int32_t FillHelix(QUEUED_COMMAND& rec, GroupSettings& s, const void* context) {
  const Helix& h = *static_cast<const Helix*>(context);
  const int first = h.plane.first, second = h.plane.second, linear = h.plane.normal;
  // All three entries start from the current target, so the linear entry keeps the start value
  // after the two plane entries are overwritten.
  for (int i = 0; i < 3; ++i) rec.dfCentre[i] = s.targetPos[i];
  const double c1 = ByTargetRule(s, h.centre[0], first), c2 = ByTargetRule(s, h.centre[1], second);
  rec.dfCentre[first] = c1;
  rec.dfCentre[second] = c2;
  const double dz = rec.dfTarget[linear] - s.targetPos[linear];
  if (dz == 0.0) return QMX_BAD_ARGUMENT;
  const double dx = s.targetPos[first] - c1, dy = s.targetPos[second] - c2;
  // A start point on the centre has no radius and so no angle to turn from.
  if (std::hypot(dx, dy) == 0.0) return QMX_BAD_ARGUMENT;
  // The part of a turn left over after the whole turns.
  // The pitch is a length like the coordinates: in inch mode it is scaled to mm.
  const double pitch = h.pitch * s.unitFactor;
  // The unsigned travel keeps the turn the same for both linear directions; only h.direction picks
  // the sign of the angle.
  const double travel = std::fabs(dz);
  // From 0 to -25 with a pitch of 10, travel is 25, turns is 2 and 5 is left over, so phi is half
  // a turn. A travel of 20 leaves 0 and the move ends above or below its start point.
  const double turns = std::trunc(travel / pitch);
  const double phi = (travel - turns * pitch) / pitch * kTwoPi;
  double x = 0.0, y = 0.0;
  TurnInPlane(dx, dy, h.direction == 1 ? phi : -phi, x, y);
  rec.dfTarget[first] = c1 + x;
  rec.dfTarget[second] = c2 + y;
  rec.geometry.helix.nHelixDir = h.direction;
  rec.geometry.helix.wHelixPlane = h.plane.code;
  // The sign of the pitch carries the linear direction: the move to -25 stores -10.
  rec.geometry.helix.dfHelixPitch = dz < 0.0 ? -pitch : pitch;
  return QMX_OK;
}

std::int32_t BuildHelix(const Plane& plane, double c1, double c2, double linearEnd, const double* uvw, double pitch,
                        std::uint8_t direction, int group) {
  // Lives in this stack frame, so a.context is valid only until BuildHelix returns.
  const Helix context{plane, {c1, c2}, pitch, direction};
  MotionArgs a{};
  a.code = QMX_CMD_HELIX;
  // Only the normal axis is marked as given, because the ends of the two plane axes are computed
  // later.
  a.takes[plane.normal] = true;
  a.values[plane.normal] = linearEnd;
  a.extra[0] = c1;
  a.extra[1] = c2;
  a.extra[2] = pitch;
  a.check = CheckHelix;
  a.fill = FillHelix;
  a.context = &context;
  return QueueCurve(a, uvw, group);
}

}  // namespace
}  // namespace pelmor

using namespace pelmor;

PELMOR_API QMX_RESULT QMX_HelicaXY_Z(double centreX, double centreY, double endZ, double pitch, uint8_t direction,
                                     uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    return BuildHelix(kXY, centreX, centreY, endZ, nullptr, pitch, direction, group);
  });
}
// The centre goes in as Z, then X, to match the plane's axis order; both are doubles, so a swap
// would compile.
PELMOR_API QMX_RESULT QMX_HelicaZX_Y(double centreZ, double centreX, double endY, double pitch, uint8_t direction,
                                     uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    return BuildHelix(kZX, centreZ, centreX, endY, nullptr, pitch, direction, group);
  });
}
PELMOR_API QMX_RESULT QMX_HelicaYZ_X(double centreY, double centreZ, double endX, double pitch, uint8_t direction,
                                     uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    return BuildHelix(kYZ, centreY, centreZ, endX, nullptr, pitch, direction, group);
  });
}
PELMOR_API QMX_RESULT QMX_HelicaXY_Z_UVW(double centreX, double centreY, double endZ, double u, double v, double w,
                                         double pitch, uint8_t direction, uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    // The array only has to outlive the BuildHelix call; the exports without u, v and w pass
    // nullptr in its place.
    const double uvw[3]{u, v, w};
    return BuildHelix(kXY, centreX, centreY, endZ, uvw, pitch, direction, group);
  });
}
PELMOR_API QMX_RESULT QMX_HelicaZX_Y_UVW(double centreZ, double centreX, double endY, double u, double v, double w,
                                         double pitch, uint8_t direction, uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    const double uvw[3]{u, v, w};
    return BuildHelix(kZX, centreZ, centreX, endY, uvw, pitch, direction, group);
  });
}
PELMOR_API QMX_RESULT QMX_HelicaYZ_X_UVW(double centreY, double centreZ, double endX, double u, double v, double w,
                                         double pitch, uint8_t direction, uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    const double uvw[3]{u, v, w};
    return BuildHelix(kYZ, centreY, centreZ, endX, uvw, pitch, direction, group);
  });
}
