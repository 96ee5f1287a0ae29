// How simulated time runs: lockstep (Advance) or real time (the clock thread).
#include <cerrno>
#include <chrono>
#include <ctime>

#include "marvek_sim/bus.h"
#include "monotonic_time.h"
#include "platform/realtime_scheduling.h"
#include "sim_card.h"
#include "wake_lead.h"

namespace marvek_sim {
namespace {

constexpr std::uint64_t kTicksPerMs = 10'000;  // card clock: 10 ticks per microsecond
constexpr std::uint64_t kTickNs = 100;
// Real time: the clock thread wakes at most every 200 us and runs what has
// come due, so very short cycles are served in bursts.
constexpr std::uint64_t kMinWakeNs = 200'000;
constexpr std::uint64_t kLongestSleepNs = 20'000'000;  // to notice a stop
// Falling this far behind (a stopped process, a debugger) moves the time base
// instead of replaying the missed cycles.
constexpr std::uint64_t kMaxBehindNs = 100'000'000;

void SleepUntilNs(std::uint64_t ns) {
  timespec ts{static_cast<time_t>(ns / 1'000'000'000u), static_cast<long>(ns % 1'000'000'000u)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

}  // namespace

std::optional<std::pair<std::uint64_t, SimCard*>> Bus::NextEvent() {
  std::optional<std::pair<std::uint64_t, SimCard*>> next;
  for (const auto& card : cards_) {
    const std::uint64_t t = card->NextEventTime();
    if (!next || t < next->first) next = std::make_pair(t, card.get());
  }
  return next;
}

bool Bus::Advance(unsigned cycles) {
  if (config_.time_mode != TimeMode::Lockstep) return false;
  // A handler served inline runs on the thread that holds the step: time
  // stands still for it, as for a handler on its own thread while another
  // thread advances (below).
  if (SimCard::ServingInline()) return true;
  // On a card's own interrupt thread (a handler that sleeps) the bus runs on
  // without waiting for that thread, and not at all while another thread is
  // advancing it: that thread is waiting for this handler to finish.
  const SimCard* own = nullptr;
  for (const auto& card : cards_)
    if (card->OnInterruptThread()) own = card.get();
  if (own) {
    std::unique_lock step(step_mutex_, std::try_to_lock);
    if (!step.owns_lock()) return true;
    return AdvanceLocked(cycles, own);
  }
  std::lock_guard step(step_mutex_);
  return AdvanceLocked(cycles, nullptr);
}

bool Bus::AdvanceLocked(unsigned cycles, const SimCard* own) {
  if (cards_.empty()) {
    now_ticks_ += std::uint64_t{cycles} * kTicksPerMs;
    return true;
  }
  const SimCard* reference = cards_.front().get();
  const auto timeout = std::chrono::milliseconds(config_.interrupt_timeout_ms);
  unsigned done = 0;
  while (done < cycles) {
    const auto next = NextEvent();
    const std::uint64_t t = next->first > now_ticks_.load() ? next->first : now_ticks_.load();
    SimCard* card = next->second;
    now_ticks_.store(t);
    // A card's handler is served on this thread, unless this is a card's
    // interrupt thread (it is inside a handler already).
    const bool cycle = card->RunEventsAt(t, 0, own == nullptr);
    if (card != own && !card->FinishStep(std::chrono::steady_clock::now() + timeout)) {
      ++timeouts_;
      return false;
    }
    if (cycle && card == reference) ++done;
  }
  return true;
}

void Bus::OnRegistrationChange(int delta) {
  {
    std::lock_guard lock(clock_mutex_);
    registrations_ += delta;
    if (config_.time_mode == TimeMode::RealTime && registrations_ > 0 && !clock_thread_.joinable())
      clock_thread_ = std::thread([this] { ClockThread(); });
  }
  clock_cv_.notify_all();
}

// Real time: simulated time follows CLOCK_MONOTONIC (times the speed factor)
// while at least one card is registered; it stands still otherwise.
void Bus::ClockThread() {
  // The card's own clock does not wait for the machine: run like the
  // interrupt threads it wakes.
  platform::UseCardThreadScheduling();
  const double ns_per_tick = static_cast<double>(kTickNs) / (config_.speed > 0 ? config_.speed : 1.0);
  std::uint64_t anchor_ns = 0;
  std::uint64_t anchor_ticks = 0;
  std::uint64_t last_sleep_end = 0;
  std::uint64_t last_run_ns = 0;
  WakeLead wake_lead;
  bool anchored = false;
  for (;;) {
    {
      std::unique_lock lock(clock_mutex_);
      if (registrations_ == 0) anchored = false;
      clock_cv_.wait(lock, [&] { return clock_stop_ || registrations_ > 0; });
      if (clock_stop_) return;
    }
    if (!anchored) {
      anchor_ns = MonotonicNs();
      anchor_ticks = now_ticks_.load();
      anchored = true;
    }
    const auto next = NextEvent();
    if (!next) return;
    const std::uint64_t t = next->first;
    const std::uint64_t ahead = t > anchor_ticks ? t - anchor_ticks : 0;
    std::uint64_t due = anchor_ns + static_cast<std::uint64_t>(static_cast<double>(ahead) * ns_per_tick);
    next->second->ExpectEventAt(t, due);
    const std::uint64_t now = MonotonicNs();
    // Events far enough apart are met on time: sleep until the lead before
    // them, then watch the clock. Closer ones are served in bursts.
    const bool punctual = due >= last_run_ns + kMinWakeNs;
    const std::uint64_t lead = punctual ? wake_lead.Ns() : 0;
    if (due > now + lead) {
      std::uint64_t wake = due - lead;
      if (wake < last_sleep_end + kMinWakeNs) wake = last_sleep_end + kMinWakeNs;
      if (wake > now + kLongestSleepNs) wake = now + kLongestSleepNs;
      SleepUntilNs(wake);
      if (punctual) wake_lead.Observe(MonotonicNs() - wake);
      last_sleep_end = wake;
      continue;
    }
    if (due > now) WatchClockUntilNs(due, [] { return false; });
    if (now > due && now - due > kMaxBehindNs) {
      anchor_ns += now - due;
      due = now;
    }
    last_run_ns = due;
    std::lock_guard step(step_mutex_);
    now_ticks_.store(t);
    next->second->RunEventsAt(t, due);
  }
}

}  // namespace marvek_sim
