#include "dac.h"

#include "marvek_sim/registers.h"

namespace marvek_sim {

void Dac::PowerOn() { *this = Dac{}; }

bool Dac::Write(std::uint32_t offset, std::uint16_t value) {
  if (offset == reg::kDacControl) {
    control_ = value;  // the clock divider (bits 0-7) is kept only
    Refresh();
    return true;
  }
  if (offset == reg::kDacChannels) {
    for (int ch = 0; ch < kChannels; ++ch)
      if (!(value & (1u << ch))) triggered_[ch] = false;  // leaving trigger mode re-arms
    channels_ = value;
    Refresh();
    return true;
  }
  for (int ch = 0; ch < kChannels; ++ch) {
    const std::uint32_t base = reg::DacBase(ch);
    if (offset < base || offset > base + 6) continue;
    switch (offset - base) {
      case 0: value_[ch] = static_cast<std::int16_t>(value); break;
      case 2:  // a new triggered value waits for the next trigger
        triggered_value_[ch] = static_cast<std::int16_t>(value);
        triggered_[ch] = false;
        break;
      case 4: trigger_source_[ch] = (trigger_source_[ch] & 0xFFFF0000u) | value; break;
      case 6: trigger_source_[ch] = (trigger_source_[ch] & 0xFFFFu) | (std::uint32_t{value} << 16); break;
      default: return false;
    }
    Refresh();
    return true;
  }
  return false;
}

void Dac::Cycle(const std::int32_t loop_command[6], unsigned index_marks) {
  for (int ch = 0; ch < kChannels; ++ch) {
    loop_[ch] = ch < 6 ? static_cast<std::int16_t>(loop_command[ch]) : std::int16_t{0};
    // Trigger sources: bits 0-8 are the index marks of encoder channels 0-8.
    if ((channels_ & (1u << ch)) && (trigger_source_[ch] & index_marks & 0x1FFu)) triggered_[ch] = true;
  }
  Refresh();
}

void Dac::Refresh() {
  if (!Converting()) return;  // a stopped converter holds its outputs
  for (int ch = 0; ch < kChannels; ++ch) {
    if (channels_ & (0x100u << ch))
      output_[ch] = loop_[ch];  // command source 1: the position loop
    else if ((channels_ & (1u << ch)) && triggered_[ch])
      output_[ch] = triggered_value_[ch];  // trigger mode: the direct value until triggered
    else
      output_[ch] = value_[ch];
  }
}

}  // namespace marvek_sim
