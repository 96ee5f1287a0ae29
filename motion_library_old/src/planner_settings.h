#pragma once
// Posting a planner setting of a group (override, spindle length or axis):
// the value is stored first, then the group step takes it over.
#include <cstdint>

namespace pelmor {

// Posts setting `kind` and waits until the group step took it: 0, or -3
// after 500 polls (the stored value stays and the step takes it later).
// Settings of one group are posted one at a time, so none is lost.
std::int32_t PostPlannerSetting(int group, std::uint8_t kind);

}  // namespace pelmor
