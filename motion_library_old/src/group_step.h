#pragma once
// The planner's entries the frame calls. A test may install a group step of
// its own in place of the planner's.
#include "codes.h"

namespace pelmor {

using GroupStepHook = void (*)(int group, int pass, void* context);
// Installs a group step in place of the planner's (nullptr: the planner's).
void InstallGroupStep(GroupStepHook hook, void* context);

// Takes the frame's requests as a plain step would; a test step calls it.
void TakePlannerRequests(int group);
// Pushes one pulse record as the planner does: onto the group's pulse queue,
// marking the group's output and starting the run when the output is idle.
// 0, or -2 when the pulse queue is full.
int PlannerPushPulses(int group, const PulseRecord& record);

void PlannerInit();
void PlannerRelease();
// The planner's step entries for a running profile (no-ops until the planner comes).
void ChangeAccStepsNow(int group, int steps);
void ChangeDecStepsNow(int group, int steps);
// Posts the current axis records for the planner's next reset: false when
// the last ones posted were never taken.
bool PlannerTakesMachineParams();

}  // namespace pelmor
