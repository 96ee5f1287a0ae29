#pragma once
// The controlled stop of a hold or an abort with deceleration: the rest of the
// running command's profile is replaced by one deceleration to standstill
// along the same path, after which the group is held. A stop that coincides
// with the command's own final deceleration completes the command on its
// targets; any other leaves it current for the resume to replan.
#include <cstdint>

#include "group_kernel.h"

namespace qmx {

// One cycle of the stop of the command with `code`. A command that is done
// already, and any command that is not a motion, holds the group at once.
void DecelerateToStop(GroupKernel& k, std::uint16_t code);

}  // namespace qmx
