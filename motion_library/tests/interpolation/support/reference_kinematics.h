#pragma once
// Textbook ramp kinematics in long double, independent of the library's
// formulas: the speed changes linearly (trapezoid) or along the smooth step
// 3u^2 - 2u^3 (S-curve) over the ramp time, and the distance is its integral.
#include <cmath>

namespace qmx::test {

enum class Ramp { kTrapezoid, kSCurve };

// Speed at the fraction u of a ramp from v0 to v1.
inline long double RampSpeed(Ramp shape, long double v0, long double v1, long double u) {
  const long double step = shape == Ramp::kTrapezoid ? u : u * u * (3 - 2 * u);
  return v0 + (v1 - v0) * step;
}

// Acceleration (units/s^2) at the fraction u of a ramp lasting T ms.
inline long double RampAcceleration(Ramp shape, long double v0, long double v1, long double T, long double u) {
  const long double slope = shape == Ramp::kTrapezoid ? 1 : 6 * u * (1 - u);
  return (v1 - v0) * slope / (T / 1000);
}

// Distance covered after t ms of a ramp from v0 to v1 lasting T ms: the
// integral of RampSpeed.
inline long double RampDistance(Ramp shape, long double v0, long double v1, long double T, long double t) {
  const long double u = t / T;
  const long double integral = shape == Ramp::kTrapezoid ? u * u / 2 : u * u * u - u * u * u * u / 2;
  return (v0 * t + (v1 - v0) * T * integral) / 1000;
}

// The end speed of a ramp that starts at v0 and covers s in T ms.
inline long double RampEndSpeed(long double v0, long double s, long double T) { return 2000 * s / T - v0; }

}  // namespace qmx::test
