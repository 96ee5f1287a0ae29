// The older build's planner alone beside the newer build's interpolation, in
// the same run (this program also holds the newer build's interpolation
// benchmark): per axis per cycle for each kind of motion, one six-axis group,
// no card and no cycle around it. The whole cycle interrupt of both builds
// with their planners, on the simulated card at 6 and 72 axes, is
// pelmor_cycle_benchmark's.
//
// Ratios to read: BM_Pelmor<Kind>Cycle / BM_<Kind>Cycle (same argument).
#include <benchmark/benchmark.h>

#include "older_planner_rig.h"

namespace {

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

}  // namespace
