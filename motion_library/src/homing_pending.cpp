// Homing before the homing engine is in: a Home request finds nothing to home
// and ends at the next service step.
#include "homing_hooks.h"
#include "library_state.h"

namespace qmx {

void HomingStart(std::uint16_t) {}
void HomingStep(std::uint16_t) { State().homeDoneRequest = kRaised; }
void HomingAbort(std::uint16_t) {}
bool TakeHomingAborted() { return false; }
std::uint8_t HomingOrder(int) { return 255; }
void LatchStagedHoming() {}
void RefreshHomingConfig(int) {}
void ResetHomingOrders() {}
void IndexLatchStep(const char*, int, int) {}

}  // namespace qmx
