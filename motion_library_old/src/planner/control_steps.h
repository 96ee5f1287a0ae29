#pragma once
// The group step's own steps besides the moves' planners: the hold's ramp
// down, the override re-planners, the posted settings, the spindle and the
// dwell. All run on the cycle's side.
#include <cstdint>

#include "planner_state.h"

namespace pelmor::planner {

// One hold step of the executing command (its code); the group is held once
// at rest.
enum class HoldStep {
  Stepped,      // the hold's ramp down moved the group this cycle
  HeldAtOnce,   // nothing under way to ramp down: held without a move
};
HoldStep PlanHold(PLANNER_GROUP& g, std::uint16_t code);

// Kinds of the posted planner settings.
enum class SettingKind : std::uint8_t {
  FeedOverride = 0, PtPOverride = 4, SpindleAccSteps = 5, SpindleDecSteps = 6, SpindleAxis = 7,
};
// Applies the group's posted setting; an override re-plans the running move.
void ApplySetting(int group, PLANNER_GROUP& g, std::uint8_t kind);
std::int32_t ReplanPathSpeed(PLANNER_GROUP& g);
// The executing copy of a move that is set up again from it (after a
// continue) runs at the override in use, also one set while it was held; a
// move not yet taken over takes the override at its first set-up.
void ExecSpeedFromOverride(PLANNER_GROUP& g);
std::int32_t ReplanPtPSpeed(PLANNER_GROUP& g);

void ResetSpindle(PLANNER_GROUP& g);
// True while the spindle turns or ramps down: its axis's count is the spindle's.
inline bool SpindleTurning(const PLANNER_GROUP& g) { return g.Spindle.bIdle == 0; }
void SpindleSpeedStep(PLANNER_GROUP& g, const QUEUED_COMMAND& command);
void SpindleRunStep(PLANNER_GROUP& g, std::int8_t direction);
void SpindleStopStep(PLANNER_GROUP& g);
// The spindle's step of every group step: its axis's count in the group's record.
void SpindleCycle(PLANNER_GROUP& g);

enum class DwellAnswer : std::int32_t { Over = 0, Waiting = 1 };
DwellAnswer DwellStep(PLANNER_GROUP& g, const QUEUED_COMMAND& command);

}  // namespace pelmor::planner
