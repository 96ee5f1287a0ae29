#pragma once
// The planner's entries the frame calls. The planner proper fills them in;
// until it does, the group step takes the frame's requests and publishes a
// stopped, empty group, and a test may install a step of its own.
#include "codes.h"

namespace pelmor {

using GroupStepHook = void (*)(int group, int pass, void* context);
// Installs a group step in place of the stand-in (nullptr: the stand-in).
void InstallGroupStep(GroupStepHook hook, void* context);

// The stand-in's handling of the frame's requests; a test step calls it too.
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

}  // namespace pelmor
