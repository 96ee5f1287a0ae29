// Cost of a group step that takes an override (the running line is planned
// again from where it stands) beside a cruising step of the same group, in
// the same run. The planner's own step on one group, without the card.
#include <benchmark/benchmark.h>

#include <memory>

#include "planner/control_steps.h"
#include "planner/line.h"

namespace pelmor::planner {
void InstallDefaultHooks();
}

namespace {

using namespace pelmor::planner;

constexpr double kPeriod = 5.0;

// A group cruising on a line far longer than any run.
std::unique_ptr<PLANNER_GROUP> CruisingGroup() {
  auto g = std::make_unique<PLANNER_GROUP>();
  InstallDefaultHooks();
  g->Geo.nAxes = 6;
  g->Geo.dfPeriod = kPeriod;
  g->Geo.dfMaxFeed = 150.0;
  for (int i = 0; i < 6; ++i) {
    g->Geo.dfScale[i] = 1000.0;
    g->Geo.dfMaxSpeed[i] = 16.67;
  }
  g->nAccSteps = g->nDecSteps = 30;
  g->dfAccTime = g->dfDecTime = 30 * kPeriod;
  g->Path.nRampUpType = g->Path.nRampDownType = 1;
  g->dfFeedOverrideUse = 100.0;
  g->bRunState = 2;
  g->NextCommand.wCode = QMX_CMD_LINE;
  g->NextCommand.wSubCode = QMX_TARGET_ABSOLUTE;
  g->NextCommand.dfSpeed = 100.0;
  g->NextCommand.dfTarget[0] = 1e9;
  g->NextCommand.dfTarget[1] = 5e8;
  g->Path.bNewCommand = 1;
  while (g->nPathPhase != PathPhase::Cruise) PlanLineCycle(*g, g->NextCommand);
  return g;
}

void BM_CruisingStep(benchmark::State& state) {
  auto g = CruisingGroup();
  for (auto _ : state) benchmark::DoNotOptimize(PlanLineCycle(*g, g->NextCommand));
}

void BM_StepTakingAnOverride(benchmark::State& state) {
  auto g = CruisingGroup();
  double percent = 90.0;
  for (auto _ : state) {
    percent = percent == 90.0 ? 110.0 : 90.0;
    g->dfFeedOverrideUse = percent;
    ReplanPathSpeed(*g);
    benchmark::DoNotOptimize(PlanLineCycle(*g, g->NextCommand));
  }
}

BENCHMARK(BM_CruisingStep);
BENCHMARK(BM_StepTakingAnOverride);

}  // namespace
