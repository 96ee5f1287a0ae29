#pragma once
// Three-component vector helpers of the arc geometry.
#include <cmath>
#include <cstdint>

namespace pelmor::planner {

inline double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

inline void Cross(double out[3], const double a[3], const double b[3]) {
  const double r[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  for (int i = 0; i < 3; ++i) out[i] = r[i];
}

// out = in / |in|; a zero vector leaves out as it was.
inline void UnitVector(double out[3], const double in[3]) {
  const double length = std::sqrt(Dot(in, in));
  if (length == 0.0) return;
  for (int i = 0; i < 3; ++i) out[i] = in[i] / length;
}

// The normal of a plane code: XY +Z, ZX +Y, YZ +X; a space arc normalises v.
inline void PlaneNormal(std::uint16_t plane, double v[3]) {
  switch (plane) {
    case 0x8400: v[0] = 0.0; v[1] = 0.0; v[2] = 1.0; break;
    case 0x8401: v[0] = 0.0; v[1] = 1.0; v[2] = 0.0; break;
    case 0x8402: v[0] = 1.0; v[1] = 0.0; v[2] = 0.0; break;
    case 0x8403: UnitVector(v, v); break;
    default: break;
  }
}

}  // namespace pelmor::planner
