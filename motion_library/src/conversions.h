#pragma once
// Unit conversions of the axis records. Pulses per machine unit come from one
// helper so that every part of the library scales with the same bits.
#include <cmath>
#include <cstdint>
#include <limits>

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

// A product of a length and a pulses-per-unit factor within this much of a
// whole number of pulses is that number: the product of 1.005 and 1000 is
// 1004.9999999999999 in binary floating point, yet the caller asked for 1005.
inline constexpr double kWholePulseTolerance = 1e-6;
// The pulses a product of units and pulses per unit stands for: the whole
// number it lies within the tolerance of, else the product itself. Every
// conversion of lengths to pulses goes through it. Inline: the cycle scales
// every axis with it.
inline double WholePulses(double product) {
  const double whole = std::nearbyint(product);
  return std::fabs(product - whole) <= kWholePulseTolerance ? whole : product;
}
// WholePulses truncated toward zero and saturated to the i32 range; NaN gives 0.
std::int32_t PulsesOfProduct(double product);
// The product is a pulse count an i32 holds (after WholePulses); false for NaN
// and infinities.
bool PulsesRepresentable(double product);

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
// Saturating conversion of a real number to i32, truncated toward zero.
inline std::int32_t SaturateToI32(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

// The circle through three points: 1 and the centre, or 0 when they are collinear.
int CircumCentre(const double p0[3], const double p1[3], const double p2[3], double centre[3], double normal[3]);

}  // namespace qmx
