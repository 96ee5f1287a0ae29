/*
 * Runs one control cycle, from an interrupt entry or, in simulation, from a caller's thread. A
 * cycle reads the axis counters into a shared row and hands them to the groups, then interpolates
 * and services the system state once per pass, and last publishes what callers read. Requests are
 * taken at fixed points of the cycle, and the system state decides whether a pass dispatches
 * pulses, homes or aborts. Readings have to be stored before interpolation and dispatch run.
 */
#include "cycle.h"

#include "group_positions.h"
#include "homing_hooks.h"
#include "kernel.h"
#include "lookups.h"
#include "motion_common/interrupt_context.h"
#include "motion_common/p_gain_split.h"
#include "motion_control.h"
#include "position_checks.h"
#include "position_requests.h"
#include "pulse_output.h"
#include "queues.h"

namespace qmx {
namespace {

// True when the switches were polled in this cycle.
bool PollLimitSwitches(LibraryState& s, CardAccess& cards) {
  const double period = s.interpolationPeriod.Load();
  // A period of 2 polls on every second cycle; a period above 5, or one not positive, polls on
  // each cycle. The unsigned difference below stays right when the counter wraps.
  const std::uint32_t every = period > 0.0 ? static_cast<std::uint32_t>(5.0 / period) : 0u;
  const std::uint32_t now = s.cycleCounter.Load();
  if (now - s.lastLimitPoll.Load() < every) return false;
  s.lastLimitPoll.Store(now);
  const std::uint32_t modes = s.limitModesChanged.Load();
  // The same input bits can mean a different switch state under another sensor mode, so a changed
  // value here forces one full evaluation.
  const bool modesKept = modes == s.limitModesSeen;
  s.limitModesSeen = modes;
  for (int k = 0; k < s.cardCount; ++k) {
    const std::uint16_t card = s.cardList[k];
    const int n = CardAxisCount(card);
    if (n == 0) continue;
    std::uint32_t bits = 0;
    cards.LioGetLdiInput(&bits, card);
    if (modesKept && bits == s.limitInputsSeen[card]) continue;  // the switch states stand
    s.limitInputsSeen[card] = bits;
    for (int i = 0; i < n; ++i) {
      const int slot = card * kChannels + i;
      // The up switches fill the low n bits and the down switches the next n: with n = 4, axis 1
      // uses bits 1 and 5. A switch counts as pressed when its bit equals the copied sensor mode.
      const std::uint32_t up = (bits >> i) & 1u;
      const std::uint32_t down = (bits >> (n + i)) & 1u;
      s.channels[slot].upSwitch.Store(up == s.copies[slot].upSensorMode.Load() ? 1 : 0);
      s.channels[slot].downSwitch.Store(down == s.copies[slot].downSensorMode.Load() ? 1 : 0);
    }
  }
  return true;
}

// The counters of the row's axes from `from` on, with one card call: FIFO
// stocks, output and encoder counters. A value the card cannot give stays as
// the library last had it.
void ReadCounters(LibraryState& s, CardAccess& cards, int from) {
  CycleAxes& row = s.cycleAxes;
  for (int i = from; i < row.count; ++i) {
    const ChannelState& ch = s.channels[row.slot[i]];
    row.stock[i] = static_cast<short>(ch.stock.Load());
    row.output[i] = ch.outputReading.Load();
    row.encoder[i] = ch.encoderReading.Load();
  }
  if (from < row.count) cards.ReadCycleCounters(row.address + from, row.count - from, row.stock + from,
                                                row.output + from, row.encoder + from);
}

// The group's inputs of this interrupt: its readings (the drain countdown
// from the first axis) and the tracking check. An axis stopped for its
// tracking error flushes the group's FIFOs: what the row holds after it is
// read again, as a later read would have seen the flush.
void TakeGroupInputs(LibraryState& s, CardAccess& cards, int g) {
  GroupSettings& settings = s.groups[g];
  const GroupAxes& mapped = s.groupAxes[g];
  const CycleAxes& row = s.cycleAxes;
  const bool tracking = settings.trackingMask.Load() != 0;
  for (int i = 0; i < mapped.count; ++i) {
    const int k = mapped.first + i;
    ChannelState& ch = s.channels[row.slot[k]];
    ch.stock.Store(static_cast<std::uint16_t>(row.stock[k]));
    ch.outputReading.Store(row.output[k]);
    ch.encoderReading.Store(row.encoder[k]);
    if (i == 0) {
      // Stock in the first axis's FIFO holds the countdown at 2, so it reaches 0 on the second
      // empty cycle in a row: stocks 3, 0, 0 give 2, 1, 0. CycleCallback waits for that 0 before a
      // resync.
      if (row.stock[k] != 0) {
        settings.drainCountdown.Store(2);
      } else if (const std::int32_t left = settings.drainCountdown.Load(); left > 0) {
        settings.drainCountdown.Store(left - 1);
      }
    }
    // A standing dispatchError ends the test for the remaining axes, so the code names the first
    // axis found over its limit.
    if (tracking && settings.dispatchError.Load() == kDispatchNone && TrackingErrorExceeded(g, mapped.axes[i].axis)) {
      settings.dispatchError.Store(kDispatchTracking + mapped.axes[i].axis);
      FlushPulses(g);
      AbortMotion(g);
      // row refers to the shared row, so the next turns of this loop already store the values read
      // after the flush.
      ReadCounters(s, cards, k + 1);
    }
  }
}

void ServeDispatchClear(LibraryState& s, int g) {
  GroupSettings& settings = s.groups[g];
  // The request is lowered before the error is looked at, so one raised while no error stands
  // cannot clear a later error.
  const bool raised = TakeRequest(settings.dispatchClearRequest);
  if (!raised || settings.dispatchError.Load() == kDispatchNone) return;
  for (int axis = 0; axis < kAxes; ++axis) {
    const int slot = AxisSlot(g, axis);
    if (slot < 0) continue;
    s.channels[slot].inPosStatus.Store(1);
    s.channels[slot].lastSent.Store(0);
  }
  settings.dispatchError.Store(kDispatchNone);
}

void PostedRequestDispatch(LibraryState& s) {
  const std::uint8_t code = s.posted.code.Load();
  const std::uint16_t card = s.posted.card.Load();
  if (card >= kCards) return;
  switch (code) {
    case kPostGains: {
      const int n = CardAxisCount(card);
      for (int i = 0; i < n; ++i) {
        ChannelState& ch = s.channels[card * kChannels + i];
        const motion_common::PGainSplit split = motion_common::SplitPGain(ch.gain.Load());
        // The gain is stored back as split for the card, which may differ from the value asked
        // for: 50 with shift -2 stores 200. The shift must not be positive, since its negative is
        // the shift count.
        ch.gain.Store(split.gain << -split.shift);
        Cards().PclSetScaleGain(static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(split.gain), split.shift,
                                card);
      }
      break;
    }
    case kPostMaxPulseSpeed:
      for (int i = 0; i < kChannels; ++i) s.channels[card * kChannels + i].maxPulseSpeed.Store(s.posted.values[i].Load());
      break;
    case kPostMaxPulseAcc:
      for (int i = 0; i < kChannels; ++i) s.channels[card * kChannels + i].maxPulseAcc.Store(s.posted.values[i].Load());
      break;
    default:
      break;
  }
}

void AbortStep(LibraryState& s) {
  // After an aborted homing, just the mapped channels with a homing order other than 255 have
  // their FIFOs erased, and the system goes idle; any other abort resets everything.
  if (TakeHomingAborted()) {
    const std::uint16_t card = s.homingCard.Load();
    for (int channel = 0; channel < kChannels; ++channel) {
      if (HomingOrder(channel) == 255) continue;
      int axis = 0;
      const int g = FindGroupOfChannel(card, channel, &axis);
      if (IsAxisMapped(g, axis)) EraseFifo(g, 1 << axis);
    }
    s.systemState.Store(kSysIdle);
  } else {
    ResetAll();
  }
  s.transitionPending.Store(0);
}

}  // namespace

void CycleIsr() {
  LibraryState& s = State();
  s.cycleCounter.FetchAdd(1);
  // The callback runs ahead of this cycle's readings, so it judges by the stocks and countdown the
  // previous cycle left. It tests for an open system itself.
  if (s.cycleCallbackInstalled.Load()) CycleCallback();
  if (!s.systemOpen.Load()) return;
  CardAccess& cards = Cards();
  // The ideal card has no switches.
  const bool switchesPolled = !s.simulationMode.Load() && PollLimitSwitches(s, cards);
  ReadCounters(s, cards, 0);
  for (int i = 0; i < s.groupCount; ++i) {
    const int g = s.groupList[i];
    TakeGroupInputs(s, cards, g);
    // Between two cycles: after the readings, before the interpolation. A
    // change it made is in the readings of the groups after it.
    if (ServePositionRequest(g)) ReadCounters(s, cards, s.groupAxes[g].first + s.groupAxes[g].count);
  }
  // A switch pressed since the last poll stops what the card still holds
  // toward it, as well as what the dispatch would send.
  if (switchesPolled) StopPulsesIntoPressedSwitches();
  // Every group interpolates before the pass's single service step, so the dispatch comes after
  // all of them have produced their output.
  for (int pass = 0; pass < s.passesPerInterrupt; ++pass) {
    for (int i = 0; i < s.groupCount; ++i) InterpolateGroupCycle(s.groupList[i]);
    ServiceStep();
  }
  for (int i = 0; i < s.groupCount; ++i) {
    const int g = s.groupList[i];
    if (s.systemState.Load() != kSysHoming && s.groups[g].dispatchError.Load() == kDispatchNone) InPositionStep(g);
    // What callers read, once per cycle.
    PublishCurrentCommand(s.kernel[g]);
    PublishGroupReadings(g);
  }
}

void CycleIsrEntry(char*) {
  motion_common::CallbackScope scope(0);
  CycleIsr();
}

void CycleCallback() {
  LibraryState& s = State();
  if (!s.systemOpen.Load() || !s.kernelReady.Load()) return;
  if (QMX_ROUTINE routine = s.cycleRoutine.Load()) routine();
  for (int i = 0; i < s.groupCount; ++i) {
    const int g = s.groupList[i];
    GroupSettings& settings = s.groups[g];
    // A resync needs the group idle or held, the drain countdown run out and no pulses pending.
    // Until then the mask stays raised and is tried again next cycle.
    if (settings.resyncMask.Load() != 0) {
      const GroupState state = s.kernel[g].state.Load();
      if ((state == kGroupIdle || state == kGroupHeld) && settings.drainCountdown.Load() == 0 && !PulsesPending(g))
        ResyncGroupPositions(g);
    }
    // This abort spans several cycles: motion that reads held is aborted, and once it reads
    // stopped the targets are set from the reference and the flag is lowered. Any other status
    // waits.
    if (settings.abortWithDeceleration.Load() != 0) {
      const int status = MotionStatus(g);
      if (status == QMX_HELD) {
        AbortMotion(g);
      } else if (status == QMX_STOPPED) {
        TargetsFromReference(g);
        settings.abortWithDeceleration.Store(0);
      }
    }
  }
}

void ServiceStep() { ServiceStepUsing(DispatchPulses); }

// The system state is stepped before the switch, so a start taken here dispatches in this same
// step, and a reset taken while running reaches AbortStep in it too. The dispatch function is
// called only in the running state.
void ServiceStepUsing(void (*dispatch)()) {
  LibraryState& s = State();
  for (int i = 0; i < s.groupCount; ++i) ServeDispatchClear(s, s.groupList[i]);
  s.dryRunLive.Store(s.dryRunStaged.Load());
  LatchStagedHoming();
  if (!s.transitionPending.Load()) SystemStateStep();
  // Zero means nothing is posted. The number is acknowledged after the values have been used, even
  // when the card or code led to no action.
  if (const std::uint32_t number = s.posted.slot.Take(); number != 0) {
    PostedRequestDispatch(s);
    s.posted.slot.Applied(number);
  }
  DryRunStep();
  switch (s.systemState.Load()) {
    case kSysRunning:
      dispatch();
      break;
    case kSysAborting:
      AbortStep(s);
      break;
    case kSysHoming:
      HomingStep(s.homingCard.Load());
      break;
    default:
      break;
  }
}

void SystemStateStep() {
  LibraryState& s = State();
  enum : std::uint8_t { kNone = 0, kStop = 9, kHomeDone = 10, kHome = 6, kStart = 2, kReset = 7 };
  struct Request {
    Shared<std::uint8_t>* byte;
    std::uint8_t code;
  };
  const Request order[] = {{&s.stopRequest, kStop},
                           {&s.homeDoneRequest, kHomeDone},
                           {&s.homeRequest, kHome},
                           {&s.startRequest, kStart},
                           {&s.resetRequest, kReset}};
  std::uint8_t taken = kNone;
  for (const Request& r : order) {
    if (!TakeRequest(*r.byte)) continue;
    // All raised requests are lowered but one is acted on, and a later one replaces only a stop.
    // Stop with reset gives the reset; home with start gives the home and drops the start. A
    // request the present state does not handle is dropped as well.
    if (taken == kNone || taken == kStop) taken = r.code;
  }
  if (taken == kNone) return;
  switch (s.systemState.Load()) {
    case kSysIdle:
      if (taken == kStart) {
        s.systemState.Store(kSysRunning);
      } else if (taken == kHome) {
        HomingStart(s.homingCard.Load());
        s.systemState.Store(kSysHoming);
      } else if (taken == kReset) {
        ResetAll();
      }
      break;
    case kSysRunning:
      if (taken == kStop) {
        s.systemState.Store(kSysIdle);
      } else if (taken == kReset) {
        s.transitionPending.Store(1);
        s.systemState.Store(kSysAborting);
      }
      break;
    case kSysHoming:
      if (taken == kReset) {
        HomingAbort(s.homingCard.Load());
        s.transitionPending.Store(1);
        s.systemState.Store(kSysAborting);
      } else if (taken == kHomeDone) {
        s.systemState.Store(kSysIdle);
      }
      break;
    default:
      break;
  }
}

void SimulationStep() {
  LibraryState& s = State();
  // A routine of the cycle that asks for a cycle gets none: this thread is
  // already running one and holds its turn.
  if (!s.simulationMode.Load() || motion_common::InInterrupt()) return;
  // The interrupt test has to come before this: trying a non-recursive mutex that the thread
  // already holds is undefined. A caller that loses the race returns at once, without waiting for
  // the other's cycle to end.
  std::unique_lock lock(s.simulationStep, std::try_to_lock);
  if (!lock.owns_lock()) return;  // another caller thread is running this cycle
  motion_common::CallbackScope scope(0);
  CycleIsr();
}

}  // namespace qmx
