#pragma once
// The drive DSP's 32-bit floating-point format, as the drive sends samples:
// byte 0..1 fraction bits 15..0, byte 2 the sign (bit 7) and fraction bits
// 22..16, byte 3 an 8-bit two's-complement exponent. The value is
// (1 + F/2^23) * 2^e for sign 0, (-2 + F/2^23) * 2^e for sign 1, and 0 for
// the exponent -128.
#include <array>
#include <cstdint>

namespace kerv_sim {

// Nearest representable value; magnitudes beyond the range saturate, those
// below the smallest non-zero magnitude (2^-127) become zero, NaN becomes zero.
std::array<std::uint8_t, 4> EncodeC32Float(double value);

}  // namespace kerv_sim
