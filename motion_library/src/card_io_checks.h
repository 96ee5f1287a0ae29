#pragma once
// The entry checks of the exports that reach a card directly, and the mapping
// of the card driver's answer.
#include <cmath>
#include <cstdint>

#include "lookups.h"

namespace qmx {

// A channel or card number out of range.
inline bool BadChannel(int channel, int card) { return channel >= kChannels || card >= kCards; }

// R, then -5 when an argument is out of range, then -1 (without the stamp)
// when the card is not open; 0 when the driver may be called.
inline std::int32_t CheckCardCall(bool badArgument, int card) {
  if (!IsReady()) return NotReady();
  if (badArgument) return QMX_BAD_ARGUMENT;
  if (!IsCardOpen(card)) return QMX_NOT_READY;
  return QMX_OK;
}

// Clock divider of an update rate: trunc(base / rate - 1), 0 for a rate at or
// above the base; -1 for a rate that is not above 0 or too low for the 8-bit divider.
inline int ClockDividerOfRate(double base, double rate) {
  if (!(rate > 0.0)) return -1;
  const double divider = std::trunc(base / rate - 1.0);
  if (divider > 255.0) return -1;
  return divider < 0.0 ? 0 : static_cast<int>(divider);
}

// The card driver answers 1 when done and 0 when it refused.
inline std::int32_t DriverResult(int done) { return done ? QMX_OK : QMX_FAILED; }

// The common path of a card I/O export: the checks of CheckCardCall, then one
// driver call with the export's arguments and the driver's answer.
template <class... Params, class... Args>
std::int32_t CallCard(bool badArgument, int card, int (*call)(Params...), Args... args) {
  static_assert(sizeof...(Params) == sizeof...(Args));
  if (const std::int32_t r = CheckCardCall(badArgument, card); r != QMX_OK) return r;
  return DriverResult(call(static_cast<Params>(args)...));
}

// The same for a driver read: `read` fills a local value, which reaches the
// caller's pointer only when the driver succeeded and the pointer is not null.
template <class Value, class Out, class Read>
std::int32_t ReadCard(bool badArgument, int card, Out* out, Read read) {
  if (const std::int32_t r = CheckCardCall(badArgument, card); r != QMX_OK) return r;
  Value value{};
  const int done = read(&value);
  if (done && out) *out = static_cast<Out>(value);
  return DriverResult(done);
}

// The D/A output of a closed-loop axis carries the position loop's command.
inline bool ClosedLoopChannel(int card, int channel) {
  return State().axisRecords[card * kChannels + channel].wCommandMode != 0;
}

}  // namespace qmx
