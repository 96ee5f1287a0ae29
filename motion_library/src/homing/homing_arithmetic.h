#pragma once
// The arithmetic of homing: speeds in pulses per cycle, ramp lengths and
// tables, the home offset in pulses and the final correction. Pure functions,
// so that every number a homing run uses can be checked by hand.
#include <cstdint>

#include "records.h"

namespace qmx::homing {

// Ramp tables hold one entry per ramp step, 0..length.
inline constexpr int kRampTableSize = 1005;
inline constexpr std::uint16_t kLongestRamp = 1000;
inline constexpr std::uint16_t kDefaultRamp = 50;

// A homing speed (length units of dfPitch per second) as revolutions per
// second, capped at the motor's wRPM.
double HomingRevsPerSecond(double speed, const MACH_PARAM& record);
// Pulses per interpolation cycle: period (ms) x PPR x revolutions per second x 0.001.
double PulsesPerCycle(double periodMs, std::uint32_t ppr, double revsPerSecond);
// A time in ms as whole cycles, rounded up, at least 1, saturated to 16 bits.
std::uint16_t RampCycles(double ms, double periodMs);
// A staged ramp length as the cycle uses it: 0 becomes 50, above 1000 becomes 1000.
std::uint16_t LiveRampLength(std::uint16_t staged);
// The home offset in pulses, with the pulse sign of wDirection.
std::int32_t HomeOffsetPulses(const MACH_PARAM& record);
// A real pulse count truncated toward zero, saturated to the i32 range.
std::int32_t TruncPulses(double pulses);
// table[k] = trunc(k x leave / length) for k = 0..length (length 1..1000).
void FillRampTable(std::int32_t* table, int length, double leavePulses);

// The final correction of an index-referenced channel that stands `error`
// counts from its home: `entries` FIFO entries of `step` pulses, then one of
// `remainder` when it is not 0; the settle counter starts again at
// `settleCounter`, so that the next check comes when those entries are out.
struct Correction {
  int entries = 0;
  int step = 0;
  std::int32_t remainder = 0;
  int settleCounter = 0;
};
Correction PlanCorrection(std::int64_t error, int threshold);

}  // namespace qmx::homing
