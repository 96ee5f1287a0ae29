#pragma once
// The drive DSP's 32-bit floating-point word (single precision of its
// signal processor): exponent in bits 31..24 (two's complement), sign in
// bit 23, fraction in bits 22..0. The four bytes arrive low byte first.
// Every word stands for a value a double holds exactly.
#include <cmath>
#include <cstdint>

namespace platform {

inline std::uint32_t C32Word(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
  return std::uint32_t{b0} | (std::uint32_t{b1} << 8) | (std::uint32_t{b2} << 16) |
         (std::uint32_t{b3} << 24);
}

// Exact value of a word: an exponent of -128 is zero whatever the other bits;
// otherwise (1 + F/2^23) x 2^e for a clear sign, (-2 + F/2^23) x 2^e for a set one.
inline double C32WordToDouble(std::uint32_t word) {
  const int exponent = static_cast<std::int8_t>(static_cast<std::uint8_t>(word >> 24));
  if (exponent == -128) return 0.0;
  const bool negative = (word & 0x00800000u) != 0;
  const double fraction = static_cast<double>(word & 0x007FFFFFu) / 8388608.0;
  const double mantissa = negative ? -2.0 + fraction : 1.0 + fraction;
  return std::ldexp(mantissa, exponent);
}

}  // namespace platform
