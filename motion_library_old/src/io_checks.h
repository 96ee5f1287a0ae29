#pragma once
// The argument checks of the exports that reach a card's modules directly.
// Each check gives 0 or the export's refusal; an export lists its checks in
// order and makes its one driver call only when every check passed.
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "library_state.h"
#include "waits.h"

namespace pelmor::io {

// Not ready: every group's error stamp becomes 0xF101 (LibraryReady does it).
inline std::int32_t Guard() { return LibraryReady() ? QMX_OK : QMX_NOT_READY; }

// A card of 12 or more, or one bring-up did not open.
inline std::int32_t OpenCard(std::uint32_t card) {
  return card < kCards && L().cardOpen[card].Load() != 0 ? QMX_OK : QMX_BAD_ARGUMENT;
}

// value < limit (channels 0-5, local inputs 0-6, sets 0-1, words 0-3).
inline std::int32_t Below(std::uint32_t value, std::uint32_t limit) {
  return value < limit ? QMX_OK : QMX_BAD_ARGUMENT;
}
inline std::int32_t AtMost(std::uint32_t value, std::uint32_t max) { return value <= max ? QMX_OK : QMX_BAD_ARGUMENT; }
inline std::int32_t OneOf(std::uint32_t value, std::initializer_list<std::uint32_t> allowed) {
  for (std::uint32_t a : allowed)
    if (value == a) return QMX_OK;
  return QMX_BAD_ARGUMENT;
}
// Exactly one of the bits below `bits`.
inline std::int32_t OneBit(std::uint32_t value, unsigned bits) {
  const bool single = value != 0 && (value & (value - 1)) == 0;
  const bool inRange = bits >= 32 || value < (1u << bits);
  return single && inRange ? QMX_OK : QMX_BAD_ARGUMENT;
}
// A finite voltage within +-limit.
inline std::int32_t Volts(float volts, float limit) {
  return std::isfinite(volts) && volts >= -limit && volts <= limit ? QMX_OK : QMX_BAD_ARGUMENT;
}

// A D/A channel carries the position-loop command when its stored axis
// record asks for a closed loop; such a channel is not the caller's.
inline bool ClosedLoop(std::uint32_t channel, std::uint32_t card) {
  return card < kCards && channel < kChannels && L().axisParams[AxisRecord(card, channel)].wCommandMode != 0;
}
inline std::int32_t OpenLoop(std::uint32_t channel, std::uint32_t card) {
  return ClosedLoop(channel, card) ? QMX_CLOSED_LOOP_DAC : QMX_OK;
}
inline std::int32_t NoClosedLoopOn(std::uint32_t card) {
  for (std::uint32_t ch = 0; ch < kChannels; ++ch)
    if (ClosedLoop(ch, card)) return QMX_CLOSED_LOOP_DAC;
  return QMX_OK;
}

// The card driver answers 1 when done, 0 when it refused.
inline std::int32_t Driver(int done) { return done != 0 ? QMX_OK : QMX_FAILED; }

// The first failed check, else the mapped result of the one driver call.
// Checks are evaluated in the listed order; the call runs only after all passed.
template <class Call>
std::int32_t Checked(std::initializer_list<std::int32_t> checks, Call call) {
  for (std::int32_t r : checks)
    if (r != QMX_OK) return r;
  return Driver(call());
}

}  // namespace pelmor::io
