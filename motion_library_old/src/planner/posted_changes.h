#pragma once
// Changes the callers post to the planner while the cycle runs: a new ramp
// length of the running profile, and new axis records for the next reset.
// The caller posts; the group step (or the reset) takes them on its thread.
#include <cstdint>

#include "planner_state.h"

namespace pelmor::planner {

// Caller side: a new acceleration or deceleration length in cycles.
void PostAccSteps(int group, std::int32_t steps);
void PostDecSteps(int group, std::int32_t steps);
// Group step: applies what was posted for this group.
void TakeStepChanges(int group, PLANNER_GROUP& g);

// Caller side: the axis records as they are now, for the planner's next
// reset; false when the last ones posted were never taken.
bool PostMachineParams(const MACH_PARAM* records);
// Reset: takes posted axis records into `machine`, if any.
void TakeMachineParams(MACH_PARAM* machine);
// The open copies the records itself: nothing posted before it counts.
void DropPostedMachineParams();

}  // namespace pelmor::planner
