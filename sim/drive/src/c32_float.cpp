#include "kerv_sim/c32_float.h"

#include <cmath>

namespace kerv_sim {
namespace {

constexpr std::uint32_t kFractionOne = 1u << 23;

std::array<std::uint8_t, 4> Pack(int exponent, bool negative, std::uint32_t fraction) {
  const std::uint32_t word = (static_cast<std::uint32_t>(static_cast<std::uint8_t>(exponent)) << 24) |
                             (negative ? 1u << 23 : 0u) | (fraction & (kFractionOne - 1));
  return {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8),
          static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 24)};
}

}  // namespace

std::array<std::uint8_t, 4> EncodeC32Float(double value) {
  const auto zero = Pack(-128, false, 0);
  if (std::isnan(value) || value == 0.0) return zero;
  const bool negative = value < 0;
  const auto largest = negative ? Pack(127, true, 0) : Pack(127, false, kFractionOne - 1);
  if (std::isinf(value)) return largest;
  int e = 0;
  const double m = std::frexp(std::fabs(value), &e);  // |value| = m * 2^e, m in [0.5, 1)
  int exponent = e - 1;
  double magnitude = 2 * m;                            // in [1, 2)
  std::uint32_t fraction;
  if (!negative) {
    fraction = static_cast<std::uint32_t>(std::llround((magnitude - 1) * kFractionOne));
    if (fraction == kFractionOne) {
      fraction = 0;
      ++exponent;
    }
  } else {
    // Negative mantissas lie in [-2, -1): a power of two is -2 * 2^(e-1).
    if (magnitude == 1.0) {
      magnitude = 2.0;
      --exponent;
    }
    fraction = static_cast<std::uint32_t>(std::llround((2 - magnitude) * kFractionOne));
    if (fraction == kFractionOne) {
      fraction = 0;
      --exponent;
    }
  }
  if (exponent < -127) {
    // Below the smallest magnitude of its sign: that one or zero, whichever
    // is nearer. A negative mantissa never reaches -1, so the smallest
    // negative value is -(1 + 2^-23) * 2^-127.
    const double smallest_magnitude = std::ldexp(negative ? 1.0 + std::ldexp(1.0, -23) : 1.0, -127);
    if (std::fabs(value) * 2 < smallest_magnitude) return zero;
    return negative ? Pack(-127, true, kFractionOne - 1) : Pack(-127, false, 0);
  }
  if (exponent > 127) return largest;
  return Pack(exponent, negative, fraction);
}

}  // namespace kerv_sim
