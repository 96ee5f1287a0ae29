#pragma once
// Waiting for a serial exchange the way a single-threaded window program does:
// keep the Qt event loop running (receive notifications, timer ticks, user
// input, painting) until a condition set by one of those events holds.
#include <cstdint>
#include <functional>

namespace platform {

// Processes the events that are pending now, without waiting for more.
void PumpEventsOnce();

// Processes events, sleeping in the event dispatcher while nothing happens,
// until `done` holds after a pass (events are processed at least once). It
// never spins: something that can end the wait (a reply, a tick, a cancel)
// must arrive as an event. The caller bounds the wait, normally by a tick
// source that sets the time-out flag.
void PumpEventsUntil(const std::function<bool()>& done);

// Processes events for at least `milliseconds` of the system tick count
// (events are processed at least once, also for 0 or a negative value). The
// elapsed time is taken modulo 2^32, so the wrap of the tick count is harmless.
void PumpEventsForMs(std::int32_t milliseconds);

// The system tick count in milliseconds; wraps at 2^32.
std::uint32_t SystemTickCountMs();

}  // namespace platform
