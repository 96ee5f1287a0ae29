// One interpolation cycle of a group: serve its requests, fetch, run the
// command's interpolator or the effect of a non-motion code, then scale the
// new position, check it against the soft limits and stage the pulse entry.
#include "helix.h"
#include "interpolation_helpers.h"
#include "interpolators.h"
#include "kernel.h"
#include "lookups.h"
#include "position_checks.h"
#include "queues.h"

namespace qmx {
namespace {

// A dwell keeps its remaining time in milliseconds in `currentCommand.speed` and counts it down by
// one period for each empty pulse record the queue accepts. With a period of 0.002 s, a dwell of 5
// ms goes 5, 3, 1, -1 and is done at the third record. When the push fails the time stands still,
// so the dwell is measured in queued records, not in calls.
void RunDwell(GroupKernel& k) {
  if (PushPulseRecord(k.group, PulseRecord{})) {
    k.currentCommand.speed -= State().periodSeconds * 1000.0;
    if (k.currentCommand.speed <= 0.0) k.commandDone = 1;
  }
  // The dwell has pushed its own record, so OutputStep must not stage another one for this cycle.
  k.outputPending = 0;
}

void FinishSwitch(GroupKernel& k) {
  k.commandDone = 1;
  k.outputPending = 0;
}

// A resume after a hold replans the command from where the stop left it.
void Resume(GroupKernel& k) {
  k.stopSetupPending = 1;
  if (k.currentCommand.code == kCodePointToPoint) {
    // Point-to-point keeps a phase for each axis, while the other commands share the single
    // `phase`.
    for (std::int32_t& phase : k.axisPhase) phase = kPhasePlan;
  } else {
    k.phase = kPhasePlan;
  }
  if (k.commandDone == 1) return;
  // The targets are taken over from the plan and the relative flag is dropped in the saved command
  // before it becomes the current one. Otherwise the replan would apply the relative distance
  // again from the place of the stop.
  if (k.relativeCommand == 1) {
    if (k.currentCommand.code == kCodePointToPoint) {
      for (int axis = 0; axis < kAxes; ++axis)
        k.savedCommand.target[axis] = k.axisPlans[axis].currentCommand.target[axis];
    } else {
      k.savedCommand = k.plan.currentCommand;
    }
    k.relativeCommand = 0;
    k.savedCommand.relative = 0;
    k.currentCommand = k.savedCommand;
  }
  k.outputPending = 0;
}

// Runs one code and leaves in `outputPending` whether a new position waits for OutputStep. A
// motion code may withhold it through its interpolator's result.
void RunCode(GroupKernel& k, std::uint16_t code) {
  Interpolators& ip = ActiveInterpolators();
  switch (code) {
    case kCodeJog:
      k.interpolationResult = ip.Jog(k);
      k.outputPending = k.interpolationResult != -1;
      break;
    case kCodePointToPoint:
      ip.PointToPoint(k);
      k.interpolationResult = k.axisResults[0];
      k.outputPending = 1;
      break;
    case kCodeLine:
      k.interpolationResult = ip.Line(k);
      k.outputPending = 1;
      break;
    case kCodeArc:
      k.interpolationResult = ip.Arc(k);
      // Result 1 also withholds the output but is no error; kGeometryError alone reaches the error
      // slot.
      k.outputPending = k.interpolationResult != 1 && k.interpolationResult != kGeometryError;
      if (k.interpolationResult == kGeometryError) k.interpolationError.Store(kGeometryError);
      break;
    case kCodeHelix:
      k.interpolationResult = ip.Helix(k);
      k.outputPending = k.interpolationResult != kCannotPlanHelix;
      // The helix planner's own result is translated, so callers see the same error code as for an
      // arc.
      if (k.interpolationResult == kCannotPlanHelix) k.interpolationError.Store(kGeometryError);
      break;
    case kCodeDwell:
      RunDwell(k);
      break;
    case kCodeBlendOn:
    case kCodeBlendOff:
      k.blendOn = code == kCodeBlendOn;
      k.plan.blendFlag = static_cast<std::uint8_t>(k.blendOn);
      FinishSwitch(k);
      break;
    case kCodeInPosOn:
    case kCodeInPosOff:
      FinishSwitch(k);
      SetInPositionCheck(code == kCodeInPosOn, k.group);
      break;
    case kCodeReinit:
      // The group is set up again with the period, axis count and speed limit that its geometry
      // already holds.
      GeometryInit(k.group, k.geometry.period, k.geometry.naxes, k.geometry.groupMaxSpeed);
      MotionStateInit(k.group);
      break;
    case kCodeResume:
      Resume(k);
      break;
    case kCodeDecelerateToHold:
      // The second argument is the code of the interrupted command, which differs from the `code`
      // that led here.
      ip.DecelerateToStop(k, k.currentCommand.code);
      k.outputPending = 1;
      break;
    case kCodeAbortHeld:
      k.phase = kPhasePlan;
      if (k.currentCommand.code == kCodePointToPoint)
        for (std::int32_t& phase : k.axisPhase) phase = kPhasePlan;
      FinishSwitch(k);
      break;
    case kCodeNothing:
      k.outputPending = 0;
      break;
    default:  // an aborted record, or a code without a meaning
      FinishSwitch(k);
      break;
  }
}

// Scales the new position, lets the soft limits refuse it, and stages the
// increments; true when increments were staged.
bool OutputStep(GroupKernel& k) {
  ScaleToPulses(k, k.outputPosition.machine, k.outputPosition.pulses);
  const std::uint8_t refused = SoftLimitCheck(k, k.previousOutput.machine, k.outputPosition.machine);
  if (refused != 0) {
    k.interpolationError.Store(refused);
    // Both positions fall back to the last accepted output, so the next step does not start from
    // the refused one. The stored error also keeps InterpolateGroupCycle from pushing the entry.
    k.outputPosition = k.previousOutput;
    k.nominalPosition = k.previousOutput;
    return false;
  }
  PulseIncrements(k, k.pulseEntry);
  return true;
}

}  // namespace

void InterpolateGroupCycle(int group) {
  LibraryState& s = State();
  if (!s.kernelReady.Load()) return;
  GroupKernel& k = s.kernel[group];
  // Requests are served before the fetch, so an abort or a new override already applies to the
  // command run in this cycle.
  if (TakeRequest(k.abortRequest)) AbortGroup(k);
  if (TakeRequest(k.overrideRequest)) OverrideRequest(k, k.overrideCode.Load());
  if (TakeRequest(k.shortenRequest)) ShortenDeceleration(k, k.shortenMs.Load());

  RunCode(k, FetchNextCommand(k));

  const bool staged = k.outputPending == 1 && OutputStep(k);
  // A failed push leaves kRetry behind, which lets a later cycle push `pulseEntry` even if it
  // staged nothing itself. An error, or an abort raised since the request was taken above, holds
  // the entry back.
  if (k.interpolationError.Load() == 0 && k.abortRequest.Load() != kRaised && (staged || k.pushRetry == PushRetry::kRetry))
    k.pushRetry = PushPulseRecord(group, k.pulseEntry) ? PushRetry::kNone : PushRetry::kRetry;

  k.pathSpeed.Store(k.plan.startSpeed);
}

}  // namespace qmx
