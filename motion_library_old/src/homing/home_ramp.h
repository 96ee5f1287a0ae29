#pragma once
// One axis's homing motion: linear ramps read one table entry per cycle at
// the find speed (searching) or the leave speed (leaving a sensor or a limit,
// creeping to an index). The tables are built once per run; each cycle only
// reads an entry.
#include <cstdint>

#include "homing_arithmetic.h"

namespace pelmor::homing {

enum class RampPhase : std::uint8_t { Accelerating = 1, Decelerating = 2, Stopped = 3 };

class HomeRamp {
 public:
  // Builds the four tables for this run from the working lengths and speeds.
  void BuildTables(std::uint16_t accSteps, std::uint16_t decSteps, double findStep, double leaveStep);
  // A search from rest in `dir` (+1 / -1).
  void Restart(std::int8_t dir);
  void Reverse() { Restart(static_cast<std::int8_t>(-moveDir_)); }

  // This cycle's pulses while accelerating or holding speed.
  std::int32_t AcceleratingPulses();
  // This cycle's pulses while ramping down; at step 0 the axis has stopped.
  // `slowToLeave`: ramping from the find speed down to the leave speed.
  std::int32_t DeceleratingPulses(bool slowToLeave);
  // Begins the ramp down: from full speed through the deceleration table,
  // otherwise back down the acceleration table from where the axis is.
  void StartDecel();
  // Stops at once (the caller empties the card's queue of the axis).
  void StopNow();
  // Advances the ramp after the cycle's state logic. `holdLeaveSpeed`: stop
  // slowing once the last pulses are at the leave speed.
  void StepUpdate(bool holdLeaveSpeed, double leaveStep);

  RampPhase phase = RampPhase::Accelerating;
  std::uint16_t step = 0;
  bool fast = true;  // the find speed tables, else the leave speed tables
  bool decRamp = false;
  std::int32_t lastPulses = 0;
  std::int8_t moveDir() const { return moveDir_; }

 private:
  std::int8_t moveDir_ = 1;
  std::uint16_t accSteps_ = kDefaultRamp, decSteps_ = kDefaultRamp;
  std::int32_t findAcc_[kRampTableSize]{}, findDec_[kRampTableSize]{};
  std::int32_t leaveAcc_[kRampTableSize]{}, leaveDec_[kRampTableSize]{};
};

}  // namespace pelmor::homing
