// Lockstep throughput of the simulated card: cycles per second of the bare
// card (no interrupt thread), of the card served by an interrupt thread that
// keeps four FIFOs fed, and of the motion library moving four axes through
// the card driver. The first two bound what the simulation itself costs.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdint>
#include <memory>

#include "QMXLPCI_50.h"
#include "card_rig.h"
#include "platform/kernel_driver.h"

namespace {

using marvek_sim::BusConfig;
using marvek_sim::TimeMode;
using marvek_sim::testing::CardRig;
namespace reg = marvek_sim::reg;

constexpr unsigned kCyclesPerIteration = 1000;
constexpr std::uint16_t kEngineWithCycleInterrupt = 0x40BF;
constexpr std::uint16_t kEngineOnly = 0x00BF;
constexpr std::uint16_t kCycle4915us = 0x5005;

// Context switches of the whole process so far (every thread's).
std::int64_t ContextSwitches() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_nvcsw + usage.ru_nivcsw;
}

// Counts the cycles and the thread switches each one took.
class Tally {
 public:
  Tally() : switches_at_start_(ContextSwitches()) {}
  void Report(benchmark::State& state, const char* label) const {
    const auto cycles = static_cast<std::int64_t>(state.iterations()) * kCyclesPerIteration;
    state.SetItemsProcessed(cycles);
    state.counters["switches_per_cycle"] =
        cycles > 0 ? static_cast<double>(ContextSwitches() - switches_at_start_) / static_cast<double>(cycles) : 0.0;
    state.SetLabel(label);
  }

 private:
  std::int64_t switches_at_start_;
};

// The cycle work of a motion library in miniature: take the conditions,
// read the stock and keep every axis FIFO fed.
void ServeCycle(CardRig& rig, std::uint16_t source) {
  rig.ServeAll(source);
  for (int axis = 0; axis < 4; ++axis) {
    if (((rig.Read(reg::FifoStock(axis)) >> (axis % 2 ? 8 : 0)) & 0x7F) < 2) rig.Write(reg::PulseCommand(axis), 100);
  }
}

void BM_BareCard(benchmark::State& state) {
  BusConfig config;
  config.time_mode = TimeMode::Lockstep;
  CardRig rig(config);
  rig.Write(reg::kCycle, kCycle4915us);
  rig.Write(reg::kEncoderControl, 0x8000);
  rig.Write(reg::kDdaControl, kEngineOnly);
  const Tally tally;
  for (auto _ : state) {
    for (int axis = 0; axis < 4; ++axis) rig.Write(reg::FifoErase(axis), 0);
    if (!rig.bus().Advance(kCyclesPerIteration)) state.SkipWithError("the bus did not advance");
  }
  tally.Report(state, "cycles/s, no interrupt thread");
}
BENCHMARK(BM_BareCard)->UseRealTime();

void BM_CardWithInterruptThread(benchmark::State& state) {
  BusConfig config;
  config.time_mode = TimeMode::Lockstep;
  CardRig rig(config);
  rig.StartInterrupts([&](std::uint16_t source) { ServeCycle(rig, source); });
  rig.Write(reg::kCycle, kCycle4915us);
  rig.Write(reg::kEncoderControl, 0x8000);
  rig.Write(reg::kDdaControl, kEngineWithCycleInterrupt);
  const Tally tally;
  for (auto _ : state) {
    if (!rig.bus().Advance(kCyclesPerIteration)) state.SkipWithError("a handler timed out");
  }
  tally.Report(state, "cycles/s, cycle interrupt served by a thread");
}
BENCHMARK(BM_CardWithInterruptThread)->UseRealTime();

// The motion library on a four-axis card, moving X, Y, Z and U back and forth
// on lines; the queue is topped up between iterations.
void BM_MotionLibraryFourAxes(benchmark::State& state) {
  BusConfig config;
  config.time_mode = TimeMode::Lockstep;
  auto bus = marvek_sim::Bus::Create(config);
  platform::kdrv::InstallKernelDriver(bus);
  CARD_CONFIG cards[1] = {{QMX_CARD_PCI_4, 0, 0, 0}};
  QMX_CreateGroup(0, 1, 2, 3, -1, -1, 0);
  if (QMX_InitSystem(5, cards, 1) != 0) {
    state.SkipWithError("the system did not open");
    platform::kdrv::InstallKernelDriver(nullptr);
    return;
  }
  double target = 200.0;
  const auto top_up = [&] {
    std::int32_t queued = 0;
    QMX_GetCommandCount(&queued, 0);
    for (; queued < 4; ++queued) {
      QMX_Line(target, target, target, target, 0, 0, 0, 0x0F);
      target = -target;
    }
  };
  top_up();
  bus->Advance(200);  // the FIFOs fill, the motion is under way
  const std::int64_t start = bus->card(0).AxisPosition(0);
  const Tally tally;
  for (auto _ : state) {
    top_up();
    if (!bus->Advance(kCyclesPerIteration)) state.SkipWithError("a handler timed out");
  }
  if (bus->card(0).AxisPosition(0) == start) state.SkipWithError("the axes did not move");
  QMX_CloseSystem();
  QMX_CloseAllGroups();
  platform::kdrv::InstallKernelDriver(nullptr);
  tally.Report(state, "cycles/s, motion library on 4 axes");
}
BENCHMARK(BM_MotionLibraryFourAxes)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
