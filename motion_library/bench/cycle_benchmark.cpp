// Cost of one cycle interrupt against the number of mapped axes, in groups of
// up to six axes on as many cards: groups cruising on long lines, and the
// worst case of every group fetching a new command in each pass.
#include <benchmark/benchmark.h>

#include "QMXLPCI_50.h"
#include "fake_card.h"
#include "interpolators.h"
#include "library_state.h"
#include "queues.h"
#include "straight_moves.h"

namespace qmx {
namespace {

struct Rig {
  explicit Rig(int axes, bool fetchEveryPass) {
    ResetLibraryStateForTests();
    card.Install();
    card.fifoDrainsAtOnce = fetchEveryPass;
    InstallInterpolators(&moves);
    groups = (axes + 5) / 6;
    CARD_CONFIG cards[12];
    for (int g = 0; g < groups; ++g) {
      const int n = axes - g * 6 < 6 ? axes - g * 6 : 6;
      std::int32_t ch[6];
      for (int i = 0; i < 6; ++i) ch[i] = i < n ? i : -1;
      QMX_CreateGroup(ch[0], ch[1], ch[2], ch[3], ch[4], ch[5], g);
      cards[g] = CARD_CONFIG{QMX_CARD_PCI_6, 0, 0, 0};
    }
    ok = QMX_InitSystem(5, cards, static_cast<std::uint16_t>(groups)) == 0;
    for (int g = 0; g < groups; ++g) SetQueueSize(g, kRefill * 2);
  }
  ~Rig() {
    QMX_CloseSystem();
    card.Uninstall();
    ResetLibraryStateForTests();
  }
  // A line that outlasts any run, or a batch of one-step lines.
  void Feed(bool fetchEveryPass) {
    for (int g = 0; g < groups; ++g) {
      IpoCommand line{};
      line.code = QMX_CMD_LINE;
      line.speed = 10.0;
      if (!fetchEveryPass) {
        for (double& t : line.target) t = 1e6;
        EnqueueMotionCommand(line, g);
        continue;
      }
      while (CommandCount(g) < kRefill) {
        step += 0.0001;
        for (double& t : line.target) t = step;
        EnqueueMotionCommand(line, g);
      }
    }
  }
  static constexpr int kRefill = 4000;
  test::FakeCard card;
  test::StraightMoves moves;
  int groups = 0;
  double step = 0.0;
  bool ok = false;
};

void Run(benchmark::State& state, bool fetchEveryPass) {
  const int axes = static_cast<int>(state.range(0));
  Rig rig(axes, fetchEveryPass);
  if (!rig.ok) {
    state.SkipWithError("the system did not open");
    return;
  }
  rig.Feed(fetchEveryPass);
  rig.card.Tick(200);  // the FIFOs fill and the motion settles into its pattern
  int sinceFeed = 0;
  for (auto _ : state) {
    rig.card.Tick(1);
    if (fetchEveryPass && ++sinceFeed == 1000) {
      state.PauseTiming();
      rig.Feed(true);
      sinceFeed = 0;
      state.ResumeTiming();
    }
  }
  state.counters["time_per_axis"] =
      benchmark::Counter(axes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_CycleCruising(benchmark::State& state) { Run(state, false); }
void BM_CycleEveryGroupFetching(benchmark::State& state) { Run(state, true); }

BENCHMARK(BM_CycleCruising)->Arg(1)->Arg(6)->Arg(24)->Arg(72);
BENCHMARK(BM_CycleEveryGroupFetching)->Arg(1)->Arg(6)->Arg(24)->Arg(72);

}  // namespace
}  // namespace qmx

BENCHMARK_MAIN();
