// Cost of one cycle interrupt of the older build beside the newer build's
// cycle rig, in the same run: both through the card driver on the lockstep
// simulated card (one interrupt per iteration, handled on the card's
// interrupt thread), with records flowing to every mapped axis.
//
// NewerCruising is the newer build's rig (every group cruising on a long
// line); OlderScripted is this build with a group step pushing one record
// per pass, the planner's share left out until the planner is built.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "QMXLPCI_50.h"
#include "bench_system.h"
#include "group_step.h"
#include "library_state.h"
#include "lifecycle.h"
#include "marvek_sim/bus.h"
#include "platform/kernel_driver.h"
#include "queues.h"
#include "scripted_group.h"
#include "straight_moves.h"

namespace {

class NewerRig {
 public:
  explicit NewerRig(int axes) : system_(axes, true, &moves_) { Feed(); }
  bool ok() const { return system_.ok(); }
  void Tick() { system_.Tick(); }
  void Feed() {
    for (int g = 0; g < system_.groups(); ++g) {
      if (qmx::CommandCount(g) > 0 || qmx::State().kernel[g].state == qmx::kGroupRunning) continue;
      qmx::IpoCommand line{};
      line.code = QMX_CMD_LINE;
      line.speed = 10.0;
      for (double& t : line.target) t = 1e6;
      qmx::EnqueueMotionCommand(line, g);
    }
  }

 private:
  qmx::test::StraightMoves moves_;
  qmx::bench::BenchSystem system_;
};

class OlderRig {
 public:
  explicit OlderRig(int axes) {
    pelmor::ResetLibraryForTests();
    const int groups = (axes + 5) / 6;
    marvek_sim::BusConfig config;
    config.time_mode = marvek_sim::TimeMode::Lockstep;
    config.cards.assign(static_cast<std::size_t>(groups), marvek_sim::CardConfig{});
    for (auto& c : config.cards) c.model = marvek_sim::CardModel::SixAxis;
    bus_ = marvek_sim::Bus::Create(config);
    platform::kdrv::InstallKernelDriver(bus_);
    CARD_CONFIG cards[12]{};
    for (int g = 0; g < groups; ++g) {
      const int n = axes - g * 6 < 6 ? axes - g * 6 : 6;
      pelmor::DefineGroup(g, g);
      for (int i = 0; i < 6; ++i) pelmor::SetGroupChannel(g, i, i < n ? i : -1);
      cards[g].wCardType = QMX_CARD_PCI_6;
    }
    ok_ = pelmor::InitCore(5.0, cards, static_cast<std::uint16_t>(groups)) == 0;
    script_.group = -1;
    for (int i = 0; i < 2000; ++i) script_.records.push_back(pelmor::test::Pulses(3, -2, 1));
    for (auto& r : script_.records)
      for (int a = 3; a < 6; ++a) r.pulses[a] = 2;
    pelmor::test::InstallScript(&script_);
  }
  ~OlderRig() {
    pelmor::test::InstallScript(nullptr);
    pelmor::CloseSystem();
    platform::kdrv::InstallKernelDriver(nullptr);
    bus_.reset();
    pelmor::ResetLibraryForTests();
  }
  bool ok() const { return ok_; }
  void Tick() { bus_->Advance(1); }
  void Feed() { script_.next = 0; }

 private:
  std::shared_ptr<marvek_sim::Bus> bus_;
  pelmor::test::ScriptedRecords script_;
  bool ok_ = false;
};

template <class Rig>
void Run(benchmark::State& state) {
  const int axes = static_cast<int>(state.range(0));
  Rig rig(axes);
  if (!rig.ok()) {
    state.SkipWithError("the system did not open");
    return;
  }
  for (int n = 0; n < 200; ++n) rig.Tick();  // FIFOs fill, records settle into their pattern
  qmx::bench::TimeCycles(state, rig, axes);
}

void BM_NewerCruising(benchmark::State& state) { Run<NewerRig>(state); }
void BM_OlderScripted(benchmark::State& state) { Run<OlderRig>(state); }

BENCHMARK(BM_NewerCruising)->Arg(6)->Arg(72)->UseRealTime();
BENCHMARK(BM_OlderScripted)->Arg(6)->Arg(72)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
