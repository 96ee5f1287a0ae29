#pragma once
// Moves a group along an arc or a full circle, one cycle per call.
#include "planner_state.h"

namespace pelmor::planner {

// One cycle: the sequencer's answer; -1 arrived this cycle; 1 no speed
// (skipped); 0x90 the points or the geometry are inconsistent.
std::int32_t PlanArcCycle(PLANNER_GROUP& g, QUEUED_COMMAND command);
std::int32_t SetUpArc(PLANNER_GROUP& g, const QUEUED_COMMAND& command);
bool CheckArcPoints(const PLANNER_GROUP& g, const QUEUED_COMMAND& command);
void ArcPointAt(PLANNER_GROUP& g, double step, double out[6]);

}  // namespace pelmor::planner
