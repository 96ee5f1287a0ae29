#pragma once
// Stage positions are kept in 1/65536 of an output pulse, so a lagging axis
// can stand between pulses while an ideal one stays exact.
#include <cstdint>

namespace marvek_sim {

inline constexpr int kFractionBits = 16;
inline constexpr std::int64_t kOnePulse = std::int64_t{1} << kFractionBits;

inline std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}
inline __int128 FloorDiv128(__int128 a, __int128 b) {
  __int128 q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}
inline std::int64_t WholePulses(std::int64_t fixed) { return fixed >> kFractionBits; }

}  // namespace marvek_sim
