#pragma once
// The speed fit that every planner shares: a path of a given length, started
// at the plan's start speed, with the plan's ramp times, gets the highest
// cruise speed up to a cap whose constant part fills whole cycles.
#include "group_kernel.h"

namespace qmx {

// Fills cruiseSpeed, hasConstPhase, equivalentTime, constTime, the three
// distances and resets the segment clock. False, and nothing changed, when the
// cruise speed would come out negative (a start speed too high for the length)
// or not a number.
bool FitSpeedProfile(PathPlan& plan, double length, double speedCap, double period);

// The path speed capped so that no axis runs beyond its word speed: factor[i]
// is axis i's speed per unit of path speed (0 for an axis that stands).
double CapToPulseWord(const GroupGeometry& geometry, const double factor[kAxes], double speed);

// A ramp of no or negative length is no ramp.
inline double RampTime(double ms) { return ms > 0.0 ? ms : 0.0; }

}  // namespace qmx
