// Cost of one cycle interrupt of the older build beside the newer build's
// cycle rig, in the same run: both through the card driver on the lockstep
// simulated card (one interrupt per iteration, handled on the card's
// interrupt thread), with records flowing to every mapped axis.
//
// NewerCruising is the newer build's rig (every group cruising on a long
// line); OlderScripted is this build with a group step pushing one record
// per pass, the planner's share left out until the planner is built.
//
// NewerHoming and OlderHoming are one interrupt of the same six-axis homing
// run (homing_bench.h): all six axes of one card searching for a sensor far
// away, the run started again every so often (untimed) so that every
// interrupt timed is one of a search in progress. NewerIdle and OlderIdle
// are the same systems with nothing homing: most of an interrupt is the
// simulated card's and the hand-over to its interrupt thread.
//
// After the table the program prints each pair's least and median time over
// the repetitions and their ratio older / newer; run it with
// --benchmark_repetitions (and --benchmark_enable_random_interleaving on a
// busy machine). homing_instructions.sh counts the instructions of the same
// interrupts, homing and idle, which the machine's load does not move.
#include <benchmark/benchmark.h>

#include "QMXLPCI_50.h"
#include "bench_system.h"
#include "homing_bench.h"
#include "homing_rig.h"
#include "library_state.h"
#include "older_homing_rig.h"
#include "older_rig.h"
#include "queues.h"
#include "ratio_reporter.h"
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

template <class Rig>
void RunHoming(benchmark::State& state, bool homing) {
  Rig rig(homing);
  if (!rig.ok()) {
    state.SkipWithError("the homing run did not start");
    return;
  }
  qmx::bench::homing::TimeHomingCycles(state, rig);
}

void BM_NewerHoming(benchmark::State& state) { RunHoming<qmx::bench::HomingRig>(state, true); }
void BM_OlderHoming(benchmark::State& state) { RunHoming<pelmor::bench::OlderHomingRig>(state, true); }
void BM_NewerIdle(benchmark::State& state) { RunHoming<qmx::bench::HomingRig>(state, false); }
void BM_OlderIdle(benchmark::State& state) { RunHoming<pelmor::bench::OlderHomingRig>(state, false); }

// The CPU time is the whole process's: the card's interrupt thread included.
BENCHMARK(BM_NewerHoming)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_OlderHoming)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_NewerIdle)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_OlderIdle)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  pelmor::bench::RatioReporter reporter({{"BM_OlderScripted/6", "BM_NewerCruising/6"},
                                         {"BM_OlderScripted/72", "BM_NewerCruising/72"},
                                         {"BM_OlderHoming", "BM_NewerHoming"},
                                         {"BM_OlderIdle", "BM_NewerIdle"}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
