#pragma once
// Positions of a group's axes as the exports report them.
#include <cstdint>

namespace qmx {

// The pulse position of each mapped axis's channel (R and G first); 0 or the
// code. Elements of unmapped axes are left as they are. While pulses are on
// their way the counters are read from the card; otherwise all axes come from
// one published cycle.
std::int32_t ReadGroupPulsePositions(int group, std::int32_t out[6]);
// The reference positions of the mapped axes (card direction), from one
// published cycle; elements of unmapped axes are left as they are.
void ReadGroupReferences(int group, std::int32_t out[6]);
// The cycle's side: publishes the group's readings at the end of a cycle.
void PublishGroupReadings(int group);

}  // namespace qmx
