// The spindle: its axis slot and ramp lengths are posted planner settings;
// speed, run and stop go through the command queue in program order.
#include <cmath>

#include "Pelmor.h"
#include "library_state.h"
#include "motion_common/export_guard.h"
#include "planner/control_steps.h"
#include "planner_settings.h"
#include "posters.h"
#include "settings.h"
#include "waits.h"

using namespace pelmor;

namespace {

using U16 = std::uint16_t;
using planner::SettingKind;

// Ramp length of a time: whole cycles, raised to even, at least 2.
std::int32_t SetRampLength(double ms, int group, SettingKind kind) {
  if (const std::int32_t r = CheckReadyGroup(group)) return r;
  // The negated comparison turns away NaN together with zero and negative times; isfinite is left
  // to catch infinity.
  if (!(ms > 0.0) || !std::isfinite(ms)) return QMX_BAD_ARGUMENT;
  GroupSettings& s = L().group[group];
  // A period of 2 ms makes 10.7 ms into 5 whole cycles, which EvenSteps raises to 6. The cap
  // 0x7FFFFFFE is the largest even 32-bit signed value, so neither the cast nor the rounding up
  // can overflow.
  const double cycles = std::trunc(ms / L().interpPeriod.Load());
  const std::int32_t steps = EvenSteps(cycles > 0x7FFFFFFE ? 0x7FFFFFFE : static_cast<std::int32_t>(cycles));
  (kind == SettingKind::SpindleAccSteps ? s.spindleAccSteps : s.spindleDecSteps).Store(steps);
  // The post names only the group and the kind of setting, so the length has to be stored before
  // it.
  return PostPlannerSetting(group, static_cast<std::uint8_t>(kind));
}

// Holds the group's posters lock until the record is enqueued, since the enqueue also takes the
// next command index. If the lock is not obtained the caller gets QMX_QUEUE_FULL and nothing is
// queued.
std::int32_t QueueSpindle(U16 code, double speed, int group) {
  const PostersLock posters(group);
  if (!posters.Held()) return QMX_QUEUE_FULL;
  QUEUED_COMMAND rec{};
  rec.wCode = code;
  rec.dfSpeed = speed;
  return EnqueueAtNextIndex(rec, group);
}

std::int32_t CheckCommand(int group) {
  if (const std::int32_t r = CheckReadyGroup(group)) return r;
  if (L().planner[group].bErrorFlag.Load() == kRaised) return QMX_FAILED;
  return QMX_OK;
}

}  // namespace

PELMOR_API QMX_RESULT QMX_SetSpindleChannel(U16 axis, U16 group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckReadyGroup(group)) return r;
    // Tested at full width, before the cast to eight bits could wrap a large axis number into
    // range.
    if (axis >= kAxes) return QMX_NO_GROUP;
    L().group[group].spindleAxis.Store(static_cast<std::uint8_t>(axis));
    return PostPlannerSetting(group, static_cast<std::uint8_t>(SettingKind::SpindleAxis));
  });
}

PELMOR_API QMX_RESULT QMX_SetSpindleAccTime(double ms, U16 group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    return SetRampLength(ms, group, SettingKind::SpindleAccSteps);
  });
}

PELMOR_API QMX_RESULT QMX_SetSpindleDecTime(double ms, U16 group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    return SetRampLength(ms, group, SettingKind::SpindleDecSteps);
  });
}

// The speed as given: the unit factor is not applied.
PELMOR_API QMX_RESULT QMX_SetSpindleSpeed(double speed, U16 group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckCommand(group)) return r;
    // Zero passes and is queued as a speed command like any other value; it does not turn into a
    // stop.
    if (!(speed >= 0.0) || !std::isfinite(speed)) return QMX_BAD_ARGUMENT;
    return QueueSpindle(QMX_CMD_SPINDLE_SPEED, speed, group);
  });
}

PELMOR_API QMX_RESULT QMX_RunSpindle(uint8_t direction, U16 group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    if (!LibraryReady()) return QMX_NOT_READY;
    // The direction is judged before the group, so a call with both wrong reports the direction. 0
    // runs clockwise, 1 counter-clockwise.
    if (direction > 1) return QMX_NO_GROUP;
    if (const std::int32_t r = CheckCommand(group)) return r;
    // The record's speed stays 0.0; a speed value travels only in QMX_CMD_SPINDLE_SPEED.
    return QueueSpindle(direction == 0 ? QMX_CMD_SPINDLE_RUN_CW : QMX_CMD_SPINDLE_RUN_CCW, 0.0, group);
  });
}

PELMOR_API QMX_RESULT QMX_StopSpindle(U16 group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckCommand(group)) return r;
    return QueueSpindle(QMX_CMD_SPINDLE_STOP, 0.0, group);
  });
}
