#include "waits.h"

#include <mutex>

#include "cycle.h"
#include "interrupt_context.h"
#include "kernel.h"
#include "lookups.h"
#include "platform/clock.h"

namespace qmx {

void SleepPoll(unsigned ms) {
  if (ms == 0) return;
  if (State().simulationMode.Load()) SimulationStep();
  platform::SleepMs(ms);
}

bool GroupWaitStep(int group) {
  if (!IsGroupDefined(group)) return false;
  if (InInterrupt()) {
    InterpolateGroupCycle(group);
    PublishCurrentCommand(State().kernel[group]);
    ServiceStep();
    return true;
  }
  SleepPoll(1);
  return false;
}

void ServiceWaitStep() {
  if (InInterrupt()) {
    ServiceStep();
  } else {
    SleepPoll(1);
  }
}

std::int32_t PostRequest(std::uint8_t code, std::uint16_t card, const std::int32_t values[6]) {
  if (!IsReady()) return NotReady();
  PostedRequest& posted = State().posted;
  // Posters take turns. On the cycle's own thread a poster never blocks on
  // another one: that one waits for this very thread.
  std::unique_lock turn(posted.posters, std::defer_lock);
  if (InInterrupt()) {
    if (!turn.try_lock()) return QMX_TIMEOUT;
  } else {
    turn.lock();
  }
  const int limit = PollLimit();
  int polls = 0;
  // A request that timed out earlier is still posted: it is served first.
  while (posted.raised.Load() == kRaised) {
    if (polls++ == limit) return QMX_TIMEOUT;
    ServiceWaitStep();
  }
  posted.code.Store(code);
  posted.card.Store(card);
  for (int i = 0; i < 6; ++i) posted.values[i].Store(values[i]);
  posted.raised.Store(kRaised);
  for (polls = 0; polls < limit; ++polls) {
    ServiceWaitStep();
    if (posted.raised.Load() != kRaised) return QMX_OK;
  }
  return QMX_TIMEOUT;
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
