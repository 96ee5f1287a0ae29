// Lockstep throughput and real-time cycle-to-callback latency of the
// simulated card, served by an interrupt thread like the card driver's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

#include "card_rig.h"

namespace {

using marvek_sim::BusConfig;
using marvek_sim::TimeMode;
using marvek_sim::testing::CardRig;
namespace reg = marvek_sim::reg;

// Differs from the 0x00BF written when no handler runs only in bit 14 (0x4000).
constexpr std::uint16_t kEngineWithCycleInterrupt = 0x40BF;

std::uint64_t MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(ts.tv_nsec);
}

// The cycle work of a motion library in miniature: take the conditions,
// read the stock and keep every axis FIFO fed.
void ServeCycle(CardRig& rig, std::uint16_t source) {
  rig.ServeAll(source);
  for (int axis = 0; axis < 4; ++axis) {
    // Odd axes take their count from the high byte and even ones from the low byte, seven bits
    // each: a reading of 0x0102 gives axis 1 a stock of 1, so it gets a pulse command, while axis
    // 0 with 2 is left alone.
    if (((rig.Read(reg::FifoStock(axis)) >> (axis % 2 ? 8 : 0)) & 0x7F) < 2) rig.Write(reg::PulseCommand(axis), 100);
  }
}

void BM_LockstepCycles(benchmark::State& state) {
  BusConfig config;
  config.time_mode = TimeMode::Lockstep;
  CardRig rig(config);
  const bool with_interrupts = state.range(0) != 0;
  if (with_interrupts) rig.StartInterrupts([&](std::uint16_t source) { ServeCycle(rig, source); });
  rig.Write(reg::kCycle, 0x5005);
  rig.Write(reg::kEncoderControl, 0x8000);
  rig.Write(reg::kDdaControl, with_interrupts ? kEngineWithCycleInterrupt : 0x00BF);
  constexpr unsigned kCycles = 1000;
  for (auto _ : state) {
    if (!with_interrupts)
      for (int axis = 0; axis < 4; ++axis) rig.Write(reg::FifoErase(axis), 0);
    // A failed advance skips the remaining cycles, so the count reported below would be too high.
    if (!rig.bus().Advance(kCycles)) state.SkipWithError("a handler timed out");
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kCycles);
  state.SetLabel(with_interrupts ? "cycles/s, cycle interrupt served" : "cycles/s, no interrupt thread");
}
// Wall time, because the handler's work is not on the benchmark's own thread and that thread's
// processor time would miss it.
BENCHMARK(BM_LockstepCycles)->Arg(1)->Arg(0)->UseRealTime();

// Real time: from the instant a cycle was due to the moment its callback runs.
void BM_RealTimeCallbackLatency(benchmark::State& state) {
  const std::uint16_t cycle_register = static_cast<std::uint16_t>(state.range(0));
  const int cycles = static_cast<int>(state.range(1));
  std::vector<double> latencies_us;
  // The handler stops recording at this capacity, so its push_back never reallocates during a
  // measurement.
  latencies_us.reserve(static_cast<std::size_t>(cycles) + 16);
  std::mutex mutex;
  double cycle_ms = 0;
  for (auto _ : state) {
    CardRig rig{BusConfig{}};
    rig.StartInterrupts([&](std::uint16_t source) {
      if (source & 1) {
        // Read before taking the lock and before serving the card, so neither adds to the latency.
        const std::uint64_t now = MonotonicNs();
        const std::uint64_t due = rig.card().LastCycleDueNs();
        std::lock_guard lock(mutex);
        if (due != 0 && latencies_us.size() < latencies_us.capacity())
          latencies_us.push_back(static_cast<double>(now - due) / 1000.0);
      }
      ServeCycle(rig, source);
    });
    rig.Write(reg::kCycle, cycle_register);
    rig.Write(reg::kDdaControl, kEngineWithCycleInterrupt);
    const unsigned code = std::min(cycle_register >> 12, 5);
    // For 0x5005 the code is 5 and the low bits are 5: 6 * 8192 / 10000 = 4.9152 ms. Codes above 5
    // count as 5.
    cycle_ms = ((cycle_register & 0xFFF) + 1) * static_cast<double>(1u << (8 + code)) / 10000.0;
    const auto run = std::chrono::duration<double, std::milli>(cycle_ms * (cycles + 1));
    std::this_thread::sleep_for(run);
    // Stopped while the rig still exists, since the handler uses it by reference.
    rig.StopInterrupts();
  }
  std::lock_guard lock(mutex);
  if (latencies_us.size() < 10) {
    state.SkipWithError("too few callbacks");
    return;
  }
  std::sort(latencies_us.begin(), latencies_us.end());
  // Needs the sorted, non-empty list ensured above. The index is truncated: with 1000 samples, p99
  // takes 0.99 * 999 = 989.01, so element 989.
  const auto at = [&](double q) { return latencies_us[static_cast<std::size_t>(q * (latencies_us.size() - 1))]; };
  state.counters["cycle_ms"] = cycle_ms;
  state.counters["callbacks"] = static_cast<double>(latencies_us.size());
  state.counters["median_us"] = at(0.5);
  state.counters["p99_us"] = at(0.99);
  state.counters["max_us"] = latencies_us.back();
}
// 1 ms asked: code 0, divider 38 gives 0.9984 ms; 5 ms asked: 4.9152 ms.
BENCHMARK(BM_RealTimeCallbackLatency)
    ->Args({38, 1000})
    ->Args({0x5005, 300})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
