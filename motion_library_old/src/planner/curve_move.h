#pragma once
// What the path planners share: taking a command over, the cycle's speed of
// arcs and helices, their arrival on the exact end point, and the end of a
// move that cannot run.
#include "planner_state.h"

namespace pelmor::planner {

// The command becomes the executing one: its speed gets the override (in
// percent; the queued speed is kept as the requested one) and the profile's
// new-command mark is cleared.
void TakeOverCommand(PLANNER_GROUP& g, QUEUED_COMMAND& command, double overridePercent);
// The same for the fetched command at a move's first set-up, from rest.
void StartNewCommand(PLANNER_GROUP& g, double overridePercent);

// Lines and jogs: a stage that begins starts from the nominal position; a
// blend (or junction) that begins also hands the following command to the
// next fetch, from rest.
void StartStageFromNominal(PLANNER_GROUP& g);

// Axis speeds of the cycle; the path speed over X, Y, Z (but the axis
// `offPath`, if any) becomes the profile's start speed and adds to the path done.
void MeasureCycleSpeed(PLANNER_GROUP& g, int offPath = -1);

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
