#pragma once
// Checks on the recorded steps of one command.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "simulated_group.h"

namespace qmx::test {

// The steps of the command whose records start at `first` (up to the first
// step of another code, or the end).
inline std::vector<Step> StepsFrom(const std::vector<Step>& all, std::size_t first) {
  std::vector<Step> steps;
  for (std::size_t i = first; i < all.size() && all[i].code == all[first].code; ++i) steps.push_back(all[i]);
  return steps;
}

// The per-step travel along the path, from the start position on.
using Travel = std::function<double(const Axes& from, const Axes& to)>;

inline Travel Along(std::initializer_list<int> axes) {
  std::vector<int> picked(axes);
  return [picked](const Axes& from, const Axes& to) {
    double squares = 0.0;
    for (int axis : picked) squares += (to[axis] - from[axis]) * (to[axis] - from[axis]);
    return std::sqrt(squares);
  };
}

inline std::vector<double> StepTravel(const Axes& start, const std::vector<Step>& steps, const Travel& travel) {
  std::vector<double> d;
  Axes previous = start;
  for (const Step& s : steps) {
    d.push_back(travel(previous, s.position));
    previous = s.position;
  }
  return d;
}

inline double PeakSpeed(const Axes& start, const std::vector<Step>& steps, const Travel& travel, double periodMs) {
  double peak = 0.0;
  for (double d : StepTravel(start, steps, travel)) peak = std::max(peak, d / (periodMs * 0.001));
  return peak;
}

// The highest acceleration a profile with this cruise speed and these ramps
// reaches from and to rest: the mean of a ramp, 1.5 times it for an S-curve.
inline double PeakAcceleration(double cruise, double accMs, std::int32_t accShape, double decMs,
                               std::int32_t decShape) {
  const auto ramp = [cruise](double ms, std::int32_t shape) {
    return ms > 0.0 ? cruise / (ms * 0.001) * (shape == 0 ? 1.0 : 1.5) : 0.0;
  };
  return std::max(ramp(accMs, accShape), ramp(decMs, decShape));
}

// From one cycle to the next the travel per cycle changes by no more than the
// peak acceleration allows (plus rounding), across every segment join, from
// rest at the start to rest at the end.
inline void ExpectSmoothTravel(const Axes& start, const std::vector<Step>& steps, const Travel& travel,
                               double periodMs, double peakAcceleration, const char* what) {
  const double seconds = periodMs * 0.001;
  const double bound = peakAcceleration * seconds * seconds * (1.0 + 1e-9) + 1e-10;
  std::vector<double> d = StepTravel(start, steps, travel);
  d.insert(d.begin(), 0.0);
  d.push_back(0.0);
  for (std::size_t n = 1; n < d.size(); ++n)
    ASSERT_LE(std::fabs(d[n] - d[n - 1]), bound) << what << ": step " << n << " of " << d.size() - 2;
}

// Every step staged all whole pulses of the position before it: what was
// sent before a step is the truncated pulse position of the step before.
inline void ExpectNoFractionLost(const Axes& start, const std::vector<Step>& steps, int axis, double pulsesPerUnit) {
  double previous = start[axis];
  for (std::size_t n = 0; n < steps.size(); ++n) {
    const double pulses = previous * pulsesPerUnit;
    ASSERT_LT(std::fabs(steps[n].sentBefore[axis] - pulses), 1.0) << "axis " << axis << " step " << n;
    previous = steps[n].position[axis];
  }
}

}  // namespace qmx::test

namespace qmx::test {

// Every step lies within `tolerance` of the circle around `centre` through
// `start` in the plane with the normal `normal`.
inline void ExpectOnCircle(const std::vector<Step>& steps, const std::array<double, 3>& start,
                           const std::array<double, 3>& centre, const std::array<double, 3>& normal,
                           double tolerance) {
  const auto radiusOf = [&](const double p[3]) {
    return std::sqrt((p[0] - centre[0]) * (p[0] - centre[0]) + (p[1] - centre[1]) * (p[1] - centre[1]) +
                     (p[2] - centre[2]) * (p[2] - centre[2]));
  };
  const double radius = radiusOf(start.data());
  const double n = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const double* p = steps[i].position.data();
    ASSERT_NEAR(radiusOf(p), radius, tolerance) << "step " << i;
    const double offPlane =
        ((p[0] - centre[0]) * normal[0] + (p[1] - centre[1]) * normal[1] + (p[2] - centre[2]) * normal[2]) / n;
    ASSERT_NEAR(offPlane, 0.0, tolerance) << "step " << i;
  }
}

// The angle turned about `normal` (unit) from `start` to each step, counted on
// without wrapping.
inline std::vector<double> TurnedAngles(const std::vector<Step>& steps, const std::array<double, 3>& start,
                                        const std::array<double, 3>& centre, const std::array<double, 3>& normal) {
  const auto angleOf = [&](const double p[3]) {
    const double a[3] = {start[0] - centre[0], start[1] - centre[1], start[2] - centre[2]};
    const double b[3] = {p[0] - centre[0], p[1] - centre[1], p[2] - centre[2]};
    const double cross[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    const double sine = cross[0] * normal[0] + cross[1] * normal[1] + cross[2] * normal[2];
    const double cosine = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    return std::atan2(sine, cosine);
  };
  std::vector<double> angles;
  double turned = 0.0;
  double last = 0.0;
  for (const Step& s : steps) {
    const double a = angleOf(s.position.data());
    double change = a - last;
    if (change > M_PI) change -= 2 * M_PI;
    if (change < -M_PI) change += 2 * M_PI;
    turned += change;
    last = a;
    angles.push_back(turned);
  }
  return angles;
}

}  // namespace qmx::test
