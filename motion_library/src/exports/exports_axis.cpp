// Exports of the axis records, units, coordinate modes and axis positions.
#include "QMXLPCI_50.h"
#include "axis_records.h"
#include "conversions.h"
#include "export_checks.h"
#include "group_control.h"
#include "group_positions.h"
#include "motion_common/export_guard.h"
#include "motion_control.h"
#include "position_requests.h"
#include "pulse_output.h"
#include "system_open.h"

using namespace qmx;

// The record, axis and card go on unchecked; the result is whatever SetMacParam reports. The five
// record exports below work the same way with their own functions.
QMX_API QMX_RESULT QMX_SetMacParam(const MAC_PARAM* record, uint16_t axis, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED,
                                                [&]() -> QMX_RESULT { return SetMacParam(record, axis, card); });
}

QMX_API QMX_RESULT QMX_GetMacParam(MAC_PARAM* record, uint16_t axis, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED,
                                                [&]() -> QMX_RESULT { return GetMacParam(record, axis, card); });
}

QMX_API QMX_RESULT QMX_SetEncoderConfig(ENCODER_CONFIG* record, uint16_t axis, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED,
                                                [&]() -> QMX_RESULT { return SetEncoderConfig(record, axis, card); });
}

QMX_API QMX_RESULT QMX_SetHomeConfig(const HOME_PARAM* record, uint16_t axis, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED,
                                                [&]() -> QMX_RESULT { return SetHomeConfig(record, axis, card); });
}

QMX_API QMX_RESULT QMX_SetMachParam(const MACH_PARAM* record, uint16_t axis, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED,
                                                [&]() -> QMX_RESULT { return SetMachParam(record, axis, card); });
}

QMX_API QMX_RESULT QMX_GetMachParam(MACH_PARAM* record, uint16_t axis, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED,
                                                [&]() -> QMX_RESULT { return GetMachParam(record, axis, card); });
}

namespace {
// The records reach the cards even while the library is not ready; the motion
// reset that makes the kernel take them needs it.
std::int32_t UpdateMachParam() {
  // A call that returns the not-ready error has therefore still applied the records, and a caller
  // must not read that result as "nothing happened".
  ApplyAxisRecords();
  if (!IsReady()) return NotReady();
  return ResetMotion();
}
}  // namespace

// Shares UpdateMachParam with QMX_UpdateParam, so the two exports are interchangeable.
QMX_API QMX_RESULT QMX_UpdateMachParam(void) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT { return UpdateMachParam(); });
}

QMX_API QMX_RESULT QMX_UpdateParam(void) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT { return UpdateMachParam(); });
}

// Success returns the type itself, 1 or 2, and not QMX_OK, so callers must test for a negative
// result instead of comparing with zero.
QMX_API QMX_RESULT QMX_SetUnit(int32_t type, uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckReadyGroup(group); r != QMX_OK) return r;
    if (type != 1 && type != 2) return QMX_BAD_ARGUMENT;
    // Type 1 stores the factor 1.0 and type 2 stores 25.4; the type is not kept separately.
    State().groups[group].unitFactor.Store(type == 1 ? 1.0 : 25.4);
    return type;
  });
}

QMX_API QMX_RESULT QMX_GetUnit(uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckReadyGroup(group); r != QMX_OK) return r;
    // The type is derived back from the factor. The exact comparison holds because 1.0 is stored
    // as a literal and has an exact floating-point form; another factor reads as type 2.
    return State().groups[group].unitFactor.Load() == 1.0 ? 1 : 2;
  });
}

// Sets the same flag that QMX_SetIncrease clears, so the later of the two calls wins. The flag
// belongs to the group, not to a single axis.
QMX_API QMX_RESULT QMX_SetAbsolute(uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckReadyGroup(group); r != QMX_OK) return r;
    State().groups[group].absolute.Store(1);
    return QMX_OK;
  });
}

QMX_API QMX_RESULT QMX_SetIncrease(uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckReadyGroup(group); r != QMX_OK) return r;
    State().groups[group].absolute.Store(0);
    return QMX_OK;
  });
}

// Returns 1 for absolute and 0 for incremental mode. The 0 equals QMX_OK, so a zero here is an
// answer and not just a success code.
QMX_API QMX_RESULT QMX_GetCoordType(uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckReadyGroup(group); r != QMX_OK) return r;
    return State().groups[group].absolute.Load() != 0 ? 1 : 0;
  });
}

// A null pointer skips its axis, and an axis that is not mapped in the group leaves the caller's
// variable untouched. Callers should therefore preset their variables if they cannot tell which
// axes are mapped.
QMX_API QMX_RESULT QMX_GetCurRefPos(double* x, double* y, double* z, double* u, double* v, double* w, uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckReadyGroup(group); r != QMX_OK) return r;
    // The order of the pointers must match the axis indices: x is axis 0 and w is axis 5.
    double* out[6] = {x, y, z, u, v, w};
    std::int32_t references[6]{};
    // The references are read together into a local array first and converted from pulses to units
    // afterwards, axis by axis.
    ReadGroupReferences(group, references);
    for (int axis = 0; axis < kAxes; ++axis)
      if (out[axis] && IsAxisMapped(group, axis)) *out[axis] = PulsesToUnits(group, axis, references[axis], false);
    return QMX_OK;
  });
}

// Gives raw pulses without the unit conversion of QMX_GetCurRefPos. Null pointers and unmapped
// axes are skipped in the same way.
QMX_API QMX_RESULT QMX_GetPulsePos(int32_t* x, int32_t* y, int32_t* z, int32_t* u, int32_t* v, int32_t* w,
                                   uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    std::int32_t positions[6]{};
    // The group checks are left to ReadGroupPulsePositions; on an error the function returns
    // before a caller's variable is written.
    if (const std::int32_t r = ReadGroupPulsePositions(group, positions); r != QMX_OK) return r;
    int32_t* out[6] = {x, y, z, u, v, w};
    for (int axis = 0; axis < kAxes; ++axis)
      if (out[axis] && IsAxisMapped(group, axis)) *out[axis] = positions[axis];
    return QMX_OK;
  });
}

QMX_API QMX_RESULT QMX_DefineOrigin(uint16_t axis, uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    if (!IsReady()) return NotReady();
    // This test comes before the group test and relies on GroupHasError answering false for a
    // group number out of range. Such a number then falls through to QMX_NO_GROUP on the next line
    // instead of indexing the state.
    if (GroupHasError(group)) return QMX_FAILED;
    if (!IsGroupOpen(group) || !IsAxisMapped(group, axis)) return QMX_NO_GROUP;
    // The change is described in a PositionChange and handed to ChangePositions, whose result goes
    // back to the caller. This kind names one axis, whereas QMX_DefinePosHere passes a mask.
    PositionChange change;
    change.kind = PositionChangeKind::kDefineOrigin;
    change.axis = axis;
    return ChangePositions(group, change);
  });
}

QMX_API QMX_RESULT QMX_DefinePosHere(uint16_t group, uint32_t axisMask) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckReadyGroup(group); r != QMX_OK) return r;
    // The motion test precedes the mask test, so an empty mask on a moving group is still answered
    // with QMX_NOT_STOPPED.
    if (MotionStatus(group) != QMX_STOPPED) return QMX_NOT_STOPPED;
    // With no axis selected there is nothing to change, and no request is made.
    if (axisMask == 0) return QMX_OK;
    PositionChange change;
    change.kind = PositionChangeKind::kDefineFromEncoders;
    change.axisMask = axisMask;
    return ChangePositions(group, change);
  });
}
