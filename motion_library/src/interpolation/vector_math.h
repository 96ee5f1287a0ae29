#pragma once
// Three-component vector helpers of the arc, helix and blend geometry.
#include <cmath>

namespace qmx {

inline double VectorDot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

inline double VectorLength(const double a[3]) { return std::sqrt(VectorDot(a, a)); }

// out = a x b; out may alias neither input.
inline void VectorCross(double out[3], const double a[3], const double b[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

// out = in / |in|; a zero vector leaves out unchanged. out may be in.
inline void VectorNormalize(double out[3], const double in[3]) {
  const double length = VectorLength(in);
  if (length == 0.0) return;
  for (int i = 0; i < 3; ++i) out[i] = in[i] / length;
}

// The displacement of a point that turns by `angle` on a circle of `radius`:
// radius x ((1 - cos angle) u + sin angle v), with u the unit vector from the
// point toward the centre and v the direction it sets off in; `count`
// components (up to 3).
inline void CircleDisplacement(double radius, double angle, const double u[3], const double v[3], int count,
                               double out[]) {
  const double towardCentre = radius * (1.0 - std::cos(angle));
  const double along = radius * std::sin(angle);
  for (int i = 0; i < count; ++i) out[i] = towardCentre * u[i] + along * v[i];
}

}  // namespace qmx
