#include "arc.h"

#include <cmath>
#include <numbers>

#include "blending.h"
#include "command_steps.h"
#include "interpolation_helpers.h"
#include "path_sequencer.h"
#include "profile_codes.h"
#include "speed_fit.h"
#include "vector_math.h"

namespace qmx {
namespace {

constexpr int kSpatial = 3;

int SpatialCount(const GroupKernel& k) { return k.geometry.naxes < kSpatial ? k.geometry.naxes : kSpatial; }

// An arc command seen from its start: end, centre and via point made
// absolute (for X, Y, Z up to `count`), and the vectors from the start to the
// end and to the centre.
struct ArcFrame {
  IpoCommand absolute{};
  double endDelta[3]{};
  double toCentre[3]{};
};

ArcFrame FrameFrom(const IpoCommand& c, const double start[3], bool relative, int count) {
  ArcFrame f;
  f.absolute = c;
  IpoCommand& a = f.absolute;
  for (int i = 0; i < count; ++i) {
    if (relative) {
      a.target[i] += start[i];
      a.centre[i] += start[i];
      if (c.plane == QMX_PLANE_SPACE) a.via[i] += start[i];
    }
    f.endDelta[i] = a.target[i] - start[i];
    f.toCentre[i] = a.centre[i] - start[i];
  }
  return f;
}

// Start and end on one circle around the centre, within one pulse.
bool OnOneCircle(const GroupKernel& k, const ArcFrame& f, int count) {
  const double r1 = VectorLength(f.toCentre);
  double squares = 0.0;
  for (int i = 0; i < count; ++i) {
    const double d = f.absolute.centre[i] - f.absolute.target[i];
    squares += d * d;
  }
  const double r2 = std::sqrt(squares);
  const double tolerance = k.pulseDiagonal.Load();
  // A centre on the start point has no radius to divide by, even without a tolerance.
  return std::fabs(r1 - r2) <= tolerance && r1 >= tolerance && r2 >= tolerance && r1 > 0.0;
}

// The normal of the shorter arc from the start to the end, n = e x u; for an
// end on the start or opposite it, the normal of the plane.
bool ShortArcNormal(const IpoCommand& c, const double start[3], const double endDelta[3], const double toCentre[3],
                    double tolerance, double n[3]) {
  VectorCross(n, endDelta, toCentre);
  if (std::fabs(n[0]) < tolerance && std::fabs(n[1]) < tolerance && std::fabs(n[2]) < tolerance &&
      !PlaneNormal(c, start, n))
    return false;
  VectorNormalize(n, n);
  return VectorLength(n) > 0.0;
}

// The angle from the start to the end: 2 pi for an end on the start; -1 when
// the end cannot be reached with this sweep.
double SweptAngle(const double endDelta[3], const double sweep[3], double tolerance) {
  const double chord = VectorLength(endDelta);
  if (chord < tolerance) return 2.0 * std::numbers::pi;
  double s = VectorDot(endDelta, sweep) / chord;
  if (std::fabs(s) > 1.0 + 1e-12) return -1.0;
  s = s > 1.0 ? 1.0 : (s < -1.0 ? -1.0 : s);  // rounding of a unit vector
  return 2.0 * std::acos(s);
}

}  // namespace

bool PlaneNormal(const IpoCommand& command, const double start[3], double normal[3]) {
  const auto set = [normal](double x, double y, double z) {
    normal[0] = x;
    normal[1] = y;
    normal[2] = z;
    return true;
  };
  switch (command.plane) {
    case QMX_PLANE_XY: return set(0.0, 0.0, 1.0);
    case QMX_PLANE_ZX: return set(0.0, 1.0, 0.0);
    case QMX_PLANE_YZ: return set(1.0, 0.0, 0.0);
    case QMX_PLANE_SPACE: {
      // Taken from the three points themselves, never from the rounding noise
      // that e x u leaves for an end opposite the start.
      double toVia[3];
      double toEnd[3];
      for (int i = 0; i < 3; ++i) {
        toVia[i] = command.via[i] - start[i];
        toEnd[i] = command.target[i] - start[i];
      }
      double n[3];
      VectorCross(n, toVia, toEnd);
      if (VectorLength(n) == 0.0) return false;
      VectorNormalize(normal, n);
      return true;
    }
    default:
      return false;
  }
}

bool CheckArcGeometry(const GroupKernel& k, const IpoCommand& command) {
  const int count = SpatialCount(k);
  return OnOneCircle(k, FrameFrom(command, k.commandStart.program, k.relativeCommand == 1, count), count);
}

bool ArcPlannableFrom(const GroupKernel& k, const IpoCommand& command, const double start[3]) {
  if (!(command.speed > 0.0)) return false;
  const int count = SpatialCount(k);
  ArcFrame f = FrameFrom(command, start, command.relative != 0, count);
  if (!OnOneCircle(k, f, count)) return false;
  VectorNormalize(f.toCentre, f.toCentre);
  double n[3];
  return ShortArcNormal(f.absolute, start, f.endDelta, f.toCentre, k.pulseDiagonal.Load(), n);
}

int PlanArc(GroupKernel& k, const IpoCommand& command) {
  PathPlan& plan = k.plan;
  ArcPlan& arc = k.arc;
  const bool firstRampDecelerates = plan.entryMode == kEntryDecelerate || k.segmentState == kBlendWait;
  plan.accTime = RampTime(firstRampDecelerates ? k.decTime : k.accTime);
  plan.decTime = RampTime(k.decTime);
  const int naxes = k.geometry.naxes;
  const int count = SpatialCount(k);
  plan.previousCommand = plan.currentCommand;
  plan.currentCommand = command;
  IpoCommand& c = plan.currentCommand;
  if (!(c.speed > 0.0)) return 1;

  const double* start = k.commandStart.program;
  if (k.relativeCommand == 1) c = FrameFrom(c, start, true, count).absolute;
  if (c.speed > k.geometry.groupMaxSpeed) c.speed = k.geometry.groupMaxSpeed;

  for (int axis = 0; axis < naxes; ++axis) arc.endDelta[axis] = c.target[axis] - start[axis];
  double u[3]{};
  for (int i = 0; i < 3; ++i) arc.centre[i] = c.centre[i];
  for (int i = 0; i < count; ++i) u[i] = arc.centre[i] - start[i];
  arc.radius = VectorLength(u);
  if (!(arc.radius > 0.0)) return kGeometryError;
  VectorNormalize(u, u);

  const double tolerance = k.pulseDiagonal.Load();
  double n[3];
  if (!ShortArcNormal(c, start, arc.endDelta, u, tolerance, n)) return kGeometryError;
  if (c.plane == QMX_PLANE_SPACE) {
    // The first plan fixes the sense of rotation, so that a replan from a point
    // further along keeps it. The signs travel with every copy of the command
    // that a resume may plan from.
    for (int i = 0; i < 3; ++i) {
      std::int32_t& sign = k.currentCommand.normalSign[i];
      if (sign != 0) {
        n[i] = std::fabs(n[i]) * sign;
      } else {
        sign = n[i] >= 0.0 ? 1 : -1;
      }
      k.savedCommand.normalSign[i] = sign;
      c.normalSign[i] = sign;
    }
    if (c.direction != 1)
      for (double& component : n) component = -component;
  } else {
    const double sign = c.direction == 1 ? 1.0 : -1.0;
    for (double& component : n) component = std::fabs(component) * sign;
  }
  double v[3];
  VectorCross(v, u, n);
  for (int i = 0; i < 3; ++i) {
    arc.toCentre[i] = u[i];
    arc.normal[i] = n[i];
    arc.sweep[i] = v[i];
  }

  const double total = SweptAngle(arc.endDelta, v, tolerance);
  if (total < 0.0) return kGeometryError;
  arc.totalAngle = total;
  plan.length = total * arc.radius;
  for (int axis = kSpatial; axis < naxes; ++axis)
    plan.direction[axis] = total > 0.0 ? arc.endDelta[axis] / std::fabs(total) : 0.0;
  // On the circle an axis runs at most sqrt(u^2 + v^2) of the path speed; an
  // axis along runs its share of the arc's length.
  double factor[kAxes]{};
  for (int i = 0; i < kSpatial; ++i) factor[i] = std::hypot(u[i], v[i]);
  for (int axis = kSpatial; axis < naxes; ++axis)
    factor[axis] = plan.length != 0.0 ? arc.endDelta[axis] / std::fabs(plan.length) : 0.0;
  c.speed = CapToPulseWord(k.geometry, factor, c.speed);
  return FitSpeedProfile(plan, std::fabs(plan.length), c.speed, k.geometry.period) ? 0 : 1;
}

void ArcDisplacement(GroupKernel& k, double segmentAngle, double out[6]) {
  ArcPlan& arc = k.arc;
  arc.angle = segmentAngle + k.arcStartAngle;
  CircleDisplacement(arc.radius, arc.angle, arc.toCentre, arc.sweep, SpatialCount(k), out);
  for (int axis = kSpatial; axis < k.geometry.naxes; ++axis) out[axis] = k.plan.direction[axis] * arc.angle;
}

std::int32_t InterpolateArc(GroupKernel& k) {
  if (k.phase == kPhasePlan) {
    BeginPathCommand(k);
    k.arc.angle = 0.0;
    k.arcStartAngle = 0.0;
    if (k.plan.startFromRest == 1) {
      TakeNewPathCommand(k);
      if (!CheckArcGeometry(k, k.currentCommand)) return RefuseCommand(k, kGeometryError);
    }
    const IpoCommand command = k.savedCommand;
    if (const int refused = PlanArc(k, command); refused != 0) return RefuseCommand(k, refused);
    MarkCommandStarted(k);
  }

  const std::int32_t result = NextPathSegment(k, PathKind::kArc);
  TakeSegmentStart(k);
  if (k.segmentState == kConstStart || k.segmentState == kDecStart) {
    // A constant or decelerating segment turns on from the angle reached; its
    // displacement counts from the arc's start point.
    k.segmentStart = k.commandStart;
    k.arcStartAngle = k.arc.angle;
  }

  if (result == kResultEnd) {
    k.arc.angle = 0.0;
    FinishPathAtTarget(k);
    TrackSpatialSpeed(k);
    return -1;
  }
  double displacement[kAxes]{};
  if (result == kResultCornerBlend) {
    double blended[kAxes]{};
    CornerBlend(k, blended);
    for (int axis = 0; axis < k.geometry.naxes; ++axis)
      displacement[axis] = blended[axis] - k.segmentStart.program[axis];
  } else {
    ArcDisplacement(k, RunSegment(k, result, k.segment) / k.arc.radius, displacement);
  }
  ApplyPathDisplacement(k, displacement, kProgramCoordinates);
  OutputHook(k, k.outputPosition.program, k.outputPosition.machine);
  TrackSpatialSpeed(k);
  return result;
}

std::int32_t SpaceArcDirection(const GroupKernel& k, const IpoCommand& command, const double start[3]) {
  ArcFrame f = FrameFrom(command, start, command.relative != 0, kSpatial);
  const double radius = VectorLength(f.toCentre);
  if (!(radius > 0.0)) return 1;
  double u[3];
  VectorNormalize(u, f.toCentre);
  double n[3];
  if (!ShortArcNormal(f.absolute, start, f.endDelta, u, k.pulseDiagonal.Load(), n)) return 1;
  double v[3];
  VectorCross(v, u, n);
  const double total = SweptAngle(f.endDelta, v, k.pulseDiagonal.Load());
  double toVia[3];
  for (int i = 0; i < 3; ++i) toVia[i] = f.absolute.via[i] - start[i];
  // The angle at which the arc turning about n from the start meets the via point.
  double viaAngle = std::atan2(VectorDot(toVia, v) / radius, 1.0 - VectorDot(toVia, u) / radius);
  if (viaAngle < 0.0) viaAngle += 2.0 * std::numbers::pi;
  return viaAngle <= total ? 1 : 0;
}

}  // namespace qmx
