// Hold, continue and abort after a hold; feed and point-to-point overrides;
// the command index reset.
#include <cmath>

#include "Pelmor.h"
#include "group_step.h"
#include "library_state.h"
#include "motion_common/export_guard.h"
#include "planner/control_steps.h"
#include "planner_settings.h"
#include "settings.h"
#include "waits.h"

using namespace pelmor;

namespace {

using U16 = std::uint16_t;
using planner::SettingKind;

// The planner shares its run state as a byte, so the enum is converted before each comparison.
constexpr std::uint8_t Byte(RunState s) { return static_cast<std::uint8_t>(s); }

// Adds the group's error flag to the readiness check. Hold and continue use it; the override
// functions use CheckReadyGroup alone and so still work while the flag is raised.
std::int32_t CheckReadyGroupFault(int group) {
  if (const std::int32_t r = CheckReadyGroup(group)) return r;
  if (L().planner[group].bErrorFlag.Load() == kRaised) return QMX_FAILED;
  return QMX_OK;
}

// Asks the planner to hold and waits for the Held state, for at most kPollLimit ticks. Only a
// running group can be held.
std::int32_t HoldMotion(int group) {
  if (const std::int32_t r = CheckReadyGroupFault(group)) return r;
  PlannerGroup& p = L().planner[group];
  if (p.bRunStateOut.Load() != Byte(RunState::Running)) return QMX_CANNOT_HOLD;
  p.bHoldReq.Store(kRaised);
  // The state is read before each wait, so a hold that is already complete returns without losing
  // a tick. An early OK from the wait below means the hold was requested, not that it has
  // finished.
  for (int n = 0; n < kPollLimit; ++n) {
    if (p.bRunStateOut.Load() == Byte(RunState::Held)) return QMX_OK;
    // Inside a routine on the cycle's thread the hold cannot end while we wait.
    if (WaitTickGroup(group) == 1) return QMX_OK;
  }
  // One more look catches a hold that completed during the last wait.
  return p.bRunStateOut.Load() == Byte(RunState::Held) ? QMX_OK : QMX_CANNOT_HOLD;
}

// Posts an override kind and answers the stored percent, or -3.0.
double PostOverride(int group, SettingKind kind, Shared<double>& stored, double percent) {
  // The value is stored before the post, so it is in place when the planner learns of it. It stays
  // stored even if the post fails.
  stored.Store(percent);
  if (PostPlannerSetting(group, static_cast<std::uint8_t>(kind)) != QMX_OK) return QMX_TIMEOUT;
  return stored.Load();
}

// A feed override no faster than the system speed: capped by the running
// cruise speed, or by the feed speed before the group has one.
double CapFeedOverride(int group, double p) {
  Library& l = L();
  const double feed = l.group[group].feedSpeed.Load();
  const double top = l.sysMaxSpeed.Load();
  // With feed 100, a system top speed of 150 and 200 % asked, the result would be 200, so the cap
  // applies: 150 % with no cruise speed yet, or 125 % at a cruise speed of 120. A feed of 0
  // returns here and never reaches the division.
  if (p * feed * 0.01 <= top) return p;
  const double cruise = l.planner[group].cruiseSpeedOut.Load();
  return top / (cruise > 0.0 ? cruise : feed) * 100.0;
}

// A point-to-point override no faster than the system speed on any mapped axis.
double CapPtPOverride(int group, double p) {
  Library& l = L();
  const double ratio = l.group[group].ptpSpeedRatio;
  const double top = l.sysMaxSpeed.Load();
  const int card = l.groupTable[group].card.Load();
  for (int slot = 0; slot < kAxes; ++slot) {
    const int ch = l.groupTable[group].channel[slot].Load();
    // Slots without a valid channel set no limit; if none is mapped, the percentage comes back
    // unchanged.
    if (!ValidChannel(ch) || !ValidCard(card)) continue;
    const MACH_PARAM& m = l.axisParams[AxisRecord(card, ch)];
    // The cap is the share of the axis's own full speed that the system speed allows: 3000 rpm,
    // pitch 10 and gear ratio 2 give 250 per second, so a top speed of 200 gives 80 %.
    const double cap = top / (m.wRPM * m.dfPitch / (m.dfGearRatio * 60.0)) * 100.0;
    // With that cap of 80 and a ratio of 50, an override of 200 would reach 100 %, so it drops to
    // 160. The value can only shrink from slot to slot, so the most limiting axis decides.
    if (p * ratio * 0.01 > cap) p = cap / ratio * 100.0;
  }
  return p;
}

// Stores the override (at least 1 %, capped) and posts it: the stored percent, or a refusal.
double SetOverride(double percent, int group, SettingKind kind) {
  // Refusal codes come back through the same double as the percentage, so callers have to tell
  // them apart by value.
  if (const std::int32_t r = CheckReadyGroup(group)) return r;
  if (!std::isfinite(percent)) return QMX_BAD_ARGUMENT;
  GroupSettings& s = L().group[group];
  // Zero and negative requests become 1 %, so an override does not serve to stop a group; that is
  // what hold is for. The cap comes afterwards and may still lower the result.
  const double p = percent < 1.0 ? 1.0 : percent;
  if (kind == SettingKind::FeedOverride) return PostOverride(group, kind, s.feedOverride, CapFeedOverride(group, p));
  return PostOverride(group, kind, s.ptpOverride, CapPtPOverride(group, p));
}

double SetOverSpeed(double percent, int group) { return SetOverride(percent, group, SettingKind::FeedOverride); }
double SetPtPOverSpeed(double percent, int group) { return SetOverride(percent, group, SettingKind::PtPOverride); }

// Answers the last stored percentage, after the minimum and cap were applied, which can differ
// from what the caller asked for.
double StoredOverride(int group, bool ptp) {
  if (const std::int32_t r = CheckReadyGroup(group)) return r;
  const GroupSettings& s = L().group[group];
  return (ptp ? s.ptpOverride : s.feedOverride).Load();
}

}  // namespace

PELMOR_API QMX_RESULT QMX_HoldMotion(U16 group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT { return HoldMotion(group); });
}

PELMOR_API QMX_RESULT QMX_ContiMotion(U16 group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckReadyGroupFault(group)) return r;
    PlannerGroup& p = L().planner[group];
    if (p.bRunStateOut.Load() != Byte(RunState::Held)) return QMX_NOT_HELD;
    // Only raises the request and returns; it does not wait for the group to run again.
    p.bContiReq.Store(kRaised);
    return QMX_OK;
  });
}

// Holds with the given deceleration time, then drops the held command.
PELMOR_API QMX_RESULT QMX_AbortMotionEx(double ms, U16 group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckReadyGroup(group)) return r;
    if (!std::isfinite(ms)) return QMX_BAD_ARGUMENT;
    // With no deceleration time to apply, or at motion status 2, the hold is skipped and the group
    // is aborted directly.
    if (ms <= 0.0 || GetMotionStatus(group) == 2) return AbortMotion(group);
    // The new deceleration has to be in place before the hold is requested, since the hold is what
    // slows the motion down.
    ChangeDecStepsNow(group, StepsFromMs(ms));
    if (HoldMotion(group) != QMX_OK) return QMX_FAILED;
    Library& l = L();
    // Raised only after HoldMotion succeeded, because it is the held command that gets dropped.
    l.planner[group].bAbortHeldReq.Store(kRaised);
    l.group[group].abortPending = 1;
    return QMX_OK;
  });
}

PELMOR_API QMX_RESULT QMX_ResetCommandIndex(U16 group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    // Checks only the group, not readiness, because the index can also be reset while the library
    // is closed.
    if (const std::int32_t r = CheckGroup(group)) return r;
    Library& l = L();
    l.group[group].nextCommandIndex = 0;
    PlannerGroup& p = l.planner[group];
    if (l.systemOpen.Load() != kOpen) {
      // No cycle runs: the shown command is ours to write.
      CUR_COMMAND c = p.curCommand.Load();
      c.nCommandIndex = 0;
      p.curCommand.Store(c);
      return QMX_OK;
    }
    // While the cycle runs, the shown command is not written from this thread; the reset is
    // requested and the clearing of the flag awaited.
    p.curIndexResetReq.Store(kRaised);
    PollGroupUntil(group, [&] { return p.curIndexResetReq.Load() == 0; });
    return QMX_OK;
  });
}

PELMOR_API double QMX_SetOverSpeed(double percent, U16 group) {
  return motion_common::GuardExport(static_cast<double>(QMX_FAILED), [&]() -> double { return SetOverSpeed(percent, group); });
}
// Same behaviour as QMX_SetOverSpeed under a second name.
PELMOR_API double QMX_OverrideSpeed(double percent, U16 group) {
  return motion_common::GuardExport(static_cast<double>(QMX_FAILED), [&]() -> double { return SetOverSpeed(percent, group); });
}
PELMOR_API double QMX_GetOverSpeed(U16 group) {
  return motion_common::GuardExport(static_cast<double>(QMX_FAILED), [&]() -> double { return StoredOverride(group, false); });
}
PELMOR_API double QMX_GetOverrideRate(U16 group) {
  return motion_common::GuardExport(static_cast<double>(QMX_FAILED), [&]() -> double { return StoredOverride(group, false); });
}

PELMOR_API double QMX_ChangeFeedSpeed(double speed, U16 group) {
  return motion_common::GuardExport(static_cast<double>(QMX_FAILED), [&]() -> double {
    if (const std::int32_t r = CheckReadyGroup(group)) return r;
    const GroupSettings& s = L().group[group];
    // Dividing by the unit factor brings the stored feed into the caller's units, so it can be
    // compared with the speed passed in.
    const double f = s.feedSpeed.Load() / s.unitFactor;
    if (!(f > 0.0)) return speed * f * 0.01;
    // The speed is turned into a percentage of the feed: at a feed of 50, asking for 75 posts 150
    // %. If the cap lowers that to 120 %, the answer is 60, the speed actually set.
    const double r = SetOverSpeed(speed * 100.0 / f, group);
    return r * f * 0.01;
  });
}

// The point-to-point override is stored apart from the feed override, so setting one leaves the
// other alone.
PELMOR_API double QMX_SetPtPOverSpeed(double percent, U16 group) {
  return motion_common::GuardExport(static_cast<double>(QMX_FAILED), [&]() -> double { return SetPtPOverSpeed(percent, group); });
}
PELMOR_API double QMX_OverridePtPSpeed(double percent, U16 group) {
  return motion_common::GuardExport(static_cast<double>(QMX_FAILED), [&]() -> double { return SetPtPOverSpeed(percent, group); });
}
PELMOR_API double QMX_GetPtPOverSpeed(U16 group) {
  return motion_common::GuardExport(static_cast<double>(QMX_FAILED), [&]() -> double { return StoredOverride(group, true); });
}
PELMOR_API double QMX_GetPtPOverrideRate(U16 group) {
  return motion_common::GuardExport(static_cast<double>(QMX_FAILED), [&]() -> double { return StoredOverride(group, true); });
}

PELMOR_API double QMX_ChangePtPSpeed(double ratio, U16 group) {
  return motion_common::GuardExport(static_cast<double>(QMX_FAILED), [&]() -> double {
    if (const std::int32_t r = CheckReadyGroup(group)) return r;
    const double r = L().group[group].ptpSpeedRatio;
    // Without a positive stored ratio no percentage can be formed, so nothing is posted and the
    // answer is 0.
    if (!(r > 0.0)) return 0.0;
    // Expresses the wanted ratio as a percentage of the stored one: 30 against a stored 60 posts
    // 50 %. The answer is that override percentage, not a ratio.
    return SetPtPOverSpeed(ratio * 100.0 / r, group);
  });
}
