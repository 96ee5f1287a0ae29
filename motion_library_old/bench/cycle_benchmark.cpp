// Cost of one cycle interrupt of the older build beside the newer build's, in
// the same run: both through the card driver on the lockstep simulated card
// (one interrupt per iteration, handled on the card's interrupt thread), both
// with their own planners on the same moves (lines, circles with U, V, W along,
// point-to-point moves; motion_rig.h and older_planner_rig.h), at 6 axes in one
// group and at 72 axes in twelve. per_axis is the time of one interrupt per
// mapped axis. pelmor_planner_benchmark times the planners alone, per kind of
// motion, without a card.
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
// homing interrupts, homing and idle, which the machine's load does not move.
#include <benchmark/benchmark.h>

#include "QMXLPCI_50.h"
#include "bench_system.h"
#include "homing_rig.h"
#include "motion_common/bench/homing_bench.h"
#include "motion_common/bench/ratio_reporter.h"
#include "motion_rig.h"
#include "older_homing_rig.h"
#include "older_planner_rig.h"

namespace {

using pelmor::bench::OlderCycleRig;
using pelmor::bench::PlannedMotion;
using qmx::bench::Motion;

void Newer(benchmark::State& state, Motion motion) { qmx::bench::TimeMotionCycles(state, motion, true); }

void Older(benchmark::State& state, PlannedMotion motion) {
  const int axes = static_cast<int>(state.range(0));
  OlderCycleRig rig(axes, motion);
  if (!rig.ok()) {
    state.SkipWithError("the system did not open");
    return;
  }
  for (int n = 0; n < 200; ++n) rig.Tick();  // FIFOs fill, the motion settles into its pattern
  if (!rig.running()) state.SkipWithError("the moves do not run");
  qmx::bench::TimeCycles(state, rig, axes, 100);
  if (rig.refused()) state.SkipWithError("the motion was refused");
}

void BM_NewerLines(benchmark::State& s) { Newer(s, Motion::kLine); }
void BM_OlderLines(benchmark::State& s) { Older(s, PlannedMotion::Line); }
void BM_NewerArcs(benchmark::State& s) { Newer(s, Motion::kArc); }
void BM_OlderArcs(benchmark::State& s) { Older(s, PlannedMotion::Arc); }
void BM_NewerPointToPoint(benchmark::State& s) { Newer(s, Motion::kPointToPoint); }
void BM_OlderPointToPoint(benchmark::State& s) { Older(s, PlannedMotion::PointToPoint); }

BENCHMARK(BM_NewerLines)->Arg(6)->Arg(72)->UseRealTime();
BENCHMARK(BM_OlderLines)->Arg(6)->Arg(72)->UseRealTime();
BENCHMARK(BM_NewerArcs)->Arg(6)->Arg(72)->UseRealTime();
BENCHMARK(BM_OlderArcs)->Arg(6)->Arg(72)->UseRealTime();
BENCHMARK(BM_NewerPointToPoint)->Arg(6)->Arg(72)->UseRealTime();
BENCHMARK(BM_OlderPointToPoint)->Arg(6)->Arg(72)->UseRealTime();

template <class Rig>
void RunHoming(benchmark::State& state, bool homing) {
  Rig rig(homing);
  if (!rig.ok()) {
    state.SkipWithError("the homing run did not start");
    return;
  }
  motion_common::bench::homing::TimeHomingCycles(state, rig);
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
  motion_common::bench::RatioReporter reporter("older / newer", {{"BM_OlderLines/6", "BM_NewerLines/6"},
                                                      {"BM_OlderLines/72", "BM_NewerLines/72"},
                                                      {"BM_OlderArcs/6", "BM_NewerArcs/6"},
                                                      {"BM_OlderArcs/72", "BM_NewerArcs/72"},
                                                      {"BM_OlderPointToPoint/6", "BM_NewerPointToPoint/6"},
                                                      {"BM_OlderPointToPoint/72", "BM_NewerPointToPoint/72"},
                                                      {"BM_OlderHoming", "BM_NewerHoming"},
                                                      {"BM_OlderIdle", "BM_NewerIdle"}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
