#pragma once
// Jog by distance: the axes move together like a line, at the speed ratio
// times the maximum speed of the lead axis (the one that needs longest), in
// machine coordinates; consecutive jogs blend into each other.
#include <cstdint>

#include "group_kernel.h"

namespace qmx {

// One cycle of the group's current jog: 41, 42, 43 a segment ran; 44 a blend
// step; 47 the jog ended on its targets (a cycle to output); -1 it has no plan
// and is done (nothing to output).
std::int32_t InterpolateJog(GroupKernel& k);

// 0 planned; 1 no speed ratio; 2 no axis moves; -1 a cruise speed came out negative.
int PlanJog(GroupKernel& k, const IpoCommand& command);

// The blended machine position of this cycle, from the running jog into the
// one queued after it.
void JogBlend(GroupKernel& k, double out[6]);

void TrackJogSpeed(GroupKernel& k);

}  // namespace qmx
