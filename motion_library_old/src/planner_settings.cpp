#include "planner_settings.h"

#include "library_state.h"
#include "waits.h"

namespace pelmor {

std::int32_t PostPlannerSetting(int group, std::uint8_t kind) {
  Library& l = L();
  PlannerGroup& p = l.planner[group];
  Shared<std::uint8_t>& claim = l.group[group].settingClaim;
  // The group's one setting slot: claimed by one poster, and free only once
  // the step took a setting that timed out earlier.
  const bool claimed = PollGroupUntil(group, [&] {
    std::uint8_t free = 0;
    return p.bSettingReq.Load() == 0 && claim.CompareExchange(free, 1);
  });
  if (!claimed) return QMX_TIMEOUT;
  p.bSettingKind.Store(kind);
  p.bSettingDone.Store(0);
  p.bSettingReq.Store(kRaised);
  const bool taken = PollGroupUntil(group, [&] { return p.bSettingReq.Load() == 0 && p.bSettingDone.Load() == kRaised; });
  claim.Store(0);
  return taken ? QMX_OK : QMX_TIMEOUT;
}

}  // namespace pelmor
