#pragma once
// The speed-segment generators: each call advances one acceleration, constant
// or deceleration segment by one interpolation cycle and gives the distance
// covered since the segment started.
//
// A caller starts a segment by setting its state to the start value (1, 4 or
// 7) and leaves it when the state reads the done value (3, 6 or 9). The group
// generators keep their clock in the group plan and their state in
// segmentState; the axis generators use the axis's plan and
// axisSegmentState. Speeds are units/s, distances units, times ms.
#include <cstdint>

#include "group_kernel.h"

namespace qmx {

// ceil(duration / period): the cycles a segment of that duration runs.
double WholeCycles(double duration, double period);

void AccSegmentStep(GroupKernel& k, double& out, double startSpeed, double distance, double duration,
                    std::int32_t shape, double period);
void ConstSegmentStep(GroupKernel& k, double& out, double speed, double distance, double duration, double period);
void DecSegmentStep(GroupKernel& k, double& out, double endSpeed, double distance, double duration,
                    std::int32_t shape, double period);

void AxisAccSegmentStep(GroupKernel& k, double& out, double startSpeed, double distance, double duration,
                        std::int32_t shape, int axis);
void AxisConstSegmentStep(GroupKernel& k, double& out, double speed, double distance, double duration, int axis);
void AxisDecSegmentStep(GroupKernel& k, double& out, double endSpeed, double distance, double duration,
                        std::int32_t shape, int axis);

}  // namespace qmx
