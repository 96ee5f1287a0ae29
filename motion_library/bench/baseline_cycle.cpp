/*
 * Runs one complete cycle interrupt for timing. The cycle counter and callback run first; with the
 * system open, switches, stock and counters are read, each interpolation pass hands over to a
 * dispatch, and in-position state and readings are published last. A pulse record leaves its
 * group's queue, gains compensation, is checked as a whole group and only then goes to the card. A
 * failed check or refused send stores a dispatch error, then flushes and aborts that group while
 * the others carry on.
 */
#include "baseline_cycle.h"

#include <cstdlib>

#include "compensation.h"
#include "cycle.h"
#include "group_positions.h"
#include "kernel.h"
#include "lookups.h"
#include "motion_common/interrupt_context.h"
#include "motion_control.h"
#include "position_checks.h"
#include "position_requests.h"
#include "pulse_output.h"
#include "queues.h"

namespace qmx::bench {
namespace {

// Polls about every 5 ms, counted in whole cycles: a period of 2 gives 2.5, cut to 2. A period of
// zero or less polls on every call.
void PollLimitSwitches(LibraryState& s) {
  const double period = s.interpolationPeriod.Load();
  const std::uint32_t every = period > 0.0 ? static_cast<std::uint32_t>(5.0 / period) : 0u;
  const std::uint32_t now = s.cycleCounter.Load();
  // Unsigned subtraction keeps the elapsed count right when the cycle counter wraps past zero.
  if (now - s.lastLimitPoll.Load() < every) return;
  s.lastLimitPoll.Store(now);
  CardAccess& cards = Cards();
  for (int k = 0; k < s.cardCount; ++k) {
    const std::uint16_t card = s.cardList[k];
    const int n = CardAxisCount(card);
    if (n == 0) continue;
    std::uint32_t bits = 0;
    cards.LioGetLdiInput(&bits, card);
    for (int i = 0; i < n; ++i) {
      const int slot = card * kChannels + i;
      // The low n bits are the up switches and the next n the down switches: with n = 6, axis 2
      // reads bits 2 and 8.
      const std::uint32_t up = (bits >> i) & 1u;
      const std::uint32_t down = (bits >> (n + i)) & 1u;
      // A switch is active when its input bit equals the configured sensor mode, so either
      // polarity works.
      s.channels[slot].upSwitch.Store(up == s.copies[slot].upSensorMode.Load() ? 1 : 0);
      s.channels[slot].downSwitch.Store(down == s.copies[slot].downSensorMode.Load() ? 1 : 0);
    }
  }
}

void PollFifoStock(LibraryState& s, int group) {
  GroupSettings& settings = s.groups[group];
  const GroupAxes& mapped = s.groupAxes[group];
  CardAccess& cards = Cards();
  for (int i = 0; i < mapped.count; ++i) {
    const MappedChannel& m = mapped.axes[i];
    ChannelState& ch = s.channels[m.slot];
    // Starts from the last known stock, which therefore stands if the call writes nothing.
    short count = static_cast<short>(ch.stock.Load());
    cards.DdaGetStockCount(m.channel, &count, m.card);
    ch.stock.Store(static_cast<std::uint16_t>(count));
    // The first mapped channel speaks for the group. Any stock sets the countdown to 2, so two
    // empty polls in a row are needed to bring it to 0.
    if (i == 0) {
      if (count != 0) {
        settings.drainCountdown.Store(2);
      } else if (const std::int32_t left = settings.drainCountdown.Load(); left > 0) {
        settings.drainCountdown.Store(left - 1);
      }
    }
  }
}

void ReadCountersAndTrack(LibraryState& s, int g) {
  CardAccess& cards = Cards();
  GroupSettings& settings = s.groups[g];
  const GroupAxes& mapped = s.groupAxes[g];
  const bool tracking = settings.trackingMask.Load() != 0;
  for (int i = 0; i < mapped.count; ++i) {
    const MappedChannel& m = mapped.axes[i];
    ChannelState& ch = s.channels[m.slot];
    int output = ch.outputReading.Load();
    int encoder = ch.encoderReading.Load();
    cards.DdaGetOutputPulse(m.channel, &output, m.card);
    cards.EncGetValue(m.channel, &encoder, m.card);
    ch.outputReading.Store(output);
    ch.encoderReading.Store(encoder);
    // Only a group without an error is tested, so the first error is kept and later axes do not
    // abort the group again.
    if (tracking && settings.dispatchError.Load() == kDispatchNone && TrackingErrorExceeded(g, m.axis)) {
      settings.dispatchError.Store(kDispatchTracking + m.axis);
      FlushPulses(g);
      AbortMotion(g);
    }
  }
}

// Checks every mapped axis before anything is sent, so a refused record moves no axis of the
// group. Output here is in the command's sense, before the channel sign.
std::int32_t CheckGroupOutput(const GroupAxes& mapped, const std::int32_t out[6]) {
  LibraryState& s = State();
  for (int i = 0; i < mapped.count; ++i) {
    const MappedChannel& m = mapped.axes[i];
    const ChannelState& ch = s.channels[m.slot];
    const std::int32_t o = out[m.axis];
    if (std::llabs(o) > ch.maxPulseSpeed.Load()) return kDispatchPulseSpeed;
    // The change is taken in 64 bits, since the difference of two 32-bit counts can overflow.
    // After 100, an output of -50 is a change of 150.
    if (std::llabs(static_cast<long long>(o) - ch.lastSent.Load()) > ch.maxPulseAcc.Load()) return kDispatchPulseAcc;
  }
  if (!s.limitCheck.Load()) return kDispatchNone;
  for (int i = 0; i < mapped.count; ++i) {
    const MappedChannel& m = mapped.axes[i];
    const std::int32_t o = out[m.axis];
    if (o == 0) continue;
    const ChannelState& ch = s.channels[m.slot];
    // An active up switch refuses only positive output, so the axis can still back away from it.
    if (ch.upSwitch.Load()) {
      if (o > 0) return kDispatchLimitSwitch + m.axis;
    } else if (ch.downSwitch.Load() && o < 0) {
      return kDispatchLimitSwitch + m.axis;
    }
  }
  return kDispatchNone;
}

// Returns false at the first refused send; channels earlier in the loop have by then been sent and
// booked. A dry run skips the card but keeps all the bookkeeping.
bool SendCyclePulses(int group, const std::int32_t pulses[6], const std::int32_t compensation[6]) {
  LibraryState& s = State();
  const bool silent = s.dryRunLive.Load() != 0;
  const GroupAxes& mapped = s.groupAxes[group];
  CardAccess& cards = Cards();
  for (int n = 0; n < mapped.count; ++n) {
    const MappedChannel& m = mapped.axes[n];
    const int axis = m.axis;
    const int sign = ChannelSign(m.slot);
    ChannelState& ch = s.channels[m.slot];
    const std::int32_t out = WrapAdd(pulses[axis], compensation[axis]);
    if (!silent && cards.DdaSendPulse(m.channel, WrapSigned(out, sign), m.card) == 0) return false;
    // The reference takes the commanded pulses without compensation, while lastSent holds the sum
    // for the next acceleration check. Pulses 10, compensation 2 and sign -1 send -12, move the
    // reference by -10 and store 12.
    ch.referencePosition.Store(WrapAdd(ch.referencePosition.Load(), WrapSigned(pulses[axis], sign)));
    // Counted here because several passes may dispatch before the next stock poll, and the
    // threshold test must see them.
    ch.stock.Store(static_cast<std::uint16_t>(ch.stock.Load() + 1));
    ch.lastSent.Store(out);
  }
  s.groups[group].drainCountdown.Store(2);
  return true;
}

void DispatchPulses() {
  LibraryState& s = State();
  bool anyPending = false;
  const std::uint16_t threshold = s.stockThreshold.Load();
  for (int i = 0; i < s.groupCount; ++i) {
    const int g = s.groupList[i];
    GroupSettings& settings = s.groups[g];
    const GroupAxes& mapped = s.groupAxes[g];
    // A group with enough stock keeps its record queued for a later pass, but still counts as
    // pending so the system is not taken for idle.
    if (mapped.count > 0 && s.channels[mapped.axes[0].slot].stock.Load() >= threshold) {
      anyPending = true;
      continue;
    }
    PulseRecord record;
    if (!s.pulseQueues[g].Get(record, true)) continue;
    anyPending = true;
    s.idleMarker.Store(0);
    std::int32_t out[kAxes]{};
    std::int32_t increment[kAxes]{};
    // A set bit means the axis last moved negative. Zero pulses leave it alone, so a resting axis
    // keeps its direction for compensation: -5 then 0 on axis 2 leaves bit 2 set.
    std::int32_t mask = settings.directionMask.Load();
    for (int n = 0; n < mapped.count; ++n) {
      const MappedChannel& m = mapped.axes[n];
      const int axis = m.axis;
      const std::int32_t d = record.pulses[axis];
      if (d > 0) mask &= ~(1 << axis);
      if (d < 0) mask |= 1 << axis;
      const ChannelState& ch = s.channels[m.slot];
      if (ch.compInterval.Load() != 0) {
        // Multiplying by the channel sign turns the reference back into the command's sense;
        // adding d gives the position after this record.
        const double position =
            static_cast<double>(d) + static_cast<double>(ch.referencePosition.Load()) * ChannelSign(m.slot);
        increment[axis] = CompensationStep(g, axis, position, (mask & (1 << axis)) == 0);
      }
      out[axis] = WrapAdd(d, increment[axis]);
    }
    settings.directionMask.Store(mask);
    const std::int32_t error = CheckGroupOutput(mapped, out);
    if (error != kDispatchNone) {
      settings.dispatchError.Store(error);
      FlushPulses(g);
      AbortMotion(g);
      continue;
    }
    if (!SendCyclePulses(g, record.pulses, increment)) {
      settings.dispatchError.Store(kDispatchPulseSpeed);
      FlushPulses(g);
      AbortMotion(g);
    }
  }
  // Reached only when no group had enough stock or a record to take.
  if (!anyPending) {
    s.stopRequest.Store(kRaised);
    s.idleMarker.Store(kRaised);
  }
}

void BaselineCycleIsr() {
  LibraryState& s = State();
  s.cycleCounter.FetchAdd(1);
  if (s.cycleCallbackInstalled.Load()) CycleCallback();
  if (!s.systemOpen.Load()) return;
  if (!s.simulationMode.Load()) PollLimitSwitches(s);
  for (int i = 0; i < s.groupCount; ++i) {
    const int g = s.groupList[i];
    PollFifoStock(s, g);
    ReadCountersAndTrack(s, g);
    ServePositionRequest(g);
  }
  for (int pass = 0; pass < s.passesPerInterrupt; ++pass) {
    for (int i = 0; i < s.groupCount; ++i) InterpolateGroupCycle(s.groupList[i]);
    ServiceStepUsing(DispatchPulses);
  }
  for (int i = 0; i < s.groupCount; ++i) {
    const int g = s.groupList[i];
    if (s.systemState.Load() != kSysHoming && s.groups[g].dispatchError.Load() == kDispatchNone) InPositionStep(g);
    PublishCurrentCommand(s.kernel[g]);
    PublishGroupReadings(g);
  }
}

}  // namespace

// The scope at position 0 makes InInterrupt() true on this thread until the cycle returns.
void BaselineCycleIsrEntry(char*) {
  motion_common::CallbackScope scope(0);
  BaselineCycleIsr();
}

}  // namespace qmx::bench
