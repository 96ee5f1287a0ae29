#include "position_loop.h"

#include <algorithm>

#include "marvek_sim/registers.h"

namespace marvek_sim {

void PositionLoop::PowerOn() {
  gain_ = {};
  interrupt_enable_ = control_ = 0;
  ResetRunning();
}

void PositionLoop::ResetRunning() {
  error_ = {};
  latched_ = {};
  overflowing_ = {};
  condition_ = 0;
}

bool PositionLoop::Read(std::uint32_t offset, std::uint16_t& value) {
  if (offset >= reg::ScaleGain(0) && offset <= reg::ScaleGain(5)) {
    value = static_cast<std::uint16_t>(latched_[(offset - reg::ScaleGain(0)) / 2]);
    return true;
  }
  if (offset == reg::kLoopInterrupt) {  // condition, cleared by the read
    value = condition_;
    condition_ = 0;
    return true;
  }
  return false;
}

bool PositionLoop::Write(std::uint32_t offset, std::uint16_t value) {
  if (offset >= reg::ScaleGain(0) && offset <= reg::ScaleGain(5)) {
    gain_[(offset - reg::ScaleGain(0)) / 2] = value;
    return true;
  }
  switch (offset) {
    case reg::kLoopInterrupt:
      interrupt_enable_ = value;
      return true;
    case reg::kLoopControl:
      control_ = value;
      for (int a = 0; a < kAxes; ++a) {  // the clear bits act on the write that carries them
        if (value & (0x100u << a)) {
          error_[a] = 0;
          overflowing_[a] = false;
        }
      }
      return true;
    case reg::kLoopLatch:
      if (value == reg::kLoopLatchCommand) latched_ = error_;  // other values are ignored
      return true;
    default:
      return false;
  }
}

void PositionLoop::Cycle(const std::int32_t out[kAxes], const std::int64_t counted[kAxes]) {
  for (int a = 0; a < kAxes; ++a) {
    if ((control_ & (1u << a)) == 0) continue;  // a disabled counter holds
    // The counter saturates at the 16-bit limits; reaching a limit raises the
    // overflow condition once, until the error comes back inside.
    const std::int64_t sum = std::int64_t{error_[a]} + out[a] - counted[a];
    const std::int64_t clamped = std::clamp<std::int64_t>(sum, -32768, 32767);
    error_[a] = static_cast<std::int32_t>(clamped);
    const bool overflow = sum != clamped;
    if (overflow && !overflowing_[a] && (interrupt_enable_ & (1u << a))) {
      condition_ |= static_cast<std::uint16_t>(1u << a);
      latch_.Raise();
    }
    overflowing_[a] = overflow;
  }
}

std::int32_t PositionLoop::Command(int a) const {
  if (!Started() || (control_ & (1u << a)) == 0) return 0;
  // Gain bits 0-6, shift bits 8-11 in sign and magnitude; the card applies
  // gain x 2^(-shift), and a gain of 64 at shift 0 gives one D/A code per
  // count of error.
  const std::int64_t gain = gain_[a] & 0x7F;
  const int magnitude = (gain_[a] >> 8) & 7;
  const bool negative = (gain_[a] & 0x800) != 0;
  std::int64_t numerator = std::int64_t{error_[a]} * gain;
  std::int64_t denominator = 64;
  if (negative)
    numerator *= std::int64_t{1} << magnitude;
  else
    denominator <<= magnitude;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(numerator / denominator, -32767, 32767));
}

}  // namespace marvek_sim
