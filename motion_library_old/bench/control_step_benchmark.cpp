// Cost of a group step that takes an override (the running line is planned
// again from where it stands) beside a cruising step of the same group, in
// the same run: the whole group step of the simulated library, its pulse
// records taken away as the output step would.
#include <benchmark/benchmark.h>

#include "Pelmor.h"
#include "library_state.h"
#include "planner/planner.h"
#include "planner/planner_state.h"

namespace {

using namespace pelmor;

// The library opened simulated with group 0 cruising on a line of 1e6 mm
// (2e6 cycles at 100 mm/s, far more than a run measures).
class CruisingGroup {
 public:
  CruisingGroup() {
    QMX_EnableSimulation();
    QMX_SetSysMaxSpeed(150.0);
    CARD_CONFIG card{QMX_CARD_PCI_4, 0, 0, 0};
    ok_ = QMX_InitSystem(5, &card, 1) == QMX_OK && QMX_SetFeedSpeed(100.0, 0) > 0.0 &&
          QMX_Line(8e5, 6e5, 0.0, 0.0, 0.0, 0.0, 0) > 0;
    for (int n = 0; ok_ && n < 100 && planner::Groups()[0].nPathPhase != planner::PathPhase::Cruise; ++n) Step();
    ok_ = ok_ && planner::Groups()[0].nPathPhase == planner::PathPhase::Cruise;
  }
  ~CruisingGroup() {
    QMX_CloseSystem();
    QMX_DisableSimulation();
  }
  bool ok() const { return ok_; }
  void Step() {
    planner::PlanGroupCycle(0, 0);
    PulseRecord taken;
    while (QueueRemove(L().pulseQueue[0], &taken) == kQueueDone) {
    }
  }
  // Posts a feed override as the export does; the next step takes it.
  void PostOverride(double percent) {
    L().group[0].feedOverride.Store(percent);
    PlannerGroup& p = L().planner[0];
    p.bSettingKind.Store(0);
    p.setting.Raise();
  }

 private:
  bool ok_ = false;
};

void BM_CruisingStep(benchmark::State& state) {
  CruisingGroup g;
  if (!g.ok()) state.SkipWithError("the line did not reach its cruise");
  for (auto _ : state) g.Step();
}

void BM_StepTakingAnOverride(benchmark::State& state) {
  CruisingGroup g;
  if (!g.ok()) state.SkipWithError("the line did not reach its cruise");
  double percent = 90.0;
  for (auto _ : state) {
    percent = percent == 90.0 ? 110.0 : 90.0;
    g.PostOverride(percent);
    g.Step();
  }
}

// A fixed count well inside the line, so every step measured is of the running move.
BENCHMARK(BM_CruisingStep)->Iterations(200000);
BENCHMARK(BM_StepTakingAnOverride)->Iterations(200000);

}  // namespace

BENCHMARK_MAIN();
