/*
 * Counts open callback scopes per thread; scopes at list position 0 also raise a second count, so
 * both queries stay right when scopes nest or threads differ.
 */
#include "motion_common/interrupt_context.h"

namespace motion_common {
namespace {
thread_local int t_callbackDepth = 0;
thread_local int t_cycleCallbackDepth = 0;
}  // namespace

CallbackScope::CallbackScope(int listPosition) : cyclePosition_(listPosition == 0) {
  ++t_callbackDepth;
  if (cyclePosition_) ++t_cycleCallbackDepth;
}

CallbackScope::~CallbackScope() {
  --t_callbackDepth;
  if (cyclePosition_) --t_cycleCallbackDepth;
}

bool InInterrupt() { return t_cycleCallbackDepth > 0; }
bool OnInterruptThread() { return t_callbackDepth > 0; }

}  // namespace motion_common
