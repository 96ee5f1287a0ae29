#pragma once
// Test support: event-loop waits that always end.
#include <functional>

namespace platform::testing {

// Pumps events until `done` holds or `limit_ms` of real time passed; returns
// whether `done` held.
bool PumpUntil(const std::function<bool()>& done, int limit_ms = 5000);

// Pumps events until everything posted before the call has been delivered,
// for at most `limit_ms` of real time; returns whether it was.
bool PumpPosted(int limit_ms = 5000);

// Pumps events for `ms` of real time.
void PumpFor(int ms);

}  // namespace platform::testing
