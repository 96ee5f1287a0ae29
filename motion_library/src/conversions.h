#pragma once
// Unit conversions of the axis records. Pulses per machine unit come from one
// helper so that every part of the library scales with the same bits.
#include <cstdint>

#include "motion_common/unit_arithmetic.h"
#include "records.h"

namespace qmx {

// dwPPR x dfGearRatio / dfPitch.
double PulsesPerUnit(const MACH_PARAM& record);
// The axis's top speed in machine units per second: wRPM x dfPitch / (dfGearRatio x 60).
double AxisMaxSpeed(const MACH_PARAM& record);
// -1 when the record reverses the axis (wDirection 1), else +1.
int DirectionSign(const MACH_PARAM& record);
// The fields a conversion divides by are usable: dwPPR and wRPM not 0, pitch and
// gear ratio positive and finite.
bool RecordScalable(const MACH_PARAM& record);

// Whole-pulse rounding and the i32 range are the shared arithmetic both
// builds use (see unit_arithmetic.h): every conversion of lengths to pulses
// goes through WholePulses.
using motion_common::kWholePulseTolerance;
using motion_common::PulsesOfProduct;
using motion_common::PulsesRepresentable;
using motion_common::SaturateToI32;
using motion_common::WholePulses;

// value (user units, or machine units with raw) to pulses with the axis sign,
// truncated toward zero and saturated to the i32 range; NaN gives 0.
std::int32_t UnitsToPulses(int group, int axis, double value, bool raw);
// The same, false when the axis is not mapped or the value is not finite.
bool UnitsToPulsesChecked(int group, int axis, double value, bool raw, std::int32_t* pulses);
// pulses with the axis sign to user units (machine units with raw).
double PulsesToUnits(int group, int axis, double pulses, bool raw);
// The same in machine units, by the copies taken when the system opened or its
// records were last applied: the cycle's own conversions, which must not read
// the records while a caller writes them.
std::int32_t MachineToPulses(int group, int axis, double machineUnits);
double PulsesToMachine(int group, int axis, double pulses);

// The circle through three points: 1 and the centre, or 0 when they are collinear.
int CircumCentre(const double p0[3], const double p1[3], const double p2[3], double centre[3], double normal[3]);

}  // namespace qmx
