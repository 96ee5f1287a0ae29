/*
 * Steers motion by raising request words that the cycle takes later. Hold, continue and abort with
 * deceleration return without waiting for the motion to change, whereas the reset helpers poll
 * until their request is taken and the state is idle. ResetMotion runs through the groups one by
 * one and resets the system last.
 */
#include "group_control.h"

#include "export_checks.h"
#include "kernel.h"
#include "motion_control.h"
#include "queues.h"
#include "waits.h"

namespace qmx {

std::int32_t HoldMotion(int group) {
  if (GroupHasError(group)) return QMX_FAILED;
  GroupKernel& k = State().kernel[group];
  switch (k.state.Load()) {
    // A group already holding gets the request again, which makes repeated calls harmless to the
    // caller: they return QMX_OK, as they do for a group that is idle or held.
    case kGroupRunning:
    case kGroupHolding:
      k.holdRequest.Store(kRaised);
      return QMX_OK;
    case kGroupIdle:
    case kGroupHeld:
      return QMX_OK;
    default:
      return QMX_CANNOT_HOLD;
  }
}

std::int32_t ContinueMotion(int group) {
  if (GroupHasError(group)) return QMX_FAILED;
  GroupKernel& k = State().kernel[group];
  // A group still slowing down in kGroupHolding is refused too, so a caller has to wait for the
  // held state before continuing.
  if (k.state.Load() != kGroupHeld) return QMX_NOT_HELD;
  k.continueRequest.Store(kRaised);
  return QMX_OK;
}

std::int32_t AbortMotionWithDeceleration(int group, double stopMs) {
  // Written as a negated comparison so that NaN also takes the immediate abort, along with zero
  // and negative times.
  if (!(stopMs > 0.0)) {
    AbortMotion(group);
    return QMX_OK;
  }
  switch (MotionStatus(group)) {
    case QMX_HELD:
      AbortMotion(group);
      return QMX_OK;
    case QMX_MOVING:
      // The shorter ramp is requested before the hold below, so that it is already in place when
      // the hold is taken.
      RequestShortenDeceleration(group, stopMs);
      break;
    case QMX_DWELLING:
      break;
    default:
      return QMX_OK;
  }
  HoldMotion(group);
  State().groups[group].abortWithDeceleration.Store(1);
  return QMX_OK;
}

namespace {

// Raises the group's queue reset and waits until the kernel took it and stands idle.
bool ReinitGroupAndWait(int group) {
  GroupKernel& k = State().kernel[group];
  k.queueResetRequest.Store(kRaised);
  for (int poll = 0, limit = PollLimit(); poll < limit; ++poll) {
    // Idle alone proves nothing, since the group may have been idle before the reset was taken;
    // the request must be gone as well.
    if (k.queueResetRequest.Load() != kRaised && k.state.Load() == kGroupIdle) return true;
    GroupWaitStep(group);
  }
  // One last look after the final wait step, or a reset that completed during that step would be
  // reported as a timeout.
  return k.queueResetRequest.Load() != kRaised && k.state.Load() == kGroupIdle;
}

// The system reset clears the card counters: the caller may go on only after
// the cycle has taken it, or a command queued next would lose its start.
bool ResetSystemAndWait() {
  LibraryState& s = State();
  s.resetRequest.Store(kRaised);
  for (int poll = 0, limit = PollLimit(); poll < limit; ++poll) {
    if (s.resetRequest.Load() != kRaised && s.systemState.Load() == kSysIdle) return true;
    ServiceWaitStep();
  }
  return s.resetRequest.Load() != kRaised && s.systemState.Load() == kSysIdle;
}

}  // namespace

std::int32_t ResetMotion() {
  LibraryState& s = State();
  for (int i = 0; i < s.groupCount; ++i) {
    const int g = s.groupList[i];
    s.groups[g].commandCounter.Store(0);
    FlushCommands(g);
    FlushPulses(g);
    // A timeout returns at once: later groups stay untouched and the system reset is never
    // requested.
    if (!ClearErrorAndWait(1, g) || !ClearErrorAndWait(0, g)) return QMX_TIMEOUT;
    if (!ReinitGroupAndWait(g)) return QMX_TIMEOUT;
    for (Shared<double>& target : s.groups[g].target) target.Store(0.0);
  }
  return ResetSystemAndWait() ? QMX_OK : QMX_TIMEOUT;
}

void ClearGroupError(int group) {
  LibraryState& s = State();
  if (GroupErrorCode(group) == 0) return;
  // Read before the clearing below, because the code decides whether the targets must be taken
  // from the reference positions. Over-travel codes span kAxes values from kOverTravelError, one
  // per axis.
  const int interpolation = s.kernel[group].interpolationError.Load();
  const bool overTravel = interpolation >= kOverTravelError && interpolation < kOverTravelError + kAxes;
  if (overTravel || s.groups[group].dispatchError.Load() == kDispatchInPositionTimeout) TargetsFromReference(group);
  if (CommandCount(group) > 0) AbortMotion(group);
  s.groups[group].errorSlot.Store(0);
  ClearErrorAndWait(1, group);
  ClearErrorAndWait(0, group);
}

}  // namespace qmx
