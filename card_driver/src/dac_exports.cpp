// D/A converter: eight outputs, each from a direct or a triggered value.
#include <cstdint>

#include "card_table.h"

namespace {
using ravo::Bit;
using ravo::CardSession;
using ravo::OnCard;

constexpr std::uint32_t kControl = 0x158;
// Bits 0-7 select trigger mode for each channel and bits 8-15 its command source, so one shadow
// serves both settings.
constexpr std::uint32_t kChannelRegister = 0x15A;
constexpr std::uint16_t kDividerMask = 0x00FF, kConvStart = Bit(15);

constexpr bool ValidChannel(unsigned short ch) { return ch <= 7; }
// Channels sit in blocks of three, 0x20 apart, with 8 bytes each: direct value, triggered value,
// then the two source words. Channel 7 is at 0x140 + 0x40 + 8 = 0x188.
constexpr std::uint32_t Base(unsigned short ch) { return 0x140 + 0x20 * (ch / 3) + 8 * (ch % 3); }

// 3276.7 as a float is 3276.699951..., so 10 V gives 32766. A NaN fails the range.
int WriteVolts(unsigned short ch, std::uint32_t offset, float volts, unsigned short card) {
  if (!ValidChannel(ch) || !(volts >= -10.0f && volts <= 10.0f)) return 0;
  // The cast drops the fraction towards zero, so 5 V gives 16383. Negative values go out in two's
  // complement: -10 V is -32766, written as 0x8002.
  const auto raw = static_cast<long long>(static_cast<long double>(volts) * static_cast<long double>(3276.7f));
  return OnCard(card, [&](CardSession& s) { s.Write(Base(ch) + offset, static_cast<std::uint16_t>(raw)); });
}

int UpdateControl(std::uint16_t mask, std::uint16_t bits, unsigned short card) {
  return OnCard(card, [&](CardSession& s) { s.Update(s.shadows().dac_control, kControl, mask, bits); });
}

int UpdateChannels(unsigned bit, bool on, unsigned short card) {
  return OnCard(card, [&](CardSession& s) { s.SetBits(s.shadows().dac_channel, kChannelRegister, Bit(bit), on); });
}

}  // namespace

int RAVO_DAC_SetOutput(unsigned short channel, float volts, unsigned short card) { return WriteVolts(channel, 0, volts, card); }
int RAVO_DAC_SetTrigOutput(unsigned short channel, float volts, unsigned short card) { return WriteVolts(channel, 2, volts, card); }

int RAVO_DAC_SetTrigSource(unsigned short channel, unsigned int source, unsigned short card) {
  if (!ValidChannel(channel)) return 0;
  return OnCard(card, [&](CardSession& s) {
    // The 32-bit source is split, low word first: 0x00012345 is written as 0x2345 and then 0x0001.
    // One session covers both writes, so no other call can mix its halves in.
    s.Write(Base(channel) + 4, static_cast<std::uint16_t>(source));
    s.Write(Base(channel) + 6, static_cast<std::uint16_t>(source >> 16));
  });
}

int RAVO_DAC_SetClockDivider(unsigned short divider, unsigned short card) {
  if (divider > 255) return 0;
  // The mask leaves the start bit in the same register alone, so changing the divider neither
  // starts nor stops conversion.
  return UpdateControl(kDividerMask, divider, card);
}
int RAVO_DAC_StartConv(unsigned short card) { return UpdateControl(kConvStart, kConvStart, card); }
int RAVO_DAC_StopConv(unsigned short card) { return UpdateControl(kConvStart, 0, card); }

int RAVO_DAC_EnableTrigMode(unsigned short channel, unsigned short card) {
  return ValidChannel(channel) ? UpdateChannels(channel, true, card) : 0;
}
int RAVO_DAC_DisableTrigMode(unsigned short channel, unsigned short card) {
  return ValidChannel(channel) ? UpdateChannels(channel, false, card) : 0;
}
int RAVO_DAC_SetCmdSource(unsigned short channel, unsigned short source, unsigned short card) {
  if (!ValidChannel(channel) || source > 1) return 0;
  // Channel 3 uses bit 11, set for source 1 and cleared for source 0.
  return UpdateChannels(8 + channel, source == 1, card);
}
