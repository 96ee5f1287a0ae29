// The fetch: what a group does in this pass.
//
// One-shot group requests are taken with an exchange, and only in the states
// that act on them, so a request raised while the fetch runs is never lowered
// unseen: an abort or a queue reset that the present state cannot serve stays
// raised for the next pass. A hold while idle or held and a continue while not
// held have no meaning and are dropped.
#include "interpolators.h"
#include "kernel.h"
#include "lookups.h"
#include "position_checks.h"
#include "profile_codes.h"
#include "queues.h"

namespace qmx {
namespace {

bool Take(Shared<std::uint8_t>& request) { return TakeRequest(request); }

void DropMeaningless(GroupKernel& k, bool hold, bool cont) {
  if (hold) k.holdRequest.Store(0);
  if (cont) k.continueRequest.Store(0);
}

// Loads the next queued command into the current record; false when the queue is empty.
bool LoadNextCommand(GroupKernel& k) {
  const int g = k.group;
  std::int32_t savedSigns[3];
  for (int i = 0; i < 3; ++i) savedSigns[i] = k.currentCommand.normalSign[i];
  if (!PopCommand(g, k.currentCommand, true)) return false;
  if (k.keepNormalSigns.Load() != 0 && k.keepNormalSigns.Exchange(0) != 0 && k.currentCommand.plane == QMX_PLANE_SPACE) {
    for (int i = 0; i < 3; ++i) k.currentCommand.normalSign[i] = savedSigns[i];
  }
  ApplyCommandProfile(k, k.currentCommand);
  SetInPositionTargets(g, false);
  k.plan.startFromRest = 1;
  for (PathPlan& p : k.axisPlans) p.startFromRest = 1;
  k.newCommand = 1;
  k.stopSetupPending = 1;
  k.commandDone = 0;
  return true;
}

}  // namespace

std::uint16_t FetchNextCommand(GroupKernel& k) {
  const int g = k.group;
  if (Take(k.errorClearRequest) && k.interpolationError.Load() != 0) k.interpolationError.Store(0);
  if (k.interpolationError.Load() >= kOverTravelError) {
    // A group stopped by an interpolation error runs nothing until the error is
    // cleared; with nothing left to run it stands idle, so it reads stopped.
    if (k.state.Load() == kGroupRunning && k.commandDone == 1 && CommandCount(g) == 0) k.state.Store(kGroupIdle);
    return kCodeNothing;
  }
  if (k.pushRetry == PushRetry::kRetry) return kCodeNothing;
  if ((k.statusBits.Load() & kStatusCommandFinished) && IsMotionCode(k.currentCommand.code) && InPositionEnabled(g) &&
      !AllInPosition(g))
    return kCodeNothing;  // the next command waits for the axes to settle

  GroupState state = k.state.Load();
  if (state == kGroupIdle) {
    if (Take(k.queueResetRequest)) return kCodeReinit;
    if (CommandCount(g) > 0) {
      k.state.Store(kGroupRunning);
      state = kGroupRunning;
    } else {
      DropMeaningless(k, true, true);
      return kCodeNothing;
    }
  }

  switch (state) {
    case kGroupRunning: {
      if (Take(k.queueResetRequest)) return kCodeReinit;
      // A blend whose following command is still queued fetches it first, so
      // that a hold waits for the blend's end with that command current.
      const bool blendFetchPending = k.segmentState == kBlending && k.commandDone == 1;
      const bool hold = !blendFetchPending && Take(k.holdRequest);
      DropMeaningless(k, false, true);
      const bool done = k.commandDone == 1;
      if (hold && (!done || CommandCount(g) > 0)) {
        k.state.Store(kGroupHolding);
        ClearGroupRequests(k);
      } else if (done) {
        if (!k.blendOn && PulsesPending(g)) return kCodeNothing;  // the last output goes first
        if (!LoadNextCommand(k)) {
          k.state.Store(kGroupIdle);
          k.takeLengths = 1;
          return kCodeNothing;
        }
      }
      return k.currentCommand.code;
    }
    case kGroupHeld: {
      if (Take(k.queueResetRequest)) return kCodeReinit;
      DropMeaningless(k, true, false);
      if (Take(k.abortRequest)) {
        k.state.Store(kGroupRunning);
        ClearGroupRequests(k);
        return kCodeAbortHeld;
      }
      if (Take(k.continueRequest)) {
        k.state.Store(kGroupRunning);
        SetInPositionTargets(g, false);
        ClearGroupRequests(k);
        return kCodeResume;
      }
      return kCodeNothing;
    }
    case kGroupHolding:
      DropMeaningless(k, true, true);
      return k.segmentState == kBlending ? k.currentCommand.code : static_cast<std::uint16_t>(kCodeDecelerateToHold);
    default:
      return kCodeNothing;
  }
}

void ApplyCommandProfile(GroupKernel& k, const IpoCommand& record) {
  if (!IsMotionCode(record.code)) {
    k.takeLengths = 1;
    return;
  }
  const double period = State().interpolationPeriod.Load();
  if (record.code == kCodePointToPoint) {
    for (int axis = 0; axis < k.geometry.naxes; ++axis) {
      k.axisPlans[axis].accShape = record.accShape[axis];
      k.axisPlans[axis].decShape = record.decShape[axis];
      if (k.takeLengths) {
        k.axisAccSteps[axis] = record.accSteps[axis];
        k.axisDecSteps[axis] = record.decSteps[axis];
        k.axisAccTime[axis] = record.accSteps[axis] * period;
        k.axisDecTime[axis] = record.decSteps[axis] * period;
      }
    }
  } else {
    k.plan.accShape = record.accShape[0];
    k.plan.decShape = record.decShape[0];
    if (k.takeLengths) {
      k.accTime = record.accSteps[0] * period;
      k.decTime = record.decSteps[0] * period;
    }
  }
  if (k.blendOn) k.takeLengths = 0;
}

}  // namespace qmx
