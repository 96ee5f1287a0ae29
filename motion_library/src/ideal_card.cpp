/*
 * Models pulse output and encoder feedback with two words per channel: a running pulse total and
 * the total at the encoder's last clear. Sending adds to the first, and an encoder reading is the
 * difference of the two. The single-channel calls return 0 and write nothing when an index is out
 * of range or the result pointer is null.
 */
#include "ideal_card.h"

namespace qmx {

int IdealCard::DdaSendPulse(std::uint16_t axis, int pulses, std::uint16_t card) {
  if (!Valid(axis, card)) return 0;
  Shared<std::int32_t>& counter = output_[card * kChannels + axis];
  // Unsigned addition lets the total wrap where signed overflow would be undefined: 2147483647
  // plus 1 stores -2147483648.
  counter.Store(static_cast<std::int32_t>(static_cast<std::uint32_t>(counter.Load()) + static_cast<std::uint32_t>(pulses)));
  return 1;
}

// Returns how many leading entries were taken. A bad channel ends the loop, and the pulses before
// it stay counted: with three entries and the second invalid the result is 1.
int IdealCard::DdaSendPulses(const CardChannel* channels, const int* pulses, int n) {
  for (int i = 0; i < n; ++i)
    if (IdealCard::DdaSendPulse(channels[i].channel, pulses[i], channels[i].card) == 0) return i;
  return n;
}

void IdealCard::ReadCycleCounters(const CardChannel* channels, int n, short* stock, int* output, int* encoder) {
  for (int i = 0; i < n; ++i) {
    const CardChannel& c = channels[i];
    // A skipped channel leaves its three result slots as the caller had them; no status reports
    // it.
    if (!Valid(c.channel, c.card)) continue;
    const int k = c.card * kChannels + c.channel;
    const std::int32_t out = output_[k].Load();
    stock[i] = 0;
    output[i] = out;
    // Uses the total read above, so output and encoder of one channel belong to the same moment
    // even if pulses arrive meanwhile.
    encoder[i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(out) - static_cast<std::uint32_t>(encoderBase_[k].Load()));
  }
}

int IdealCard::DdaGetStockCount(std::uint16_t axis, short* count, std::uint16_t card) {
  if (!Valid(axis, card) || !count) return 0;
  *count = 0;
  return 1;
}

// The encoder base stays, so the encoder reading shifts too. To have both read 0, clear this
// counter first and the encoder after it.
int IdealCard::DdaClearPulseCounter(std::uint16_t axis, std::uint16_t card) {
  if (!Valid(axis, card)) return 0;
  output_[card * kChannels + axis].Store(0);
  return 1;
}

int IdealCard::DdaGetOutputPulse(std::uint16_t axis, int* count, std::uint16_t card) {
  if (!Valid(axis, card) || !count) return 0;
  *count = output_[card * kChannels + axis].Load();
  return 1;
}

// The encoder counts the output pulses from its last clear on.
int IdealCard::EncClearCounter(std::uint16_t channel, std::uint16_t card) {
  if (!Valid(channel, card)) return 0;
  const int i = card * kChannels + channel;
  encoderBase_[i].Store(output_[i].Load());
  return 1;
}

int IdealCard::EncGetValue(std::uint16_t channel, int* value, std::uint16_t card) {
  if (!Valid(channel, card) || !value) return 0;
  const int i = card * kChannels + channel;
  *value = static_cast<std::int32_t>(static_cast<std::uint32_t>(output_[i].Load()) -
                                     static_cast<std::uint32_t>(encoderBase_[i].Load()));
  return 1;
}

int IdealCard::EncGetLatchValue(std::uint16_t channel, int* value, std::uint16_t card) {
  if (!Valid(channel, card) || !value) return 0;
  *value = 0;
  return 1;
}

int IdealCard::EncGetIndexStatus(std::uint16_t channel, short* status, std::uint16_t card) {
  if (!Valid(channel, card) || !status) return 0;
  *status = 0;
  return 1;
}

int IdealCard::LioGetLdiInput(std::uint32_t* bits, std::uint16_t card) {
  if (!Valid(card) || !bits) return 0;
  *bits = 0;
  return 1;
}

}  // namespace qmx
