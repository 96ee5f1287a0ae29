#pragma once
// The arithmetic of a homing run: ramp tables, ramp lengths and find steps
// as the engine uses them, the order steps, and the home offset move. Pure
// and allocation-free, so that every number a run sends can be checked by hand.
#include <cstdint>

#include "motion_common/motion_records.h"

namespace pelmor::homing {

inline constexpr int kHomeAxes = 6;
inline constexpr int kRampTableSize = 1005;  // lengths up to 1004
inline constexpr std::uint16_t kLongestRamp = 1000;
inline constexpr std::uint16_t kDefaultRamp = 50;
inline constexpr std::uint8_t kNotHomed = 255;

// table[k] = speed x k / length truncated toward zero, k = 0 .. length:
// one entry per cycle from rest to `speed` pulses per cycle.
void FillRampTable(std::int32_t* table, int length, double speed);

// A ramp length as set, as the engine works with it: 0 is 50, above 1000 is 1000.
std::uint16_t WorkingRampLength(std::uint16_t set);

// A find speed in pulses per cycle and the ramp lengths it implies: below one
// pulse per cycle it is raised to one with one-cycle ramps; below ten the
// ramps are as many cycles as whole pulses per cycle.
struct FindStep {
  double step;
  std::uint16_t accSteps, decSteps;
};
FindStep LimitFindStep(FindStep set);

// Turns per second per wRPM that cap a find speed (the motor's top rate)
// and a leave speed (four fifths of it).
inline constexpr double kFindRateCap = 0.016666666666666666;
inline constexpr double kLeaveRateCap = 0.013333333333333334;
// A speed in user units per second as pulses per cycle of `periodMs`, its
// turn rate cut to wRPM x `rateCap`.
double SpeedStep(double speed, const MACH_PARAM& record, double periodMs, double rateCap);
// The record's home offset in pulses, truncated toward zero.
std::int32_t OffsetPulses(const MACH_PARAM& record);

// The axes of each order step, in axis order. A gap in the orders is an
// empty step; the table ends with the step at which every ordered axis is placed.
struct OrderTable {
  struct Step {
    std::int32_t count;
    std::int32_t axis[kHomeAxes];
  };
  Step step[kHomeAxes];
  std::int32_t stepCount;
  std::int32_t orderedCount;
};
// Orders are 0-5 or kNotHomed (the exports refuse anything else).
void BuildOrderTable(const std::uint8_t (&order)[kHomeAxes], OrderTable& table);

// The move from the reference to the home offset: `distance` pulses spread
// evenly over about 2 x distance / find step cycles, then smoothed by a
// moving sum over the acceleration length, which gives it ramps of that many
// cycles and emits exactly `distance` pulses.
class OffsetMove {
 public:
  void Clear();
  void SetUp(std::int32_t distance, double findStep);
  // This cycle's pulses for an acceleration length of `window` cycles.
  std::int32_t Step(std::uint16_t window);
  bool Done() const { return done_; }

 private:
  void Spread();
  std::int32_t Smooth(std::uint16_t window);

  std::int32_t base_ = 0, remainder_ = 0, cycles_ = 0, cyclesTotal_ = 0, accum_ = 0, pulse_ = 0;
  std::int64_t generated_ = 0, emitted_ = 0;
  bool generatedAll_ = false, idle_ = true, done_ = true;
  std::int32_t window_[kRampTableSize]{};
  std::int32_t sum_ = 0, carry_ = 0, index_ = 0;
};

}  // namespace pelmor::homing
