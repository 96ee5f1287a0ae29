// Exports of motion control and status: hold, continue, aborts, reset, status,
// errors, positions, queue size, dry run, delays and the cycle routine.
#include "QMXLPCI_50.h"
#include "conversions.h"
#include "export_checks.h"
#include "group_control.h"
#include "group_positions.h"
#include "motion_common/export_guard.h"
#include "motion_control.h"
#include "queues.h"
#include "waits.h"

using namespace qmx;

// The order used by the group exports here: CheckReadyGroup first, so that the group number is
// known to be good before the control function receives it, then that function's own code is
// returned.
QMX_API QMX_RESULT QMX_HoldMotion(uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckReadyGroup(group); r != QMX_OK) return r;
    return HoldMotion(group);
  });
}

QMX_API QMX_RESULT QMX_ContiMotion(uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckReadyGroup(group); r != QMX_OK) return r;
    return ContinueMotion(group);
  });
}

// Once the group check has passed the answer is QMX_OK, as AbortMotion gives no result to report.
// QMX_AbortMotionEx does return one.
QMX_API QMX_RESULT QMX_AbortMotion(uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckReadyGroup(group); r != QMX_OK) return r;
    AbortMotion(group);
    return QMX_OK;
  });
}

// Differs from QMX_AbortMotion in taking a stop time, which is handed on without a range check
// here.
QMX_API QMX_RESULT QMX_AbortMotionEx(double stopMs, uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckReadyGroup(group); r != QMX_OK) return r;
    return AbortMotionWithDeceleration(group, stopMs);
  });
}

// Has no group argument, so only the library's readiness is tested.
QMX_API QMX_RESULT QMX_ResetMotion(void) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    if (!IsReady()) return NotReady();
    return ResetMotion();
  });
}

// The status and the refusal codes of CheckReadyGroup share one return value, so a caller has to
// tell them apart.
QMX_API QMX_RESULT QMX_GetMotionStatus(uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckReadyGroup(group); r != QMX_OK) return r;
    return MotionStatus(group);
  });
}

// Gives 1 only while the group's status is QMX_DWELLING and 0 for any other status. A refusal code
// comes back the same way, so compare with 1.
QMX_API QMX_RESULT QMX_CheckDelay(uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckReadyGroup(group); r != QMX_OK) return r;
    return MotionStatus(group) == QMX_DWELLING ? 1 : 0;
  });
}

QMX_API QMX_RESULT QMX_GetErrorCode(uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckReadyGroup(group); r != QMX_OK) return r;
    return GroupErrorCode(group);
  });
}

QMX_API QMX_RESULT QMX_ClearError(uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckReadyGroup(group); r != QMX_OK) return r;
    ClearGroupError(group);
    return QMX_OK;
  });
}

// Null pointers are allowed for axes the caller does not want. Outputs of unmapped axes are left
// untouched, so they keep whatever the caller had in them.
QMX_API QMX_RESULT QMX_GetCurPos(double* x, double* y, double* z, double* u, double* v, double* w, uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    std::int32_t positions[6]{};
    // All six pulse positions are fetched in one call before any output is written; if it fails,
    // no output changes.
    if (const std::int32_t r = ReadGroupPulsePositions(group, positions); r != QMX_OK) return r;
    double* const out[6] = {x, y, z, u, v, w};
    for (int axis = 0; axis < kAxes; ++axis)
      if (out[axis] && IsAxisMapped(group, axis)) *out[axis] = PulsesToUnits(group, axis, positions[axis], false);
    return QMX_OK;
  });
}

// The result is the position itself, so there is no room for a code: an unmapped axis gives 0.0,
// which looks the same as a real target of 0.
QMX_API double QMX_GetTargetPos(int32_t group, int32_t axis) {
  return motion_common::GuardExport<double>(static_cast<double>(QMX_FAILED), [&]() -> double {
    // Has to come before the load, because group and axis are signed and are used as array indexes
    // below.
    if (!IsAxisMapped(group, axis)) return 0.0;
    return State().groups[group].target[axis].Load();
  });
}

// There is no readiness test. A size of zero or less is answered with QMX_NO_GROUP, just like a
// bad group, while QMX_FAILED means that SetQueueSize refused.
QMX_API QMX_RESULT QMX_SetCmdQueueSize(int32_t size, uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    if (size <= 0 || group >= kGroups) return QMX_NO_GROUP;
    return SetQueueSize(group, size) ? QMX_OK : QMX_FAILED;
  });
}

QMX_API QMX_RESULT QMX_GetCmdQueueSize(uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT { return GetQueueSize(group); });
}

// Raises only the staged flag, which QMX_CheckDryRun reads back; the call itself touches no group
// or card.
QMX_API QMX_RESULT QMX_EnableDryRun(void) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    if (!IsReady()) return NotReady();
    State().dryRunStaged.Store(kRaised);
    return QMX_OK;
  });
}

QMX_API QMX_RESULT QMX_DisableDryRun(void) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    if (!IsReady()) return NotReady();
    State().dryRunStaged.Store(0);
    return QMX_OK;
  });
}

// The answer is 0 when dry run is on and 1 when it is off, the reverse of the sense used by
// QMX_CheckDelay.
QMX_API QMX_RESULT QMX_CheckDryRun(void) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    if (!IsReady()) return NotReady();
    return State().dryRunStaged.Load() == kRaised ? 0 : 1;
  });
}

QMX_API void QMX_TimeDelay(int32_t ms) {
  motion_common::GuardExport([&] {
    // Zero and negative times return at once. Without the test, -1 would turn into 4294967295 in
    // the unsigned cast.
    if (ms > 0) SleepPoll(static_cast<unsigned>(ms));
  });
}

// Installs the new routine and returns the previous one in a single exchange, so a caller can keep
// the old pointer and put it back later.
QMX_API QMX_ROUTINE QMX_SetCycleInterruptRoutine(QMX_ROUTINE routine) {
  return motion_common::GuardExport<QMX_ROUTINE>(
      nullptr, [&]() -> QMX_ROUTINE { return State().cycleRoutine.Exchange(routine); });
}

QMX_API QMX_RESULT QMX_GetCurPulseStockCount(uint16_t* count, uint16_t axis, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    if (!IsReady()) return NotReady();
    if (card >= kCards || axis >= kChannels) return QMX_BAD_ARGUMENT;
    // The open test uses card as an index, so it follows the range check.
    if (!IsCardOpen(card)) return QMX_NOT_READY;
    // A null count is accepted and only skips the store, which leaves the checks usable on their
    // own. Slots run card by card: axis 2 of card 1 is slot kChannels + 2.
    if (count) *count = State().channels[card * kChannels + axis].stock.Load();
    return QMX_OK;
  });
}
