/*
 * Runs a helix cycle by cycle as one path whose length is measured on the circle. The plan phase
 * turns the command into a radius, two in-plane unit vectors, a total angle and a speed profile.
 * After that the sequencer picks a speed segment, the segment's distance divided by the radius
 * gives an angle, and the angle gives a displacement from the command's start. The angle reached
 * is kept in the group between cycles, so it has to be zeroed before a new plan runs.
 */
#include "helix.h"

#include <cmath>
#include <numbers>

#include "command_steps.h"
#include "interpolation_helpers.h"
#include "path_sequencer.h"
#include "profile_codes.h"
#include "speed_fit.h"
#include "vector_math.h"

namespace qmx {

void HelixAxisVector(GroupKernel& k, double axis[3]) {
  axis[0] = axis[1] = axis[2] = 0.0;
  switch (k.currentCommand.helixPlane) {
    case QMX_PLANE_XY: k.helixAxis = 2; break;
    case QMX_PLANE_ZX: k.helixAxis = 1; break;
    case QMX_PLANE_YZ: k.helixAxis = 0; break;
    default: break;
  }
  axis[k.helixAxis] = k.currentCommand.helixDirection == 1 ? 1.0 : -1.0;
}

int PlanHelix(GroupKernel& k, const IpoCommand& command) {
  PathPlan& plan = k.plan;
  HelixPlan& helix = k.helix;
  // A replan that starts above its new cruise speed begins with a deceleration. That ramp uses the
  // acceleration slot of the plan but needs the deceleration time.
  plan.accTime = RampTime(plan.entryMode == kEntryDecelerate ? k.decTime : k.accTime);
  plan.decTime = RampTime(k.decTime);
  plan.previousCommand = plan.currentCommand;
  plan.currentCommand = command;
  IpoCommand& c = plan.currentCommand;
  const int naxes = k.geometry.naxes;
  const double* start = k.commandStart.program;
  if (k.relativeCommand == 1)
    for (int axis = 0; axis < naxes; ++axis) c.target[axis] += start[axis];
  if (c.speed > k.geometry.groupMaxSpeed) c.speed = k.geometry.groupMaxSpeed;
  for (int axis = 0; axis < naxes; ++axis) helix.endDelta[axis] = c.target[axis] - start[axis];

  double a[3];
  HelixAxisVector(k, a);
  const int along = k.helixAxis;
  for (int i = 0; i < 3; ++i) {
    helix.axis[i] = a[i];
    helix.centre[i] = c.centre[i];
  }
  double u[3]{};
  // The component along the helix axis is dropped, so the radius is the distance to the axis
  // within the plane, whatever height the centre was given at.
  for (int i = 0; i < 3 && i < naxes; ++i) u[i] = i == along ? 0.0 : helix.centre[i] - start[i];
  helix.radius = VectorLength(u);
  // The tolerance alone lets a zero radius through when no axis of X, Y, Z is mapped.
  if (helix.radius < k.pulseDiagonal.Load() || !(helix.radius > 0.0)) return -1;
  VectorNormalize(u, u);
  double v[3];
  VectorCross(v, u, a);
  VectorNormalize(v, v);
  for (int i = 0; i < 3; ++i) {
    helix.toCentre[i] = u[i];
    helix.sweep[i] = v[i];
  }

  // Without axial travel or pitch there is no angle to turn through.
  const double total = std::fabs(helix.endDelta[along]) * 2.0 * std::numbers::pi / std::fabs(c.helixPitch);
  // A zero pitch gives infinity, or not a number if the travel is zero too, and both are refused
  // here. A travel of 30 at pitch 10 gives three turns, about 18.85 radians.
  if (!(total > 0.0) || !std::isfinite(total)) return -1;
  helix.totalAngle = total;
  helix.pitch = c.helixPitch;
  plan.length = total * helix.radius;
  // Travel per radian rather than per unit of path, since HelixDisplacement multiplies it by the
  // angle.
  for (int axis = 3; axis < naxes; ++axis) plan.direction[axis] = helix.endDelta[axis] / total;
  // The speed is the speed on the circle; the axial and the other axes run
  // their share of the circle's length.
  double factor[kAxes]{};
  // The tangent swings between the two in-plane vectors, so an axis's largest share of the path
  // speed in a turn is the root of both components squared. The entry along the helix axis is
  // replaced next.
  for (int i = 0; i < 3; ++i) factor[i] = std::hypot(u[i], v[i]);
  factor[along] = helix.endDelta[along] / plan.length;
  for (int axis = 3; axis < naxes; ++axis) factor[axis] = helix.endDelta[axis] / plan.length;
  c.speed = CapToPulseWord(k.geometry, factor, c.speed);
  return FitSpeedProfile(plan, std::fabs(plan.length), c.speed, k.geometry.period) ? 0 : -1;
}

void HelixDisplacement(GroupKernel& k, double segmentAngle, double out[6]) {
  HelixPlan& helix = k.helix;
  helix.angle = segmentAngle + k.arcStartAngle;
  const int spatial = k.geometry.naxes < 3 ? k.geometry.naxes : 3;
  CircleDisplacement(helix.radius, helix.angle, helix.toCentre, helix.sweep, spatial, out);
  out[k.helixAxis] = helix.pitch * helix.angle / (2.0 * std::numbers::pi);
  for (int axis = 3; axis < k.geometry.naxes; ++axis) out[axis] = k.plan.direction[axis] * helix.angle;
}

std::int32_t InterpolateHelix(GroupKernel& k) {
  if (k.phase == kPhasePlan) {
    BeginPathCommand(k);
    k.helix.angle = 0.0;
    k.arcStartAngle = 0.0;
    if (k.plan.startFromRest == 1) TakeNewPathCommand(k);
    const IpoCommand command = k.savedCommand;
    if (!(command.speed > 0.0)) {  // as a line or arc: done at once, without motion and without error
      k.commandDone = 1;
      return -1;
    }
    if (PlanHelix(k, command) != 0) return RefuseCommand(k, kCannotPlanHelix);
    MarkCommandStarted(k);
  }

  const std::int32_t result = NextPathSegment(k, PathKind::kHelix);
  // A segment counts its distance from zero, so the angle reached so far becomes its offset. The
  // base position stays the command's start because the circle is evaluated at the full angle.
  if (k.segmentState == kAccStart || k.segmentState == kConstStart || k.segmentState == kDecStart) {
    k.segmentStart = k.commandStart;
    k.arcStartAngle = k.helix.angle;
  }
  if (result == kResultEnd) {
    FinishPathAtTarget(k);
    TrackSpatialSpeed(k);
    return -1;
  }
  double displacement[kAxes]{};
  HelixDisplacement(k, RunSegment(k, result, k.segment) / k.helix.radius, displacement);
  ApplyPathDisplacement(k, displacement, kProgramCoordinates);
  OutputHook(k, k.outputPosition.program, k.outputPosition.machine);
  TrackSpatialSpeed(k);
  return result;
}

}  // namespace qmx
