#pragma once
// The in-position check's settings per group: the wait limit callers set and
// the last wait the planner measured (both in cycles).
#include <cstdint>

#include "codes.h"
#include "motion_common/shared_word.h"

namespace pelmor {

struct InPosCheck {
  motion_common::Shared<std::int32_t> limitCycles[kGroups]{};  // written by callers, read by the planner
  motion_common::Shared<std::int32_t> lastWait[kGroups]{};     // written by the planner
};
InPosCheck& InPos();

}  // namespace pelmor
