#pragma once
// What the arc, circle and helix exports share: the planes by their axes and
// the circle through three points.
#include <cstdint>

#include "Pelmor.h"
#include "motion_build.h"

namespace pelmor {

// A plane's two axes in argument order, and its normal axis.
struct Plane {
  std::uint16_t code;
  int first, second, normal;
};
inline constexpr Plane kXY{QMX_PLANE_XY, 0, 1, 2};
inline constexpr Plane kZX{QMX_PLANE_ZX, 2, 0, 1};
inline constexpr Plane kYZ{QMX_PLANE_YZ, 1, 2, 0};

inline constexpr std::int32_t kCollinearStamp = 0xF104;

// The centre of the circle through three points and the normal (p1 - p0) x
// (p2 - p0): 0, or -1 when the points lie in one line.
int ArcCentreFromThreePoints(const double p0[3], const double p1[3], const double p2[3], double centre[3],
                             double normal[3]);

// (dx, dy) turned by theta radians.
void TurnInPlane(double dx, double dy, double theta, double& x, double& y);

// Queues a curve built by `a`'s check and fill: U, V, W by the target rule
// when `uvw` is given (the UVW forms), else where they stand.
std::int32_t QueueCurve(MotionArgs& a, const double* uvw, int group);

// Queues a three-point arc in a coordinate plane (U, V, W by the target rule
// when `uvw` is given): the command index or a negative result.
std::int32_t QueueThreePoint(const Plane& plane, double via1, double via2, double end1, double end2,
                             const double* uvw, int group);

}  // namespace pelmor
