#pragma once
// Replanning of a running command after the cycle applied a new override:
// the command goes on from its present position and speed to the new cruise
// speed, or, when too little of it is left to change speed, decelerates to
// its end over exactly what is left. A replanned command keeps its index and
// targets; only its speed profile changes, on its next interpolation step.
#include "group_kernel.h"

namespace qmx {

// Result of a replan that would need a negative cruise speed or a segment of
// no duration: the command (or the axis) keeps the plan it runs.
inline constexpr int kReplanRefused = -1;

// A running jog, line, arc or helix: 0 or kReplanRefused. Nothing happens
// while a blend waits or runs, or when no command runs.
int ReplanPathForOverride(GroupKernel& k);
// A running point-to-point move, axis by axis: 0, or kReplanRefused when an
// axis (or, for a replan of the whole move, the move) keeps its plan.
int ReplanPointToPointForOverride(GroupKernel& k);

// The final deceleration of the group plan over the remaining distance d: 1,
// or 0 when blending is on and a command that may be blended follows (the
// blend decision then takes over).
int PlanFinalStop(GroupKernel& k, double d);
// The final deceleration of one axis plan over its remaining distance d.
void PlanAxisFinalStop(GroupKernel& k, int axis, double d);
// The rest of one axis's move from its present position and speed at the
// ratio in savedCommand: 0 or kReplanRefused (the axis keeps its plan).
int ReplanAxis(GroupKernel& k, int axis);

// Length (ms) of a stop from `speed` over `distance`: the linear ramp's time
// cut to an even number of cycles; one cycle when that would leave none, and
// for a stop from standstill.
double FinalStopTime(double distance, double speed, double period);

// The distance a plan at speed v (units/s) needs to stop in T ms.
inline double StoppingDistance(double v, double T) { return v * T * 0.0005; }

}  // namespace qmx
