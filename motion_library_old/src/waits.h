#pragma once
// Waiting for the cycle: poll sleeps, inline service on the cycle's thread,
// requests handed over through a request slot, and posted hardware requests.
#include <cstdint>
#include <mutex>

#include "codes.h"
#include "motion_common/request_slot.h"

namespace pelmor {

// Sleeps ms milliseconds through the platform clock; in simulation mode a
// simulated cycle runs first.
void SleepTick(unsigned ms);
// One poll: the service step inline on the cycle's own thread, else a 1 ms sleep.
void WaitTick();
// One poll for a group; 1 when the group step and service step ran inline.
int WaitTickGroup(int group);
// True on the thread that runs the cycle's callbacks.
bool OnCycleThread();

// Polls `done` with WaitTick up to kPollLimit times; false on time-out.
template <class Done>
bool PollUntil(Done done) {
  for (int n = 0; n < kPollLimit; ++n) {
    if (done()) return true;
    WaitTick();
  }
  return done();
}
template <class Done>
bool PollGroupUntil(int group, Done done) {
  for (int n = 0; n < kPollLimit; ++n) {
    if (done()) return true;
    WaitTickGroup(group);
  }
  return done();
}

template <class Done>
bool PollFor(int group, Done done) {
  return group < 0 ? PollUntil(done) : PollGroupUntil(group, done);
}

// What becomes of a request its caller gave up waiting for: withdrawn while
// the cycle has not taken it yet, or left for the cycle to carry out later.
enum class LateRequest { kWithdraw, kCarryOutLater };

// Hands a request to the cycle through `slot`: takes the callers' turn, waits
// for the slot (one left raised earlier is carried out first), stages the
// payload with `stage`, raises it and waits for its echo. The polls serve
// `group` (its step and the service step), or the service step alone for a
// group of -1. 0 carried out; -3 not within the poll limit, or the turn is
// another caller's while this one runs on the cycle's own thread.
template <class Stage>
std::int32_t HandToCycle(motion_common::RequestSlot& slot, int group, LateRequest late, Stage&& stage) {
  std::unique_lock turn(slot.Callers(), std::defer_lock);
  // On the cycle's own thread a caller never blocks on another one: that one
  // waits for this very thread.
  if (OnCycleThread()) {
    if (!turn.try_lock()) return QMX_TIMEOUT;
  } else {
    turn.lock();
  }
  if (!PollFor(group, [&] { return slot.Free(); })) return QMX_TIMEOUT;
  stage();
  const std::uint32_t number = slot.Raise();
  const auto applied = [&] { return slot.WasApplied(number); };
  if (PollFor(group, applied)) return QMX_OK;
  if (late == LateRequest::kCarryOutLater || slot.Withdraw(number)) return QMX_TIMEOUT;
  // Taken just now: the cycle carries it out within the step that took it.
  return PollFor(group, applied) ? QMX_OK : QMX_TIMEOUT;
}

// Posts a hardware request and waits for the service step to carry it out:
// 0, -1 not ready, -3 not done within 500 polls (it still runs later).
std::int32_t PostHwRequest(HwRequest code, std::uint16_t arg);

bool LibraryReady();

}  // namespace pelmor
