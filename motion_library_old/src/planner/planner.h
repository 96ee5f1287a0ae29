#pragma once
// The planner's entries the frame calls.
namespace pelmor::planner {

// Allocates the planner's arrays (kept until released).
void AllocateGroups();
// Allocates and sets up the planner's arrays (at the open).
void PlannerInit();
// Frees them (at the close).
void PlannerRelease();
// Re-initialises every defined group.
void PlannerReset();
// The group step: one cycle of one group.
void PlanGroupCycle(int group, int pass);

}  // namespace pelmor::planner
