/*
 * Stands in for the planner: InstallScript passes the caller's records to the step as a bare
 * pointer, so they must stay alive while it is installed.
 */
#include "scripted_group.h"

#include "group_step.h"
#include "library_state.h"

namespace pelmor::test {
namespace {
void Step(int group, int, void* context) {
  auto* script = static_cast<ScriptedRecords*>(context);
  TakePlannerRequests(group);
  if (group != script->group && script->group >= 0) return;
  if (script->next >= script->records.size()) return;
  // A record that isn't accepted is tried again next pass.
  if (PlannerPushPulses(group, script->records[script->next]) == QMX_OK) ++script->next;
}
}  // namespace

void InstallScript(ScriptedRecords* script) { InstallGroupStep(script ? &Step : nullptr, script); }

PulseRecord Pulses(std::int32_t x, std::int32_t y, std::int32_t z) {
  PulseRecord r{};
  r.pulses[0] = x;
  r.pulses[1] = y;
  r.pulses[2] = z;
  return r;
}

}  // namespace pelmor::test
