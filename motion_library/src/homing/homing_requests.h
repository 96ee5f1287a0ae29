#pragma once
// The homing exports' work on the caller's side: checks, the staged set-up
// and the Home and Reset requests. Channels 0-5 of one card, X..W.
#include <cstdint>

namespace qmx::homing {

std::int32_t GoHome(const double speeds[6], const std::int32_t orders[6], int card);
std::int32_t Home(const std::int32_t orders[6], int card);
std::int32_t AbortGoHome();
// 1 done (or never started), 0 running, -14 the last run was given up.
std::int32_t GoHomeStatus();
// `deceleration` picks the deceleration lengths instead of the acceleration ones.
std::int32_t SetRampTimes(const double ms[6], bool deceleration);
std::int32_t GetRampTimes(double* ms[6], bool deceleration);
std::int32_t HomeSensorStatus(std::uint16_t* state, int channel, int card);

}  // namespace qmx::homing
