#include "posted_changes.h"

#include <cstring>

#include "library_state.h"
#include "waits.h"

namespace pelmor::planner {
namespace {

constexpr std::int32_t kNothingPosted = 0;  // a posted length is at least 1

Shared<std::int32_t> g_accSteps[kGroups]{};
Shared<std::int32_t> g_decSteps[kGroups]{};

MACH_PARAM g_pendingMachine[kAxisRecords];
Shared<std::uint8_t> g_machinePosted{0};

std::int32_t Take(Shared<std::int32_t>& posted) {
  if (posted.Load() == kNothingPosted) return kNothingPosted;
  return posted.Exchange(kNothingPosted);
}
}  // namespace

void PostAccSteps(int group, std::int32_t steps) {
  if (group >= 0 && group < kGroups && steps > 0) g_accSteps[group].Store(steps);
}

void PostDecSteps(int group, std::int32_t steps) {
  if (group >= 0 && group < kGroups && steps > 0) g_decSteps[group].Store(steps);
}

void TakeStepChanges(int group, PLANNER_GROUP& g) {
  PATH_PROFILE& p = g.Path;
  const double period = g.Geo.dfPeriod;
  // The acceleration length changes only while the path runs at constant
  // speed, past its ramp up: the running profile's ramp keeps its mean
  // acceleration, and blends and re-plans of this move use the new time.
  if (const std::int32_t steps = Take(g_accSteps[group]); steps > 0 && g.nPlannerResult == kAnswerCruise) {
    const double ms = steps * period;
    if (g.dfAccTime > 0.0) p.dfRampUpLength *= ms / g.dfAccTime;
    g.nAccSteps = steps;
    g.dfAccTime = ms;
    p.dfRampUpTime = ms;
  }
  // The deceleration length changes while the path ramps up or cruises. The
  // running move keeps its planned final ramp, so that it still ends on its
  // target; the new time serves the blends and moves that follow.
  if (const std::int32_t steps = Take(g_decSteps[group]);
      steps > 0 && (g.nPlannerResult == kAnswerRampUp || g.nPlannerResult == kAnswerCruise)) {
    g.nDecSteps = steps;
    g.dfDecTime = steps * period;
  }
}

bool PostMachineParams(const MACH_PARAM* records) {
  if (!PollUntil([] { return g_machinePosted.Load() == 0; })) return false;
  std::memcpy(g_pendingMachine, records, sizeof g_pendingMachine);
  g_machinePosted.Store(kRaised);
  return true;
}

void DropPostedMachineParams() { g_machinePosted.Store(0); }

void TakeMachineParams(MACH_PARAM* machine) {
  if (g_machinePosted.Load() != kRaised) return;
  std::memcpy(machine, g_pendingMachine, sizeof g_pendingMachine);
  g_machinePosted.Store(0);
}

}  // namespace pelmor::planner
