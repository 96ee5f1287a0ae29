// The planner's arrays, its hooks and the per-axis conversions.
#include "library_state.h"
#include "path_sequencer.h"
#include "planner_state.h"

namespace pelmor::planner {
namespace {
// A plain pointer: it must outlive static destruction, since the library's
// exit guard closes the system (and releases the planner) at unload.
PLANNER_GROUP* g_groups = nullptr;
PlannerHooks g_hooks{};

void NoEvent(std::int32_t) {}
}  // namespace

PLANNER_GROUP* Groups() { return g_groups; }

// The group's number comes from its address, so a copy of a group gets null, as does an empty
// queue. The result points into the ring itself, so the reader's rule of QueueHead applies.
QUEUED_COMMAND* HeadCommand(PLANNER_GROUP& g) {
  if (!g_groups || &g < g_groups || &g >= g_groups + kGroups) return nullptr;
  return static_cast<QUEUED_COMMAND*>(QueueHead(L().commandQueue[&g - g_groups]));
}
PlannerHooks& Hooks() { return g_hooks; }

void AllocateGroups() {
  // A second call keeps the existing array with its state.
  if (!g_groups) g_groups = new PLANNER_GROUP[kGroups]();
}
void FreeGroups() {
  delete[] g_groups;
  g_groups = nullptr;
  // Hooks that were set do not outlive the groups; InstallDefaultHooks has to fill them again.
  g_hooks = PlannerHooks{};
}

// Fills only empty hooks, so one set beforehand stays in place.
void InstallDefaultHooks() {
  if (!g_hooks.axisToCoordHook) g_hooks.axisToCoordHook = CopyAxisVector;
  if (!g_hooks.coordToAxisHook) g_hooks.coordToAxisHook = CopyAxisVector;
  if (!g_hooks.plannerEventHook) g_hooks.plannerEventHook = NoEvent;
  if (!g_hooks.linePhaseHook) g_hooks.linePhaseHook = NextLinePhase;
  if (!g_hooks.arcPhaseHook) g_hooks.arcPhaseHook = NextArcPhase;
  if (!g_hooks.helixPhaseHook) g_hooks.helixPhaseHook = NextHelixPhase;
  if (!g_hooks.jogPhaseHook) g_hooks.jogPhaseHook = NextJogPhase;
}

void UnitsToPulses(const PLANNER_GROUP& g, const double* units, double* pulses) {
  for (int i = 0; i < g.Geo.nAxes; ++i) pulses[i] = units[i] * g.Geo.dfScale[i];
}
// The scale of each axis in use must not be 0, as it divides here.
void PulsesToUnits(const PLANNER_GROUP& g, const double* pulses, double* units) {
  for (int i = 0; i < g.Geo.nAxes; ++i) units[i] = pulses[i] / g.Geo.dfScale[i];
}
void CopyAxisVector(const PLANNER_GROUP& g, const double* from, double* to) {
  for (int i = 0; i < g.Geo.nAxes; ++i) to[i] = from[i];
}

// `disp` counts from the start of the stage, so rounding does not add up over the cycles. Mode 1
// sets axis values, mode 2 coordinates; any other mode still saves PrevPos and raises the event.
void ApplyDisplacement(PLANNER_GROUP& g, const double* disp, int mode) {
  g.PrevPos = g.CurPos;
  Hooks().plannerEventHook(2);
  if (mode == 1) {
    for (int i = 0; i < g.Geo.nAxes; ++i) g.CurPos.dfAxis[i] = g.NomPos.dfAxis[i] = g.StageStart.dfAxis[i] + disp[i];
  } else if (mode == 2) {
    for (int i = 0; i < g.Geo.nAxes; ++i)
      g.CurPos.dfCoord[i] = g.NomPos.dfCoord[i] = g.StageStart.dfCoord[i] + disp[i];
  }
}

}  // namespace pelmor::planner
