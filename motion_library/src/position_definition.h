#pragma once
// Redefining the position of a group's axes while they stand.
#include <cstdint>

namespace qmx {

// The axis's present position becomes 0 on the card, in the kernel and in the
// group target position.
void DefineOrigin(int group, int axis);
// The commanded position of each mapped axis of the mask becomes its encoder reading.
void DefinePositionsFromEncoders(int group, std::uint32_t axisMask);

}  // namespace qmx
