/*
 * Works out the circle through three points, turns planar offsets, and passes filled curve
 * arguments to BuildMotionCommand with an empty command record.
 */
#include "arc_building.h"

#include <cmath>

#include "planner/vectors.h"

namespace pelmor {
namespace {
constexpr double kCollinear = 0.00001;
}

int ArcCentreFromThreePoints(const double p0[3], const double p1[3], const double p2[3], double centre[3],
                             double normal[3]) {
  double a[3], b[3];
  for (int i = 0; i < 3; ++i) {
    a[i] = p1[i] - p0[i];
    b[i] = p2[i] - p0[i];
  }
  planner::Cross(normal, a, b);
  // The test is on the size of the cross product, so very short edges also count as collinear. It
  // guards the division by d, which equals the squared length of normal. On -1, normal is already
  // written but centre is not.
  if (std::fabs(normal[0]) < kCollinear && std::fabs(normal[1]) < kCollinear && std::fabs(normal[2]) < kCollinear)
    return -1;
  const double aa = planner::Dot(a, a), bb = planner::Dot(b, b), ab = planner::Dot(a, b);
  const double d = aa * bb - ab * ab;
  // For (0,0,0), (2,0,0), (0,2,0): aa = bb = 4, ab = 0, d = 16, so s = t = 0.5 and the centre is
  // (1,1,0).
  const double s = bb * (aa - ab) / (2.0 * d), t = aa * (bb - ab) / (2.0 * d);
  for (int i = 0; i < 3; ++i) centre[i] = p0[i] + s * a[i] + t * b[i];
  return 0;
}

void TurnInPlane(double dx, double dy, double theta, double& x, double& y) {
  const double c = std::cos(theta), s = std::sin(theta);
  x = dx * c - dy * s;
  y = dx * s + dy * c;
}

std::int32_t QueueCurve(MotionArgs& a, const double* uvw, int group) {
  // A null uvw ends the loop at once, leaving entries 3 to 5 of takes and values as the caller set
  // them.
  for (int i = 0; uvw && i < 3; ++i) {
    a.takes[3 + i] = true;
    a.values[3 + i] = uvw[i];
  }
  QUEUED_COMMAND rec{};
  return BuildMotionCommand(a, rec, group);
}

}  // namespace pelmor
