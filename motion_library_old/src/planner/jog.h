#pragma once
// Jogs: a straight move of the group to the command's targets, timed by the
// axis that needs longest at its share of its maximum speed (the lead axis);
// every other axis moves in proportion. With blending on, a jog followed by a
// jog runs on through a junction instead of stopping.
#include "planner_state.h"

namespace pelmor::planner {

enum class JogSetUp : std::int32_t { Planned = 0, NoSpeed = 1, NothingMoves = 2, NegativeCruise = -1 };

// One cycle: the sequencer's answer, or -1 when the jog arrived or could not be planned.
std::int32_t PlanJogCycle(PLANNER_GROUP& g, QUEUED_COMMAND command);
JogSetUp SetUpJogProfile(PLANNER_GROUP& g, const QUEUED_COMMAND& command);
// Axis speeds of the cycle; the lead axis's speed becomes the profile's start speed.
void MeasureJogCycleSpeed(PLANNER_GROUP& g);

}  // namespace pelmor::planner
