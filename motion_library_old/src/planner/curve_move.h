#pragma once
// What the arc and helix planners share: the cycle's speed, the arrival on the
// exact end point, and the end of a move that cannot run.
#include "planner_state.h"

namespace pelmor::planner {

// Axis speeds of the cycle; the path speed over X, Y, Z becomes the profile's
// start speed and adds to the path done.
void MeasureCycleSpeed(PLANNER_GROUP& g);

// The move arrived this cycle: the position is put on its targets exactly
// (the group step emits the last fraction); the next command is fetched. -1.
std::int32_t ArriveOnTarget(PLANNER_GROUP& g);

// Nothing moves: the profile's end point is where the group stands, and the
// command ends. Returns `result`.
std::int32_t EndWhereStanding(PLANNER_GROUP& g, std::int32_t result);

// One stage step of the sequencer's answer with the stage piece's fields: the
// distance along the path since the stage began. `moved` is false for an
// answer that moves nothing.
double PathStageStep(PLANNER_GROUP& g, std::int32_t answer, bool& moved);

}  // namespace pelmor::planner
