// Operations on one homed channel of the homing card.
#include "homing/homing_engine.h"
#include "library_state.h"
#include "lookups.h"
#include "pulse_output.h"

namespace qmx::homing {

HomingState& Homing() { return State().homing; }

// Entries lie card by card, so with six channels, channel 2 of card 1 is entry 8.
const HomeConfigCopy& ConfigOf(int card, int channel) { return Homing().config[card * kChannels + channel]; }

int ModeOf(int card, int channel) { return ConfigOf(card, channel).mode.Load(); }

// Logic 1 takes a non-zero input as active and logic 0 a zero input; any other logic value never
// reads as active.
bool SensorActive(short raw, std::uint16_t logic) { return raw != 0 ? logic == 1 : logic == 0; }

void ReadHomeSensors(std::uint16_t card) {
  HomingState& h = Homing();
  for (int i = 0; i < kChannels; ++i) {
    short raw = 0;
    const bool read = Cards().LioGetHomeSensor(static_cast<std::uint16_t>(i), &raw, card) != 0;
    // A failed read counts as inactive. Without the check, the initial 0 in raw would look active
    // under logic 0.
    const bool active = read && SensorActive(raw, ConfigOf(card, i).sensorLogic.Load());
    h.job.sensor[i] = active;
    HomingChannel& c = h.channel[i];
    // From this phase the search drives on to a limit instead of taking the sensor it already
    // stands on. firstRead is dropped after one pass, or reaching the sensor later would throw the
    // search back here.
    if (c.firstRead && active && ModeOf(card, i) > 2) c.phase = kOnSensorAtStart;
    c.firstRead = false;
  }
}

bool ChannelBlocked(int channel) {
  LibraryState& s = State();
  HomingChannel& c = s.homing.channel[channel];
  const std::uint16_t card = s.homingCard.Load();
  if ((s.channels[card * kChannels + channel].stock).Load() < GetStockThreshold()) {
    // One free step clears the count, so blockedSteps measures an unbroken stall; the engine gives
    // the run up when it passes 2 * PollLimit().
    c.blockedSteps = 0;
    return false;
  }
  ++c.blockedSteps;
  return true;
}

void EraseChannelFifo(int channel, std::uint16_t card) {
  int axis = 0;
  const int g = FindGroupOfChannel(card, channel, &axis);
  if (IsAxisMapped(g, axis)) EraseFifo(g, 1 << axis);
}

void StopHomeAxis(int channel, std::uint16_t card) {
  EraseChannelFifo(channel, card);
  HomingChannel& c = Homing().channel[channel];
  c.ramp = kStopped;
  c.fullSlope = false;
  c.pulses = 0;
}

void BeginHomeDecel(int channel) {
  HomingChannel& c = Homing().channel[channel];
  c.ramp = kSlowing;
  // From full speed the deceleration runs its own ramp; from below it, the
  // acceleration ramp down from where it is.
  if (c.n >= Homing().live.accLength[channel]) {
    // With lengths of 100 up and 40 down, n = 100 becomes 40 and follows the deceleration slope,
    // while n = 30 stays 30 and counts down on the acceleration slope.
    c.n = Homing().live.decLength[channel];
    c.fullSlope = true;
  }
}

void SetIndexInterrupt(int channel, bool on, std::uint16_t card) {
  Cards().EncSetIndexInt(static_cast<std::uint16_t>(channel), on, card);
}

void ArmIndexLatch(int channel, std::uint16_t card) {
  LibraryState& s = State();
  HomingChannel& c = s.homing.channel[channel];
  c.indexLatched.Store(0);
  // A count left from an interrupt that stayed enabled after an aborted run
  // would never match again; the count starts here.
  c.indexCount.Store(0);
  c.indexArmed.Store(1);
  const std::uint8_t wanted = s.keptHoming[card * kChannels + channel].indexSkipPlusOne.Load();
  const auto ch = static_cast<std::uint16_t>(channel);
  Cards().EncSetTrigMode(ch, wanted > 1 ? 1 : 0, card);
  Cards().EncSetTrigSource(ch, static_cast<std::uint16_t>(1u << channel), card);
  // Enabled last, because IndexLatchStep writes the same flags and the resets above could wipe a
  // pulse counted earlier.
  SetIndexInterrupt(channel, true, card);
}

std::int32_t ReadEncoder(int channel, std::uint16_t card) {
  int value = 0;
  Cards().EncGetValue(static_cast<std::uint16_t>(channel), &value, card);
  return value;
}

void SendHomingPulses(std::uint16_t card) {
  LibraryState& s = State();
  for (int i = 0; i < kChannels; ++i) {
    std::int32_t p = s.homing.channel[i].pulses;
    if (p == 0 || s.homing.live.order[i].Load() == kNotHomed || s.homing.channel[i].phase == kBlockedByLimit) continue;
    const int slot = card * kChannels + i;
    // The search works with unreversed signs. A reversed axis is turned round here, so code that
    // plans a move or looks for the limit ahead has to allow for it beforehand.
    if (s.copies[slot].direction.Load() != 0) p = WrapSigned(p, -1);
    Cards().DdaSendPulse(static_cast<std::uint16_t>(i), p, card);
    ChannelState& ch = s.channels[slot];
    ch.referencePosition.Store(WrapAdd(ch.referencePosition.Load(), p));
    ch.stock.Store(static_cast<std::uint16_t>(ch.stock.Load() + 1));
  }
}

void FailHoming(std::uint16_t card) {
  LibraryState& s = State();
  HomingState& h = s.homing;
  for (int i = 0; i < kChannels; ++i) {
    if (h.live.order[i].Load() == kNotHomed) continue;
    StopHomeAxis(i, card);
    SetIndexInterrupt(i, false, card);
    int axis = 0;
    const int g = FindGroupOfChannel(card, i, &axis);
    if (IsAxisMapped(g, axis)) s.groups[g].resyncMask.FetchOr(1 << axis);
  }
  // The failure mark goes in before the done request, so that GoHomeStatus can report QMX_FAILED
  // once the system is idle.
  h.job.failed.Store(1);
  h.job.stage.Store(kSearching);
  h.job.level.Store(0);
  s.homeDoneRequest.Store(kRaised);
}

}  // namespace qmx::homing
