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
