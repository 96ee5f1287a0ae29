#pragma once
// Moves a group along a helix, one cycle per call: a circle in a coordinate
// plane while the plane's normal axis advances by the pitch per turn.
#include "planner_state.h"

namespace pelmor::planner {

inline constexpr std::int32_t kHelixFailed = 0xFF;

// One cycle: the sequencer's answer; -1 arrived this cycle; 1 no speed
// (skipped); 0xFF the helix cannot be planned (error 0x90).
std::int32_t PlanHelixCycle(PLANNER_GROUP& g, QUEUED_COMMAND command);
// 0 planned; 1 no speed; -1 no geometry to run.
std::int32_t SetUpHelix(PLANNER_GROUP& g, const QUEUED_COMMAND& command);
// Axis speeds of the cycle; the speed in the helix's plane becomes the
// profile's start speed.
void MeasureHelixSpeed(PLANNER_GROUP& g);
// Displacement of every axis from the helix start at the stage's angle.
void HelixPointAt(PLANNER_GROUP& g, double stageAngle, double out[6]);

}  // namespace pelmor::planner
