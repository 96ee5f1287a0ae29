// Lockstep throughput of the simulated card: cycles per second of the bare
// card (no interrupt thread), of the card whose handler keeps four FIFOs fed
// (served by an interrupt thread, or inline on the advancing thread as the
// card driver has it served), and of the motion library moving four axes
// through the card driver. The first three bound what the simulation itself costs.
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

// Context switches and processor time of the whole process so far (every thread's).
struct Usage {
  std::int64_t switches = 0;
  double cpu_us = 0;
};
Usage ProcessUsage() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto us = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_usec); };
  return {usage.ru_nvcsw + usage.ru_nivcsw, us(usage.ru_utime) + us(usage.ru_stime)};
}

// Counts the cycles, and the thread switches and processor time each took.
class Tally {
 public:
  Tally() : start_(ProcessUsage()) {}
  void Report(benchmark::State& state, const char* label) const {
    const auto cycles = static_cast<std::int64_t>(state.iterations()) * kCyclesPerIteration;
    state.SetItemsProcessed(cycles);
    if (cycles > 0) {
      const Usage end = ProcessUsage();
      const auto n = static_cast<double>(cycles);
      state.counters["switches_per_cycle"] = static_cast<double>(end.switches - start_.switches) / n;
      state.counters["cpu_us_per_cycle"] = (end.cpu_us - start_.cpu_us) / n;
    }
    state.SetLabel(label);
  }

 private:
  Usage start_;
};

// The cycle work of a motion library in miniature: take the conditions,
// read the stock and keep every axis FIFO fed.
void ServeCycle(CardRig& rig, std::uint16_t source) {
  rig.ServeAll(source);
  for (int axis = 0; axis < 4; ++axis) {
    if (((rig.Read(reg::FifoStock(axis)) >> (axis % 2 ? 8 : 0)) & 0x7F) < 2) rig.Write(reg::PulseCommand(axis), 100);
  }
}

enum class Service { None, Thread, Inline };

// A lockstep card at 4.9152 ms with its encoders counting. With a handler,
// the cycle interrupt is on and the handler keeps four FIFOs fed; without,
// the FIFOs are erased before each iteration.
void RunBareCard(benchmark::State& state, Service service) {
  BusConfig config;
  config.time_mode = TimeMode::Lockstep;
  CardRig rig(config);
  const bool with_thread = service != Service::None;
  if (with_thread) {
    rig.StartInterrupts([&](std::uint16_t source) { ServeCycle(rig, source); },
                        service == Service::Inline ? CardRig::Delivery::Inline : CardRig::Delivery::Thread);
  }
  rig.Write(reg::kCycle, kCycle4915us);
  rig.Write(reg::kEncoderControl, 0x8000);
  rig.Write(reg::kDdaControl, with_thread ? kEngineWithCycleInterrupt : kEngineOnly);
  const Tally tally;
  for (auto _ : state) {
    if (!with_thread)
      for (int axis = 0; axis < 4; ++axis) rig.Write(reg::FifoErase(axis), 0);
    if (!rig.bus().Advance(kCyclesPerIteration)) state.SkipWithError("a handler timed out");
  }
  static constexpr const char* kLabel[] = {"cycles/s, no interrupt thread",
                                           "cycles/s, cycle interrupt served by a thread",
                                           "cycles/s, cycle interrupt served on the advancing thread"};
  tally.Report(state, kLabel[static_cast<int>(service)]);
}

void BM_BareCard(benchmark::State& state) { RunBareCard(state, Service::None); }
void BM_CardWithInterruptThread(benchmark::State& state) { RunBareCard(state, Service::Thread); }
void BM_CardServedInline(benchmark::State& state) { RunBareCard(state, Service::Inline); }
BENCHMARK(BM_BareCard)->UseRealTime();
BENCHMARK(BM_CardWithInterruptThread)->UseRealTime();
BENCHMARK(BM_CardServedInline)->UseRealTime();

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
