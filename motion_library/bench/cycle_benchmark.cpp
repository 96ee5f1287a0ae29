// Cost of one cycle interrupt per mapped axis, with the library's own
// interpolators: every group running lines, arcs, point-to-point moves or jogs
// back and forth, at 1 and 6 axes in one group and at 24 and 72 axes in
// six-axis groups (one six-axis card per group). The per_axis counter is the
// time of one cycle divided by the mapped axes.
//
// LibraryOnly runs on the in-process fake card, which isolates the library's
// own share; SimCard runs the same through the card driver on the lockstep
// simulated card (one interrupt per iteration, on the card's interrupt thread).
//
// SimCardHoming is one interrupt of a six-axis homing run on the simulated
// card: all six axes of one card searching for a sensor far away (see
// homing_bench.h); per_cycle is the time of one interrupt.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "QMXLPCI_50.h"
#include "bench_system.h"
#include "homing_bench.h"
#include "homing_rig.h"
#include "library_state.h"
#include "queues.h"

namespace qmx {
namespace {

enum class Motion { kLine, kArc, kPointToPoint, kJog };

// Long moves at 10 units per second (50 pulses a cycle), out and back so that
// positions stay in range however long the run.
IpoCommand Move(Motion motion, int axes, bool back) {
  IpoCommand c{};
  const double reach = back ? 0.0 : 40.0;
  for (int axis = 0; axis < axes; ++axis) c.target[axis] = reach * (axis + 1) / 6.0;
  switch (motion) {
    case Motion::kLine:
      c.code = QMX_CMD_LINE;
      c.speed = 10.0;
      break;
    case Motion::kArc:  // a full circle of radius 50 in XY, U V W along
      c.code = QMX_CMD_ARC;
      c.speed = 10.0;
      c.target[0] = c.target[1] = c.target[2] = 0.0;
      c.centre[0] = 50.0;
      c.direction = 1;
      c.plane = QMX_PLANE_XY;
      break;
    case Motion::kPointToPoint:
      c.code = QMX_CMD_PTP;
      c.speed = 50.0;  // percent of each axis's top speed
      break;
    case Motion::kJog:
      c.code = QMX_CMD_JOG;
      c.speed = 50.0;
      break;
  }
  return c;
}

class Rig {
 public:
  Rig(int axes, Motion motion, bool simulatedCard) : axes_(axes), motion_(motion), system_(axes, simulatedCard) {
    back_.assign(static_cast<std::size_t>(system_.groups()), false);
    Feed();
  }
  bool ok() const { return system_.ok(); }
  void Tick() { system_.Tick(); }
  void Feed() {
    for (int g = 0; g < system_.groups(); ++g) {
      const int mapped = std::min(6, axes_ - g * 6);
      while (CommandCount(g) < 2) {
        EnqueueMotionCommand(Move(motion_, mapped, back_[g]), g);
        back_[g] = !back_[g];
      }
    }
  }

 private:
  int axes_;
  Motion motion_;
  bench::BenchSystem system_;
  std::vector<bool> back_;
};

void Run(benchmark::State& state, Motion motion, bool simulatedCard) {
  const int axes = static_cast<int>(state.range(0));
  Rig rig(axes, motion, simulatedCard);
  if (!rig.ok()) {
    state.SkipWithError("the system did not open");
    return;
  }
  for (int n = 0; n < 200; ++n) rig.Tick();  // FIFOs fill, the motion settles into its pattern
  if (State().kernel[0].state.Load() != kGroupRunning) state.SkipWithError("the moves do not run");
  bench::TimeCycles(state, rig, axes, 100);
  if (State().kernel[0].interpolationError.Load() != 0 || QMX_GetErrorCode(0) != 0)
    state.SkipWithError("the motion was refused");
}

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
  bench::homing::TimeHomingCycles(state, rig);
}

BENCHMARK(BM_SimCardHoming)->UseRealTime();

}  // namespace
}  // namespace qmx

BENCHMARK_MAIN();
