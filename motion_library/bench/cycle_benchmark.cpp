// Cost of one cycle interrupt against the number of mapped axes (groups of up
// to six axes, one six-axis card each): every group cruising on a long line,
// and the worst case of every group fetching a new command each interrupt.
//
// SimCard runs the library through the card driver on the lockstep simulated
// card (one interrupt per iteration, handled on the card's interrupt thread).
// LibraryOnly runs it on the in-process fake card, which isolates the
// library's own share.
#include <benchmark/benchmark.h>

#include <memory>

#include "QMXLPCI_50.h"
#include "bench_system.h"
#include "library_state.h"
#include "queues.h"
#include "straight_moves.h"

namespace qmx {
namespace {

enum class Load { Cruising, Fetching };

class Rig {
 public:
  Rig(int axes, Load load, bool simulatedCard) : load_(load), system_(axes, simulatedCard, &moves_) {
    for (int g = 0; g < system_.groups(); ++g) {
      SetQueueSize(g, kRefill * 2);
      if (load_ == Load::Fetching) {
        IpoCommand blend{};
        blend.code = QMX_CMD_BLEND_ON;  // the next command is fetched as soon as one is done
        EnqueueMotionCommand(blend, g);
      }
    }
    Feed();
  }
  bool ok() const { return system_.ok(); }
  void Tick() { system_.Tick(); }
  // A line that outlasts any run, or one-step lines to keep every group fetching.
  void Feed() {
    for (int g = 0; g < system_.groups(); ++g) {
      IpoCommand line{};
      line.code = QMX_CMD_LINE;
      line.speed = 10.0;
      if (load_ == Load::Cruising) {
        if (CommandCount(g) > 0 || State().kernel[g].state == kGroupRunning) continue;
        for (double& t : line.target) t = 1e6;
        EnqueueMotionCommand(line, g);
        continue;
      }
      while (CommandCount(g) < kRefill) {
        step_ += 0.0001;
        for (double& t : line.target) t = step_;
        EnqueueMotionCommand(line, g);
      }
    }
  }

 private:
  static constexpr int kRefill = 4000;
  Load load_;
  test::StraightMoves moves_;  // declared before the system, which installs it
  bench::BenchSystem system_;
  double step_ = 0.0;
};

void Run(benchmark::State& state, Load load, bool simulatedCard) {
  const int axes = static_cast<int>(state.range(0));
  Rig rig(axes, load, simulatedCard);
  if (!rig.ok()) {
    state.SkipWithError("the system did not open");
    return;
  }
  for (int n = 0; n < 200; ++n) rig.Tick();  // FIFOs fill, the motion settles into its pattern
  bench::TimeCycles(state, rig, axes);
}

void BM_SimCardCruising(benchmark::State& state) { Run(state, Load::Cruising, true); }
void BM_SimCardFetching(benchmark::State& state) { Run(state, Load::Fetching, true); }
void BM_LibraryOnlyCruising(benchmark::State& state) { Run(state, Load::Cruising, false); }
void BM_LibraryOnlyFetching(benchmark::State& state) { Run(state, Load::Fetching, false); }

BENCHMARK(BM_SimCardCruising)->Arg(1)->Arg(6)->Arg(24)->Arg(72)->UseRealTime();
BENCHMARK(BM_SimCardFetching)->Arg(1)->Arg(6)->Arg(24)->Arg(72)->UseRealTime();
BENCHMARK(BM_LibraryOnlyCruising)->Arg(1)->Arg(6)->Arg(24)->Arg(72);
BENCHMARK(BM_LibraryOnlyFetching)->Arg(1)->Arg(6)->Arg(24)->Arg(72);

}  // namespace
}  // namespace qmx

BENCHMARK_MAIN();
