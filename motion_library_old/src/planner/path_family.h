#pragma once
// The path moves (lines, arcs, helices, jogs) as the hold and the override
// re-planner see them: what is left of the running move from where the
// group stands, the deceleration it runs with, and the ramp that stops it
// exactly on its end.
#include <cstdint>

#include "planner_state.h"

namespace pelmor::planner {

enum class PathFamily { Line, Arc, Helix, Jog };

// The family of a command code; false for a command that is no path move.
bool PathFamilyOf(std::uint16_t code, PathFamily& family);

// What is left of the running move from the nominal position to its end,
// along the profile's path (for a jog, along its lead axis). Measured from
// the position, not from the travelled count, which also holds the steps of
// U-W and of a blend.
double PathRemaining(const PLANNER_GROUP& g, PathFamily family);

// The family's deceleration time, ms: a jog's lead axis's point-to-point
// time, the group's path time for the others.
double PathDecTime(const PLANNER_GROUP& g, PathFamily family);

// Left over distances at or below this count as none: one pulse step. An
// arc or helix set up again over less than that would take its start for
// its end and turn a whole circle.
double PathEndTolerance(const PLANNER_GROUP& g, PathFamily family);

// A linear ramp from `startSpeed` to rest over `r`, ms, in whole, even cycles.
double StoppingTime(double r, double startSpeed, double period);

// A command a blend took over while it was still queued is the executing one
// already: a set-up from here must not take it over again (its queued speed
// already holds the override).
void KeepTakenOverCommand(PLANNER_GROUP& g);

}  // namespace pelmor::planner
