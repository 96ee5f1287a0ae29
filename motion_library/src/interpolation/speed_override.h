#pragma once
// Replanning of a running command after the cycle applied a new override.
#include "group_kernel.h"

namespace qmx {

void ReplanPathForOverride(GroupKernel& k);
void ReplanPointToPointForOverride(GroupKernel& k);

}  // namespace qmx
