/*
 * Lets callers wait for the cycle without blocking it: on the cycle's own thread a poll does the
 * cycle's work inline, elsewhere it sleeps.
 */
#include "waits.h"

#include "cycle.h"
#include "library_state.h"
#include "motion_common/interrupt_context.h"
#include "platform/clock.h"

namespace pelmor {

bool OnCycleThread() { return motion_common::InInterrupt(); }

bool LibraryReady() {
  Library& l = L();
  if (l.systemOpen.Load() == kOpen && l.kernelReady.Load() == static_cast<std::uint8_t>(Kernel::Ready)) return true;
  // A refusal stamps all groups, since no single group is at fault.
  for (int g = 0; g < kGroups; ++g) l.group[g].errorStamp.Store(0xF101);
  return false;
}

void SleepTick(unsigned ms) {
  if (L().simulationOn.Load() && !OnCycleThread()) SimulationCycle();
  platform::SleepMs(ms);
}

void WaitTick() {
  if (OnCycleThread()) {
    ServiceStep();
    return;
  }
  SleepTick(1);
}

// An unusable group returns at once, without sleeping or serving.
int WaitTickGroup(int group) {
  if (!IsUsable(group)) return 0;
  if (OnCycleThread()) {
    PlanGroupCycle(group, 0);
    ServiceStep();
    return 1;
  }
  SleepTick(1);
  return 0;
}

std::int32_t PostHwRequest(HwRequest code, std::uint16_t arg) {
  if (!LibraryReady()) return QMX_NOT_READY;
  Library& l = L();
  return HandToCycle(l.hwRequest, -1, LateRequest::kCarryOutLater, [&] {
    // Code and argument are stored before HandToCycle raises the slot, so the service step finds
    // both complete.
    l.hwRequestCode.Store(static_cast<std::uint8_t>(code));
    l.hwRequestArg.Store(arg);
  });
}

}  // namespace pelmor
