#pragma once
// The unit arithmetic both library builds must agree on: pulses per unit of
// an axis record, the whole pulses a product of units and that factor stands
// for, and the 32-bit range of a pulse count. Each build reads its direction
// field its own way and passes the sign in.
#include <cmath>
#include <cstdint>
#include <limits>

#include "motion_common/motion_records.h"

namespace motion_common {

// dwPPR x dfGearRatio / dfPitch, times `directionSign` (+1, or -1 for a reversed axis).
inline double PulsesPerUnit(const MACH_PARAM& record, int directionSign) {
  const double scale = static_cast<double>(record.dwPPR) * record.dfGearRatio / record.dfPitch;
  return directionSign < 0 ? -scale : scale;
}

// A product of a length and a pulses-per-unit factor within this much of a
// whole number of pulses is that number: the product of 1.005 and 1000 is
// 1004.9999999999999 in binary floating point, yet the caller asked for 1005.
inline constexpr double kWholePulseTolerance = 1e-6;

// std::nearbyint without the library call (the cycle rounds every axis at
// every step): a number below 2^51 in size plus 1.5 x 2^52 has no fraction
// bits left, so the sum is rounded to whole in the current rounding mode and
// taking the shift away again is exact. The sign is put back for the zeros.
// Larger numbers, infinities and NaN go to the library.
inline double NearestWhole(double x) {
  constexpr double kShift = 6755399441055744.0;  // 1.5 x 2^52
  constexpr double kLimit = 2251799813685248.0;  // 2^51
  if (!(std::fabs(x) < kLimit)) return std::nearbyint(x);
  return std::copysign((x + kShift) - kShift, x);
}

// The pulses a product stands for: the whole number it lies within the
// tolerance of, else the product itself.
inline double WholePulses(double product) {
  const double whole = NearestWhole(product);
  return std::fabs(product - whole) <= kWholePulseTolerance ? whole : product;
}

// A real number as an i32, truncated toward zero and saturated; NaN gives 0.
inline std::int32_t SaturateToI32(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

// The product is a pulse count an i32 holds (after WholePulses); false for
// NaN and infinities.
inline bool PulsesRepresentable(double product) {
  const double p = WholePulses(product);
  return p >= -2147483648.0 && p < 2147483648.0;
}

// WholePulses truncated toward zero and saturated to the i32 range.
inline std::int32_t PulsesOfProduct(double product) { return SaturateToI32(WholePulses(product)); }

}  // namespace motion_common
