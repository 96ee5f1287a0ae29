/*
 * Checks and stores the settings of one axis in the library's shared state, and copies them back
 * out. The part setters refuse a bad axis, card or value before they touch the axis's slot in
 * axisRecords, and no driver call is made here. SetMachParam splits a combined record into
 * machine, encoder and homing parts and hands each to its own setter, so both ways in share the
 * same checks. SetHomeConfig puts speeds, times and the index skip into keptHoming, from which
 * SetMachParam later fills them in.
 */
#include "axis_records.h"

#include <cmath>
#include <cstring>

#include "conversions.h"
#include "library_state.h"

namespace qmx {
namespace {

bool InRange(int axis, int card) { return card >= 0 && card < kCards && axis >= 0 && axis < kChannels; }

// Slots run card by card, so axis 2 of card 1 is entry kChannels + 2. Both numbers must have
// passed InRange, since nothing is checked here.
int Slot(int axis, int card) { return card * kChannels + axis; }

// NaN and the infinities pass every range test of the record, yet no length,
// speed or time can be built from them.
bool AllFinite(std::initializer_list<double> values) {
  for (double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

// Written as !(x > 0.0), the tests also refuse NaN, because a comparison with NaN is false.
// Infinity gets past them and is caught by AllFinite at the end. The high limit is at least 0 and
// the low limit at most 0, so position 0 lies within the limits.
bool MacParamValid(const MAC_PARAM& r) {
  if (r.wDirection > 1 || !(r.dfPitch > 0.0) || !(r.dfGearRatio > 0.0) || !(r.dfHighLimit >= 0.0) ||
      !(r.dfLowimit <= 0.0) || !(r.dfHighLimitMargin >= 0.0) || !(r.dfLowLimitMargin >= 0.0) || r.wPulseMode > 3 ||
      r.wCommandMode > 1 || r.wOverTravelUpSensorMode > 2 || r.wOverTravelDownSensorMode > 2)
    return false;
  // Pulses per unit and the axis speed divide by these.
  if (r.dwPPR == 0 || r.wRPM == 0) return false;
  return AllFinite({r.dfPitch, r.dfGearRatio, r.dfHighLimit, r.dfLowimit, r.dfHighLimitMargin, r.dfLowLimitMargin});
}

bool HomeLeaveSpeedMayBeZero(std::uint16_t type) {
  return type == 1 || type == 3 || type == 6 || type == 8 || type == 9 || type == 11;
}

bool HomeParamValid(const HOME_PARAM& r) {
  if (r.wType > 16 || r.nIndexSkip < 0 || r.wPhase0Dir > 1 || r.wSensorMode > 1 || !(r.dfAccTime > 0.0) ||
      !(r.dfDecTime > 0.0) || !(r.dfFindSpeed > 0.0) || !(r.dfLeaveSpeed >= 0.0))
    return false;
  // With a leave speed of 0, type 1 is accepted and type 2 is refused.
  if (r.dfLeaveSpeed == 0.0 && !HomeLeaveSpeedMayBeZero(r.wType)) return false;
  // dfOffset may have either sign, so this is its only check.
  return AllFinite({r.dfAccTime, r.dfDecTime, r.dfFindSpeed, r.dfLeaveSpeed, r.dfOffset});
}

}  // namespace

// Leaves the slot's EncoderConfig and HomeConfig as they are.
std::int32_t SetMacParam(const MAC_PARAM* record, int axis, int card) {
  if (!InRange(axis, card) || !record || !MacParamValid(*record)) return QMX_BAD_ARGUMENT;
  LibraryState& s = State();
  MACH_PARAM& r = s.axisRecords[Slot(axis, card)];
  r.wDirection = record->wDirection;
  r.wRPM = record->wRPM;
  r.dwPPR = record->dwPPR;
  r.dfPitch = record->dfPitch;
  r.dfGearRatio = record->dfGearRatio;
  r.dfHighLimit = record->dfHighLimit;
  r.dfLowimit = record->dfLowimit;
  r.dfHighLimitMargin = record->dfHighLimitMargin;
  r.dfLowLimitMargin = record->dfLowLimitMargin;
  r.wPulseMode = record->wPulseMode;
  r.wPulseWidth = record->wPulseWidth;
  r.wCommandMode = record->wCommandMode;
  r.wOverTravelUpSensorMode = record->wOverTravelUpSensorMode;
  r.wOverTravelDownSensorMode = record->wOverTravelDownSensorMode;
  s.userMark[Slot(axis, card)] = kUserSetMark;
  return QMX_OK;
}

std::int32_t GetMacParam(MAC_PARAM* record, int axis, int card) {
  if (!InRange(axis, card)) return QMX_BAD_ARGUMENT;
  // A null record is no error: once axis and card are in range, the call succeeds with nothing
  // copied.
  if (!record) return QMX_OK;
  const MACH_PARAM& r = State().axisRecords[Slot(axis, card)];
  record->wDirection = r.wDirection;
  record->wRPM = r.wRPM;
  record->dwPPR = r.dwPPR;
  record->dfPitch = r.dfPitch;
  record->dfGearRatio = r.dfGearRatio;
  record->dfHighLimit = r.dfHighLimit;
  record->dfLowimit = r.dfLowimit;
  record->dfHighLimitMargin = r.dfHighLimitMargin;
  record->dfLowLimitMargin = r.dfLowLimitMargin;
  record->wPulseMode = r.wPulseMode;
  record->wPulseWidth = r.wPulseWidth;
  record->wCommandMode = r.wCommandMode;
  record->wOverTravelUpSensorMode = r.wOverTravelUpSensorMode;
  record->wOverTravelDownSensorMode = r.wOverTravelDownSensorMode;
  return QMX_OK;
}

std::int32_t SetEncoderConfig(ENCODER_CONFIG* record, int axis, int card) {
  if (!InRange(axis, card) || !record) return QMX_BAD_ARGUMENT;
  if (record->wType > 3 || record->wAInverse > 1 || record->wBInverse > 1 || record->wCInverse > 1 ||
      record->wABSwap > 1)
    return QMX_BAD_ARGUMENT;
  // Corrected before the store below, so the stored record and the caller's agree; a rate of 3
  // becomes 4 instead of being refused.
  if (record->wInputRate != 1 && record->wInputRate != 2 && record->wInputRate != 4) record->wInputRate = 4;
  State().axisRecords[Slot(axis, card)].EncoderConfig = *record;
  return QMX_OK;
}

std::int32_t SetHomeConfig(const HOME_PARAM* record, int axis, int card) {
  if (!InRange(axis, card) || !record || !HomeParamValid(*record)) return QMX_BAD_ARGUMENT;
  LibraryState& s = State();
  HOME_CONFIG& home = s.axisRecords[Slot(axis, card)].HomeConfig;
  home.wType = record->wType;
  home.wPhase0Dir = record->wPhase0Dir;
  home.wSensorMode = record->wSensorMode;
  home.dfOffset = record->dfOffset;
  KeptHoming& kept = s.keptHoming[Slot(axis, card)];
  // Kept one higher so that 0 can stand for nothing kept: a skip of 2 is stored as 3.
  kept.indexSkipPlusOne.Store(static_cast<std::uint8_t>(record->nIndexSkip + 1));
  kept.findSpeed.Store(record->dfFindSpeed);
  kept.leaveSpeed.Store(record->dfLeaveSpeed);
  kept.accTime.Store(record->dfAccTime);
  kept.decTime.Store(record->dfDecTime);
  return QMX_OK;
}

std::int32_t SetMachParam(const MACH_PARAM* record, int axis, int card) {
  // None of the part setters looks at wPhase1Dir, so it is checked here, before anything is
  // stored.
  if (!record || record->HomeConfig.wPhase1Dir > 1) return QMX_BAD_ARGUMENT;

  MAC_PARAM mac{};
  // The block copy relies on both structs having the same layout up to wPadding0.
  std::memcpy(&mac, record, offsetof(MAC_PARAM, wPadding0));
  mac.wOverTravelUpSensorMode = record->wOverTravelUpSensorMode;
  mac.wOverTravelDownSensorMode = record->wOverTravelDownSensorMode;
  // Comes first because its range check of axis and card also covers the Slot calls further down.
  if (const std::int32_t r = SetMacParam(&mac, axis, card); r != QMX_OK) return r;

  // A local copy, because SetEncoderConfig may rewrite wInputRate and the caller's record is
  // const.
  ENCODER_CONFIG encoder = record->EncoderConfig;
  if (const std::int32_t r = SetEncoderConfig(&encoder, axis, card); r != QMX_OK) return r;

  // The homing values the record does not carry are those kept from the last
  // QMX_SetHomeConfig, or workable defaults for an axis never set up for homing.
  const KeptHoming& kept = State().keptHoming[Slot(axis, card)];
  HOME_PARAM home{};
  home.wType = record->HomeConfig.wType;
  home.wPhase0Dir = record->HomeConfig.wPhase0Dir;
  home.wSensorMode = record->HomeConfig.wSensorMode;
  home.dfOffset = record->HomeConfig.dfOffset;
  // A stored 3 gives back a skip of 2; a stored 0 gives -1, which the next line turns into 0.
  const int skip = static_cast<std::int8_t>(kept.indexSkipPlusOne.Load()) - 1;
  home.nIndexSkip = skip < 0 ? 0 : skip;
  home.dfFindSpeed = kept.findSpeed.Load() > 0.0 ? kept.findSpeed.Load() : 1.0;
  // A kept leave speed of 0 is replaced by the find speed too. With no speed kept, both become
  // 1.0.
  home.dfLeaveSpeed = kept.leaveSpeed.Load() > 0.0 ? kept.leaveSpeed.Load() : home.dfFindSpeed;
  home.dfAccTime = kept.accTime.Load() > 0.0 ? kept.accTime.Load() : 300.0;
  home.dfDecTime = kept.decTime.Load() > 0.0 ? kept.decTime.Load() : 300.0;
  if (const std::int32_t r = SetHomeConfig(&home, axis, card); r != QMX_OK) return r;

  // SetHomeConfig leaves this field alone, so it is written once the rest has been accepted.
  State().axisRecords[Slot(axis, card)].HomeConfig.wPhase1Dir = record->HomeConfig.wPhase1Dir;
  return QMX_OK;
}

std::int32_t GetMachParam(MACH_PARAM* record, int axis, int card) {
  if (!InRange(axis, card)) return QMX_BAD_ARGUMENT;
  if (record) std::memcpy(record, &State().axisRecords[Slot(axis, card)], sizeof(MACH_PARAM));
  return QMX_OK;
}

}  // namespace qmx
