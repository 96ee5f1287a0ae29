#pragma once
// Whole pulses from fractional positions: what the card is sent each cycle,
// and where it stands at an end point.
#include <cmath>
#include <cstdint>

namespace pelmor::planner {

// The whole pulses of this cycle's movement plus the fraction carried from
// the last cycles, truncated toward zero; the rest is carried on. The sum
// emitted is always the movement's sum truncated toward zero.
inline std::int32_t WholePulses(double movement, double& residual) {
  const double d = movement + residual;
  const double n = std::trunc(d);
  residual = d - n;
  return static_cast<std::int32_t>(n);
}

// The whole pulses an end point stands on: truncated toward zero once it is
// moved 1e-10 away from zero, so an end computed a hair short is reached.
inline double WholeEndPoint(double end) {
  const double nudged = end > 0.0 ? end + 1e-10 : (end < 0.0 ? end - 1e-10 : end);
  return std::trunc(nudged);
}

}  // namespace pelmor::planner
