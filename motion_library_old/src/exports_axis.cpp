// Axis record exports.
#include <cmath>

#include "Pelmor.h"
#include "bring_up.h"
#include "group_step.h"
#include "library_state.h"
#include "lifecycle.h"
#include "motion_common/export_guard.h"
#include "waits.h"

using namespace pelmor;

namespace {

bool Binary(std::uint16_t v) { return v <= 1; }

// Rules both record setters apply (the two records share these fields);
// the home and encoder fields only for the whole record.
template <class Record>
bool RecordAcceptable(const Record& p) {
  // Every test here only reads the record, so the setters can refuse it before anything is stored.
  if (!Binary(p.wDirection)) return false;
  if (p.wRPM == 0 || p.dwPPR == 0) return false;  // conversions divide by them
  // Finiteness is tested first because a NaN compares false with everything and would pass the
  // "less than 0" tests below.
  for (double v : {p.dfPitch, p.dfGearRatio, p.dfHighLimit, p.dfHighLimitMargin, p.dfLowLimitMargin, p.dfLowimit})
    if (!std::isfinite(v)) return false;
  // Pitch and gear ratio are also divisors, in the home offset and in the point-to-point override
  // cap, so zero is refused too.
  if (!(p.dfPitch > 0.0 && p.dfGearRatio > 0.0)) return false;
  // The low limit itself is left out of this test, so it may be negative; the high limit and both
  // margins may not.
  if (p.dfHighLimit < 0.0 || p.dfHighLimitMargin < 0.0 || p.dfLowLimitMargin < 0.0) return false;
  if (p.wPulseMode > 3 || !Binary(p.wCommandMode)) return false;
  return p.wOverTravelUpSensorMode <= 2 && p.wOverTravelDownSensorMode <= 2;
}

// Has to pass before AxisRecord is used as an index, since the exports take axis and card straight
// from the caller.
bool AxisCard(std::uint16_t axis, std::uint16_t card) { return axis < kChannels && card < kCards; }

}  // namespace

// Copies field by field so that the home and encoder settings already in the axis record survive.
// The cycle's tables are not refilled here; that takes QMX_UpdateMachParam.
PELMOR_API QMX_RESULT QMX_SetMacParam(MAC_PARAM* p, uint16_t axis, uint16_t card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    if (!p || !AxisCard(axis, card)) return QMX_BAD_ARGUMENT;
    if (!RecordAcceptable(*p)) return QMX_BAD_ARGUMENT;
    Library& l = L();
    const int r = AxisRecord(card, axis);
    MACH_PARAM& m = l.axisParams[r];
    m.wDirection = p->wDirection;
    m.wRPM = p->wRPM;
    m.dwPPR = p->dwPPR;
    m.dfPitch = p->dfPitch;
    m.dfGearRatio = p->dfGearRatio;
    m.dfHighLimit = p->dfHighLimit;
    m.dfLowimit = p->dfLowimit;
    m.dfHighLimitMargin = p->dfHighLimitMargin;
    m.dfLowLimitMargin = p->dfLowLimitMargin;
    m.wPulseMode = p->wPulseMode;
    m.wPulseWidth = p->wPulseWidth;
    m.wCommandMode = p->wCommandMode;
    m.wOverTravelUpSensorMode = p->wOverTravelUpSensorMode;
    m.wOverTravelDownSensorMode = p->wOverTravelDownSensorMode;
    l.axisParamSet[r] = kUserSetMark;
    return QMX_OK;
  });
}

// Reads the stored record, which may hold values that have not yet been handed to the cycle by an
// update.
PELMOR_API QMX_RESULT QMX_GetMacParam(MAC_PARAM* p, uint16_t axis, uint16_t card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    if (!p || !AxisCard(axis, card)) return QMX_BAD_ARGUMENT;
    const MACH_PARAM& m = L().axisParams[AxisRecord(card, axis)];
    p->wDirection = m.wDirection;
    p->wRPM = m.wRPM;
    p->dwPPR = m.dwPPR;
    p->dfPitch = m.dfPitch;
    p->dfGearRatio = m.dfGearRatio;
    p->dfHighLimit = m.dfHighLimit;
    p->dfLowimit = m.dfLowimit;
    p->dfHighLimitMargin = m.dfHighLimitMargin;
    p->dfLowLimitMargin = m.dfLowLimitMargin;
    p->wPulseMode = m.wPulseMode;
    p->wPulseWidth = m.wPulseWidth;
    p->wCommandMode = m.wCommandMode;
    p->wOverTravelUpSensorMode = m.wOverTravelUpSensorMode;
    p->wOverTravelDownSensorMode = m.wOverTravelDownSensorMode;
    return QMX_OK;
  });
}

// Replaces the whole record, home and encoder settings included. All checks come before the first
// write, so a refused call leaves the old record as it was.
PELMOR_API QMX_RESULT QMX_SetMachParam(MACH_PARAM* p, uint16_t axis, uint16_t card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    if (!p || !AxisCard(axis, card)) return QMX_BAD_ARGUMENT;
    if (!RecordAcceptable(*p)) return QMX_BAD_ARGUMENT;
    const HOME_CONFIG& h = p->HomeConfig;
    const ENCODER_CONFIG& e = p->EncoderConfig;
    if (h.wType > 16 || !Binary(h.wPhase0Dir) || !Binary(h.wPhase1Dir) || !Binary(h.wSensorMode) ||
        !std::isfinite(h.dfOffset))
      return QMX_BAD_ARGUMENT;
    if (e.wType > 2 || !Binary(e.wAInverse) || !Binary(e.wBInverse) || !Binary(e.wCInverse) || !Binary(e.wABSwap))
      return QMX_BAD_ARGUMENT;
    Library& l = L();
    const int r = AxisRecord(card, axis);
    l.axisParams[r] = *p;
    // The input rate becomes 4 whatever the caller passed. To use 1 or 2, call
    // QMX_SetEncoderConfig after this function; in the opposite order the rate is put back to 4.
    l.axisParams[r].EncoderConfig.wInputRate = 4;
    l.axisParamSet[r] = kUserSetMark;
    return QMX_OK;
  });
}

PELMOR_API QMX_RESULT QMX_GetMachParam(MACH_PARAM* p, uint16_t axis, uint16_t card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    if (!p || !AxisCard(axis, card)) return QMX_BAD_ARGUMENT;
    // The whole record is overwritten below, so the caller's two over-travel modes are saved first
    // and put back. They return as they came in; QMX_GetMacParam reads the stored ones.
    const std::uint16_t up = p->wOverTravelUpSensorMode;
    const std::uint16_t down = p->wOverTravelDownSensorMode;
    *p = L().axisParams[AxisRecord(card, axis)];
    p->wOverTravelUpSensorMode = up;
    p->wOverTravelDownSensorMode = down;
    return QMX_OK;
  });
}

PELMOR_API QMX_RESULT QMX_SetEncoderConfig(ENCODER_CONFIG* e, uint16_t axis, uint16_t card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    if (!e || !AxisCard(axis, card)) return QMX_BAD_ARGUMENT;
    if (e->wType > 2 || !Binary(e->wAInverse) || !Binary(e->wBInverse) || !Binary(e->wCInverse) ||
        !Binary(e->wABSwap))
      return QMX_BAD_ARGUMENT;
    // Unlike the whole-record setter, this one keeps the caller's rate, so it accepts only 1, 2
    // and 4.
    if (e->wInputRate != 1 && e->wInputRate != 2 && e->wInputRate != 4) return QMX_BAD_ARGUMENT;
    L().axisParams[AxisRecord(card, axis)].EncoderConfig = *e;
    return QMX_OK;
  });
}

// Splits the caller's record: type, directions and offset go into the axis record, while times and
// speeds go into the library's separate home arrays.
PELMOR_API QMX_RESULT QMX_SetHomeConfig(HOME_PARAM* p, uint16_t axis, uint16_t card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    if (!p || !AxisCard(axis, card)) return QMX_BAD_ARGUMENT;
    // Types 0 and 1 are replaced by 14 and 12 in the caller's own record, so the caller sees the
    // change even if a later check refuses the call.
    if (p->wType == 0) p->wType = 14;
    if (p->wType == 1) p->wType = 12;
    if (p->wType > 16 || !Binary(p->wPhase0Dir) || !Binary(p->wSensorMode)) return QMX_BAD_ARGUMENT;
    for (double v : {p->dfAccTime, p->dfDecTime, p->dfFindSpeed, p->dfLeaveSpeed, p->dfOffset})
      if (!std::isfinite(v)) return QMX_BAD_ARGUMENT;
    // The leave speed and the index skip may be 0; both times and the find speed must be above 0.
    if (p->dfAccTime <= 0 || p->dfDecTime <= 0 || p->dfFindSpeed <= 0 || p->dfLeaveSpeed < 0 || p->nIndexSkip < 0)
      return QMX_BAD_ARGUMENT;
    Library& l = L();
    const int r = AxisRecord(card, axis);
    // The skip is stored one higher than given: 0 becomes 1 and 3 becomes 4.
    l.homeIndexSkip[r].Store(static_cast<std::uint8_t>((p->nIndexSkip & 0xFF) + 1));
    MACH_PARAM& m = l.axisParams[r];
    m.HomeConfig.wType = p->wType;
    m.HomeConfig.wPhase0Dir = p->wPhase0Dir;
    m.HomeConfig.wSensorMode = p->wSensorMode;
    m.HomeConfig.dfOffset = p->dfOffset;
    l.homeAccTime[r] = p->dfAccTime;
    l.homeDecTime[r] = p->dfDecTime;
    l.homeFindSpeed[r] = p->dfFindSpeed;
    l.homeLeaveSpeed[r] = p->dfLeaveSpeed;
    // Converts the offset to pulses and drops the fraction: 10000 pulses per turn, gear ratio 2,
    // offset 5 and pitch 10 give 10000. It uses the pitch and gear ratio stored now, and the
    // record setters above do not recompute it, so set those first.
    l.homeOffsetPulses[axis].Store(static_cast<std::int32_t>(std::trunc(m.dwPPR * m.dfGearRatio * m.HomeConfig.dfOffset / m.dfPitch)));
    return QMX_OK;
  });
}

namespace {
// Hands the stored axis records to the hardware and the cycle, then to the planner, and finally
// resets motion. The order matters, as each step relies on the one before.
std::int32_t UpdateMachParam() {
  Library& l = L();
  // The cycle reads the tables only while the request is raised.
  if (!PollUntil([&] { return l.axisUpdateReq.Load() == 0; })) return QMX_TIMEOUT;
  FillAxisTables(l.axisUpdate);
  ApplyAxisHardware(l.axisUpdate);
  // Raised only while the library is open. With no cycle to clear it, a raised request would make
  // the next call time out in the poll above.
  if (l.systemOpen.Load() == kOpen) l.axisUpdateReq.Store(kRaised);
  // The reset below reloads each group's geometry from the planner's copy.
  if (l.systemOpen.Load() == kOpen && !PlannerTakesMachineParams()) return QMX_TIMEOUT;
  const std::int32_t r = ResetMotion();
  // Numbering starts again from 0 for every group, whatever ResetMotion answered.
  for (auto& g : l.group) g.nextCommandIndex = 0;
  return r;
}
}  // namespace

PELMOR_API QMX_RESULT QMX_UpdateMachParam(void) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT { return UpdateMachParam(); });
}

// Does exactly the same work as QMX_UpdateMachParam.
PELMOR_API QMX_RESULT QMX_UpdateParam(void) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT { return UpdateMachParam(); });
}
