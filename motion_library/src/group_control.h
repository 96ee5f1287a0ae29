#pragma once
// Control of running motion: hold, continue, abort with deceleration, reset
// of all motion and the clearing of a group's errors. The checks of the
// exports come first; these act on a group that passed them.
#include <cstdint>

namespace qmx {

std::int32_t HoldMotion(int group);
std::int32_t ContinueMotion(int group);
std::int32_t AbortMotionWithDeceleration(int group, double stopMs);
// Every listed group, then the system; 0 or -3.
std::int32_t ResetMotion();
void ClearGroupError(int group);

}  // namespace qmx
