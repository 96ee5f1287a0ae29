#pragma once
#include <cstdint>

#include "motion_common/p_gain_split.h"

namespace pelmor {

// Carries out the posted hardware request; run by the service step.
void ExecuteHwRequest();

// A gain as the card takes it: up to 127 unchanged with the latched shift,
// larger gains halved into 7 bits with a negative shift; gains beyond what
// seven halvings reach go out as 127 with shift -7.
struct GainOut {
  bool send;
  std::int32_t gain;
  int shift;
};
constexpr GainOut CardGain(std::int32_t gain, int latchedShift) {
  if (gain <= 0) return {false, 0, 0};
  if (gain <= 127) return {true, gain, latchedShift};
  if (gain > 16256) return {true, 127, -7};
  const motion_common::PGainSplit split = motion_common::SplitPGain(gain);
  return {true, split.gain, split.shift};
}

}  // namespace pelmor
