#include "comtera/graph/c32_single.h"

#include <limits>

#include "platform/c32_float.h"

namespace comtera {

float C32FloatToSingle(std::uint32_t word) {
  const double exact = platform::C32WordToDouble(word);
  // Only -2^128 lies beyond a single; it rounds to minus infinity.
  if (exact < -static_cast<double>(std::numeric_limits<float>::max()))
    return -std::numeric_limits<float>::infinity();
  return static_cast<float>(exact);
}

}  // namespace comtera
