#pragma once
// An independent reading of the drive's floating-point format, written from
// its definition alone, to check the simulator's encoder against.
#include <array>
#include <cmath>
#include <cstdint>

namespace kerv_sim::testing {

inline double DecodeC32(const std::array<std::uint8_t, 4>& b) {
  const int exponent = static_cast<std::int8_t>(b[3]);
  if (exponent == -128) return 0.0;
  const bool negative = (b[2] & 0x80) != 0;
  const double fraction = ((b[2] & 0x7F) * 65536.0 + b[1] * 256.0 + b[0]) / 8388608.0;
  const double mantissa = negative ? -2.0 + fraction : 1.0 + fraction;
  return std::ldexp(mantissa, exponent);
}

}  // namespace kerv_sim::testing
