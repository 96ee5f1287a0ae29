#pragma once
// In lockstep the advancing thread and the card's interrupt thread hand each
// cycle back and forth, and the other side usually answers within
// microseconds. Watching a hint for a short while before sleeping on the
// condition variable saves a sleep and a wake-up per handover. The budget
// adapts: a watch that ends empty-handed (the other thread is not running)
// halves it, one that succeeds doubles it back, so an oversubscribed machine
// soon spends almost nothing here. The hint only shortens the wait; the
// caller still checks its condition under the lock.
#include <atomic>
#include <chrono>
#include <thread>

namespace marvek_sim {

class HandoverSpin {
 public:
  static constexpr std::chrono::nanoseconds kLongest{50'000};
  static constexpr std::chrono::nanoseconds kShortest{2'000};

  explicit HandoverSpin(bool enabled) : enabled_(enabled && std::thread::hardware_concurrency() > 1) {}

  // Returns once the hint reads true or the budget is spent.
  void WatchFor(const std::atomic<bool>& hint) {
    if (!enabled_ || hint.load(std::memory_order_acquire)) return;
    const auto budget = std::chrono::nanoseconds(budget_ns_.load(std::memory_order_relaxed));
    const auto until = std::chrono::steady_clock::now() + budget;
    for (unsigned n = 1;; ++n) {
      Relax();
      if (hint.load(std::memory_order_acquire)) {
        Adjust(budget * 2);
        return;
      }
      if (n % 32 == 0 && std::chrono::steady_clock::now() >= until) {
        Adjust(budget / 2);
        return;
      }
    }
  }

 private:
  static void Relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }
  void Adjust(std::chrono::nanoseconds budget) {
    if (budget > kLongest) budget = kLongest;
    if (budget < kShortest) budget = kShortest;
    budget_ns_.store(budget.count(), std::memory_order_relaxed);
  }

  const bool enabled_;
  std::atomic<std::chrono::nanoseconds::rep> budget_ns_{kLongest.count()};
};

}  // namespace marvek_sim
