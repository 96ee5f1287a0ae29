#include "waits.h"

#include <mutex>

#include "cycle.h"
#include "kernel.h"
#include "lookups.h"
#include "motion_common/interrupt_context.h"
#include "platform/clock.h"

namespace qmx {

void SleepPoll(unsigned ms) {
  if (ms == 0) return;
  if (State().simulationMode.Load()) SimulationStep();
  platform::SleepMs(ms);
}

bool GroupWaitStep(int group) {
  if (!IsGroupDefined(group)) return false;
  if (motion_common::InInterrupt()) {
    InterpolateGroupCycle(group);
    PublishCurrentCommand(State().kernel[group]);
    ServiceStep();
    return true;
  }
  SleepPoll(1);
  return false;
}

void ServiceWaitStep() {
  if (motion_common::InInterrupt()) {
    ServiceStep();
  } else {
    SleepPoll(1);
  }
}

namespace detail {

bool TakeRequestTurn(std::unique_lock<std::mutex>& turn) {
  if (motion_common::InInterrupt()) return turn.try_lock();
  turn.lock();
  return true;
}

std::int32_t AwaitFreeSlot(const RequestSlot& slot) {
  // Busy only while a request that an earlier caller gave up on is being applied.
  for (int poll = 0, limit = PollLimit(); !slot.Free(); ++poll) {
    if (poll == limit) return QMX_TIMEOUT;
    ServiceWaitStep();
  }
  return QMX_OK;
}

std::int32_t AwaitApplied(RequestSlot& slot, std::uint32_t number) {
  const int limit = PollLimit();
  bool closed = false;
  try {
    for (int poll = 0; poll < limit && !closed; ++poll) {
      ServiceWaitStep();
      if (slot.WasApplied(number)) return QMX_OK;
      closed = !IsReady();  // a closed system runs no more cycles
    }
  } catch (...) {
    // A poll that throws (a clock hook, a routine run inline) ends the wait:
    // the request must not take effect behind the caller's back.
    slot.Withdraw(number);
    throw;
  }
  if (slot.Withdraw(number)) return closed ? NotReady() : QMX_TIMEOUT;
  // Taken just now: the cycle applies it within the step that took it.
  for (int poll = 0; poll < limit; ++poll) {
    if (slot.WasApplied(number)) return QMX_OK;
    ServiceWaitStep();
  }
  return slot.WasApplied(number) ? QMX_OK : QMX_FAILED;
}

}  // namespace detail

std::int32_t PostRequest(std::uint8_t code, std::uint16_t card, const std::int32_t values[6]) {
  if (!IsReady()) return NotReady();
  PostedRequest& posted = State().posted;
  return RequestFromCycle(posted.slot, [&] {
    posted.code.Store(code);
    posted.card.Store(card);
    for (int i = 0; i < 6; ++i) posted.values[i].Store(values[i]);
  });
}

bool ClearErrorAndWait(int kind, int group) {
  LibraryState& s = State();
  if (!IsGroupDefined(group)) return true;
  const int limit = PollLimit();
  if (kind == 1) {
    GroupKernel& k = s.kernel[group];
    if (k.interpolationError.Load() == 0) return true;
    k.errorClearRequest.Store(kRaised);
    for (int poll = 0; poll < limit && k.interpolationError.Load() != 0; ++poll) GroupWaitStep(group);
    return k.interpolationError.Load() == 0;
  }
  GroupSettings& settings = s.groups[group];
  if (settings.dispatchError.Load() == 0) return true;
  settings.dispatchClearRequest.Store(kRaised);
  for (int poll = 0; poll < limit && settings.dispatchError.Load() != 0; ++poll) ServiceWaitStep();
  return settings.dispatchError.Load() == 0;
}

}  // namespace qmx
