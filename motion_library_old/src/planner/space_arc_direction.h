#pragma once
// The turning direction of an arc through three points in space, decided on
// the caller's thread before the record is queued.
#include <cstdint>

#include "Pelmor.h"

namespace pelmor::planner {

// The settings of the group the arc is queued for, as the planner will use them.
struct SpaceArcSettings {
  int axes;           // path axes: min(axis count, 3) of them are X, Y, Z
  double maxFeed;     // units/s
  double period;      // ms
  double stepLength;  // length of one pulse step in X, Y, Z
  double accTime;     // ms
  double decTime;     // ms
};

inline constexpr std::int32_t kNoDirection = -1;

// A trial first cycle along radial x (-N), N = chord x radial: 0 when it goes
// to the via point's side of the chord, 1 otherwise; kNoDirection when the
// trial has no point (rounding puts the chord off the tangent, or start, end
// and centre lie in one line).
std::int32_t ResolveSpaceArcDirection(QUEUED_COMMAND record, const double* start, const SpaceArcSettings& s);

// The same answer in the arc planner's convention, whose space-arc normal is
// chord x (via - start), negated for direction 0: the direction that runs the
// arc through its via point.
std::int32_t SpaceArcDirectionForPlanner(const QUEUED_COMMAND& record, const double* start,
                                         const SpaceArcSettings& s);

// Distance covered in the first cycle of a ramp up (1 S-curve, 2 trapezoid);
// any other type leaves `out` unchanged.
void FirstRampUpDistance(double& out, double startSpeed, double length, double rampTime, std::int32_t type,
                         double period);

}  // namespace pelmor::planner
