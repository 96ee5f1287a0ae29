#pragma once
// The machine's monotonic clock in nanoseconds, and ways to wait on it. Real
// time follows CLOCK_MONOTONIC, which std::chrono::steady_clock reads too.
#include <chrono>
#include <cstdint>
#include <ctime>

namespace marvek_sim {

inline std::uint64_t MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(ts.tv_nsec);
}

inline std::chrono::steady_clock::time_point SteadyAtNs(std::uint64_t ns) {
  return std::chrono::steady_clock::time_point(
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::nanoseconds(ns)));
}

// Watches the clock until ns, or until done() holds; true when done() held.
template <class Done>
bool WatchClockUntilNs(std::uint64_t ns, Done done) {
  for (;;) {
    if (done()) return true;
    if (MonotonicNs() >= ns) return false;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }
}

}  // namespace marvek_sim
