#pragma once
// Point-to-point moves: every axis runs its own profile at the speed ratio's
// share of its maximum speed; the axes are not synchronised.
#include "planner_state.h"

namespace pelmor::planner {

inline constexpr std::int32_t kAxisArrived = 0x30;

// One cycle: the answer of axis 0, or -1 when the move could not be planned.
std::int32_t PlanPtPCycle(PLANNER_GROUP& g, QUEUED_COMMAND command);
// Each axis's speed of the last cycle, into its profile's start speed.
void MeasurePtPCycleSpeeds(PLANNER_GROUP& g);

}  // namespace pelmor::planner
