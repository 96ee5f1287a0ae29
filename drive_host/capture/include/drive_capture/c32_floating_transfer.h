#pragma once
// The drive's captured samples arrive in its signal processor's own 32-bit
// floating-point format; this turns the four bytes of one sample, low byte
// first, into the exact value they stand for.
#include <cstdint>

namespace drivara2 {

double C32_Float_To_Double(std::uint8_t byte0, std::uint8_t byte1, std::uint8_t byte2, std::uint8_t byte3);

}  // namespace drivara2
