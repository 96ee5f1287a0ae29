// Linked into the tuning host's tests: a control name that no window
// declares fails the test at once instead of being reported and passed over.
#include "drivara2_host/form_state.h"

namespace {
const bool kStrictControlNames = (drivara2::FormState::SetStrictNames(true), true);
}  // namespace
