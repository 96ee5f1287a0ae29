#pragma once
// A position-loop gain above what the card's 7-bit scale gain holds goes out
// as a smaller gain and a negative shift: the gain is halved (integer
// division) until it fits, each halving counting one step of shift.
#include <cstdint>

namespace motion_common {

struct PGainSplit {
  std::int32_t gain;  // 0-127
  int shift;          // 0 or negative
};

constexpr PGainSplit SplitPGain(std::int32_t gain) {
  int shift = 0;
  while (gain > 127) {
    gain /= 2;
    --shift;
  }
  return {gain, shift};
}

}  // namespace motion_common
