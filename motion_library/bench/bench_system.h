#pragma once
// The benchmarks' system: groups of up to six axes, one six-axis card each,
// opened at 5 ms either on the in-process fake card (the library's own share)
// or through the card driver on the lockstep simulated card.
#include <benchmark/benchmark.h>

#include <memory>

#include "fake_card.h"
#include "interpolators.h"
#include "marvek_sim/bus.h"

namespace qmx::bench {

// A stage for every axis of the simulated cards, and the axis records a rig
// stores before the system opens (records of channels 0-5 of each card).
struct StageSetup {
  marvek_sim::AxisConfig axis;
  void (*storeRecords)(int cards) = nullptr;
};

class BenchSystem {
 public:
  // `interpolators` (optional) is installed before the system opens; so is
  // `stage` (optional, simulated card only).
  BenchSystem(int axes, bool simulatedCard, Interpolators* interpolators = nullptr,
              const StageSetup* stage = nullptr);
  ~BenchSystem();
  BenchSystem(const BenchSystem&) = delete;
  BenchSystem& operator=(const BenchSystem&) = delete;

  bool ok() const { return ok_; }
  int groups() const { return groups_; }
  // The simulated cards; null on the fake card.
  marvek_sim::Bus* bus() const { return bus_.get(); }
  // The fake card; null on the simulated cards.
  test::FakeCard* fake() const { return fake_.get(); }
  // One cycle interrupt.
  void Tick();

 private:
  std::unique_ptr<test::FakeCard> fake_;
  std::shared_ptr<marvek_sim::Bus> bus_;
  int groups_ = 0;
  bool ok_ = false;
};

// Times one cycle interrupt per iteration, refilling the queues (untimed)
// every `feedEvery` cycles, and reports the time per mapped axis. A rig has
// Tick() and Feed().
template <class Rig>
void TimeCycles(benchmark::State& state, Rig& rig, int axes, int feedEvery = 1000) {
  int sinceFeed = 0;
  for (auto _ : state) {
    rig.Tick();
    if (++sinceFeed == feedEvery) {
      state.PauseTiming();
      rig.Feed();
      sinceFeed = 0;
      state.ResumeTiming();
    }
  }
  state.counters["per_axis"] =
      benchmark::Counter(axes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace qmx::bench
