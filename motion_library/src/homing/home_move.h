#pragma once
// The home move of one channel: a planned number of pulses sent at a constant
// raw speed of about F / 2 per cycle, smoothed by a moving average over the
// channel's acceleration length, so that the output ramps up and down and
// still sums exactly to the plan.
#include <cstdint>

#include "homing/homing_arithmetic.h"

namespace qmx::homing {

class HomeMove {
 public:
  // Everything back to a move that still has to be planned.
  void Reset();
  // Plans `pulses` at find speed `findPulses` per cycle. A find speed below
  // one pulse per cycle plans as one pulse per cycle.
  void Plan(std::int64_t pulses, double findPulses);
  // Next raw output of the constant-speed plan.
  std::int32_t Raw();
  // Next smoothed output over `length` cycles (1..1000) of raw outputs.
  std::int32_t Smooth(int length);

  bool PlanPending() const { return planPending_; }
  bool Finished() const { return finished_; }
  std::int64_t Cycles() const { return divider_; }
  std::int64_t Step() const { return step_; }
  std::int64_t RawTotal() const { return rawTotal_; }
  std::int64_t SmoothedTotal() const { return smoothedTotal_; }

 private:
  bool planPending_ = true;
  std::int64_t cyclesLeft_ = 0;
  std::int64_t step_ = 0;
  std::int64_t remainder_ = 0;
  std::int64_t divider_ = 0;
  std::int64_t accumulator_ = 0;
  std::int64_t rawOutput_ = 0;
  std::int64_t rawTotal_ = 0;
  bool rawDone_ = false;
  bool rawZero_ = false;
  std::int64_t ring_[kRampTableSize]{};
  int ringIndex_ = 0;
  std::int64_t ringSum_ = 0;
  std::int64_t ringRemainder_ = 0;
  std::int64_t smoothedTotal_ = 0;
  bool finished_ = true;
};

}  // namespace qmx::homing
