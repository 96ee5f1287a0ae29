// Cost of one cycle interrupt of the older build beside the newer build's
// cycle rig, in the same run: both through the card driver on the lockstep
// simulated card (one interrupt per iteration, handled on the card's
// interrupt thread), with records flowing to every mapped axis.
//
// NewerCruising is the newer build's rig (every group cruising on a long
// line); OlderScripted is this build with a group step pushing one record
// per pass, the planner's share left out until the planner is built.
#include <benchmark/benchmark.h>

#include "QMXLPCI_50.h"
#include "bench_system.h"
#include "library_state.h"
#include "older_rig.h"
#include "queues.h"
#include "straight_moves.h"

namespace {

class NewerRig {
 public:
  explicit NewerRig(int axes) : system_(axes, true, &moves_) { Feed(); }
  bool ok() const { return system_.ok(); }
  void Tick() { system_.Tick(); }
  void Feed() {
    for (int g = 0; g < system_.groups(); ++g) {
      if (qmx::CommandCount(g) > 0 || qmx::State().kernel[g].state.Load() == qmx::kGroupRunning) continue;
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
void BM_OlderScripted(benchmark::State& state) { Run<pelmor::bench::OlderRig>(state); }

BENCHMARK(BM_NewerCruising)->Arg(6)->Arg(72)->UseRealTime();
BENCHMARK(BM_OlderScripted)->Arg(6)->Arg(72)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
