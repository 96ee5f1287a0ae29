#pragma once
// Positions of a group's axes as the exports report them.
#include <cstdint>

namespace qmx {

// The pulse position of each mapped axis's channel (R and G first); 0 or the
// code. Elements of unmapped axes are left as they are.
std::int32_t ReadGroupPulsePositions(int group, std::int32_t out[6]);

}  // namespace qmx
