/*
 * Passes a group's setting kind to the cycle through HandToCycle and returns its answer.
 */
#include "planner_settings.h"

#include "library_state.h"
#include "waits.h"

namespace pelmor {

std::int32_t PostPlannerSetting(int group, std::uint8_t kind) {
  PlannerGroup& p = L().planner[group];
  return HandToCycle(p.setting, group, LateRequest::kCarryOutLater, [&] { p.bSettingKind.Store(kind); });
}

}  // namespace pelmor
