#pragma once
// Line interpolation: a straight path of up to six axes at the feed speed.
#include <cstdint>

#include "group_kernel.h"

namespace qmx {

// PlanLine results beyond 0 (planned).
inline constexpr int kPlanNoFeed = 1;
inline constexpr int kPlanNoMotion = 2;
inline constexpr int kPlanStartTooFast = 3;  // the cruise speed would be negative

// One cycle of the group's current line: 41, 42, 43 a segment ran; 45, 46 a
// blend step; 47 the line ended on its targets; -1 it has no plan and is done.
std::int32_t InterpolateLine(GroupKernel& k);

// Plans `command` from the program coordinates of commandStart into `plan`;
// the plan's currentCommand becomes the (absolute) command.
int PlanLine(GroupKernel& k, PathPlan& plan, const IpoCommand& command, double period);

// The speed of the cycle just output; it is the start speed of what follows.
void TrackPathSpeed(GroupKernel& k, double period);

}  // namespace qmx
