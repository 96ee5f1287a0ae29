#pragma once
// Speed overrides as callers ask for them: the rate capped so that no path or
// axis would run beyond the system maximum speed, posted to the cycle and
// waited for.
#include <cstdint>

namespace qmx {

// The path override (percent) that keeps the group's feed speed within the
// system maximum speed.
double CapPathOverride(int group, double percent);
// The point-to-point override (percent) that keeps the group's speed ratio
// within every mapped axis's cap (system maximum / axis maximum x 100).
double CapPtpOverride(int group, double percent);

// Stores the asked rate of the code (0x2000 path, 0x2001 point-to-point),
// raises the group's override request and waits until the cycle has taken
// it: the rate, or -3.0 when it was not taken in time (it stays posted).
double PostOverride(int group, std::uint16_t code, double percent);

}  // namespace qmx
