/*
 * Turns homing settings into the whole numbers a run works with. Speeds go from length units to
 * revolutions and then to pulses per cycle, and PlanCorrection splits the remaining error into
 * FIFO entries.
 */
#include "homing/homing_arithmetic.h"

#include <cmath>
#include <cstdlib>

#include "conversions.h"

namespace qmx::homing {

double HomingRevsPerSecond(double speed, const MACH_PARAM& record) {
  // Pitch 10 and gear ratio 2 give 0.2 revolutions per unit, so speed 100 asks for 20 per second;
  // a wRPM of 600 caps that at 10.
  const double perLength = 1.0 / (record.dfPitch / record.dfGearRatio);
  const double cap = record.wRPM * (1.0 / 60.0);
  const double revs = perLength * speed;
  return revs < cap ? revs : cap;
}

double PulsesPerCycle(double periodMs, std::uint32_t ppr, double revsPerSecond) {
  return periodMs * static_cast<double>(ppr) * revsPerSecond * 0.001;
}

std::uint16_t RampCycles(double ms, double periodMs) {
  const double cycles = std::ceil(ms / periodMs);
  // Out-of-range values are caught before the cast, which would be undefined for them.
  if (!(cycles >= 1.0)) return 1;  // also NaN
  if (cycles >= 65535.0) return 65535;
  return static_cast<std::uint16_t>(cycles);
}

std::uint16_t LiveRampLength(std::uint16_t staged) {
  if (staged == 0) return kDefaultRamp;
  return staged > kLongestRamp ? kLongestRamp : staged;
}

std::int32_t HomeOffsetPulses(const MACH_PARAM& record) {
  const double perLength = 1.0 / (record.dfPitch / record.dfGearRatio);
  const double sign = record.wDirection == 0 ? 1.0 : -1.0;
  return PulsesOfProduct(sign * record.HomeConfig.dfOffset * static_cast<double>(record.dwPPR) * perLength);
}

std::int32_t TruncPulses(double pulses) { return SaturateToI32(pulses); }

void FillRampTable(std::int32_t* table, int length, double leavePulses) {
  // Length 4 and leave 10 give 0, 2, 5, 7, 10, so the table needs length + 1 entries.
  for (int k = 0; k <= length; ++k) table[k] = TruncPulses(k * leavePulses / length);
}

Correction PlanCorrection(std::int64_t error, int threshold) {
  Correction c;
  const int sign = error > 0 ? 1 : -1;
  const std::int64_t size = std::llabs(error);
  c.step = 10 * sign;
  // With threshold 50, an error of 700 gives 20 entries and leaves 500, which the next plan can
  // finish.
  if (size > 10LL * threshold) {
    // Far off: bring it within 10 x T entries' reach, then measure again.
    c.entries = size >= 20LL * threshold ? threshold : static_cast<int>((size + 9) / 10 - threshold);
    c.remainder = 0;
  } else {
    c.entries = static_cast<int>(size / 10);
    // The remainder keeps the error's sign: -237 gives 23 entries of -10, then -7.
    c.remainder = static_cast<std::int32_t>(error - 10LL * sign * c.entries);
  }
  // Each entry takes 2 off the count: 237 at threshold 50 gives 2 x 27 - 2 = 52. It cannot go
  // negative, as a remainder occurs only with fewer entries than the threshold.
  c.settleCounter = 2 * (threshold - c.entries) - (c.remainder != 0 ? 2 : 0);
  return c;
}

}  // namespace qmx::homing
