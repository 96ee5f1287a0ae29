#pragma once
// How caller threads wait for the cycle: by polling, at most PollLimit() polls,
// each a 1 ms sleep (in simulation mode after one simulated cycle), or, on the
// thread that runs the cycle, the service step run inline.
#include <cstdint>
#include <mutex>

#include "motion_common/request_slot.h"

namespace qmx {

using motion_common::RequestSlot;

void SleepPoll(unsigned ms);
// One poll of a wait for a group: true when it served the group inline.
bool GroupWaitStep(int group);
// One poll of a wait for the service step.
void ServiceWaitStep();

// Hands a request to the cycle through `slot` and waits until the cycle has
// applied it. `stage` writes the payload once the slot is free. Every wait is
// bounded by the poll limit. Results: 0 applied; -3 (QMX_TIMEOUT) not taken
// in time, withdrawn, nothing changed; -1 (QMX_NOT_READY) the system closed
// before the cycle took it, withdrawn; -14 (QMX_FAILED) the cycle took it but
// did not finish it within a second wait limit (it may have taken effect).
template <class Stage>
std::int32_t RequestFromCycle(RequestSlot& slot, Stage&& stage);

// Posts a hardware request by the rule above: 0, -1, -3 or -14.
std::int32_t PostRequest(std::uint8_t code, std::uint16_t card, const std::int32_t values[6]);

namespace detail {
// Callers take turns; on the cycle's own thread a caller never blocks on
// another one, since that one waits for this very thread.
bool TakeRequestTurn(std::unique_lock<std::mutex>& turn);
std::int32_t AwaitFreeSlot(const RequestSlot& slot);
std::int32_t AwaitApplied(RequestSlot& slot, std::uint32_t number);
}  // namespace detail

template <class Stage>
std::int32_t RequestFromCycle(RequestSlot& slot, Stage&& stage) {
  std::unique_lock turn(slot.Callers(), std::defer_lock);
  if (!detail::TakeRequestTurn(turn)) return -3;
  if (const std::int32_t free = detail::AwaitFreeSlot(slot); free != 0) return free;
  stage();
  return detail::AwaitApplied(slot, slot.Raise());
}
// kind 1 clears the interpolation error, kind 0 the dispatch error; false on time-out.
bool ClearErrorAndWait(int kind, int group);

}  // namespace qmx
