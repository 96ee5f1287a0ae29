// Cost of the interpolation.
//
// PerCycle: one interpolation cycle of one six-axis group (fetch, the
// interpolator, scaling and staging of the pulses) for each kind of motion,
// on long moves that mostly cruise and on short ones that are all ramps;
// reported per axis.
//
// ArcCycle: one cycle interrupt with every group on a circle, up to 72 axes,
// on the in-process fake card (the library's own share) and on the lockstep
// simulated card through the card driver.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "QMXLPCI_50.h"
#include "bench_system.h"
#include "fake_card.h"
#include "kernel.h"
#include "library_state.h"
#include "queues.h"

namespace qmx {
namespace {

enum class Motion { kLine, kArc, kHelix, kPointToPoint, kJog };

IpoCommand Command(Motion motion, bool longMove, bool back) {
  IpoCommand c;
  std::memset(&c, 0, sizeof c);
  const double reach = longMove ? 1e5 : 2.0;
  const double at = 0.0;
  for (int axis = 0; axis < 6; ++axis) {
    c.accShape[axis] = c.decShape[axis] = 1;
    c.accSteps[axis] = c.decSteps[axis] = 60;
  }
  // Back and forth, so that positions stay in range however long the run.
  const auto out = [&](double distance) { return back ? at : at + distance; };
  switch (motion) {
    case Motion::kLine:
      c.code = QMX_CMD_LINE;
      c.speed = 50.0;
      for (int axis = 0; axis < 6; ++axis) c.target[axis] = out(reach * (axis + 1) / 6.0);
      break;
    case Motion::kArc:  // a full circle, with U, V, W along
      c.code = QMX_CMD_ARC;
      c.speed = 50.0;
      for (int axis = 0; axis < 6; ++axis) c.target[axis] = axis < 3 ? at : out(reach / 100);
      c.centre[0] = at + (longMove ? 1e4 : 0.5);
      c.centre[1] = at;
      c.centre[2] = at;
      c.direction = 1;
      c.plane = QMX_PLANE_XY;
      break;
    case Motion::kHelix:
      c.code = QMX_CMD_HELIX;
      c.speed = 50.0;
      for (int axis = 0; axis < 6; ++axis) c.target[axis] = axis == 2 ? at + reach / 100 : at;
      c.centre[0] = at + (longMove ? 100.0 : 0.5);
      c.centre[1] = at;
      c.helixDirection = 1;
      c.helixPlane = QMX_PLANE_XY;
      c.helixPitch = reach / 1000;
      if (back) {
        c.target[2] = at;
        c.helixPitch = -c.helixPitch;
      }
      break;
    case Motion::kPointToPoint:
      c.code = QMX_CMD_PTP;
      c.speed = 50.0;
      for (int axis = 0; axis < 6; ++axis) c.target[axis] = out(reach * (axis + 1) / 6.0);
      break;
    case Motion::kJog:
      c.code = QMX_CMD_JOG;
      c.speed = 50.0;
      for (int axis = 0; axis < 6; ++axis) c.target[axis] = out(reach * (axis + 1) / 6.0);
      break;
  }
  return c;
}

class SimulatedLibrary {
 public:
  SimulatedLibrary() {
    ResetLibraryStateForTests();
    QMX_EnableSimulation();
    QMX_CreateGroup(0, 1, 2, 3, 4, 5, 0);
    CARD_CONFIG card{QMX_CARD_PCI_6, 0, 0, 0};
    ok_ = QMX_InitSystem(5, &card, 1) == 0;
  }
  ~SimulatedLibrary() {
    QMX_CloseSystem();
    QMX_DisableSimulation();
    ResetLibraryStateForTests();
  }
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
};

void PerCycle(benchmark::State& state, Motion motion) {
  const bool longMove = state.range(0) == 1;
  SimulatedLibrary library;
  if (!library.ok()) {
    state.SkipWithError("the system did not open");
    return;
  }
  GroupKernel& k = State().kernel[0];
  RingBuffer<PulseRecord>& pulses = State().pulseQueues[0];
  PulseRecord record;
  bool away = false;
  for (auto _ : state) {
    if (k.commandDone == 1 && CommandCount(0) == 0) {
      PushCommand(0, Command(motion, longMove, away));
      away = !away;
    }
    InterpolateGroupCycle(0);
    pulses.Get(record, true);
    benchmark::DoNotOptimize(record);
  }
  if (k.interpolationError.Load() != 0) state.SkipWithError("the motion was refused");
  state.counters["per_axis"] =
      benchmark::Counter(6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_LineCycle(benchmark::State& state) { PerCycle(state, Motion::kLine); }
void BM_ArcCycle(benchmark::State& state) { PerCycle(state, Motion::kArc); }
void BM_HelixCycle(benchmark::State& state) { PerCycle(state, Motion::kHelix); }
void BM_PointToPointCycle(benchmark::State& state) { PerCycle(state, Motion::kPointToPoint); }
void BM_JogCycle(benchmark::State& state) { PerCycle(state, Motion::kJog); }

// Arg 1: long moves (mostly cruising); 0: short ones (ramps only).
BENCHMARK(BM_LineCycle)->Arg(1)->Arg(0);
BENCHMARK(BM_ArcCycle)->Arg(1)->Arg(0);
BENCHMARK(BM_HelixCycle)->Arg(1)->Arg(0);
BENCHMARK(BM_PointToPointCycle)->Arg(1)->Arg(0);
BENCHMARK(BM_JogCycle)->Arg(1)->Arg(0);

// ---- every group on a circle --------------------------------------------------

class CircleRig {
 public:
  CircleRig(int axes, bool simulatedCard) : system_(axes, simulatedCard) { Feed(); }
  bool ok() const { return system_.ok(); }
  void Tick() { system_.Tick(); }
  // A circle of radius 50 at 10 units/s: about 6400 cycles each.
  void Feed() {
    for (int g = 0; g < system_.groups(); ++g) {
      if (CommandCount(g) > 0 || State().kernel[g].state.Load() == kGroupRunning) continue;
      IpoCommand circle{};
      circle.code = QMX_CMD_ARC;
      circle.speed = 10.0;
      circle.centre[0] = 50.0;
      circle.direction = 1;
      circle.plane = QMX_PLANE_XY;
      EnqueueMotionCommand(circle, g);
    }
  }

 private:
  bench::BenchSystem system_;
};

void Circles(benchmark::State& state, bool simulatedCard) {
  const int axes = static_cast<int>(state.range(0));
  CircleRig rig(axes, simulatedCard);
  if (!rig.ok()) {
    state.SkipWithError("the system did not open");
    return;
  }
  for (int n = 0; n < 200; ++n) rig.Tick();  // past the ramps, into the circles' constant part
  if (State().kernel[0].state.Load() != kGroupRunning) state.SkipWithError("the circles do not run");
  bench::TimeCycles(state, rig, axes);
}

void BM_LibraryOnlyCircles(benchmark::State& state) { Circles(state, false); }
void BM_SimCardCircles(benchmark::State& state) { Circles(state, true); }

BENCHMARK(BM_LibraryOnlyCircles)->Arg(6)->Arg(72);
BENCHMARK(BM_SimCardCircles)->Arg(6)->Arg(72)->UseRealTime();

}  // namespace
}  // namespace qmx

BENCHMARK_MAIN();
