/*
 * Finds which way an arc turns by trying its first cycle. The points are taken relative to the
 * start, the tangent and the swept angle give the ramp length, and the point reached after one
 * cycle is compared with the via point's side of the chord. The planner variant runs this trial
 * and then translates its answer to a normal built from the via point. The work is done on copies,
 * so the caller's record stays unchanged.
 */
#include "space_arc_direction.h"

#include <cmath>

#include "vectors.h"

namespace pelmor::planner {
namespace {
constexpr double kTwoPi = 6.283185307179586;

// Start, end, centre and via point of a record relative to the start.
struct Chord {
  double d[3]{}, w[3]{}, radial[3]{}, r = 0.0;
  int n = 3;
};

// Rewrites a relative target and centre in `c` as absolute but leaves the sub code, so it must run
// only once on the same copy.
Chord ChordOf(QUEUED_COMMAND& c, const double* start, const SpaceArcSettings& s) {
  Chord k;
  k.n = s.axes < 3 ? s.axes : 3;
  if (c.wSubCode == QMX_TARGET_RELATIVE)
    for (int i = 0; i < k.n; ++i) {
      c.dfTarget[i] += start[i];
      c.dfCentre[i] += start[i];
    }
  double centre[3]{};
  for (int i = 0; i < k.n; ++i) {
    k.d[i] = c.dfTarget[i] - start[i];
    k.w[i] = c.geometry.dfVia[i] - start[i];
    centre[i] = c.dfCentre[i] - start[i];
  }
  k.r = std::sqrt(Dot(centre, centre));
  if (k.r > 0.0)
    for (int i = 0; i < 3; ++i) k.radial[i] = centre[i] / k.r;
  return k;
}

bool BelowStep(const double v[3], double step) {
  return std::fabs(v[0]) < step && std::fabs(v[1]) < step && std::fabs(v[2]) < step;
}
}  // namespace

void FirstRampUpDistance(double& out, double v, double length, double rampTime, std::int32_t type, double period) {
  // Half the ramp, rounded up to whole cycles: 50 ms at period 4 gives 28, so the first cycle is u
  // = 4 / 56 of the ramp.
  const double half = std::ceil(rampTime / 2.0 / period) * period;
  const double d = length - half * v * 0.002;
  const double base = period * v * 0.001;
  const double u = half > 0.0 ? period / (2.0 * half) : 1.0;
  if (type == 1) out = (2.0 - u) * u * u * u * d + base;
  else if (type == 2) out = u * u * d + base;
}

std::int32_t ResolveSpaceArcDirection(QUEUED_COMMAND c, const double* start, const SpaceArcSettings& s) {
  const Chord k = ChordOf(c, start, s);
  double speed = c.dfSpeed > s.maxFeed ? s.maxFeed : c.dfSpeed;
  if (!(k.r > 0.0) || !(speed > 0.0) || !(s.period > 0.0)) return kNoDirection;
  double normal[3], dw[3], x2[3]{};
  Cross(normal, k.d, k.radial);
  Cross(dw, k.d, k.w);
  // (d x w) x d is the part of w square to the chord, so x2 points to the via point's side.
  Cross(dw, dw, k.d);
  UnitVector(x2, dw);
  const double sideVia = Dot(x2, k.w);
  if (BelowStep(normal, s.stepLength)) return kNoDirection;  // a half circle: no plane from these three
  UnitVector(normal, normal);
  const double minusN[3]{-normal[0], -normal[1], -normal[2]};
  double t0[3];
  Cross(t0, k.radial, minusN);
  const double chord = std::sqrt(Dot(k.d, k.d));
  double total = kTwoPi;
  if (chord >= s.stepLength) {
    // The tangent makes half the swept angle with the chord. t0 points away from the target, so
    // the trial takes the longer way: for points a quarter circle apart the cosine is -0.707 and
    // the total 270 degrees.
    const double cosine = Dot(k.d, t0) / chord;
    if (std::fabs(cosine) > 1.0) return kNoDirection;
    total = 2.0 * std::acos(cosine);
  }
  const double length = std::fabs(k.r * total);
  const double ts = s.period * 0.001;
  double moving = std::ceil(length / speed / ts) * s.period;
  const double ramps = (s.decTime + s.accTime) * 0.5;
  if (!(moving > ramps)) moving = ramps;
  const double ramp = (length / moving * 1000.0) * s.accTime * 0.0005;
  double s1 = 0.0;
  FirstRampUpDistance(s1, 0.0, ramp, s.accTime, 2, s.period);
  double sideQ = 0.0;
  for (int i = 0; i < 3; ++i) {
    // The point on the circle after arc length s1, seen from the start: radial leads to the
    // centre, t0 along the tangent.
    const double q = ((1.0 - std::cos(s1 / k.r)) * k.radial[i] + std::sin(s1 / k.r) * t0[i]) * k.r;
    sideQ += x2[i] * q;
  }
  return sideQ * sideVia > 0.0 ? 0 : 1;
}

std::int32_t SpaceArcDirectionForPlanner(const QUEUED_COMMAND& record, const double* start,
                                         const SpaceArcSettings& s) {
  const std::int32_t answer = ResolveSpaceArcDirection(record, start, s);
  if (answer == kNoDirection) return 0;  // the planner's direction 0 runs through the via point
  QUEUED_COMMAND c = record;
  const Chord k = ChordOf(c, start, s);
  double trial[3], planner[3], w[3]{};
  Cross(trial, k.d, k.radial);
  UnitVector(w, k.w);
  Cross(planner, k.d, w);
  // The trial's answer 0 runs along radial x (-trial normal); the planner's
  // direction 1 along radial x (+planner normal).
  return Dot(trial, planner) > 0.0 ? answer : 1 - answer;
}

}  // namespace pelmor::planner
