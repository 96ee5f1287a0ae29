// Exports of the motion commands: lines, point-to-point moves, arcs, circles,
// helices, jogs and dwells.
#include "QMXLPCI_50.h"
#include "export_checks.h"
#include "motion_commands.h"
#include "motion_common/export_guard.h"

using namespace qmx;

namespace {

// Common path of the line and point-to-point exports, which differ only in the code and the mask.
// The six values are in X, Y, Z, U, V, W order, and bit n of the mask stands for values[n].
std::int32_t AxisMove(std::uint16_t code, const double values[6], uint16_t group, uint32_t mask) {
  if (const std::int32_t r = CheckReadyGroup(group); r != QMX_OK) return r;
  return QueueAxisMove(group, code, values, mask);
}

// The axis is used as an index and as a shift count without a check, so it must be 0 to 5; the
// exports pass constants.
std::int32_t OneAxisMove(std::uint16_t code, int axis, double value, uint16_t group) {
  // The other five entries stay 0.0 and are not targets: the mask has a single bit, for example
  // 0x08 for axis 3, so only that axis is named in the move.
  double values[6]{};
  values[axis] = value;
  return AxisMove(code, values, group, 1u << axis);
}

// P and Q are the first and second axis of the plane, in the order its name gives them. A null uvw
// means that the caller gave no U, V and W targets.
std::int32_t ThreePointArc(const Plane& plane, double viaP, double viaQ, double endP, double endQ, const double* uvw,
                           uint16_t group) {
  if (const std::int32_t r = CheckReadyGroup(group); r != QMX_OK) return r;
  const double via[2] = {viaP, viaQ};
  const double end[2] = {endP, endQ};
  return QueueThreePointArc(group, plane, via, end, uvw);
}

// Takes three coordinates for each point and no plane, since the via and end points can lie
// anywhere in space. The null uvw convention is that of ThreePointArc.
std::int32_t SpaceArc(const double via[3], const double end[3], const double* uvw, uint16_t group) {
  if (const std::int32_t r = CheckReadyGroup(group); r != QMX_OK) return r;
  return QueueSpaceArc(group, via, end, uvw);
}

// No end point and no U, V, W targets are passed; the arc is described by its centre and angle
// alone, and the angle goes on unchanged.
std::int32_t ArcByAngle(const Plane& plane, double centreP, double centreQ, double angle, uint16_t group) {
  if (const std::int32_t r = CheckReadyGroup(group); r != QMX_OK) return r;
  const double centre[2] = {centreP, centreQ};
  return QueueArcByAngle(group, plane, centre, angle);
}

// The direction is a 32-bit value here because the exports deliver it in two widths; the int8_t
// ones widen with their sign kept, so -1 stays -1.
std::int32_t Circle(const Plane& plane, double centreP, double centreQ, const double* uvw, std::int32_t direction,
                    uint16_t group) {
  if (const std::int32_t r = CheckReadyGroup(group); r != QMX_OK) return r;
  const double centre[2] = {centreP, centreQ};
  return QueueCircle(group, plane, centre, uvw, direction);
}

// axisEnd is the end on the axis outside the plane, Z for the XY plane. It and pitch are both
// plain doubles on either side of uvw, so swapped arguments would compile without complaint.
std::int32_t Helix(const Plane& plane, double centreP, double centreQ, double axisEnd, const double* uvw, double pitch,
                   std::int32_t direction, uint16_t group) {
  if (const std::int32_t r = CheckReadyGroup(group); r != QMX_OK) return r;
  const double centre[2] = {centreP, centreQ};
  return QueueHelix(group, plane, centre, axisEnd, uvw, pitch, direction);
}

}  // namespace

// ---- lines and point-to-point moves ----

QMX_API QMX_RESULT QMX_Line(double x, double y, double z, double u, double v, double w, uint16_t group, uint32_t mask) {
  // The caller's mask is passed on unaltered, so it alone decides which of the six values count.
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    const double values[6] = {x, y, z, u, v, w};
    return AxisMove(kCodeLine, values, group, mask);
  });
}

// The single-axis exports differ only in the axis index, 0 for X up to 5 for W. That index picks
// both the value's place and its mask bit, so here the mask is 0x01.
QMX_API QMX_RESULT QMX_LineX(double value, uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(
      QMX_FAILED, [&]() -> QMX_RESULT { return OneAxisMove(kCodeLine, 0, value, group); });
}
QMX_API QMX_RESULT QMX_LineY(double value, uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(
      QMX_FAILED, [&]() -> QMX_RESULT { return OneAxisMove(kCodeLine, 1, value, group); });
}
QMX_API QMX_RESULT QMX_LineZ(double value, uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(
      QMX_FAILED, [&]() -> QMX_RESULT { return OneAxisMove(kCodeLine, 2, value, group); });
}
// U is index 3, as the rotary or auxiliary values follow X, Y and Z in the array; the mask becomes
// 0x08.
QMX_API QMX_RESULT QMX_LineU(double value, uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(
      QMX_FAILED, [&]() -> QMX_RESULT { return OneAxisMove(kCodeLine, 3, value, group); });
}
QMX_API QMX_RESULT QMX_LineV(double value, uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(
      QMX_FAILED, [&]() -> QMX_RESULT { return OneAxisMove(kCodeLine, 4, value, group); });
}
QMX_API QMX_RESULT QMX_LineW(double value, uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(
      QMX_FAILED, [&]() -> QMX_RESULT { return OneAxisMove(kCodeLine, 5, value, group); });
}

QMX_API QMX_RESULT QMX_LineUVW(double u, double v, double w, uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    // The zeros only fill the places of X, Y and Z and are not targets.
    const double values[6] = {0.0, 0.0, 0.0, u, v, w};
    // 0x38 is bits 3, 4 and 5, that is U, V and W. One call with three bits queues them as one
    // line, where three single-axis calls would queue three.
    return AxisMove(kCodeLine, values, group, 0x38);
  });
}

// The same path as QMX_Line with kCodePointToPoint in place of kCodeLine; values and mask have the
// same layout.
QMX_API QMX_RESULT QMX_PtP(double x, double y, double z, double u, double v, double w, uint16_t group, uint32_t mask) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    const double values[6] = {x, y, z, u, v, w};
    return AxisMove(kCodePointToPoint, values, group, mask);
  });
}

// Uses the same index and mask rule as QMX_LineX; only the command code differs.
QMX_API QMX_RESULT QMX_PtPX(double value, uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(
      QMX_FAILED, [&]() -> QMX_RESULT { return OneAxisMove(kCodePointToPoint, 0, value, group); });
}
QMX_API QMX_RESULT QMX_PtPY(double value, uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(
      QMX_FAILED, [&]() -> QMX_RESULT { return OneAxisMove(kCodePointToPoint, 1, value, group); });
}
QMX_API QMX_RESULT QMX_PtPZ(double value, uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(
      QMX_FAILED, [&]() -> QMX_RESULT { return OneAxisMove(kCodePointToPoint, 2, value, group); });
}
QMX_API QMX_RESULT QMX_PtPU(double value, uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(
      QMX_FAILED, [&]() -> QMX_RESULT { return OneAxisMove(kCodePointToPoint, 3, value, group); });
}
QMX_API QMX_RESULT QMX_PtPV(double value, uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(
      QMX_FAILED, [&]() -> QMX_RESULT { return OneAxisMove(kCodePointToPoint, 4, value, group); });
}
// W is index 5, the last of the six, so the mask is 0x20.
QMX_API QMX_RESULT QMX_PtPW(double value, uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(
      QMX_FAILED, [&]() -> QMX_RESULT { return OneAxisMove(kCodePointToPoint, 5, value, group); });
}

// ---- three-point arcs ----

QMX_API QMX_RESULT QMX_ArcXYUVW(double viaX, double viaY, double endX, double endY, double u, double v, double w,
                                uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    // Holds U, V and W only, so index 0 is U here, not X as in the six-value arrays.
    const double uvw[3] = {u, v, w};
    return ThreePointArc(kPlaneXY, viaX, viaY, endX, endY, uvw, group);
  });
}

// Y comes first and Z second, matching kPlaneYZ.
QMX_API QMX_RESULT QMX_ArcYZUVW(double viaY, double viaZ, double endY, double endZ, double u, double v, double w,
                                uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    const double uvw[3] = {u, v, w};
    return ThreePointArc(kPlaneYZ, viaY, viaZ, endY, endZ, uvw, group);
  });
}

// Z comes before X in both points, following the name of the plane and not the alphabet. Passing X
// first would exchange the two coordinates, and no check here could notice it.
QMX_API QMX_RESULT QMX_ArcZXUVW(double viaZ, double viaX, double endZ, double endX, double u, double v, double w,
                                uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    const double uvw[3] = {u, v, w};
    return ThreePointArc(kPlaneZX, viaZ, viaX, endZ, endX, uvw, group);
  });
}

// Passes a null uvw, which is different from three zeros: zeros would be given to the queue as
// targets for U, V and W.
QMX_API QMX_RESULT QMX_ArcXY(double viaX, double viaY, double endX, double endY, uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(
      QMX_FAILED, [&]() -> QMX_RESULT { return ThreePointArc(kPlaneXY, viaX, viaY, endX, endY, nullptr, group); });
}

QMX_API QMX_RESULT QMX_ArcYZ(double viaY, double viaZ, double endY, double endZ, uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(
      QMX_FAILED, [&]() -> QMX_RESULT { return ThreePointArc(kPlaneYZ, viaY, viaZ, endY, endZ, nullptr, group); });
}

// Keeps the Z-before-X order of QMX_ArcZXUVW.
QMX_API QMX_RESULT QMX_ArcZX(double viaZ, double viaX, double endZ, double endX, uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(
      QMX_FAILED, [&]() -> QMX_RESULT { return ThreePointArc(kPlaneZX, viaZ, viaX, endZ, endX, nullptr, group); });
}

QMX_API QMX_RESULT QMX_ArcXYZUVW(double viaX, double viaY, double viaZ, double endX, double endY, double endZ, double u,
                                 double v, double w, uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    // Both points are full X, Y, Z triples, in this order for via and end alike.
    const double via[3] = {viaX, viaY, viaZ};
    const double end[3] = {endX, endY, endZ};
    const double uvw[3] = {u, v, w};
    return SpaceArc(via, end, uvw, group);
  });
}

// As QMX_ArcXYZUVW, with a null uvw in place of the three extra targets.
QMX_API QMX_RESULT QMX_ArcXYZ(double viaX, double viaY, double viaZ, double endX, double endY, double endZ,
                              uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    const double via[3] = {viaX, viaY, viaZ};
    const double end[3] = {endX, endY, endZ};
    return SpaceArc(via, end, nullptr, group);
  });
}

// ---- arcs by centre and angle, full circles ----

QMX_API QMX_RESULT QMX_ArcThetaXY(double centreX, double centreY, double angle, uint16_t group) {
  // The arguments are a centre, where the arcs above take a point on the way and an end point.
  return motion_common::GuardExport<QMX_RESULT>(
      QMX_FAILED, [&]() -> QMX_RESULT { return ArcByAngle(kPlaneXY, centreX, centreY, angle, group); });
}

QMX_API QMX_RESULT QMX_ArcThetaYZ(double centreY, double centreZ, double angle, uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(
      QMX_FAILED, [&]() -> QMX_RESULT { return ArcByAngle(kPlaneYZ, centreY, centreZ, angle, group); });
}

// The centre is given as Z, X, the order that kPlaneZX expects.
QMX_API QMX_RESULT QMX_ArcThetaZX(double centreZ, double centreX, double angle, uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(
      QMX_FAILED, [&]() -> QMX_RESULT { return ArcByAngle(kPlaneZX, centreZ, centreX, angle, group); });
}

// A full circle needs no end point, only the centre and a direction. The narrow direction type
// belongs to the exported signature and is widened on the way to Circle.
QMX_API QMX_RESULT QMX_CircleXYUVW(double centreX, double centreY, double u, double v, double w, int8_t direction,
                                   uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    const double uvw[3] = {u, v, w};
    return Circle(kPlaneXY, centreX, centreY, uvw, direction, group);
  });
}

QMX_API QMX_RESULT QMX_CircleYZUVW(double centreY, double centreZ, double u, double v, double w, int8_t direction,
                                   uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    const double uvw[3] = {u, v, w};
    return Circle(kPlaneYZ, centreY, centreZ, uvw, direction, group);
  });
}

// Centre order is Z, X; the U, V, W values keep their usual order whatever the plane.
QMX_API QMX_RESULT QMX_CircleZXUVW(double centreZ, double centreX, double u, double v, double w, int8_t direction,
                                   uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    const double uvw[3] = {u, v, w};
    return Circle(kPlaneZX, centreZ, centreX, uvw, direction, group);
  });
}

// Takes the direction as int32_t, while the UVW variant takes int8_t, so a value outside -128 to
// 127 reaches Circle intact only from here. The null uvw again means no extra targets.
QMX_API QMX_RESULT QMX_CircleXY(double centreX, double centreY, int32_t direction, uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(
      QMX_FAILED, [&]() -> QMX_RESULT { return Circle(kPlaneXY, centreX, centreY, nullptr, direction, group); });
}

QMX_API QMX_RESULT QMX_CircleYZ(double centreY, double centreZ, int32_t direction, uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(
      QMX_FAILED, [&]() -> QMX_RESULT { return Circle(kPlaneYZ, centreY, centreZ, nullptr, direction, group); });
}

// Same order of centre coordinates as QMX_CircleZXUVW.
QMX_API QMX_RESULT QMX_CircleZX(double centreZ, double centreX, int32_t direction, uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(
      QMX_FAILED, [&]() -> QMX_RESULT { return Circle(kPlaneZX, centreZ, centreX, nullptr, direction, group); });
}

// ---- helices ----

QMX_API QMX_RESULT QMX_HelicaXY_Z(double centreX, double centreY, double endZ, double pitch, int8_t direction,
                                  uint16_t group) {
  // The plane and the end axis belong together: the circle lies in XY and endZ is the end along
  // the remaining axis. The pitch is handed on without a check here.
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    return Helix(kPlaneXY, centreX, centreY, endZ, nullptr, pitch, direction, group);
  });
}

// The circle lies in YZ, so the end value is for X.
QMX_API QMX_RESULT QMX_HelicaYZ_X(double centreY, double centreZ, double endX, double pitch, int8_t direction,
                                  uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    return Helix(kPlaneYZ, centreY, centreZ, endX, nullptr, pitch, direction, group);
  });
}

// The circle lies in ZX with the centre given as Z, X, and the end value is for Y.
QMX_API QMX_RESULT QMX_HelicaZX_Y(double centreZ, double centreX, double endY, double pitch, int8_t direction,
                                  uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    return Helix(kPlaneZX, centreZ, centreX, endY, nullptr, pitch, direction, group);
  });
}

QMX_API QMX_RESULT QMX_HelicaXY_Z_UVW(double centreX, double centreY, double endZ, double u, double v, double w,
                                      double pitch, int8_t direction, uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    // Adds U, V and W targets to the XY helix. In the export the pitch follows them directly as
    // another double, so the seven doubles must be passed in exactly this order.
    const double uvw[3] = {u, v, w};
    return Helix(kPlaneXY, centreX, centreY, endZ, uvw, pitch, direction, group);
  });
}

QMX_API QMX_RESULT QMX_HelicaYZ_X_UVW(double centreY, double centreZ, double endX, double u, double v, double w,
                                      double pitch, int8_t direction, uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    const double uvw[3] = {u, v, w};
    return Helix(kPlaneYZ, centreY, centreZ, endX, uvw, pitch, direction, group);
  });
}

// Combines the Z, X centre order with an end along Y and the three extra targets.
QMX_API QMX_RESULT QMX_HelicaZX_Y_UVW(double centreZ, double centreX, double endY, double u, double v, double w,
                                      double pitch, int8_t direction, uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    const double uvw[3] = {u, v, w};
    return Helix(kPlaneZX, centreZ, centreX, endY, uvw, pitch, direction, group);
  });
}

// ---- jogs and dwell ----

QMX_API QMX_RESULT QMX_JogSpace(double distance, double ratio, int8_t axis, uint16_t group) {
  // Tests only the library's readiness, not the group, unlike the moves above: group and axis go
  // to QueueJogBy as given, and its code is returned. The axis is signed, so a negative number can
  // get that far.
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    if (!IsReady()) return NotReady();
    return QueueJogBy(group, axis, distance, ratio);
  });
}

// Takes a direction in place of a distance; the move is queued towards the axis limit. Note that
// the direction comes first and the ratio second, and that the two types convert silently into
// each other.
QMX_API QMX_RESULT QMX_JogConti(int32_t direction, double ratio, int8_t axis, uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    if (!IsReady()) return NotReady();
    return QueueJogToLimit(group, axis, direction, ratio);
  });
}

// The distance is in pulses and there is no ratio, so a caller can move an axis by an exact count
// without converting from units.
QMX_API QMX_RESULT QMX_JogPulse(int32_t pulses, int8_t axis, uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    if (!IsReady()) return NotReady();
    return JogPulses(group, axis, pulses);
  });
}

// Queues the dwell for the group and returns without waiting for it, whereas QMX_TimeDelay holds
// up the calling thread. While the dwell runs, QMX_CheckDelay can report it as 1.
QMX_API QMX_RESULT QMX_DelayMotion(uint32_t ms, uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckReadyGroup(group); r != QMX_OK) return r;
    return QueueDwell(group, ms);
  });
}
