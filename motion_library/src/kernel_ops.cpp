/*
 * Group operations around the interpolators: abort, soft limits, pulse counts, overrides, a
 * shortened deceleration, and the status and command that other threads read. They work on the
 * GroupKernel handed in, and the few that take a group number look it up in the library state.
 * Requests from outside are posted as a value and a flag, while what readers see leaves through
 * shared words or the published copy.
 */
#include <bit>
#include <cmath>
#include <cstdint>

#include "conversions.h"
#include "interpolators.h"
#include "kernel.h"
#include "lookups.h"
#include "position_checks.h"
#include "queues.h"
#include "records.h"

namespace qmx {

void AbortGroup(GroupKernel& k) {
  const int g = k.group;
  FlushCommands(g);
  FlushPulses(g);
  k.phase = kPhasePlan;
  // Tested before the code is overwritten below; only a point-to-point move has phases per axis to
  // put back.
  if (k.currentCommand.code == kCodePointToPoint)
    for (std::int32_t& phase : k.axisPhase) phase = kPhasePlan;
  k.currentCommand.code = kCodeAborted;
  k.pushRetry = PushRetry::kNone;
  k.commandDone = 1;
  k.outputPending = 0;
  SetGroupStatusBits(k, kStatusCommandFinished, 0);
  // An abort leaves the group running, not idle or held. A caller that wants another state sets it
  // afterwards, as SoftLimitCheck does.
  k.state.Store(kGroupRunning);
  ClearGroupRequests(k);
}

std::uint8_t SoftLimitCheck(GroupKernel& k, const double previous[6], const double next[6]) {
  const std::int32_t mask = k.overTravelMask.Load();
  for (int axis = 0; axis < k.geometry.naxes; ++axis) {
    if (!(mask & (1 << axis)) || !IsAxisMapped(k.group, axis)) continue;
    // Only a step that leads further out is refused, so an axis can drive back in: with softMax
    // 100, a step from 105 to 104 passes and one from 105 to 106 does not.
    const bool beyondMax = next[axis] > k.geometry.softMax[axis] && next[axis] > previous[axis];
    const bool beyondMin = next[axis] < k.geometry.softMin[axis] && next[axis] < previous[axis];
    if (!beyondMax && !beyondMin) continue;
    // Read first, because AbortGroup overwrites the state.
    const bool wasHolding = k.state.Load() == kGroupHolding;
    AbortGroup(k);
    if (wasHolding) SetGroupState(k, kGroupHeld);
    return static_cast<std::uint8_t>(kOverTravelError + axis);
  }
  return 0;
}

void PulseIncrements(GroupKernel& k, PulseRecord& record) {
  record = PulseRecord{};
  const std::uint32_t mapped = State().groupAxes[k.group].mask;
  for (int axis = 0; axis < k.geometry.naxes; ++axis) {
    if (!(mapped & (1u << axis))) continue;
    const double diff = k.outputPosition.pulses[axis] - k.sentPulses[axis];
    record.exact[axis] = diff;
    record.pulses[axis] = SaturateToI32(diff);
    // The sum advances by the count put in the record, not by the exact difference, so what the
    // conversion leaves off turns up again in the next cycle's difference.
    k.sentPulses[axis] = WrapAdd(k.sentPulses[axis], record.pulses[axis]);
  }
}

void OverrideRequest(GroupKernel& k, std::uint16_t code) {
  const bool path = code == kFeedOverride;
  if (!path && code != kPtpOverride) return;
  Shared<double>& asked = path ? k.askedFeedOverride : k.askedPtpOverride;
  double rate = asked.Load();
  // Rates below 1 and NaN become 1, and the asked value is corrected too, so that a later read of
  // it agrees with the rate in use.
  if (!(rate > 1.0)) {
    rate = 1.0;
    asked.Store(1.0);
  }
  (path ? k.feedOverride : k.ptpOverride) = rate;
  // The new rate is kept in any state; only a running move has to be planned again at once.
  if (k.state.Load() != kGroupRunning) return;
  const std::uint16_t running = k.currentCommand.code;
  Interpolators& interpolators = ActiveInterpolators();
  if (path && (running == kCodeJog || running == kCodeLine || running == kCodeArc || running == kCodeHelix)) {
    interpolators.ReplanPath(k);
  } else if (!path && running == kCodeJog) {
    // A jog is replanned for either override, the other path moves only for the feed override.
    interpolators.ReplanPath(k);
  } else if (!path && running == kCodePointToPoint) {
    interpolators.ReplanPointToPoint(k);
  }
}

bool ShortenDeceleration(GroupKernel& k, double ms) {
  if (!(ms >= 0.0)) return false;
  const double period = State().interpolationPeriod.Load();
  // Rounded up to whole cycles: 25 ms at a period of 10 ms becomes 30 ms.
  const double t = std::ceil(ms / period) * period;
  if (k.state.Load() != kGroupRunning) {
    k.decTime = t;
    return true;
  }
  if (k.currentCommand.code == kCodePointToPoint) return false;
  if (t >= k.plan.decTime || (k.interpolationResult != 41 && k.interpolationResult != 42)) return false;
  // The distance shrinks in proportion to the time: 12 units over 300 ms become 4 units over 100
  // ms. This needs the old decTime, so it comes before the store below.
  k.plan.decDistance *= t / k.plan.decTime;
  k.plan.decTime = t;
  k.decTime = t;
  return true;
}

bool RequestShortenDeceleration(int group, double ms) {
  if (!(ms >= 0.0) || !IsGroupDefined(group)) return false;
  GroupKernel& k = State().kernel[group];
  // The value goes in before the flag, so that a cycle which sees the flag finds the time
  // belonging to it.
  k.shortenMs.Store(ms);
  k.shortenRequest.Store(kRaised);
  return true;
}

void SetInPositionTargets(int group, bool fromOutput) {
  GroupKernel& k = State().kernel[group];
  if (!fromOutput && !IsMotionCode(k.currentCommand.code)) return;
  for (int axis = 0; axis < kAxes; ++axis) {
    if (!IsAxisMapped(group, axis)) continue;
    SetInPositionTarget(fromOutput ? k.outputPosition.machine[axis] : k.currentCommand.target[axis], axis, group);
  }
}

void SetGroupState(GroupKernel& k, GroupState state) {
  // The targets are set before the state is stored, so a reader that sees the group held does not
  // meet targets from before.
  if (state == kGroupHeld) SetInPositionTargets(k.group, true);
  k.state.Store(state);
}

// An abort or a queue reset raised meanwhile is left for the next pass.
void ClearGroupRequests(GroupKernel& k) {
  k.holdRequest.Store(0);
  k.continueRequest.Store(0);
}

void SetGroupStatusBits(GroupKernel& k, std::int32_t set, std::int32_t clear) {
  // Bits named in both masks end up set, as clearing comes first.
  k.statusBits.Store((k.statusBits.Load() & ~clear) | set);
}

namespace {
// Comparing bits makes a NaN equal to itself, so it is not published anew each cycle, and tells
// -0.0 from 0.0.
bool SameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }
}  // namespace

void PublishCurrentCommand(GroupKernel& k) {
  const IpoCommand& c = k.currentCommand;
  const std::int32_t direction = c.code == kCodeHelix ? c.helixDirection : c.direction;
  // Most cycles run the command they ran before: that one is published already.
  CommandInfo& last = k.publishedCopy;
  bool same =
      last.index == c.index && last.code == c.code && last.direction == direction && SameBits(last.speed, c.speed);
  for (int axis = 0; axis < kAxes && same; ++axis) same = SameBits(last.target[axis], c.target[axis]);
  if (same) return;
  last.code = c.code;
  last.direction = direction;
  last.index = c.index;
  last.speed = c.speed;
  for (int axis = 0; axis < kAxes; ++axis) last.target[axis] = c.target[axis];
  k.published.Store(last);
}

std::int32_t GroupStatusBits(int group, std::int32_t mask) {
  return IsGroupDefined(group) ? (State().kernel[group].statusBits.Load() & mask) : 0;
}

double AxisSpeed(int group, int axis) {
  return IsAxisMapped(group, axis) ? State().kernel[group].axisSpeed[axis].Load() : 0.0;
}

double PathSpeed(int group) { return IsGroupDefined(group) ? State().kernel[group].pathSpeed.Load() : 0.0; }

}  // namespace qmx
