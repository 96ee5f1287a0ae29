// Cost of one cycle interrupt per mapped axis, with the library's own
// interpolators: every group running lines, arcs, point-to-point moves or jogs
// back and forth, at 1 and 6 axes in one group and at 24 and 72 axes in
// six-axis groups (one six-axis card per group). The per_axis counter is the
// time of one cycle divided by the mapped axes.
//
// LibraryOnly runs on the in-process fake card, which isolates the library's
// own share (the fake card's calls counted in); Baseline is LibraryOnly with
// the interrupt's bookkeeping as it was before it was cut down
// (baseline_cycle.h), and the program ends with the ratios after / before.
// SimCard runs the same through the card driver on the lockstep simulated card
// (one interrupt per iteration, on the card's interrupt thread).
//
// SimCardHoming is one interrupt of a six-axis homing run on the simulated
// card: all six axes of one card searching for a sensor far away (see
// homing_bench.h); per_cycle is the time of one interrupt.
#include <benchmark/benchmark.h>

#include "QMXLPCI_50.h"
#include "bench_system.h"
#include "homing_rig.h"
#include "motion_common/bench/homing_bench.h"
#include "motion_common/bench/ratio_reporter.h"
#include "motion_rig.h"

namespace qmx {
namespace {

using bench::Motion;

void Run(benchmark::State& state, Motion motion, bool simulatedCard) {
  bench::TimeMotionCycles(state, motion, simulatedCard);
}

// The same interrupt with the bookkeeping as it was before it was cut down.
void BM_BaselineLines(benchmark::State& s) { bench::TimeMotionCycles(s, Motion::kLine, false, true); }
void BM_BaselineArcs(benchmark::State& s) { bench::TimeMotionCycles(s, Motion::kArc, false, true); }
BENCHMARK(BM_BaselineLines)->Arg(72);
BENCHMARK(BM_BaselineArcs)->Arg(72);

void BM_LibraryOnlyLines(benchmark::State& s) { Run(s, Motion::kLine, false); }
void BM_LibraryOnlyArcs(benchmark::State& s) { Run(s, Motion::kArc, false); }
void BM_LibraryOnlyPointToPoint(benchmark::State& s) { Run(s, Motion::kPointToPoint, false); }
void BM_LibraryOnlyJogs(benchmark::State& s) { Run(s, Motion::kJog, false); }
void BM_SimCardLines(benchmark::State& s) { Run(s, Motion::kLine, true); }
void BM_SimCardArcs(benchmark::State& s) { Run(s, Motion::kArc, true); }
void BM_SimCardPointToPoint(benchmark::State& s) { Run(s, Motion::kPointToPoint, true); }
void BM_SimCardJogs(benchmark::State& s) { Run(s, Motion::kJog, true); }

// Arcs need X and Y: from 6 axes on.
BENCHMARK(BM_LibraryOnlyLines)->Arg(1)->Arg(6)->Arg(24)->Arg(72);
BENCHMARK(BM_LibraryOnlyArcs)->Arg(6)->Arg(24)->Arg(72);
BENCHMARK(BM_LibraryOnlyPointToPoint)->Arg(1)->Arg(6)->Arg(24)->Arg(72);
BENCHMARK(BM_LibraryOnlyJogs)->Arg(1)->Arg(6)->Arg(24)->Arg(72);
BENCHMARK(BM_SimCardLines)->Arg(1)->Arg(6)->Arg(24)->Arg(72)->UseRealTime();
BENCHMARK(BM_SimCardArcs)->Arg(6)->Arg(24)->Arg(72)->UseRealTime();
BENCHMARK(BM_SimCardPointToPoint)->Arg(1)->Arg(6)->Arg(24)->Arg(72)->UseRealTime();
BENCHMARK(BM_SimCardJogs)->Arg(1)->Arg(6)->Arg(24)->Arg(72)->UseRealTime();

void BM_SimCardHoming(benchmark::State& state) {
  bench::HomingRig rig;
  if (!rig.ok()) {
    state.SkipWithError("the homing run did not start");
    return;
  }
  motion_common::bench::homing::TimeHomingCycles(state, rig);
}

BENCHMARK(BM_SimCardHoming)->UseRealTime();

}  // namespace
}  // namespace qmx

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  motion_common::bench::RatioReporter reporter(
      "after / before",
      {{"BM_LibraryOnlyLines/72", "BM_BaselineLines/72"}, {"BM_LibraryOnlyArcs/72", "BM_BaselineArcs/72"}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
