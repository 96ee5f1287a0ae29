#pragma once
// The interpolation cycle, the service step and the simulated cycle.
#include <cstdint>

namespace pelmor {

// One card cycle; fromTimer 1 when the local timer drives it.
void InterpolationCycle(int fromTimer);
void ServiceStep();
void SimulationCycle();
// The planner's step of one group (Part of the planner; stands in until it is built).
void PlanGroupCycle(int group, int pass);

// Cycle-side helpers other files use.
void KernelReset();
int SendAxisPulse(std::uint16_t axis, std::int32_t pulses, std::uint16_t card);
void AbortGroupOutput(int group);

}  // namespace pelmor

namespace pelmor {
// Flushes, position requests and axis tables callers posted; run by the service step.
void TakeCallerRequests();
// The planner drops a group's queued and running motion.
void PlannerDropMotion(int group);
}  // namespace pelmor
