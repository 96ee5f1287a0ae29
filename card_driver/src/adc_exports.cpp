// A/D converter: eight channels with conversion type, compare values and
// interrupts. Raw codes are 12 bits.
#include <cmath>
#include <cstdint>

#include "card_table.h"

namespace {
using ravo::Bit;
using ravo::CardSession;
using ravo::OnCard;

// Channel 7 ends at 0xE0 + 14 = 0xEE, just below the next register. Reading the address gives the
// converted value and not the compare word written there, so the compare word has to be kept in a
// shadow.
constexpr std::uint32_t kChannelData = 0xE0;  // + 2ch: compare word (write), converted value (read)
// Since a read returns conditions and status, the enable bits are changed through their shadow and
// not by reading them back.
constexpr std::uint32_t kIntEnable = 0xF0;    // also reads conditions and work status
constexpr std::uint32_t kClockDivider = 0xF2;
constexpr std::uint32_t kChannelRegister = 0xF4;
constexpr std::uint32_t kControl = 0xF6;

// A kept compare word has the 12-bit value below and the compare type in the top four bits; the
// setters replace one part and preserve the other.
constexpr std::uint16_t kRawMask = 0x0FFF, kCompTypeMask = 0xF000;
constexpr std::uint16_t kConvInt = Bit(0), kTagInt = Bit(1), kWorkStatus = Bit(10);
// The control fields do not overlap: single channel in bits 0-3, tag channel in 4-7, start in 8,
// mode in 9, compare mask in 10-11.
constexpr std::uint16_t kSingleChannelMask = 0x000F, kTagChannelMask = 0x00F0, kConvStart = Bit(8),
                        kConvMode = Bit(9), kCompMaskBits = 0x0C00;
constexpr std::uint16_t kBipolar = 0, kUnipolar = 1;

constexpr bool ValidChannel(unsigned short ch) { return ch <= 7; }

// Bit 11 is the sign: 0x7FF gives 2047, 0x800 gives -2048 and 0xFFF gives -1.
int Signed12(std::uint16_t raw) { return (raw & 0x800) ? static_cast<int>(raw & kRawMask) - 0x1000 : raw & kRawMask; }

// The compare word goes out whole only while the channel's compare interrupt
// is enabled; otherwise only its raw value.
void WriteCompareWord(CardSession& s, unsigned short ch) {
  const ravo::Shadows& sh = s.shadows();
  const std::uint16_t word = sh.adc_comp_word[ch];
  // With type 1 and value 0x400 the kept word is 0x2400. It goes out as 0x2400 when the interrupt
  // is enabled and as 0x0400 when it is not; the shadow keeps the type either way.
  s.Write(kChannelData + 2 * ch, (sh.adc_comp_int_mask & Bit(ch)) ? word : static_cast<std::uint16_t>(word & kRawMask));
}

// Works from the shadow. Raw 0xC00 is 3072 * 20 / 4096 = 15 V when unipolar and -1024 * 10 / 2048
// = -5 V when bipolar.
float CompareVolts(CardSession& s, unsigned short ch) {
  const std::uint16_t raw = s.shadows().adc_comp_word[ch] & kRawMask;
  if (s.shadows().adc_conv_type[ch] == kUnipolar) return static_cast<float>(raw * 20.0L / 4096.0L);
  return static_cast<float>(Signed12(raw) * 10.0L / 2048.0L);
}

// Bipolar -10..10 V, unipolar 0..20 V; a NaN fails both ranges.
bool SetCompareVolts(CardSession& s, unsigned short ch, float volts) {
  const bool unipolar = s.shadows().adc_conv_type[ch] == kUnipolar;
  const bool in_range = unipolar ? (volts >= 0.0f && volts <= 20.0f) : (volts >= -10.0f && volts <= 10.0f);
  if (!in_range) return false;
  // Extended-precision scales: with 204.7 as a double, 10 V would give 2046.
  const long double scale = unipolar ? 204.75L : 204.7L;
  // The cast drops the fraction toward zero: bipolar 5 V is 1023.5 and becomes 1023, -5 V becomes
  // -1023.
  const auto raw = static_cast<long long>(static_cast<long double>(volts) * scale);
  std::uint16_t& word = s.shadows().adc_comp_word[ch];
  // Masking keeps the low 12 bits of the two's complement, so -1023 is stored as 0xC01, and the
  // type bits stay as they were.
  word = static_cast<std::uint16_t>((word & kCompTypeMask) | (static_cast<std::uint16_t>(raw) & kRawMask));
  WriteCompareWord(s, ch);
  return true;
}

// The mask names the field to replace; the remaining control bits come from the shadow, so
// settings made by other calls survive.
int UpdateControl(std::uint16_t mask, std::uint16_t bits, unsigned short card) {
  return OnCard(card, [&](CardSession& s) { s.Update(s.shadows().adc_control, kControl, mask, bits); });
}

int SetIntEnable(std::uint16_t bit, bool on, unsigned short card) {
  return OnCard(card, [&](CardSession& s) { s.SetBits(s.shadows().adc_int_enable, kIntEnable, bit, on); });
}

// The register has two bits per channel: bit ch enables conversion and bit 8 + ch selects
// unipolar, so channel 3 uses bits 3 and 11.
int SetChannelBit(unsigned bit, bool on, unsigned short card) {
  return OnCard(card, [&](CardSession& s) { s.SetBits(s.shadows().adc_channel, kChannelRegister, Bit(bit), on); });
}

int SetCompInt(unsigned short ch, bool on, unsigned short card) {
  if (!ValidChannel(ch)) return 0;
  return OnCard(card, [&](CardSession& s) {
    std::uint16_t& mask = s.shadows().adc_comp_int_mask;
    // The mask has to change before the write below, because WriteCompareWord looks at it to
    // decide whether the type bits go out.
    mask = static_cast<std::uint16_t>(on ? mask | Bit(ch) : mask & ~Bit(ch));
    WriteCompareWord(s, ch);
  });
}

}  // namespace

int RAVO_ADC_GetInput(unsigned short channel, float* volts, unsigned short card) {
  if (!ValidChannel(channel)) return 0;
  return OnCard(card, [&](CardSession& s) {
    // The four bits above the 12-bit code are dropped. The kept conversion type then decides
    // whether 0x800 counts as 2048 or as -2048.
    const std::uint16_t raw = s.Read(kChannelData + 2 * channel) & kRawMask;
    const int code = s.shadows().adc_conv_type[channel] == kUnipolar ? raw : Signed12(raw);
    *volts = static_cast<float>(code * 10.0L / 4096.0L);
  });
}

int RAVO_ADC_GetWorkStatus(short* status, unsigned short card) {
  return OnCard(card, [&](CardSession& s) { *status = (s.Read(kIntEnable) & kWorkStatus) ? 1 : 0; });
}

int RAVO_ADC_SetCompValue(unsigned short channel, float volts, unsigned short card) {
  if (!ValidChannel(channel)) return 0;
  // The lambda passes on the bool, so a voltage out of range gives the caller 0 although the card
  // is open.
  return OnCard(card, [&](CardSession& s) { return SetCompareVolts(s, channel, volts); });
}

int RAVO_ADC_GetCompValue(unsigned short channel, float* volts, unsigned short card) {
  if (!ValidChannel(channel)) return 0;
  return OnCard(card, [&](CardSession& s) { *volts = CompareVolts(s, channel); });
}

int RAVO_ADC_SetCompType(unsigned short channel, unsigned short type, unsigned short card) {
  if (!ValidChannel(channel) || type > 2) return 0;
  return OnCard(card, [&](CardSession& s) {
    std::uint16_t& word = s.shadows().adc_comp_word[channel];
    // The type is stored plus one, so type 2 becomes 0x3000. A chosen type thus differs from the
    // zero top bits sent while the interrupt is off.
    word = static_cast<std::uint16_t>((word & kRawMask) | ((type + 1u) << 12));
    WriteCompareWord(s, channel);
  });
}

int RAVO_ADC_EnableCompInt(unsigned short channel, unsigned short card) { return SetCompInt(channel, true, card); }
int RAVO_ADC_DisableCompInt(unsigned short channel, unsigned short card) { return SetCompInt(channel, false, card); }

int RAVO_ADC_SetCompMask(unsigned short mask, unsigned short card) {
  if (mask > 3) return 0;
  // Mask 3 becomes 0x0C00, which fills the field exactly; a larger one would spill past it, hence
  // the check.
  return UpdateControl(kCompMaskBits, static_cast<std::uint16_t>(mask << 10), card);
}

int RAVO_ADC_EnableConvInt(unsigned short card) { return SetIntEnable(kConvInt, true, card); }
int RAVO_ADC_DisableConvInt(unsigned short card) { return SetIntEnable(kConvInt, false, card); }
int RAVO_ADC_EnableTagInt(unsigned short card) { return SetIntEnable(kTagInt, true, card); }
int RAVO_ADC_DisableTagInt(unsigned short card) { return SetIntEnable(kTagInt, false, card); }

int RAVO_ADC_SetClockDivider(unsigned short divider, unsigned short card) {
  if (divider > 255) return 0;
  // Written directly without a shadow, as the register holds this one value and is replaced whole.
  return OnCard(card, [&](CardSession& s) { s.Write(kClockDivider, divider); });
}

// The kept compare value is carried over through volts under the new type.
int RAVO_ADC_SetConvType(unsigned short channel, unsigned short type, unsigned short card) {
  if (!ValidChannel(channel) || type > 1) return 0;
  return OnCard(card, [&](CardSession& s) {
    // The type goes into the shadow first because CompareVolts and SetCompareVolts both choose
    // their scale and range from it.
    s.shadows().adc_conv_type[channel] = type;
    s.SetBits(s.shadows().adc_channel, kChannelRegister, Bit(8 + channel), type == kUnipolar);
    SetCompareVolts(s, channel, CompareVolts(s, channel));
  });
}

int RAVO_ADC_GetConvType(unsigned short channel, short* type, unsigned short card) {
  if (!ValidChannel(channel)) return 0;
  return OnCard(card, [&](CardSession& s) { *type = static_cast<short>(s.shadows().adc_conv_type[channel]); });
}

int RAVO_ADC_EnableConvChannel(unsigned short channel, unsigned short card) {
  return ValidChannel(channel) ? SetChannelBit(channel, true, card) : 0;
}
int RAVO_ADC_DisableConvChannel(unsigned short channel, unsigned short card) {
  return ValidChannel(channel) ? SetChannelBit(channel, false, card) : 0;
}

int RAVO_ADC_SetConvMode(unsigned short mode, unsigned short card) {
  if (mode > 1) return 0;
  return UpdateControl(kConvMode, mode ? kConvMode : 0, card);
}

int RAVO_ADC_SetTagChannel(unsigned short channel, unsigned short card) {
  if (!ValidChannel(channel)) return 0;
  // Channel 5 becomes 0x0050. The range check keeps the number inside its four bits.
  return UpdateControl(kTagChannelMask, static_cast<std::uint16_t>(channel << 4), card);
}

int RAVO_ADC_SetSingleChannel(unsigned short channel, unsigned short card) {
  if (!ValidChannel(channel)) return 0;
  return UpdateControl(kSingleChannelMask, channel, card);
}

int RAVO_ADC_StartConv(unsigned short card) { return UpdateControl(kConvStart, kConvStart, card); }
int RAVO_ADC_StopConv(unsigned short card) { return UpdateControl(kConvStart, 0, card); }
