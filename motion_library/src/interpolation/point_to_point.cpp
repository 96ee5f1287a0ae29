/*
 * Moves each axis to its target on its own speed profile, so the axes start together but may
 * arrive at different times. A command is planned when all axes are back in the plan phase; after
 * that each axis has its own sequencer, phase, segment state and result. An axis that arrives is
 * put on its target and left out of later cycles, and the command is done once the last one has
 * arrived. Speeds are measured after the axes have been output, and they are the start speeds of
 * constant parts and replans.
 */
#include "point_to_point.h"

#include <cmath>

#include "command_steps.h"
#include "interpolation_helpers.h"
#include "path_sequencer.h"
#include "profile_codes.h"
#include "speed_fit.h"

namespace qmx {
namespace {

void Enter(GroupKernel& k, int axis, std::int32_t phase, std::int32_t state) {
  k.axisPhase[axis] = phase;
  k.axisSegmentState[axis] = state;
}

void LeaveFirstRamp(GroupKernel& k, int axis) {
  if (k.axisPlans[axis].hasConstPhase) {
    Enter(k, axis, kPhaseConstant, kConstStart);
  } else {
    Enter(k, axis, kPhaseFinalDeceleration, kDecStart);
  }
}

// An axis returns to the plan phase as soon as it arrives, so one axis in that phase says nothing
// about the group; a new command has to wait for all of them.
bool EveryAxisPlans(const GroupKernel& k) {
  for (int axis = 0; axis < k.geometry.naxes; ++axis)
    if (k.axisPhase[axis] != kPhasePlan) return false;
  return true;
}

bool EveryAxisArrived(const GroupKernel& k) {
  for (int axis = 0; axis < k.geometry.naxes; ++axis)
    if (k.axisResults[axis] != kResultArrived) return false;
  return true;
}

// The previous output is set as well, so no difference to the current output is left on this axis.
void PutAxisOnTarget(GroupKernel& k, int axis) {
  const double target = k.axisPlans[axis].currentCommand.target[axis];
  for (PositionSet* set : {&k.nominalPosition, &k.outputPosition, &k.previousOutput}) {
    set->machine[axis] = target;
    set->program[axis] = target;
  }
}

}  // namespace

int PlanPointToPoint(GroupKernel& k, const IpoCommand& command) {
  double ratio = command.speed;
  // Written as a negation so that a ratio that is not a number is turned away too.
  if (!(ratio > 0.0)) return 1;
  if (ratio > 100.0) ratio = 100.0;
  const double r = ratio * 0.01;
  const int naxes = k.geometry.naxes;
  bool moves = false;
  for (int axis = 0; axis < naxes; ++axis) {
    PathPlan& p = k.axisPlans[axis];
    p.previousCommand = p.currentCommand;
    p.currentCommand = command;
    if (k.relativeCommand == 1) p.currentCommand.target[axis] += k.commandStart.machine[axis];
    p.accTime = RampTime(p.entryMode == kEntryDecelerate ? k.axisDecTime[axis] : k.axisAccTime[axis]);
    p.decTime = RampTime(k.axisDecTime[axis]);
    const double delta = p.currentCommand.target[axis] - k.commandStart.machine[axis];
    // The length is signed, while the fit below takes its absolute value and the direction carries
    // the sign as 1, -1 or 0.
    p.length = delta;
    for (double& d : p.direction) d = 0.0;
    p.direction[axis] = delta > 0.0 ? 1.0 : (delta < 0.0 ? -1.0 : 0.0);
    moves = moves || delta != 0.0;
  }
  // Tested after the loop, so by then the command and ramp times have been stored in the plans of
  // all axes in use.
  if (!moves) return 2;
  for (int axis = 0; axis < naxes; ++axis) {
    PathPlan& p = k.axisPlans[axis];
    // The ratio scales each axis's own maximum: at ratio 50 and a maximum of 200 an axis cruises
    // at up to 100, however long the others take.
    if (!FitSpeedProfile(p, std::fabs(p.length), r * k.geometry.axisMaxSpeed[axis], k.geometry.period)) return -1;
  }
  return 0;
}

std::int32_t SequenceAxisSegments(GroupKernel& k, int axis) {
  PathPlan& p = k.axisPlans[axis];
  SegmentArgs& a = k.axisSegments[axis];
  // These are references on purpose: Enter changes the arrays behind them, so the tests further
  // down see the new phase. A ramp that is done can thus pass into the constant part or the final
  // deceleration within the same cycle.
  const std::int32_t& phase = k.axisPhase[axis];
  const std::int32_t& state = k.axisSegmentState[axis];
  std::int32_t result = kResultAcceleration;
  if (phase == kPhasePlan) {
    if (p.entryMode == kEntryDecelerate) {
      Enter(k, axis, kPhaseInitialDeceleration, kDecStart);
      p.entryMode = kEntryAccelerate;
    } else {
      Enter(k, axis, kPhaseAcceleration, kAccStart);
    }
  }
  // The first ramp: an acceleration, or, after a replan, a deceleration from
  // the present speed down to the cruise speed.
  if (phase == kPhaseAcceleration || phase == kPhaseInitialDeceleration) {
    const bool slowing = phase == kPhaseInitialDeceleration;
    result = slowing ? kResultDeceleration : kResultAcceleration;
    if (state == (slowing ? kDecStart : kAccStart)) {
      FillFirstRamp(a, p, slowing);
    } else if (state == (slowing ? kDecDone : kAccDone)) {
      LeaveFirstRamp(k, axis);
    }
  }
  if (phase == kPhaseConstant) {
    result = kResultConstant;
    if (state == kConstStart) {
      FillConstant(a, p);
    } else if (state == kConstDone) {
      Enter(k, axis, kPhaseFinalDeceleration, kDecStart);
    }
  }
  if (phase == kPhaseFinalDeceleration) {
    if (state == kDecStart) {
      FillFinalDeceleration(a, p);
    } else if (state == kDecDone) {
      // The phase alone goes back to plan; the segment state keeps its finished value.
      Enter(k, axis, kPhasePlan, state);
      return kResultEnd;
    }
    return kResultDeceleration;
  }
  return result;
}

std::int32_t InterpolatePointToPoint(GroupKernel& k) {
  const int naxes = k.geometry.naxes;
  if (EveryAxisPlans(k)) {
    k.commandStart = k.nominalPosition;
    for (int axis = 0; axis < naxes; ++axis) {
      k.axisTravelled[axis] = 0.0;
      // This also clears the arrived marks of the last command, which would make the loop below
      // skip the axes.
      k.axisResults[axis] = kResultAcceleration;
    }
    // The flag of axis 0 stands for the whole group. If it is not set, the saved command is
    // planned again with the measured start speeds kept.
    if (k.axisPlans[0].startFromRest == 1) {
      for (PathPlan& p : k.axisPlans) {
        p.startSpeed = 0.0;
        p.entryMode = kEntryAccelerate;
        p.startFromRest = 0;
      }
      TakeNewAxisCommand(k);
    }
    const IpoCommand command = k.savedCommand;
    if (PlanPointToPoint(k, command) != 0) {
      k.commandDone = 1;
      return -1;
    }
    MarkCommandStarted(k);
  }

  // Taken before any axis moves, so the steps measured at the end cover this cycle's output.
  k.previousOutput = k.outputPosition;
  for (int axis = 0; axis < naxes; ++axis) {
    // An arrived axis is in the plan phase again, and sequencing it would start its old profile a
    // second time.
    if (k.axisResults[axis] == kResultArrived) continue;
    const std::int32_t result = SequenceAxisSegments(k, axis);
    k.axisResults[axis] = result;
    const std::int32_t state = k.axisSegmentState[axis];
    // A state still at its start means the generator has not run yet, so the present position
    // becomes the base for the new segment's distance.
    if (state == kAccStart || state == kConstStart || state == kDecStart)
      k.segmentStart.machine[axis] = k.nominalPosition.machine[axis];
    if (result == kResultEnd) {
      PutAxisOnTarget(k, axis);
      k.axisResults[axis] = kResultArrived;
      continue;
    }
    const double moved = AxisDisplacement(k, RunSegment(k, result, k.axisSegments[axis], axis), axis);
    ApplyAxisDisplacement(k, moved, kMachineCoordinates, axis);
    AxisInputHook(k, k.outputPosition.machine, k.outputPosition.program);
  }
  if (EveryAxisArrived(k)) {
    k.commandDone = 1;
    for (int axis = 0; axis < naxes; ++axis) k.axisPlans[axis].previousCommand = k.axisPlans[axis].currentCommand;
    MarkCommandFinished(k);
  }
  TrackAxisSpeeds(k);
  // This is the result of axis 0, which may have arrived while others still move; commandDone
  // tells when the whole command has ended.
  return k.axisResults[0];
}

void TrackAxisSpeeds(GroupKernel& k) {
  double d[kAxes];
  MeasureAxisSteps(k, true, d);
  for (int axis = 0; axis < k.geometry.naxes; ++axis) {
    // The factor turns milliseconds into seconds: a step of 0.4 in a period of 8 gives a speed of
    // 50.
    k.axisPlans[axis].startSpeed = std::fabs(d[axis]) / (k.geometry.period * 0.001);
    k.axisTravelled[axis] += d[axis];
  }
}

}  // namespace qmx
