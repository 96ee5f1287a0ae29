#pragma once
// Moves a group along a straight line, one cycle per call.
#include "planner_state.h"

namespace pelmor::planner {

enum class LineSetUp : std::int32_t { Planned = 0, NoSpeed = 1, NothingMoves = 2 };

// One cycle of a line: the sequencer's answer, or -1 when the line ended or could not be planned.
std::int32_t PlanLineCycle(PLANNER_GROUP& g, QUEUED_COMMAND command);
LineSetUp SetUpLine(PLANNER_GROUP& g, const QUEUED_COMMAND& command);
void MeasureLineSpeed(PLANNER_GROUP& g);

}  // namespace pelmor::planner
