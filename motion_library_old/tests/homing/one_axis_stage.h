#pragma once
// A one-axis homing stage in pulses: a home sensor, two limit switches and
// index marks at 500 + k x 1000, with an index latch the search arms.
#include <cstdint>

#include "homing/sensor_search.h"

namespace pelmor::homing::test {

// The stage, in pulses; symmetric about 11000, so a search in -1 mirrors one in +1.
constexpr std::int64_t kLimitMinus = 4000, kLimitPlus = 18000;  // pressed at and beyond
constexpr std::int64_t kHomeLow = 10000, kHomeHigh = 12000;     // the sensor sees [low, high]
constexpr std::int64_t Mirror(std::int64_t x) { return 22000 - x; }

struct Stage {
  std::int64_t pos;
  bool armed = false, latched = false;
  std::int64_t latchAt = 0;  // the mark the latch took

  AxisInputs In() const { return {pos >= kHomeLow && pos <= kHomeHigh, pos >= kLimitPlus, pos <= kLimitMinus, latched}; }
  void Apply(std::int32_t pulses, std::uint8_t actions) {
    if (actions & kArmIndex) {
      armed = true;
      latched = false;
    }
    if (actions & kDisableIndex) armed = false;
    const std::int64_t from = pos;
    pos += pulses;
    // Index marks at 500 + k x 1000.
    const std::int64_t lo = from < pos ? from : pos, hi = from < pos ? pos : from;
    for (std::int64_t m = (lo / 1000) * 1000 + 500; m <= hi; m += 1000)
      if (m > lo && armed && !latched) {
        latched = true;
        latchAt = m;
      }
  }
};

}  // namespace pelmor::homing::test
