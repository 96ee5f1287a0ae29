#include "adc.h"

#include <algorithm>
#include <cmath>

#include "marvek_sim/registers.h"

namespace marvek_sim {

void Adc::PowerOn() {
  raw_ = {};
  converted_ = {};
  compare_ = {};
  interrupt_enable_ = clock_ = channels_ = control_ = condition_ = 0;
}

std::int32_t Adc::Signed(int ch, std::uint16_t raw12) const {
  const bool unipolar = (channels_ & (0x100u << ch)) != 0;
  if (unipolar) return raw12 & 0x0FFF;
  return (raw12 & 0x0800) ? static_cast<std::int32_t>(raw12 & 0x0FFF) - 0x1000 : (raw12 & 0x07FF);
}

bool Adc::Read(std::uint32_t offset, std::uint16_t& value) {
  if (offset >= reg::AdcChannel(0) && offset <= reg::AdcChannel(7)) {
    value = raw_[(offset - reg::AdcChannel(0)) / 2];
    return true;
  }
  if (offset == reg::kAdcInterrupt) {
    // Bits 0-9 conditions (cleared by the read), bit 10 work status: 1 while
    // the converter runs.
    value = static_cast<std::uint16_t>(condition_ | ((control_ & kStart) ? 0x400 : 0));
    condition_ = 0;
    return true;
  }
  return false;
}

bool Adc::Write(std::uint32_t offset, std::uint16_t value) {
  if (offset >= reg::AdcChannel(0) && offset <= reg::AdcChannel(7)) {
    compare_[(offset - reg::AdcChannel(0)) / 2] = value;
    return true;
  }
  switch (offset) {
    case reg::kAdcInterrupt: interrupt_enable_ = value; return true;
    case reg::kAdcClock: clock_ = value; return true;  // kept only: one conversion pass per cycle
    case reg::kAdcChannels: channels_ = value; return true;
    case reg::kAdcControl: control_ = value; return true;  // the compare mask (bits 10-11) is kept only
    default: return false;
  }
}

void Adc::Convert(int ch) {
  // 10 V over 4096 codes: unipolar 0..10 V, bipolar -5..5 V in two's complement.
  const double codes = std::round(input_[ch] * 409.6);
  const bool unipolar = (channels_ & (0x100u << ch)) != 0;
  const std::int32_t clamped = unipolar ? static_cast<std::int32_t>(std::clamp(codes, 0.0, 4095.0))
                                        : static_cast<std::int32_t>(std::clamp(codes, -2048.0, 2047.0));
  const std::int32_t before = Signed(ch, raw_[ch]);
  const bool had_value = converted_[ch];
  raw_[ch] = static_cast<std::uint16_t>(clamped & 0x0FFF);
  converted_[ch] = true;

  // Compare: type bits 12-13 hold type + 1 (0 = no compare); type 0 fires
  // when the value rises to or above the compare value, type 1 when it falls
  // below it, type 2 on either crossing.
  const unsigned type = (compare_[ch] >> 12) & 3u;
  if (type == 0 || !had_value) return;
  const std::int32_t limit = Signed(ch, compare_[ch] & 0x0FFF);
  const bool rose = before < limit && clamped >= limit;
  const bool fell = before >= limit && clamped < limit;
  if ((type == 1 && rose) || (type == 2 && fell) || (type == 3 && (rose || fell))) {
    condition_ |= static_cast<std::uint16_t>(0x4u << ch);
    latch_.Raise();
  }
}

void Adc::Cycle() {
  if ((control_ & kStart) == 0) return;
  // Mode 0 scans every enabled channel, mode 1 converts the single channel.
  bool any = false;
  bool tag = false;
  const int tag_channel = (control_ >> 4) & 0x0F;
  for (int ch = 0; ch < kChannels; ++ch) {
    const bool selected = (control_ & kSingleMode) ? ch == (control_ & 0x0F) : (channels_ & (1u << ch)) != 0;
    if (!selected) continue;
    Convert(ch);
    any = true;
    tag = tag || ch == tag_channel;
  }
  if (any && (interrupt_enable_ & 1)) {
    condition_ |= 1;
    latch_.Raise();
  }
  if (tag && (interrupt_enable_ & 2)) {
    condition_ |= 2;
    latch_.Raise();
  }
}

}  // namespace marvek_sim
