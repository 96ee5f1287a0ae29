/*
 * Turns the callers' moves into command records and queues them. Each function checks the group
 * first, converts the caller's values to machine coordinates, fills a record that starts from the
 * group's stored targets, and hands it to EnqueueMotionCommand; a refused argument returns before
 * anything is queued. Jogs also require the group to be stopped. JogPulses goes another way: it
 * builds no command record but sends a bounded pulse count through ChangePositions.
 */
#include "motion_commands.h"

#include <cmath>
#include <cstdlib>

#include "arc.h"
#include "conversions.h"
#include "export_checks.h"
#include "motion_control.h"
#include "position_checks.h"
#include "position_requests.h"
#include "pulse_output.h"
#include "queues.h"

namespace qmx {
namespace {

constexpr double kPi = 3.14159265358979323846;

double Target(int group, int axis) { return State().groups[group].target[axis].Load(); }

double UnitFactor(int group) { return State().groups[group].unitFactor.Load(); }

// Starts with every axis at its stored target, so an axis the caller does not set stays where the
// last target left it.
IpoCommand PathRecord(int group, std::uint16_t code) {
  IpoCommand record{};
  record.code = code;
  record.speed = State().groups[group].feedSpeed.Load();
  for (int axis = 0; axis < kAxes; ++axis) record.target[axis] = Target(group, axis);
  return record;
}

// U, V and W of a path record: the caller's values, or where they are.
bool FillUvw(int group, const double* uvw, IpoCommand& record) {
  // Without values the targets from PathRecord stand; with them they go through the same
  // conversion as X, Y and Z, so they are increments in incremental mode.
  if (!uvw) return true;
  for (int i = 0; i < 3; ++i)
    if (!MachineCoordinate(group, 3 + i, uvw[i], &record.target[3 + i])) return false;
  return true;
}

// (p, q) rotated about the centre by the angle, counter-clockwise from p toward q.
void RotateInPlane(const double centre[2], const double point[2], double angle, double out[2]) {
  // About centre (0, 0), the point (10, 0) turned by 90 degrees lands on (0, 10).
  const double dp = point[0] - centre[0];
  const double dq = point[1] - centre[1];
  out[0] = centre[0] + std::cos(angle) * dp - std::sin(angle) * dq;
  out[1] = centre[1] + std::sin(angle) * dp + std::cos(angle) * dq;
}

bool PlanePoint(int group, const Plane& plane, const double values[2], double out[2]) {
  return MachineCoordinate(group, plane.p, values[0], &out[0]) && MachineCoordinate(group, plane.q, values[1], &out[1]);
}

bool AllFinite(const double* values, int n) {
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(values[i])) return false;
  return true;
}

}  // namespace

std::int32_t CheckGroupAccepts(int group) {
  if (GroupHasError(group)) return QMX_FAILED;
  if (ResyncPending(group)) return QMX_RESYNC_PENDING;
  return QMX_OK;
}

bool MachineCoordinate(int group, int axis, double value, double* out) {
  // With a stored target of 10 and a unit factor of 25.4, a value of 2 gives 50.8 in absolute mode
  // and 60.8 in incremental mode. The result is written even when it is not finite, so callers
  // must heed the return value.
  const bool incremental = State().groups[group].absolute.Load() == 0;
  const double base = incremental ? Target(group, axis) : 0.0;
  *out = base + value * UnitFactor(group);
  return std::isfinite(*out);
}

std::int32_t QueueAxisMove(int group, std::uint16_t code, const double values[6], std::uint32_t mask) {
  if (const std::int32_t r = CheckGroupAccepts(group); r != QMX_OK) return r;
  IpoCommand record = PathRecord(group, code);
  // Point-to-point moves carry a ratio in the speed field, where path moves carry the feed speed.
  if (code == kCodePointToPoint) record.speed = State().groups[group].ptpRatio.Load();
  // Values of axes outside the mask are never read: mask 5 converts axes 0 and 2 and leaves the
  // other four at their stored targets.
  for (int axis = 0; axis < kAxes; ++axis)
    if ((mask & (1u << axis)) && !MachineCoordinate(group, axis, values[axis], &record.target[axis]))
      return QMX_BAD_ARGUMENT;
  return EnqueueMotionCommand(record, group);
}

std::int32_t QueueThreePointArc(int group, const Plane& plane, const double via[2], const double end[2],
                                const double* uvw) {
  if (const std::int32_t r = CheckGroupAccepts(group); r != QMX_OK) return r;
  double start[3], m[3], n[3];
  for (int i = 0; i < 3; ++i) start[i] = Target(group, i);
  // All three points share the start's coordinate across the plane, which keeps the arc flat and
  // that axis still.
  m[plane.r] = n[plane.r] = start[plane.r];
  double viaPoint[2], endPoint[2];
  if (!PlanePoint(group, plane, via, viaPoint) || !PlanePoint(group, plane, end, endPoint)) return QMX_BAD_ARGUMENT;
  m[plane.p] = viaPoint[0];
  m[plane.q] = viaPoint[1];
  n[plane.p] = endPoint[0];
  n[plane.q] = endPoint[1];
  IpoCommand record = PathRecord(group, kCodeArc);
  double normal[3];
  if (!FillUvw(group, uvw, record) || CircumCentre(start, m, n, record.centre, normal) == 0 ||
      !AllFinite(record.centre, 3))
    return QMX_BAD_ARGUMENT;
  for (int i = 0; i < 3; ++i) record.target[i] = n[i];
  record.plane = plane.code;
  // The sign of the normal across the plane tells which way start, via and end turn: 1 when it
  // points along the positive axis, else 0.
  record.direction = normal[plane.r] >= 0.0 ? 1 : 0;
  return EnqueueMotionCommand(record, group);
}

std::int32_t QueueSpaceArc(int group, const double via[3], const double end[3], const double* uvw) {
  if (const std::int32_t r = CheckGroupAccepts(group); r != QMX_OK) return r;
  double start[3], m[3], n[3];
  for (int i = 0; i < 3; ++i) {
    start[i] = Target(group, i);
    if (!MachineCoordinate(group, i, via[i], &m[i]) || !MachineCoordinate(group, i, end[i], &n[i]))
      return QMX_BAD_ARGUMENT;
  }
  // Three points on a plane of the axes make a plane arc.
  for (const Plane* plane : {&kPlaneYZ, &kPlaneZX, &kPlaneXY}) {
    const int r = plane->r;
    // An exact comparison of machine coordinates: start, via and end all at Z = 5 make an XY arc,
    // while the slightest difference keeps it a space arc.
    if (m[r] == start[r] && n[r] == start[r]) {
      // The caller's own values are passed on, not m and n, because QueueThreePointArc converts
      // them itself. Converted ones would get the unit factor and the incremental base twice.
      const double planeVia[2] = {via[plane->p], via[plane->q]};
      const double planeEnd[2] = {end[plane->p], end[plane->q]};
      return QueueThreePointArc(group, *plane, planeVia, planeEnd, uvw);
    }
  }
  IpoCommand record = PathRecord(group, kCodeArc);
  double normal[3];
  if (!FillUvw(group, uvw, record) || CircumCentre(start, m, n, record.centre, normal) == 0 ||
      !AllFinite(record.centre, 3))
    return QMX_BAD_ARGUMENT;
  for (int i = 0; i < 3; ++i) {
    record.target[i] = n[i];
    record.via[i] = m[i];
  }
  record.plane = QMX_PLANE_SPACE;
  // Worked out last, as it takes the record with its centre, target, via point and plane filled
  // in.
  record.direction = SpaceArcDirection(State().kernel[group], record, start);
  return EnqueueMotionCommand(record, group);
}

std::int32_t QueueArcByAngle(int group, const Plane& plane, const double centre[2], double angleDegrees) {
  if (const std::int32_t r = CheckGroupAccepts(group); r != QMX_OK) return r;
  double c[2];
  if (!PlanePoint(group, plane, centre, c) || !std::isfinite(angleDegrees)) return QMX_BAD_ARGUMENT;
  IpoCommand record = PathRecord(group, kCodeArc);
  const double start[2] = {record.target[plane.p], record.target[plane.q]};
  double endPoint[2];
  // The stored target is the start of the arc. From (10, 0) about (0, 0), an angle of -90 ends at
  // (0, -10) and the direction below becomes 0.
  RotateInPlane(c, start, angleDegrees * kPi / 180.0, endPoint);
  record.target[plane.p] = endPoint[0];
  record.target[plane.q] = endPoint[1];
  record.centre[plane.p] = c[0];
  record.centre[plane.q] = c[1];
  record.centre[plane.r] = record.target[plane.r];
  record.direction = angleDegrees >= 0.0 ? 1 : 0;
  record.plane = plane.code;
  return EnqueueMotionCommand(record, group);
}

std::int32_t QueueCircle(int group, const Plane& plane, const double centre[2], const double* uvw,
                         std::int32_t direction) {
  if (GroupHasError(group)) return QMX_FAILED;
  if (direction != 0 && direction != 1) return QMX_BAD_ARGUMENT;
  if (ResyncPending(group)) return QMX_RESYNC_PENDING;
  // The plane's two axes keep their stored targets, so the record ends where it starts: a full
  // circle.
  IpoCommand record = PathRecord(group, kCodeArc);
  double c[2];
  if (!PlanePoint(group, plane, centre, c) || !FillUvw(group, uvw, record)) return QMX_BAD_ARGUMENT;
  record.centre[plane.p] = c[0];
  record.centre[plane.q] = c[1];
  record.centre[plane.r] = record.target[plane.r];
  record.direction = direction;
  record.plane = plane.code;
  return EnqueueMotionCommand(record, group);
}

// The end point in the plane is not given by the caller but follows from rise and pitch: the part
// of a turn left after the whole ones fixes the angle at which the helix ends.
std::int32_t QueueHelix(int group, const Plane& plane, const double centre[2], double axisEnd, const double* uvw,
                        double pitch, std::int32_t direction) {
  if (GroupHasError(group)) return QMX_FAILED;
  if (!(pitch > 0.0) || (direction != 0 && direction != 1)) return QMX_BAD_ARGUMENT;
  if (ResyncPending(group)) return QMX_RESYNC_PENDING;
  IpoCommand record = PathRecord(group, kCodeHelix);
  double c[2], axisTarget = 0.0;
  const double machinePitch = pitch * UnitFactor(group);
  if (!PlanePoint(group, plane, centre, c) || !MachineCoordinate(group, plane.r, axisEnd, &axisTarget) ||
      !FillUvw(group, uvw, record) || !std::isfinite(machinePitch))
    return QMX_BAD_ARGUMENT;
  const double start[2] = {record.target[plane.p], record.target[plane.q]};
  const double rise = axisTarget - record.target[plane.r];
  const double radius = std::hypot(start[0] - c[0], start[1] - c[1]);
  // Without a rise there is no helix, and without a radius no circle to turn on. The negated
  // comparisons refuse NaN as well.
  if (!(std::fabs(rise) > 0.0) || !(radius > 0.0) || !std::isfinite(rise)) return QMX_BAD_ARGUMENT;
  // A rise of 25 at a pitch of 10 makes 2 whole turns; the remaining 5 are half a turn, so the
  // fraction is pi and the end lies opposite the start.
  const double turns = std::trunc(std::fabs(rise) / machinePitch);
  const double fraction = (std::fabs(rise) - turns * machinePitch) / machinePitch * 2.0 * kPi;
  double endPoint[2];
  RotateInPlane(c, start, direction == 1 ? fraction : -fraction, endPoint);
  record.centre[plane.p] = c[0];
  record.centre[plane.q] = c[1];
  // Takes the starting height, so it must come before the target of this axis is replaced below.
  record.centre[plane.r] = record.target[plane.r];
  record.target[plane.p] = endPoint[0];
  record.target[plane.q] = endPoint[1];
  record.target[plane.r] = axisTarget;
  record.helixDirection = direction;
  record.helixPlane = plane.code;
  // The pitch carries the sign of the rise, while the sense of rotation travels separately in
  // helixDirection.
  record.helixPitch = rise < 0.0 ? -machinePitch : machinePitch;
  return EnqueueMotionCommand(record, group);
}

std::int32_t QueueDwell(int group, std::uint32_t ms) {
  if (GroupHasError(group)) return QMX_FAILED;
  if (ms == 0) return QMX_BAD_ARGUMENT;
  if (ResyncPending(group)) return QMX_RESYNC_PENDING;
  IpoCommand record{};
  record.code = kCodeDwell;
  // A dwell has no speed; the field carries its milliseconds.
  record.speed = static_cast<double>(ms);
  return EnqueueMotionCommand(record, group);
}

namespace {

bool AxisOfOpenGroup(int group, int axis) { return IsGroupOpen(group) && IsAxisMapped(group, axis); }

// Needs a mapped axis: AxisSlot gives -1 otherwise, which is no index. The exports here check
// AxisOfOpenGroup first.
const MACH_PARAM& AxisRecord(int group, int axis) { return State().axisRecords[AxisSlot(group, axis)]; }

// The checks of a jog after its axis, and the jog to an absolute machine
// target. A jog toward a limit (direction +1 or -1; 0 for a jog by distance,
// whose sign is its direction) queues only when the limit lies at least a
// part of a pulse ahead of the axis: from beyond it, the jog would run the
// other way.
std::int32_t QueueJogTo(int group, int axis, double ratio, double target, PulseRangeCheck check, int direction = 0) {
  // The ratio must lie above 0 and at most at 100; NaN fails the first test.
  if (!(ratio > 0.0) || ratio > 100.0) return QMX_BAD_ARGUMENT;
  if (GroupHasError(group)) return QMX_FAILED;
  if (MotionStatus(group) != QMX_STOPPED) return QMX_NOT_STOPPED;
  if (ResyncPending(group)) return QMX_RESYNC_PENDING;
  if (!std::isfinite(target)) return QMX_BAD_ARGUMENT;
  if (direction != 0) {
    // Positive when the limit lies ahead. At 1000 pulses per unit and a limit of 100 in direction
    // +1, a target of 99.5 gives 500 and one of 101 gives -1000, which is refused. The absolute
    // value keeps a reversed axis from turning the sign.
    const double ahead = (target - Target(group, axis)) * direction * std::fabs(PulsesPerUnit(AxisRecord(group, axis)));
    if (!(ahead > kWholePulseTolerance)) return QMX_TIMEOUT;  // as a pulse jog past its soft limit
  }
  IpoCommand record{};
  record.code = kCodeJog;
  record.speed = ratio;
  for (int i = 0; i < kAxes; ++i) record.target[i] = Target(group, i);
  record.target[axis] = target;
  return EnqueueMotionCommand(record, group, check);
}

}  // namespace

std::int32_t QueueJogBy(int group, int axis, double distance, double ratio) {
  if (!AxisOfOpenGroup(group, axis)) return QMX_NO_GROUP;
  // The distance counts from the stored target whether the group is in absolute or incremental
  // mode.
  return QueueJogTo(group, axis, ratio, Target(group, axis) + distance * UnitFactor(group), PulseRangeCheck::kTargets);
}

std::int32_t QueueJogToLimit(int group, int axis, std::int32_t direction, double ratio) {
  if (!AxisOfOpenGroup(group, axis)) return QMX_NO_GROUP;
  if (direction != 1 && direction != -1) return QMX_BAD_ARGUMENT;
  const MACH_PARAM& record = AxisRecord(group, axis);
  // The limit is taken as it stands in the record, without its margin and without the unit factor;
  // JogPulses below does subtract the margins.
  return QueueJogTo(group, axis, ratio, direction == 1 ? record.dfHighLimit : record.dfLowimit, PulseRangeCheck::kNone,
                    direction);
}

std::int32_t JogPulses(int group, int axis, std::int32_t pulses) {
  if (!AxisOfOpenGroup(group, axis)) return QMX_NO_GROUP;
  // Widened so that the absolute value of the lowest 32-bit number exists.
  const long long n = pulses;
  if (std::llabs(n) > 2048) return QMX_BAD_ARGUMENT;
  const int slot = AxisSlot(group, axis);
  const int card = slot / kChannels;
  const int channel = slot % kChannels;
  if (!IsCardOpen(card)) return QMX_NOT_READY;
  if (MotionStatus(group) != QMX_STOPPED) return QMX_NOT_STOPPED;
  if (GroupHasError(group)) return QMX_FAILED;
  // The jog writes the kernel's positions below; so does the cycle's resync.
  if (ResyncPending(group)) return QMX_RESYNC_PENDING;

  const MACH_PARAM& record = AxisRecord(group, axis);
  std::int32_t position = 0;
  ReadPulsePosition(channel, &position, card);
  const double limit =
      n >= 1 ? record.dfHighLimit - record.dfHighLimitMargin : record.dfLowimit + record.dfLowLimitMargin;
  // Signed pulses from the present position to the limit; DirectionSign turns card counts so that
  // positive means toward the high limit.
  const long long room =
      (static_cast<long long>(UnitsToPulses(group, axis, limit, true)) - position) * DirectionSign(record);
  // Refuses a jog that starts beyond the limit it heads for. Exactly at the limit the room is 0,
  // so the jog passes but is cut to no pulses.
  if ((n > 0 && room < 0) || (n < 0 && room > 0)) return QMX_TIMEOUT;

  const ChannelState& ch = State().channels[slot];
  // The jog is cut to the smallest of the room and the channel's maximum pulse speed and
  // acceleration. With the limit at 10000 and the axis at 9900, a request for 300 sends 100 if
  // neither maximum is lower.
  long long most = std::llabs(room);
  most = std::min<long long>(most, ch.maxPulseSpeed.Load());
  most = std::min<long long>(most, ch.maxPulseAcc.Load());
  const std::int32_t sent = static_cast<std::int32_t>((n < 1 ? -1 : 1) * std::min(std::llabs(n), most));

  PositionChange jog;
  jog.kind = PositionChangeKind::kPulseJog;
  jog.axis = axis;
  jog.pulses = sent;
  return ChangePositions(group, jog);
}

}  // namespace qmx
