// Real-time cycle-to-callback latency of the simulated card, served through
// the card driver's interrupt thread: for each callback, the time from the
// instant its own cycle was due to the moment the callback runs. Cycles that
// came while the interrupt thread was still late are merged into one
// callback: each of them is timed too, as served by that callback, so a
// late thread shows in the percentiles and not only as a count.
//
//   marvek_sim_latency [--period-us N] [--cycles N]
//
// Prints the scheduling policy of the interrupt thread, then the percentiles
// in microseconds over every cycle, merged ones included, and the share of
// cycles merged (scripts read the line starting "latency_us").
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "RAVODrv.h"
#include "marvek_sim/bus.h"
#include "platform/kernel_driver.h"
#include "platform/realtime_scheduling.h"

namespace {

constexpr unsigned short kCard = 0;
constexpr int kCycleFlag = 6;  // in the DDA condition flags
constexpr unsigned kMinimumCycles = 10'000;

std::uint64_t MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(ts.tv_nsec);
}

// What the callback sees; written by the interrupt thread only, read by main
// after the card is closed (or through the atomic count while it runs).
struct Record {
  marvek_sim::Card* card = nullptr;
  std::vector<double> latencies_us;  // reserved up front: the callback never allocates
  std::atomic<std::size_t> timed{0};  // cycles timed, own and merged
  bool started = false;
  std::uint64_t last_consumed_cycle = 0;
  std::atomic<std::uint64_t> merged{0};  // read by main while the card runs
  std::uint64_t last_merged = 0;  // by the last callback that consumed cycles
  std::size_t last_merged_slot = 0;  // where the last merged cycle of that callback was timed, if it was
  std::uint64_t untimed = 0;  // callbacks whose cycle had left the card's due-time history
  int policy = -1;
  int priority = 0;
};
Record g_record;

// The cycle work of a motion library in miniature: keep four FIFOs fed.
void FeedAxes() {
  for (unsigned short axis = 0; axis < 4; ++axis) {
    short stock = 0;
    if (RAVO_DDA_GetStockCount(axis, &stock, kCard) == 1 && stock < 2) RAVO_DDA_SendPulse(axis, 100, kCard);
  }
}

constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);

// Times one cycle as served now: where its latency went, or kNoSlot.
std::size_t Time(Record& r, std::uint64_t cycle, std::uint64_t now) {
  const std::uint64_t due = r.card->CycleDueNs(cycle);
  const std::size_t n = r.timed.load(std::memory_order_relaxed);
  if (due == 0 || now < due || n >= r.latencies_us.size()) {
    ++r.untimed;
    return kNoSlot;
  }
  r.latencies_us[n] = static_cast<double>(now - due) / 1000.0;
  r.timed.store(n + 1, std::memory_order_release);
  return n;
}

void OnDda(char* flags) {
  if (!flags[kCycleFlag]) return;
  const std::uint64_t now = MonotonicNs();
  Record& r = g_record;
  if (r.policy < 0) {
    sched_param param{};
    pthread_getschedparam(pthread_self(), &r.policy, &param);
    r.priority = param.sched_priority;
  }
  // Every cycle since the last callback raised the condition this one read:
  // the oldest of them is this callback's own, the others were merged. A
  // cycle that ran between the driver's read of the conditions and the last
  // callback's look at the card was taken for merged there; it raised this
  // callback, which is its own.
  const std::uint64_t ran = r.card->Cycles();
  if (!r.started) {  // the cycles before the first callback ran before the interrupt was on
    r.started = true;
    r.last_consumed_cycle = ran;
  } else if (ran > r.last_consumed_cycle) {
    const std::uint64_t own = r.last_consumed_cycle + 1;
    r.last_merged = ran - own;
    r.merged.fetch_add(r.last_merged, std::memory_order_relaxed);
    r.last_consumed_cycle = ran;
    for (std::uint64_t cycle = own; cycle <= ran; ++cycle) r.last_merged_slot = Time(r, cycle, now);
    if (r.last_merged == 0) r.last_merged_slot = kNoSlot;
  } else if (ran == r.last_consumed_cycle && r.last_merged > 0) {
    // The last cycle taken for merged was this callback's own: it is timed
    // again, now, in the place it had.
    r.last_merged = 0;
    r.merged.fetch_sub(1, std::memory_order_relaxed);
    const std::uint64_t due = r.card->CycleDueNs(ran);
    if (due != 0 && now >= due && r.last_merged_slot != kNoSlot)
      r.latencies_us[r.last_merged_slot] = static_cast<double>(now - due) / 1000.0;
  }
  FeedAxes();
}

bool ParseArgs(int argc, char** argv, double& period_us, unsigned& cycles) {
  for (int i = 1; i < argc; ++i) {
    const bool has_value = i + 1 < argc;
    if (std::strcmp(argv[i], "--period-us") == 0 && has_value) {
      period_us = std::atof(argv[++i]);
    } else if (std::strcmp(argv[i], "--cycles") == 0 && has_value) {
      cycles = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
    } else {
      return false;
    }
  }
  return period_us >= 100 && period_us <= 100'000 && cycles >= kMinimumCycles;
}

}  // namespace

int main(int argc, char** argv) {
  double period_us = 1000;
  unsigned cycles = kMinimumCycles;
  if (!ParseArgs(argc, argv, period_us, cycles)) {
    std::fprintf(stderr, "usage: %s [--period-us 100-100000] [--cycles N>=%u]\n", argv[0], kMinimumCycles);
    return 2;
  }

  auto bus = marvek_sim::Bus::Create(marvek_sim::BusConfig{});
  platform::kdrv::InstallKernelDriver(bus);
  g_record.card = &bus->card(0);
  g_record.latencies_us.assign(cycles + 4096, 0.0);  // room for the merged cycles of the last callbacks

  if (RAVO4000_Init(OnDda, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kCard) != 1) {
    std::fprintf(stderr, "the simulated card did not open\n");
    return 1;
  }
  // Cycle code 0 counts in steps of 25.6 us.
  RAVO_DDA_SetTime(static_cast<float>(period_us / 1000.0), 0, kCard);
  float cycle_ms = 0;
  RAVO_DDA_GetTime(&cycle_ms, kCard);
  for (unsigned short axis = 0; axis < 4; ++axis) RAVO_DDA_EnableOutputChannel(axis, kCard);
  RAVO_DDA_EnableCycleInt(kCard);
  RAVO_DDA_StartEngine(kCard);

  // Bounded: the run ends at twice its nominal length whatever happens.
  const auto nominal = std::chrono::duration<double, std::milli>(static_cast<double>(cycle_ms) * (cycles + 1));
  const auto deadline = std::chrono::steady_clock::now() + 2 * nominal + std::chrono::seconds(1);
  while (g_record.timed.load(std::memory_order_acquire) < cycles &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  RAVO_DDA_DisableCycleInt(kCard);
  RAVO_Close(kCard);  // joins the interrupt thread: the record is ours now
  platform::kdrv::InstallKernelDriver(nullptr);

  const Record& r = g_record;
  std::vector<double> sorted(r.latencies_us.begin(),
                             r.latencies_us.begin() + static_cast<std::ptrdiff_t>(r.timed.load()));
  std::printf("interrupt thread policy: %s (%s=%s)\n", platform::SchedulingPolicyText(r.policy, r.priority).c_str(),
              platform::kRealTimePriorityVariable,
              std::getenv(platform::kRealTimePriorityVariable) ? std::getenv(platform::kRealTimePriorityVariable)
                                                               : "unset");
  const double merged_share =
      sorted.empty() ? 0.0 : 100.0 * static_cast<double>(r.merged.load()) / static_cast<double>(sorted.size());
  std::printf("cycle_us=%.1f cycles_timed=%zu merged_cycles=%llu (%.2f%% of them) untimed=%llu\n", cycle_ms * 1000.0,
              sorted.size(), static_cast<unsigned long long>(r.merged.load()), merged_share,
              static_cast<unsigned long long>(r.untimed));
  if (sorted.size() < 100) {
    std::fprintf(stderr, "too few callbacks\n");
    return 1;
  }
  std::sort(sorted.begin(), sorted.end());
  const auto at = [&](double q) {
    const auto index = static_cast<std::size_t>(std::ceil(q * static_cast<double>(sorted.size()))) - 1;
    return sorted[std::min(index, sorted.size() - 1)];
  };
  std::printf("latency_us p50=%.1f p99=%.1f p99.9=%.1f max=%.1f merged=%llu merged_share=%.2f%%\n", at(0.50),
              at(0.99), at(0.999), sorted.back(), static_cast<unsigned long long>(r.merged.load()), merged_share);
  return 0;
}
