#pragma once
// The phase sequencers of the path moves: once per cycle, before the move's
// step, they pick the running stage, load it into the stage piece when it
// begins and answer with the cycle's action. Lines, arcs and jogs may end in
// a corner blend (a junction for jogs) into the command at the queue's head.
#include "planner_state.h"

namespace pelmor::planner {

std::int32_t NextLinePhase(PLANNER_GROUP& g, const QUEUED_COMMAND& command);
std::int32_t NextArcPhase(PLANNER_GROUP& g, const QUEUED_COMMAND& command);
// A helix never blends: it always ends with its own final ramp down.
std::int32_t NextHelixPhase(PLANNER_GROUP& g, const QUEUED_COMMAND& command);
std::int32_t NextJogPhase(PLANNER_GROUP& g, const QUEUED_COMMAND& command);

// The stages of one profile without corner blends: one axis of a
// point-to-point move.
struct PhaseRun {
  PATH_PROFILE& profile;
  PathPhase& phase;
  Stage& stage;
  STAGE_PIECE& piece;
};
std::int32_t NextPhase(PhaseRun run);

}  // namespace pelmor::planner
