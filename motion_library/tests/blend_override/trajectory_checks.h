#pragma once
// Finite differences of the per-cycle positions of a group, and the
// acceleration the speed profiles of a path allow on each axis.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "support/simulated_group.h"

namespace qmx::test {

inline Axes Minus(const Axes& a, const Axes& b) {
  Axes d{};
  for (int i = 0; i < 6; ++i) d[i] = a[i] - b[i];
  return d;
}

inline double Length(const Axes& a, int axes = 3) {
  double squares = 0.0;
  for (int i = 0; i < axes; ++i) squares += a[i] * a[i];
  return std::sqrt(squares);
}

inline Axes TargetOf(const IPO_COMMAND& record) {
  Axes t{};
  for (int i = 0; i < 6; ++i) t[i] = record.target[i];
  return t;
}

// The position before step n (the start for the first step).
inline Axes PositionBefore(const std::vector<Step>& steps, std::size_t n, const Axes& start = {}) {
  return n == 0 ? start : steps[n - 1].position;
}

// Velocity (units/s) of step n.
inline Axes VelocityOf(const std::vector<Step>& steps, std::size_t n, double periodMs, const Axes& start = {}) {
  Axes v = Minus(steps[n].position, PositionBefore(steps, n, start));
  for (double& c : v) c /= periodMs * 0.001;
  return v;
}

// The first and last index of each run of consecutive steps with `result`.
struct StepRun {
  std::size_t first;
  std::size_t last;
};

inline std::vector<StepRun> RunsOf(const std::vector<Step>& steps, std::int32_t result) {
  std::vector<StepRun> runs;
  for (std::size_t n = 0; n < steps.size(); ++n) {
    if (steps[n].result != result) continue;
    if (!runs.empty() && runs.back().last + 1 == n) {
      runs.back().last = n;
    } else {
      runs.push_back({n, n});
    }
  }
  return runs;
}

// One piece of a path: a line with its feed and direction, or an arc with its
// feed and radius, and the times of the S-curve ramps it runs (ms).
struct Piece {
  double feed;
  Axes direction;  // unit vector of a line; unused for an arc
  double radius;   // 0 for a line
  double rampMs;
};

// A line's feed is its speed along X, Y, Z (or along its lead axis when it
// moves none of them); the other axes move in proportion.
inline Piece LinePiece(double feed, const Axes& from, const Axes& to, double rampMs) {
  Axes d = Minus(to, from);
  double length = Length(d, 3);
  if (length == 0.0)
    for (int axis = 3; axis < 6; ++axis) length = std::max(length, std::fabs(d[axis]));
  for (double& c : d) c /= length;
  return {feed, d, 0.0, rampMs};
}

inline Piece ArcPiece(double feed, double radius, double rampMs) { return {feed, {}, radius, rampMs}; }

// The most acceleration a piece's profile puts on an axis when its ramps
// last `rampMs`: 1.5 times the mean of an S-curve ramp to its feed, and on an
// arc the turn toward its centre too.
inline double PieceAcceleration(const Piece& p, int axis, double rampMs) {
  const double ramp = 1.5 * p.feed / (rampMs * 0.001);
  if (p.radius > 0.0) return axis < 3 ? ramp + p.feed * p.feed / p.radius : ramp;
  return ramp * std::fabs(p.direction[axis]);
}

// A blend runs the end of one piece and the start of the next at once, in
// about the time of the shorter of their ramps, so an axis may carry both
// profiles together at that ramp time, never more.
inline Axes AllowedAcceleration(const std::vector<Piece>& pieces) {
  Axes allowed{};
  for (std::size_t n = 0; n < pieces.size(); ++n)
    for (int axis = 0; axis < 6; ++axis) {
      double both = PieceAcceleration(pieces[n], axis, pieces[n].rampMs);
      if (n + 1 < pieces.size()) {
        const double rampMs = std::min(pieces[n].rampMs, pieces[n + 1].rampMs);
        both = PieceAcceleration(pieces[n], axis, rampMs) + PieceAcceleration(pieces[n + 1], axis, rampMs);
      }
      allowed[axis] = std::max(allowed[axis], both);
    }
  return allowed;
}

// From rest to rest, each axis changes its travel per cycle by no more than
// the allowed acceleration (plus rounding).
inline void ExpectAccelerationWithin(const std::vector<Step>& steps, const Axes& start, double periodMs,
                                     const Axes& allowed) {
  const double seconds = periodMs * 0.001;
  for (int axis = 0; axis < 6; ++axis) {
    const double bound = allowed[axis] * seconds * seconds * (1.0 + 1e-6) + 1e-9;
    double before = 0.0;
    Axes previous = start;
    for (std::size_t n = 0; n <= steps.size(); ++n) {
      const double d = n < steps.size() ? steps[n].position[axis] - previous[axis] : 0.0;
      ASSERT_LE(std::fabs(d - before), bound) << "axis " << axis << " step " << n << " of " << steps.size();
      before = d;
      if (n < steps.size()) previous = steps[n].position;
    }
  }
}

}  // namespace qmx::test
