#include "pulse_output.h"

#include <cstdlib>

#include "compensation.h"
#include "lookups.h"
#include "motion_control.h"
#include "queues.h"

namespace qmx {
namespace {

struct MappedAxis {
  int slot;
  std::uint16_t card;
  std::uint16_t channel;
  int sign;
};

bool Map(int group, int axis, MappedAxis& m) {
  const int slot = AxisSlot(group, axis);
  if (slot < 0) return false;
  m.slot = slot;
  m.card = static_cast<std::uint16_t>(slot / kChannels);
  m.channel = static_cast<std::uint16_t>(slot % kChannels);
  m.sign = ChannelSign(slot);
  return true;
}

// Step 6 of the dispatch: 0 or the dispatch error of the first axis pushing
// against an active over-travel switch.
std::int32_t CheckLimitSwitches(const LibraryState& s, const GroupAxes& mapped, const std::int32_t out[6]) {
  for (int i = 0; i < mapped.count; ++i) {
    const MappedChannel& m = mapped.axes[i];
    const std::int32_t o = out[m.axis];
    if (o == 0) continue;
    const ChannelState& ch = s.channels[m.slot];
    if (ch.upSwitch.Load()) {
      if (o > 0) return kDispatchLimitSwitch + m.axis;
    } else if (ch.downSwitch.Load() && o < 0) {
      return kDispatchLimitSwitch + m.axis;
    }
  }
  return kDispatchNone;
}

// One dispatch pass's counts, for every group that sends, in the row's order:
// they go to the cards in one call and are booked after it.
struct PassSends {
  struct Run {
    int group;
    int first;  // its first count among the pass's
    int count;
  };
  int count = 0;
  int runs = 0;
  CardChannel address[CycleAxes::kCapacity];
  int word[CycleAxes::kCapacity];         // as sent: with compensation, in the card's direction
  std::int32_t out[CycleAxes::kCapacity];  // with compensation, booked as the last sent
  std::int32_t reference[CycleAxes::kCapacity];  // the record's count in the card's direction
  std::uint8_t slot[CycleAxes::kCapacity];
  Run run[kGroups];
};

void StopDispatch(int group, std::int32_t error) {
  State().groups[group].dispatchError.Store(error);
  FlushPulses(group);
  AbortMotion(group);
}

// Books the first `sent` counts of a run (the reference positions, stocks and
// last-sent counts); the whole run ends the group's drain wait too.
void BookRun(LibraryState& s, const PassSends& pass, const PassSends::Run& run, int sent) {
  for (int k = run.first; k < run.first + sent; ++k) {
    ChannelState& ch = s.channels[pass.slot[k]];
    ch.referencePosition.Store(WrapAdd(ch.referencePosition.Load(), pass.reference[k]));
    ch.stock.Store(static_cast<std::uint16_t>(ch.stock.Load() + 1));
    ch.lastSent.Store(pass.out[k]);
    std::uint32_t serial = ch.sendSerial.Load() + 1;
    if (serial == 0) serial = 1;  // 0 stands for none
    ch.sendSerial.Store(serial);
    if (pass.out[k] > 0) ch.lastPlusSerial.Store(serial);
    if (pass.out[k] < 0) ch.lastMinusSerial.Store(serial);
  }
  if (sent == run.count) s.groups[run.group].drainCountdown.Store(2);
}

// Sends the pass's counts and books them, then empties the pass. The card
// refuses only a count its pulse word cannot hold: what it refused, and the
// rest of that group's counts, was never sent, and the group stops as for a
// speed error; the groups after it are sent on.
void SendPass(LibraryState& s, CardAccess& cards, PassSends& pass) {
  const bool silent = s.dryRunLive.Load() != 0;
  int r = 0;
  while (r < pass.runs) {
    const int from = pass.run[r].first;
    const int taken = silent ? pass.count - from : cards.DdaSendPulses(pass.address + from, pass.word + from, pass.count - from);
    const int end = from + taken;
    for (; r < pass.runs && pass.run[r].first + pass.run[r].count <= end; ++r) BookRun(s, pass, pass.run[r], pass.run[r].count);
    if (r == pass.runs) break;
    BookRun(s, pass, pass.run[r], end - pass.run[r].first);
    StopDispatch(pass.run[r].group, kDispatchPulseSpeed);
    ++r;
  }
  pass.count = 0;
  pass.runs = 0;
}

}  // namespace

void DispatchPulses() {
  LibraryState& s = State();
  CardAccess& cards = Cards();
  bool anyPending = false;
  const std::uint16_t threshold = s.stockThreshold.Load();
  const bool limitCheck = s.limitCheck.Load() != 0;
  const bool shared = s.cycleAxes.sharesChannels;
  PassSends pass;
  for (int i = 0; i < s.groupCount; ++i) {
    const int g = s.groupList[i];
    GroupSettings& settings = s.groups[g];
    const GroupAxes& mapped = s.groupAxes[g];
    if (mapped.count > 0 && s.channels[mapped.axes[0].slot].stock.Load() >= threshold) {
      anyPending = true;
      continue;
    }
    // Taken at once (one pass through the queue's lock): a refused record
    // goes with the rest of the queue, a sent one is done with.
    PulseRecord record;
    if (!s.pulseQueues[g].Get(record, true)) continue;
    anyPending = true;
    s.idleMarker.Store(0);
    // Counts with their compensation, and the speed and acceleration checks
    // axis by axis in axis order (step 5), in one walk.
    PassSends::Run& run = pass.run[pass.runs];
    run.group = g;
    run.first = pass.count;
    run.count = mapped.count;
    std::int32_t mask = settings.directionMask.Load();
    std::int32_t error = kDispatchNone;
    std::int32_t out[kAxes]{};
    for (int n = 0; n < mapped.count; ++n) {
      const MappedChannel& m = mapped.axes[n];
      const int axis = m.axis;
      const std::int32_t d = record.pulses[axis];
      if (d > 0) mask &= ~(1 << axis);
      if (d < 0) mask |= 1 << axis;
      const ChannelState& ch = s.channels[m.slot];
      const int sign = ch.sign.Load();
      std::int32_t o = d;
      if (ch.compInterval.Load() != 0) {  // most axes run without a table
        const double position = static_cast<double>(d) + static_cast<double>(ch.referencePosition.Load()) * sign;
        o = WrapAdd(d, CompensationStep(g, axis, position, (mask & (1 << axis)) == 0));
      }
      out[axis] = o;
      const int k = pass.count + n;
      pass.address[k] = CardChannel{m.channel, m.card};
      pass.word[k] = WrapSigned(o, sign);
      pass.out[k] = o;
      pass.reference[k] = WrapSigned(d, sign);
      pass.slot[k] = m.slot;
      if (error != kDispatchNone) continue;
      if (std::llabs(o) > ch.maxPulseSpeed.Load()) {
        error = kDispatchPulseSpeed;
      } else if (std::llabs(static_cast<long long>(o) - ch.lastSent.Load()) > ch.maxPulseAcc.Load()) {
        error = kDispatchPulseAcc;
      }
    }
    settings.directionMask.Store(mask);
    if (error == kDispatchNone && limitCheck) error = CheckLimitSwitches(s, mapped, out);
    if (error != kDispatchNone) {
      StopDispatch(g, error);
      continue;
    }
    pass.count += mapped.count;
    ++pass.runs;
    if (shared) SendPass(s, cards, pass);
  }
  SendPass(s, cards, pass);
  if (!anyPending) {
    s.stopRequest.Store(kRaised);
    s.idleMarker.Store(kRaised);
  }
}

// The card still holds a count toward + (or -) when one of the last `stock`
// sends was one: the FIFO gives its entries out in the order they came.
bool HoldsCountsToward(const ChannelState& ch, std::uint32_t lastToward) {
  const std::uint16_t stock = ch.stock.Load();
  return stock != 0 && lastToward != 0 && ch.sendSerial.Load() - lastToward < stock;
}

// What the dispatch check does for a count it refuses, for counts the card
// already holds: the group's FIFOs emptied, its queues dropped, the switch's
// error held. The abort comes before the error, which would make a group
// whose queue has run dry read as stopped.
void StopAtSwitch(int group, int axis) {
  GroupSettings& settings = State().groups[group];
  FlushPulses(group);
  AbortMotion(group);
  EraseFifo(group, 0x3F);
  settings.resyncMask.Store(0x3F);
  if (settings.dispatchError.Load() == kDispatchNone) settings.dispatchError.Store(kDispatchLimitSwitch + axis);
}

void StopPulsesIntoPressedSwitches() {
  LibraryState& s = State();
  if (s.limitCheck.Load() == 0 || s.systemState.Load() == kSysHoming) return;  // homing seeks switches
  for (int i = 0; i < s.groupCount; ++i) {
    const int g = s.groupList[i];
    const GroupAxes& mapped = s.groupAxes[g];
    for (int n = 0; n < mapped.count; ++n) {
      const ChannelState& ch = s.channels[mapped.axes[n].slot];
      // The same pairing as the dispatch check: the + switch stops positive counts.
      if ((ch.upSwitch.Load() && HoldsCountsToward(ch, ch.lastPlusSerial.Load())) ||
          (ch.downSwitch.Load() && HoldsCountsToward(ch, ch.lastMinusSerial.Load()))) {
        StopAtSwitch(g, mapped.axes[n].axis);
        break;
      }
    }
  }
}

bool EraseFifo(int group, int axisMask) {
  if (!IsGroupDefined(group)) return false;
  for (int axis = 0; axis < kAxes; ++axis) {
    MappedAxis m;
    if (!(axisMask & (1 << axis)) || !Map(group, axis, m)) continue;
    Cards().DdaEraseFifoCmd(m.channel, 64, m.card);
    State().channels[m.slot].lastSent.Store(0);
    State().channels[m.slot].stock.Store(0);
  }
  return true;
}

bool ReadPulsePosition(int channel, std::int32_t* out, int card) {
  LibraryState& s = State();
  if (!s.systemOpen.Load() || card < 0 || card >= kCards || channel < 0 || channel >= kChannels) return false;
  const int slot = card * kChannels + channel;
  ChannelState& ch = s.channels[slot];
  const int g = FindGroupOfChannel(card, channel, nullptr);
  int count = ch.outputReading.Load();
  if (g < 0 || PulsesPending(g) || s.groups[g].drainCountdown.Load() > 0)
    Cards().DdaGetOutputPulse(static_cast<std::uint16_t>(channel), &count, static_cast<std::uint16_t>(card));
  *out = WrapAdd(count, ch.offset.Load());
  return true;
}

bool ReferencePosition(int group, int axis, std::int32_t* out, bool signedByDirection) {
  MappedAxis m;
  if (!Map(group, axis, m)) return false;
  const std::int32_t reference = State().channels[m.slot].referencePosition.Load();
  *out = signedByDirection ? WrapSigned(reference, m.sign) : reference;
  return true;
}

std::int32_t GetMaxPulseSpeed(int card, int channel) {
  if (card < 0 || card >= kCards || channel < 0 || channel >= kChannels) return -1;
  return State().channels[card * kChannels + channel].maxPulseSpeed.Load();
}

std::int32_t GetMaxPulseAcc(int card, int channel) {
  if (card < 0 || card >= kCards || channel < 0 || channel >= kChannels) return -1;
  return State().channels[card * kChannels + channel].maxPulseAcc.Load();
}

std::int32_t SetStockThreshold(std::int32_t value) {
  const std::int32_t stored = value < 2 ? 1 : (value > 63 ? 63 : value);
  State().stockThreshold.Store(static_cast<std::uint16_t>(stored));
  return stored;
}

std::uint16_t GetStockThreshold() { return State().stockThreshold.Load(); }

bool DefineOriginAxis(int group, int axis) {
  MappedAxis m;
  if (!State().systemOpen.Load() || !Map(group, axis, m)) return false;
  Cards().DdaClearPulseCounter(m.channel, m.card);
  Cards().EncClearCounter(m.channel, m.card);
  ChannelState& ch = State().channels[m.slot];
  // The counters read 0 now; a position read before the next interrupt must too.
  ch.outputReading.Store(0);
  ch.encoderReading.Store(0);
  ch.referencePosition.Store(0);
  ch.offset.Store(0);
  ch.appliedCompensation.Store(0);
  ch.inPosTarget.Store(0);
  return true;
}

bool DefinePositionFromEncoder(int group, int axis, std::int32_t* out) {
  MappedAxis m;
  if (!State().systemOpen.Load() || !Map(group, axis, m)) return false;
  ChannelState& ch = State().channels[m.slot];
  int e = 0;
  Cards().EncGetValue(m.channel, &e, m.card);
  const bool positive = (static_cast<long long>(e) - ch.referencePosition.Load()) * m.sign >= 0;
  CompensationStep(group, axis, static_cast<double>(m.sign) * e, positive);
  std::int32_t p = 0;
  ReadPulsePosition(m.channel, &p, m.card);
  ch.offset.Store(WrapAdd(WrapAdd(ch.offset.Load(), WrapSigned(ch.appliedCompensation.Load(), m.sign)), WrapAdd(e, WrapSigned(p, -1))));
  ch.referencePosition.Store(e);
  *out = e;
  return true;
}

bool ResyncAxisPosition(int group, int axis, std::int32_t* out, bool raw) {
  MappedAxis m;
  if (!State().systemOpen.Load() || !Map(group, axis, m)) return false;
  std::int32_t p = 0;
  ReadPulsePosition(m.channel, &p, m.card);
  const bool positive = (State().groups[group].directionMask.Load() & (1 << axis)) == 0;
  const std::int32_t b = WrapSigned(p, m.sign);
  const std::int32_t u = InverseCompensation(group, axis, positive, b);
  ChannelState& ch = State().channels[m.slot];
  ch.referencePosition.Store(WrapSigned(u, m.sign));
  ch.appliedCompensation.Store(WrapAdd(b, WrapSigned(u, -1)));
  *out = raw ? u : WrapSigned(u, m.sign);
  return true;
}

void DryRunStep() {
  LibraryState& s = State();
  const std::uint8_t live = s.dryRunLive.Load();
  const bool save = s.dryRunPrevious == 0 && live == kRaised;
  const bool restore = s.dryRunPrevious == kRaised && live == 0;
  s.dryRunPrevious = live;
  if (!save && !restore) return;
  for (int i = 0; i < s.groupCount; ++i) {
    const int g = s.groupList[i];
    for (int axis = 0; axis < kAxes; ++axis) {
      const int slot = AxisSlot(g, axis);
      if (slot < 0) continue;
      if (save) {
        s.groups[g].dryRunSaved[axis] = s.channels[slot].referencePosition.Load();
      } else {
        s.channels[slot].referencePosition.Store(s.groups[g].dryRunSaved[axis]);
        // The kernel went on interpolating while nothing reached the card: once
        // the group stands, it takes its positions back from the card.
        s.groups[g].resyncMask.FetchOr(1 << axis);
      }
    }
  }
}

}  // namespace qmx
