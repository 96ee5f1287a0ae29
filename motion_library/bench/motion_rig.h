#pragma once
// The newer build's cycle rig with its own planners: every group runs long
// lines, circles, point-to-point moves or jogs out and back, kept at least two
// commands ahead. Shared by this build's cycle benchmark and the benchmark
// that times both builds side by side.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench_system.h"
#include "records.h"

namespace qmx::bench {

enum class Motion { kLine, kArc, kPointToPoint, kJog };

// Long moves at 10 units per second (50 pulses a cycle), out and back so that
// positions stay in range however long the run. An arc is a full circle of
// radius 50 in XY with U, V, W along; point-to-point moves and jogs run at
// half of each axis's top speed.
IpoCommand Move(Motion motion, int axes, bool back);

class MotionRig {
 public:
  MotionRig(int axes, Motion motion, bool simulatedCard);
  BenchSystem& system() { return system_; }
  bool ok() const { return system_.ok(); }
  void Tick() { system_.Tick(); }
  void Feed();

 private:
  int axes_;
  Motion motion_;
  BenchSystem system_;
  std::vector<bool> back_;
};

// Opens the rig, lets the motion settle into its pattern and times one cycle
// interrupt per iteration (per_axis counter); skips with an error when the
// moves do not run or were refused.
// With `baseline` (fake card only) the interrupt runs the cycle's old
// bookkeeping (baseline_cycle.h) instead of the library's.
void TimeMotionCycles(benchmark::State& state, Motion motion, bool simulatedCard, bool baseline = false);

}  // namespace qmx::bench
