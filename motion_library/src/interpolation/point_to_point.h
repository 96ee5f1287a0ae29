#pragma once
// Point-to-point interpolation: every axis of the group on its own profile at
// the speed ratio times its own maximum speed; the move ends when the last
// axis arrives.
#include <cstdint>

#include "group_kernel.h"

namespace qmx {

// One cycle: axis 0's result (41, 42, 43 running, 48 arrived), or -1 when the
// move has no plan and is done.
std::int32_t InterpolatePointToPoint(GroupKernel& k);

// 0 planned; 1 no speed ratio; 2 no axis moves; -1 a cruise speed came out negative.
int PlanPointToPoint(GroupKernel& k, const IpoCommand& command);

// 41, 42, 43 run that generator of the axis; 47 the axis arrives this cycle.
std::int32_t SequenceAxisSegments(GroupKernel& k, int axis);

void TrackAxisSpeeds(GroupKernel& k);

}  // namespace qmx
