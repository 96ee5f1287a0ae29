#pragma once
// Steps that every interpolator takes at the start and at the end of a command.
#include <cstdint>

#include "group_kernel.h"

namespace qmx {

// The command queued after the running one, left on the queue; false when none.
bool PeekNextCommand(const GroupKernel& k, IpoCommand& next);

// Where a new plan of a line, arc, helix or jog starts: the present position.
void BeginPathCommand(GroupKernel& k);

// The first cycle of a path command (line, arc, helix) that starts from rest:
// takes its start speed, relative flag and feed, and applies the feed override
// to the speed the planner reads (savedCommand).
void TakeNewPathCommand(GroupKernel& k);
// The same for a jog or a point-to-point move, with the point-to-point override.
void TakeNewAxisCommand(GroupKernel& k);

// Puts the group exactly on the targets of the plan's command (program
// coordinates for paths, machine coordinates for jogs) and ends the command.
void FinishPathAtTarget(GroupKernel& k);
void FinishJogAtTarget(GroupKernel& k);

// After the sequencer of a line or jog: a segment that starts now starts from
// the present position; a blend wait ends the command for the fetch and lets
// the blend start from here.
void TakeSegmentStart(GroupKernel& k);

// Each axis's travel in the cycle just output, in program or machine
// coordinates, and its speed from it.
void MeasureAxisSteps(GroupKernel& k, bool machine, double d[6]);

// Speed of the cycle just output for an arc or helix: the X, Y, Z distance.
void TrackSpatialSpeed(GroupKernel& k);

// A command that cannot be planned: the last planned command now ends where
// the group stands, the command is done and nothing is output; gives `result`.
std::int32_t RefuseCommand(GroupKernel& k, std::int32_t result);

void MarkCommandStarted(GroupKernel& k);
void MarkCommandFinished(GroupKernel& k);

}  // namespace qmx
