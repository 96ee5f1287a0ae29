/*
 * Brings the kernel up and down and resets each listed group in between. KernelStart sizes a
 * group's command queue, resets the group and raises kernelReady only when every listed group is
 * done; KernelRelease lowers the flag before it touches the queues. The order inside GroupInit
 * counts: ProfileDefaults copies the asked overrides and writes shapes into the plans, so both
 * must have been reset before it runs.
 */
#include <algorithm>
#include <cmath>

#include "conversions.h"
#include "kernel.h"
#include "lookups.h"
#include "queues.h"

namespace qmx {

bool KernelStart(double maxSpeed) {
  LibraryState& s = State();
  // A second start without a release fails, and so does a NaN speed, which the negated comparison
  // catches.
  if (s.kernelReady.Load() || !(maxSpeed > 0.0)) return false;
  s.periodSeconds = s.interpolationPeriod.Load() * 0.001;
  for (int i = 0; i < s.groupCount; ++i) {
    const int g = s.groupList[i];
    s.commandQueues[g].Resize(GetQueueSize(g));
    GroupInit(g, maxSpeed);
  }
  s.kernelReady.Store(1);
  return true;
}

void KernelRelease() {
  LibraryState& s = State();
  if (!s.kernelReady.Load()) return;
  s.kernelReady.Store(0);
  for (RingBuffer<IpoCommand>& queue : s.commandQueues) queue.Release();
}

void GroupInit(int group, double maxSpeed) {
  GroupKernel& k = State().kernel[group];
  k.askedFeedOverride.Store(100.0);
  k.askedPtpOverride.Store(100.0);
  k.overTravelMask.Store(0);
  k.plan = PathPlan{};
  k.arc = ArcPlan{};
  k.savedArc = ArcPlan{};
  k.helix = HelixPlan{};
  k.geometry = GroupGeometry{};
  for (PathPlan& p : k.axisPlans) p = PathPlan{};
  GeometryInit(group, State().interpolationPeriod.Load(), kAxes, maxSpeed);
  ProfileDefaults(group);
  MotionStateInit(group);
  PublishCurrentCommand(k);
}

void GeometryInit(int group, double period, int axes, double maxSpeed) {
  LibraryState& s = State();
  GroupKernel& k = s.kernel[group];
  GroupGeometry& geo = k.geometry;
  geo.naxes = static_cast<std::int8_t>(axes < kAxes ? axes : kAxes);
  geo.period = period;
  double diagonal = 0.0;
  for (int axis = 0; axis < kAxes; ++axis) {
    const int slot = AxisSlot(group, axis);
    // An axis without a slot gets limits too wide to bind and a scale of 1, so that divisions by
    // it stay defined. It adds nothing to the diagonal.
    if (slot < 0) {
      geo.pulsesPerUnit[axis] = 1.0;
      geo.axisMaxSpeed[axis] = 1.0;
      geo.wordSpeed[axis] = 1e300;
      geo.softMax[axis] = 1e300;
      geo.softMin[axis] = -1e300;
      continue;
    }
    const MACH_PARAM& r = s.axisRecords[slot];
    geo.pulsesPerUnit[axis] = PulsesPerUnit(r);
    // No planned speed may ask more pulses of a cycle than the card's word holds.
    const double pulsesPerCycle = period * 0.001 * geo.pulsesPerUnit[axis];
    // At 2 ms and 1000 pulses per unit a speed of 1 makes 2 pulses a cycle, so the cap is
    // kPlannedWordPulses / 2.
    geo.wordSpeed[axis] = pulsesPerCycle > 0.0 ? kPlannedWordPulses / pulsesPerCycle : 1e300;
    geo.axisMaxSpeed[axis] = std::min(AxisMaxSpeed(r), geo.wordSpeed[axis]);
    geo.softMax[axis] = r.dfHighLimit - r.dfHighLimitMargin;
    geo.softMin[axis] = r.dfLowimit + r.dfLowLimitMargin;
    if (axis < 3) diagonal += 1.0 / (geo.pulsesPerUnit[axis] * geo.pulsesPerUnit[axis]);
  }
  geo.groupMaxSpeed = maxSpeed;
  k.pulseDiagonal.Store(std::sqrt(diagonal));
}

void ProfileDefaults(int group) {
  GroupKernel& k = State().kernel[group];
  const double period = State().interpolationPeriod.Load();
  // Rounded up to whole cycles: a period of 7 ms gives 43 steps for the 300 ms, not 42.
  const std::int32_t steps = static_cast<std::int32_t>(std::ceil(300.0 / period));
  k.takeLengths = 1;
  k.blendOn = 0;
  k.plan.blendFlag = 0;
  k.feedOverride = k.askedFeedOverride.Load();
  k.ptpOverride = k.askedPtpOverride.Load();
  k.accTime = 300.0;
  k.decTime = 300.0;
  k.plan.accShape = 1;
  k.plan.decShape = 1;
  for (int axis = 0; axis < kAxes; ++axis) {
    k.axisAccTime[axis] = 300.0;
    k.axisDecTime[axis] = 300.0;
    k.axisAccSteps[axis] = steps;
    k.axisDecSteps[axis] = steps;
    k.axisPlans[axis].accShape = 1;
    k.axisPlans[axis].decShape = 1;
  }
}

void MotionStateInit(int group) {
  GroupKernel& k = State().kernel[group];
  for (PositionSet* set :
       {&k.nominalPosition, &k.outputPosition, &k.previousOutput, &k.segmentStart, &k.commandStart})
    *set = PositionSet{};
  k.queueResetRequest.Store(0);
  k.holdRequest.Store(0);
  k.continueRequest.Store(0);
  k.abortRequest.Store(0);
  k.errorClearRequest.Store(0);
  k.overrideRequest.Store(0);
  SetGroupStatusBits(k, kStatusCommandFinished, 0);
  k.state.Store(kGroupIdle);
  k.interpolationError.Store(0);
  k.outputPending = 0;
  k.pushRetry = PushRetry::kNone;
  k.phase = kPhasePlan;
  for (int axis = 0; axis < kAxes; ++axis) {
    k.axisPhase[axis] = kPhasePlan;
    // PulseIncrements subtracts this sum from the output position, so the two are reset together;
    // resetting only one would send the whole difference as a jump.
    k.sentPulses[axis] = 0;
    k.axisSpeed[axis].Store(0.0);
  }
  k.commandDone = 1;
}

}  // namespace qmx
