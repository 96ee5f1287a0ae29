/*
 * Sleeps and tells the time through an installed hook table, or through nanosleep and
 * CLOCK_MONOTONIC where the table or the entry is null. Only the table's pointer is kept,
 * published with release and read with acquire, so the table must be filled before it is installed
 * and stay alive while in use.
 */
#include "platform/clock.h"

#include <atomic>
#include <cerrno>
#include <ctime>

namespace platform {
namespace {
std::atomic<const ClockHooks*> g_hooks{nullptr};
}

void SleepMs(unsigned milliseconds) {
  const ClockHooks* hooks = g_hooks.load(std::memory_order_acquire);
  if (hooks && hooks->sleep_ms) {
    hooks->sleep_ms(hooks->context, milliseconds);
    return;
  }
  timespec ts{static_cast<time_t>(milliseconds / 1000),
              static_cast<long>(milliseconds % 1000) * 1000000L};
  // After a signal nanosleep leaves the unslept rest in ts, so the loop goes on with just that.
  while (nanosleep(&ts, &ts) == -1 && errno == EINTR) {
  }
}

std::uint64_t NowUs() {
  const ClockHooks* hooks = g_hooks.load(std::memory_order_acquire);
  if (hooks && hooks->now_us) return hooks->now_us(hooks->context);
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000000u +
         static_cast<std::uint64_t>(ts.tv_nsec) / 1000u;
}

void SetClockHooks(const ClockHooks* hooks) { g_hooks.store(hooks, std::memory_order_release); }

}  // namespace platform
