#pragma once
// Waiting for the cycle: poll sleeps, inline service on the cycle's thread,
// and posted hardware requests.
#include <cstdint>

#include "codes.h"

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

// Posts a hardware request and waits for the service step to carry it out:
// 0, -1 not ready, -3 not done within 500 polls (it still runs later).
std::int32_t PostHwRequest(HwRequest code, std::uint16_t arg);

bool LibraryReady();

}  // namespace pelmor
