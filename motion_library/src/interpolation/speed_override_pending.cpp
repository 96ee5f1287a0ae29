// Until running commands are replanned, a new override reaches the commands
// planned after it.
#include "speed_override.h"

namespace qmx {

void ReplanPathForOverride(GroupKernel&) {}
void ReplanPointToPointForOverride(GroupKernel&) {}

}  // namespace qmx
