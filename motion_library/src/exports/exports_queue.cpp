// Exports of the command queues and of the running command.
#include "QMXLPCI_50.h"
#include "export_checks.h"
#include "kernel.h"
#include "motion_common/export_guard.h"
#include "queues.h"

using namespace qmx;

// The group check runs before the null test, so a group error is reported even when count is null.
QMX_API QMX_RESULT QMX_GetCommandCount(int32_t* count, uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckReadyGroup(group); r != QMX_OK) return r;
    if (!count) return QMX_BAD_ARGUMENT;
    *count = CommandCount(group);
    return QMX_OK;
  });
}

// Sets the counter back to 0 and leaves the queued commands as they are.
QMX_API QMX_RESULT QMX_ResetCommandIndex(uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckReadyGroup(group); r != QMX_OK) return r;
    State().groups[group].commandCounter.Store(0);
    return QMX_OK;
  });
}

// Answers 1 or 0 instead of a result code. A null record and a push refused by PushCommand both
// give 0.
QMX_API int32_t QMX_EnqueueIPOCommand(int32_t group, IPO_COMMAND* record) {
  return motion_common::GuardExport<int32_t>(QMX_FAILED, [&]() -> int32_t {
    if (!record) return 0;
    return PushCommand(group, *record) ? 1 : 0;
  });
}

// The cast keeps the bit pattern, so a mask with the top bit set arrives negative but selects the
// same bits.
QMX_API int32_t QMX_CheckIPOStatus(int32_t group, uint32_t mask) {
  return motion_common::GuardExport<int32_t>(
      QMX_FAILED, [&]() -> int32_t { return GroupStatusBits(group, static_cast<std::int32_t>(mask)); });
}

QMX_API QMX_RESULT QMX_GetCurCommand(CUR_COMMAND* info, uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckReadyGroup(group); r != QMX_OK) return r;
    if (!info) return QMX_BAD_ARGUMENT;
    GroupKernel& k = State().kernel[group];
    // An idle group has no running command to describe, so info stays untouched.
    if (k.state.Load() == kGroupIdle) return QMX_FAILED;
    // The fields below come from this one local copy, not from repeated loads while the command
    // may change.
    const CommandInfo c = k.published.Load();
    switch (c.code) {
      case kCodeJog:
      case kCodePointToPoint:
        info->nType = 0;
        break;
      case kCodeLine:
        info->nType = 1;
        break;
      case kCodeArc:
        // Direction 1 gives 3 and any other value gives 2; the helix case splits into 5 and 4 in
        // the same way.
        info->nType = c.direction == 1 ? 3 : 2;
        break;
      case kCodeHelix:
        info->nType = c.direction == 1 ? 5 : 4;
        break;
      case kCodeDwell:
        info->nType = 6;
        break;
      case kCodeBlendOn:
        info->nType = 7;
        break;
      case kCodeBlendOff:
        info->nType = 8;
        break;
      case kCodeInPosOn:
        info->nType = 9;
        break;
      case kCodeInPosOff:
        info->nType = 10;
        break;
      default:
        // An unlisted code still ends in QMX_OK, with index and speed filled in.
        info->nType = -1;
        break;
    }
    info->nCommandIndex = c.index;
    info->dfFeedSpeed = c.speed;
    // Types 0 to 5 are the moves with a target. For a dwell (6), the switches (7 to 10) or -1,
    // dfTarget keeps what the caller had in it.
    if (info->nType >= 0 && info->nType <= 5)
      for (int axis = 0; axis < kAxes; ++axis) info->dfTarget[axis] = c.target[axis];
    return QMX_OK;
  });
}
