/*
 * Brings a moving group to rest, one cycle per call. While stopSetupPending is 1, the call first
 * turns the segment in progress into a deceleration that fits it; each call then steps that ramp
 * and adds its distance to the stored segment start. When the ramp is over the group is held, and
 * if it was the command's own final ramp the command ends on its targets too. Paths and jogs share
 * one ramp for the whole group, while a point-to-point move has a plan, segment and result for
 * each axis and holds once they have all stopped.
 */
#include "decelerate_to_stop.h"

#include "arc.h"
#include "command_steps.h"
#include "helix.h"
#include "interpolation_helpers.h"
#include "jog.h"
#include "kernel.h"
#include "line.h"
#include "path_sequencer.h"
#include "point_to_point.h"
#include "profile_codes.h"
#include "segment_generators.h"

namespace qmx {
namespace {

// commandDone is left alone here, which is what separates a stop in mid command from one that ends
// it.
void HoldGroup(GroupKernel& k) {
  SetGroupState(k, kGroupHeld);
  MarkCommandFinished(k);
}

// A ramp cut short, the acceleration or the initial deceleration of a
// replanned command: a straight ramp from the present speed to rest over the
// whole deceleration time. Only that keeps the stop within the ramps' rate;
// the time left of an initial deceleration may be next to nothing.
void StopFromPresentSpeed(SegmentArgs& a, const PathPlan& plan, std::int32_t& state) {
  state = kDecStart;
  a.decTime = plan.decTime;
  // The mean speed of a straight ramp to rest is half its start speed, and the time is in
  // milliseconds, hence 2000: from speed 100 over 500 ms the stop takes 25.
  a.distance = plan.startSpeed * a.decTime / 2000.0;
}

void SetUpPathStop(GroupKernel& k, PathKind kind) {
  PathPlan& plan = k.plan;
  SegmentArgs& a = k.segment;
  k.stopSetupPending = 0;
  k.stopEndsCommand = 0;
  a.speed = 0.0;
  a.decShape = plan.decShape;
  const double rampTime = kind == PathKind::kJog ? plan.decTime : k.decTime;
  switch (k.interpolationResult) {
    case kResultAcceleration:
      StopFromPresentSpeed(a, plan, k.segmentState);
      break;
    case kResultConstant:
      // A constant segment that has just run out would be followed by the final deceleration
      // anyway, so this stop lands on the target. Cut short earlier, it ends before the target and
      // the command stays open.
      if (k.segmentState == kConstDone) k.stopEndsCommand = 1;
      k.segmentState = kDecStart;
      a.decTime = rampTime;
      a.distance = plan.decDistance;
      break;
    case kResultDeceleration:
      if (k.phase == kPhaseInitialDeceleration) {
        StopFromPresentSpeed(a, plan, k.segmentState);
      } else {  // the final deceleration runs on and ends the command
        // The segment state is not reset here: a final ramp already under way continues from its
        // own clock and start instead of beginning again.
        k.stopEndsCommand = 1;
        a.decTime = rampTime;
        a.distance = plan.decDistance;
      }
      break;
    default:
      break;
  }
  k.interpolationResult = kResultDeceleration;
  // A ramp already in progress keeps its segment start and start angle. Moving them to the present
  // position would count the distance it has already covered twice.
  if (k.segmentState != kDecStart) return;
  if (kind == PathKind::kLine || kind == PathKind::kJog) {
    k.segmentStart = k.nominalPosition;
  } else {
    // Displacements on an arc are measured from the command's start point, not from where the stop
    // begins, so the angle already reached becomes the offset. An arc of radius 50 stopped at 0.8
    // rad with 10 still to travel adds 0.2 and ends at 1.0 rad.
    k.segmentStart = k.commandStart;
    k.arcStartAngle = kind == PathKind::kArc ? k.arc.angle : k.helix.angle;
  }
}

void ApplyStopDistance(GroupKernel& k, PathKind kind, double distance) {
  double displacement[kAxes]{};
  switch (kind) {
    case PathKind::kLine:
    case PathKind::kJog:
      LineDisplacement(k, distance, displacement);
      break;
    case PathKind::kArc:
      ArcDisplacement(k, distance / k.arc.radius, displacement);
      break;
    case PathKind::kHelix:
      HelixDisplacement(k, distance / k.helix.radius, displacement);
      break;
  }
  if (kind == PathKind::kJog) {
    // A jog is planned in machine coordinates and the other paths in program coordinates; the
    // displacement goes into the planned set first, because the hook derives the other set from
    // it.
    ApplyPathDisplacement(k, displacement, kMachineCoordinates);
    AxisInputHook(k, k.outputPosition.machine, k.outputPosition.program);
  } else {
    ApplyPathDisplacement(k, displacement, kProgramCoordinates);
    OutputHook(k, k.outputPosition.program, k.outputPosition.machine);
  }
}

// A stop that ends the command puts the nominal position onto the targets
// with the output, so that the next command starts where the output stands.
void StopPath(GroupKernel& k, PathKind kind) {
  // This has to come before the set-up, which chooses its ramp by the result. A planned following
  // command has completed its acceleration by the end of the blend, so its full decDistance
  // applies.
  if (k.segmentState == kBlendOver) k.interpolationResult = kResultConstant;  // a blend has just ended
  if (k.stopSetupPending == 1) SetUpPathStop(k, kind);

  const SegmentArgs& a = k.segment;
  double distance = 0.0;
  DecSegmentStep(k, distance, 0.0, a.distance, a.decTime, a.decShape, k.geometry.period);
  ApplyStopDistance(k, kind, distance);
  if (k.segmentState != kDecDone) return;

  HoldGroup(k);
  if (k.stopEndsCommand == 1) {
    k.stopEndsCommand = 0;
    if (kind == PathKind::kJog) {
      FinishJogAtTarget(k);
    } else {
      FinishPathAtTarget(k);
    }
  }
  // With both positions equal, the speed tracking that follows in the same cycle finds no step,
  // and for an arc or helix it stores a start speed of 0.
  k.previousOutput = k.outputPosition;
  if (kind == PathKind::kJog) {
    AxisInputHook(k, k.nominalPosition.machine, k.nominalPosition.program);
  } else {
    OutputHook(k, k.nominalPosition.program, k.nominalPosition.machine);
  }
}

void SetUpPointToPointStop(GroupKernel& k) {
  k.stopSetupPending = 0;
  // Counts the axes whose stop coincides with their target. If five of six axes have arrived and
  // the sixth is halted in mid travel, the count is 5 and the command is not ended.
  k.axesAtEnd = 0;
  for (int axis = 0; axis < k.geometry.naxes; ++axis) {
    PathPlan& p = k.axisPlans[axis];
    SegmentArgs& a = k.axisSegments[axis];
    std::int32_t& state = k.axisSegmentState[axis];
    a.speed = 0.0;
    a.decShape = p.decShape;
    switch (k.axisResults[axis]) {
      case kResultAcceleration:
        StopFromPresentSpeed(a, p, state);
        break;
      case kResultConstant:
        if (state == kConstDone) ++k.axesAtEnd;
        state = kDecStart;
        a.decTime = k.axisDecTime[axis];
        a.distance = p.decDistance;
        break;
      case kResultDeceleration:
        if (k.axisPhase[axis] == kPhaseInitialDeceleration) {
          StopFromPresentSpeed(a, p, state);
        } else {
          ++k.axesAtEnd;
          a.decTime = k.axisDecTime[axis];
          a.distance = p.decDistance;
        }
        break;
      case kResultArrived:
        ++k.axesAtEnd;
        // Skips the result written below, which would otherwise set an axis at rest decelerating
        // again.
        continue;
      default:
        break;
    }
    k.axisResults[axis] = kResultDeceleration;
    if (state == kDecStart) k.segmentStart.machine[axis] = k.nominalPosition.machine[axis];
  }
}

void StopPointToPoint(GroupKernel& k) {
  if (k.stopSetupPending == 1) SetUpPointToPointStop(k);
  const int naxes = k.geometry.naxes;
  // Saved before the loop moves the first axis, so that the difference to the new output covers
  // the whole cycle.
  k.previousOutput = k.outputPosition;
  bool allStopped = true;
  for (int axis = 0; axis < naxes; ++axis) {
    // An arrived axis does not clear allStopped, nor does one that finishes in this cycle, so the
    // group is held in the same cycle in which its last axis comes to rest.
    if (k.axisResults[axis] == kResultArrived) continue;
    const SegmentArgs& a = k.axisSegments[axis];
    double distance = 0.0;
    AxisDecSegmentStep(k, distance, 0.0, a.distance, a.decTime, a.decShape, axis);
    ApplyAxisDisplacement(k, AxisDisplacement(k, distance, axis), kMachineCoordinates, axis);
    AxisInputHook(k, k.outputPosition.machine, k.outputPosition.program);
    if (k.axisSegmentState[axis] == kDecDone) {
      k.axisResults[axis] = kResultArrived;
      k.previousOutput.machine[axis] = k.outputPosition.machine[axis];
    } else {
      allStopped = false;
    }
  }
  if (allStopped) {
    HoldGroup(k);
    if (k.axesAtEnd == naxes) {
      for (int axis = 0; axis < naxes; ++axis) {
        PathPlan& p = k.axisPlans[axis];
        p.previousCommand = p.currentCommand;
        // Writing the targets themselves removes any rounding left by the ramps, and nominal and
        // output positions agree for the next command's start.
        k.nominalPosition.machine[axis] = k.outputPosition.machine[axis] = p.currentCommand.target[axis];
      }
      AxisInputHook(k, k.outputPosition.machine, k.outputPosition.program);
      k.commandDone = 1;
    }
  }
  AxisInputHook(k, k.nominalPosition.machine, k.nominalPosition.program);
}

}  // namespace

void DecelerateToStop(GroupKernel& k, std::uint16_t code) {
  // Between two commands (one done, the next still queued) there is nothing
  // to decelerate; running a finished profile on would move the axes.
  if (k.commandDone == 1 || !IsMotionCode(code)) {
    HoldGroup(k);
    return;
  }
  switch (code) {
    case kCodeJog:
      // The stop runs before the speed tracking here and in the other cases, since the tracking
      // needs the positions this cycle has just written.
      StopPath(k, PathKind::kJog);
      TrackJogSpeed(k);
      break;
    case kCodePointToPoint:
      StopPointToPoint(k);
      TrackAxisSpeeds(k);
      break;
    case kCodeLine:
      StopPath(k, PathKind::kLine);
      TrackPathSpeed(k, k.geometry.period);
      break;
    case kCodeArc:
      StopPath(k, PathKind::kArc);
      TrackSpatialSpeed(k);
      break;
    // Codes that are not motion codes were turned away above, so whatever motion code is left is
    // run as a helix.
    default:
      StopPath(k, PathKind::kHelix);
      TrackSpatialSpeed(k);
      break;
  }
}

}  // namespace qmx
