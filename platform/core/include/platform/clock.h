#pragma once
// The one place where library code sleeps or reads the clock.
//
// The motion library polls the real-time cycle with 1 ms sleeps and counts
// time-outs in polls. A simulated card running in lockstep installs hooks so
// that each such sleep advances the card by one cycle instead of waiting:
// waits and time-outs become deterministic and instant in tests.
#include <cstdint>

namespace platform {

struct ClockHooks {
  void (*sleep_ms)(void* context, unsigned milliseconds) = nullptr;
  std::uint64_t (*now_us)(void* context) = nullptr;  // monotonic microseconds
  void* context = nullptr;
};

// Sleeps for the given time (or lets the installed hook stand in for it).
void SleepMs(unsigned milliseconds);

// Monotonic time in microseconds from an arbitrary origin.
std::uint64_t NowUs();

// Installs hooks; nullptr restores the real clock. The hooks object must stay
// alive until it is replaced. Installing is atomic, so a caller thread may be
// sleeping through the old hooks while they are swapped.
void SetClockHooks(const ClockHooks* hooks);

}  // namespace platform
