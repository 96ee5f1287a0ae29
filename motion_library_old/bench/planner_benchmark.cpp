// The older build's planner beside the newer build's interpolation, in the
// same run (this program also holds the newer build's interpolation
// benchmark): per axis per cycle for each kind of motion, and one cycle
// interrupt with every group on a circle through the lockstep simulated card.
//
// Ratios to read: BM_Pelmor<Kind>Cycle / BM_<Kind>Cycle (same argument), and
// BM_PelmorSimCardCircles/72 against the 4.9152 ms period.
#include <benchmark/benchmark.h>

#include "bench_system.h"
#include "older_planner_rig.h"

namespace {

using pelmor::bench::OlderCircleRig;
using pelmor::bench::OlderPlannerRig;
using pelmor::bench::PlannedMotion;

void PerCycle(benchmark::State& state, PlannedMotion motion) {
  OlderPlannerRig rig(motion, state.range(0) == 1);
  if (!rig.ok()) {
    state.SkipWithError("the system did not open");
    return;
  }
  for (auto _ : state) rig.Step();
  if (rig.refused()) state.SkipWithError("the motion was refused");
  state.counters["per_axis"] =
      benchmark::Counter(6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_PelmorLineCycle(benchmark::State& state) { PerCycle(state, PlannedMotion::Line); }
void BM_PelmorArcCycle(benchmark::State& state) { PerCycle(state, PlannedMotion::Arc); }
void BM_PelmorHelixCycle(benchmark::State& state) { PerCycle(state, PlannedMotion::Helix); }
void BM_PelmorPointToPointCycle(benchmark::State& state) { PerCycle(state, PlannedMotion::PointToPoint); }
void BM_PelmorJogCycle(benchmark::State& state) { PerCycle(state, PlannedMotion::Jog); }

// Arg 1: long moves (mostly cruising); 0: short ones (ramps only).
BENCHMARK(BM_PelmorLineCycle)->Arg(1)->Arg(0);
BENCHMARK(BM_PelmorArcCycle)->Arg(1)->Arg(0);
BENCHMARK(BM_PelmorHelixCycle)->Arg(1)->Arg(0);
BENCHMARK(BM_PelmorPointToPointCycle)->Arg(1)->Arg(0);
BENCHMARK(BM_PelmorJogCycle)->Arg(1)->Arg(0);

void BM_PelmorSimCardCircles(benchmark::State& state) {
  const int axes = static_cast<int>(state.range(0));
  OlderCircleRig rig(axes);
  if (!rig.ok()) {
    state.SkipWithError("the system did not open");
    return;
  }
  for (int n = 0; n < 200; ++n) rig.Tick();  // past the ramps, into the circles' constant part
  if (!rig.running()) state.SkipWithError("the circles do not run");
  qmx::bench::TimeCycles(state, rig, axes);
}

BENCHMARK(BM_PelmorSimCardCircles)->Arg(6)->Arg(72)->UseRealTime();

}  // namespace
