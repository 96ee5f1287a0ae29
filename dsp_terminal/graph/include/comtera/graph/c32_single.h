#pragma once
// A "Float DSP32" word as the graph code reads it: the exact value of the
// word, rounded to single precision. The exponent -128 is zero whatever the
// other bits hold.
#include <cstdint>

namespace comtera {

float C32FloatToSingle(std::uint32_t word);

}  // namespace comtera
