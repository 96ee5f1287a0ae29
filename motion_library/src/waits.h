#pragma once
// How caller threads wait for the cycle: by polling, at most PollLimit() polls,
// each a 1 ms sleep (in simulation mode after one simulated cycle), or, on the
// thread that runs the cycle, the service step run inline.
#include <cstdint>

namespace qmx {

void SleepPoll(unsigned ms);
// One poll of a wait for a group: true when it served the group inline.
bool GroupWaitStep(int group);
// One poll of a wait for the service step.
void ServiceWaitStep();
// Posts a hardware request and waits until the cycle has taken it: 0, -1 (not
// ready), -3 (not taken in time; it stays posted and is served later).
std::int32_t PostRequest(std::uint8_t code, std::uint16_t card, const std::int32_t values[6]);
// kind 1 clears the interpolation error, kind 0 the dispatch error; false on time-out.
bool ClearErrorAndWait(int kind, int group);

}  // namespace qmx
