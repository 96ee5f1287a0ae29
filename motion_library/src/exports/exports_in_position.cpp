// Exports of the in-position and tracking-error checks.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "QMXLPCI_50.h"
#include "conversions.h"
#include "export_checks.h"
#include "motion_commands.h"
#include "motion_common/export_guard.h"
#include "queues.h"

using namespace qmx;

namespace {

// Widens before taking the absolute value, because the smallest 32-bit number has no positive
// counterpart: -2147483648 becomes 2147483648 and is then capped at 2147483647. An ordinary value
// such as -500 becomes 500.
std::int32_t AbsolutePulses(std::int32_t pulses) {
  return static_cast<std::int32_t>(std::min<long long>(std::llabs(pulses), 0x7FFFFFFF));
}

// Callers test IsAxisMapped first, since the slot is used as an index without another check.
ChannelState& Channel(int group, int axis) { return State().channels[AxisSlot(group, axis)]; }

// The switch travels through the motion queue, so it keeps its place among the moves queued before
// and after it. The group must be valid before CheckGroupAccepts is asked about it.
std::int32_t QueueSwitch(std::uint16_t code, uint16_t group) {
  if (const std::int32_t r = CheckReadyGroup(group); r != QMX_OK) return r;
  if (const std::int32_t r = CheckGroupAccepts(group); r != QMX_OK) return r;
  // The braces clear the record, so the queue does not receive leftover stack contents in the
  // fields this switch does not use.
  IpoCommand record{};
  record.code = code;
  return EnqueueMotionCommand(record, group);
}

}  // namespace

// Replaces the whole mask, so an axis left out is switched off. This is stored at once and not
// queued.
QMX_API QMX_RESULT QMX_EnableTrackError(uint16_t group, int32_t axisMask) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckReadyGroup(group); r != QMX_OK) return r;
    // Keeps bits 0 to 5, one for each of the six axes: 0x41 is stored as 0x01.
    State().groups[group].trackingMask.Store(axisMask & 0x3F);
    return QMX_OK;
  });
}

// An empty mask switches every axis off; the group check happens in the called export.
QMX_API QMX_RESULT QMX_DisableTrackError(uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED,
                                                [&]() -> QMX_RESULT { return QMX_EnableTrackError(group, 0); });
}

// The limit is given in units and kept as a pulse count without sign, so -2.5 and 2.5 set the same
// limit.
QMX_API QMX_RESULT QMX_SetTrackErrorLimit(double limit, uint8_t axis, uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckReadyGroup(group); r != QMX_OK) return r;
    if (!IsAxisMapped(group, axis)) return QMX_NO_GROUP;
    std::int32_t pulses = 0;
    // A limit that cannot be expressed in pulses is refused here, and the old limit stays in
    // force.
    if (!UnitsToPulsesChecked(group, axis, limit, false, &pulses)) return QMX_BAD_ARGUMENT;
    Channel(group, axis).trackingLimit.Store(AbsolutePulses(pulses));
    return QMX_OK;
  });
}

// Returns the stored pulses converted back, so the value can differ slightly from the one that was
// set. A null pointer is answered with QMX_NO_GROUP, like an unmapped axis.
QMX_API QMX_RESULT QMX_GetTrackErrorLimit(double* limit, uint8_t axis, uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckReadyGroup(group); r != QMX_OK) return r;
    if (!IsAxisMapped(group, axis) || !limit) return QMX_NO_GROUP;
    *limit = std::fabs(PulsesToUnits(group, axis, Channel(group, axis).trackingLimit.Load(), false));
    return QMX_OK;
  });
}

// Modes 0 to 3 are accepted. The mode is stored immediately, whereas QMX_EnableInPos and
// QMX_DisableInPos wait their turn in the queue.
QMX_API QMX_RESULT QMX_SetInPosMode(uint16_t mode, uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckReadyGroup(group); r != QMX_OK) return r;
    if (mode > 3) return QMX_BAD_ARGUMENT;
    State().groups[group].inPosMode.Store(mode);
    return QMX_OK;
  });
}

QMX_API QMX_RESULT QMX_SetInPosMaxCheckTime(uint16_t ms, uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckReadyGroup(group); r != QMX_OK) return r;
    State().groups[group].inPosMaxCheckTime.Store(ms);
    return QMX_OK;
  });
}

// Another name for QMX_SetInPosMaxCheckTime: both write the same field, so the last call wins.
QMX_API QMX_RESULT QMX_SetInPosCheckTime(uint16_t ms, uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED,
                                                [&]() -> QMX_RESULT { return QMX_SetInPosMaxCheckTime(ms, group); });
}

// Kept in its own field, apart from the maximum check time; the two are not compared with each
// other.
QMX_API QMX_RESULT QMX_SetInPosSettleTime(uint16_t ms, uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckReadyGroup(group); r != QMX_OK) return r;
    State().groups[group].inPosSettleTime.Store(ms);
    return QMX_OK;
  });
}

// Returns the result of queueing, so QMX_OK does not mean that the check is already on.
QMX_API QMX_RESULT QMX_EnableInPos(uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED,
                                                [&]() -> QMX_RESULT { return QueueSwitch(kCodeInPosOn, group); });
}

QMX_API QMX_RESULT QMX_DisableInPos(uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED,
                                                [&]() -> QMX_RESULT { return QueueSwitch(kCodeInPosOff, group); });
}

// Tolerances are given in units and stored as pulses without sign, in the same field that
// QMX_SetInPosTolerance fills directly.
QMX_API QMX_RESULT QMX_SetInPosToleranceEx(double x, double y, double z, double u, double v, double w, uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckReadyGroup(group); r != QMX_OK) return r;
    const double values[6] = {x, y, z, u, v, w};
    std::int32_t pulses[6]{};
    // The first pass only converts. If one mapped axis fails, the call returns before any
    // tolerance has been stored, so a group is not left with a mix of old and new values. Unmapped
    // axes are skipped, so their arguments do not matter.
    for (int axis = 0; axis < kAxes; ++axis)
      if (IsAxisMapped(group, axis) && !UnitsToPulsesChecked(group, axis, values[axis], false, &pulses[axis]))
        return QMX_BAD_ARGUMENT;
    for (int axis = 0; axis < kAxes; ++axis)
      if (IsAxisMapped(group, axis)) Channel(group, axis).inPosTolerance.Store(AbsolutePulses(pulses[axis]));
    return QMX_OK;
  });
}

QMX_API QMX_RESULT QMX_GetInPosToleranceEx(double* x, double* y, double* z, double* u, double* v, double* w,
                                           uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckReadyGroup(group); r != QMX_OK) return r;
    double* out[6] = {x, y, z, u, v, w};
    // Null pointers and unmapped axes are skipped, and their outputs keep their old contents. The
    // absolute value keeps the result non-negative whatever sign the conversion gives.
    for (int axis = 0; axis < kAxes; ++axis)
      if (IsAxisMapped(group, axis) && out[axis])
        *out[axis] = std::fabs(PulsesToUnits(group, axis, Channel(group, axis).inPosTolerance.Load(), false));
    return QMX_OK;
  });
}

// The numbers are pulses and are stored without conversion, so 100 here means 100 pulses, while
// 100 in QMX_SetInPosToleranceEx means 100 units.
QMX_API QMX_RESULT QMX_SetInPosTolerance(uint16_t x, uint16_t y, uint16_t z, uint16_t u, uint16_t v, uint16_t w,
                                         uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckReadyGroup(group); r != QMX_OK) return r;
    const uint16_t values[6] = {x, y, z, u, v, w};
    for (int axis = 0; axis < kAxes; ++axis)
      if (IsAxisMapped(group, axis)) Channel(group, axis).inPosTolerance.Store(values[axis]);
    return QMX_OK;
  });
}

// Returns pulses, and only the low 16 bits of them. Tolerances above 65535, which the Ex setter
// can store, have to be read with QMX_GetInPosToleranceEx: 70000 would come back here as 4464.
QMX_API QMX_RESULT QMX_GetInPosTolerance(uint16_t* x, uint16_t* y, uint16_t* z, uint16_t* u, uint16_t* v, uint16_t* w,
                                         uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckReadyGroup(group); r != QMX_OK) return r;
    uint16_t* out[6] = {x, y, z, u, v, w};
    for (int axis = 0; axis < kAxes; ++axis)
      if (IsAxisMapped(group, axis) && out[axis])
        *out[axis] = static_cast<uint16_t>(Channel(group, axis).inPosTolerance.Load() & 0xFFFF);
    return QMX_OK;
  });
}

// Reports 255 for an axis in position and 0 for one that is not.
QMX_API QMX_RESULT QMX_GetInPosStatus(uint8_t* x, uint8_t* y, uint8_t* z, uint8_t* u, uint8_t* v, uint8_t* w,
                                      uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckReadyGroup(group); r != QMX_OK) return r;
    uint8_t* out[6] = {x, y, z, u, v, w};
    for (int axis = 0; axis < kAxes; ++axis) {
      if (!out[axis]) continue;
      // An unmapped axis counts as settled, so a caller that waits for all six values is not held
      // up by an axis the group does not have. The mapping is tested first, which also keeps
      // Channel from being called for such an axis.
      const bool settled = !IsAxisMapped(group, axis) || Channel(group, axis).inPosStatus.Load() == 1;
      *out[axis] = settled ? 255 : 0;
    }
    return QMX_OK;
  });
}
