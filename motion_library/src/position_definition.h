#pragma once
// Redefining the position of a group's axes, on the thread that runs the cycle
// (callers go through ChangePositions, position_requests.h).
#include <cstdint>

namespace qmx {

// The axis's present position becomes 0 on the card, in the kernel and in the
// group target position.
void DefineOrigin(int group, int axis);
// The commanded position of each mapped axis of the mask becomes its encoder reading.
void DefinePositionsFromEncoders(int group, std::uint32_t axisMask);
// Queues `pulses` on the axis, bypassing the kernel, and moves the kernel's
// positions and the group target with them: 0, or -2 when the pulse queue is full.
std::int32_t ApplyPulseJog(int group, int axis, std::int32_t pulses);

}  // namespace qmx
