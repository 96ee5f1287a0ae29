#pragma once
// Bodies of the group setting exports that other exports call.
#include <cstdint>

namespace pelmor {

std::int32_t SetShape(char shape, int group, bool accel);
std::int32_t SetRampTime(double ms, int group, bool accel);
double SetFeedSpeed(double speed, int group);

}  // namespace pelmor
