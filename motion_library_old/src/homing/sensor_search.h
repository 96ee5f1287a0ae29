#pragma once
// The search of one axis. Modes 0-2 run to their sensor (0, 1) or index (2)
// and ramp down; the run leaves the sensor and creeps to the index later.
// A mode 0-2 axis that meets the limit ahead of its travel before its sensor
// (mode 2: its index) stops at once and the run cannot end at an origin.
// Home modes 3-16: a state machine over its home
// sensor, its two limit inputs and its index latch, moving on a HomeRamp.
// It reports the card actions the engine makes for it (empty the axis's
// queue, arm or disarm the index) and never talks to the card itself.
#include <cstdint>
#include <initializer_list>

#include "home_ramp.h"

namespace pelmor::homing {

// What the axis sees at the start of a cycle.
struct AxisInputs {
  bool sensorOn = false;
  bool limitPlus = false;
  bool limitMinus = false;
  bool latchDone = false;
  bool reversed = false;  // the axis's pulses are turned round on their way to the card
};

// Card actions of one cycle, as bits.
enum SearchAction : std::uint8_t {
  kEraseQueue = 1,      // erase the axis's queued pulse commands
  kArmIndex = 2,        // enable the index interrupt and its trigger
  kDisableIndex = 4,    // disable the index interrupt
  kAcceptIndex = 8,     // the next index pulse may be counted
  kRestartIndexCount = 16,
};

// States of the search; 4 is never entered.
enum class SearchState : std::uint8_t {
  StartedOnSensor = 0,  // runs to a limit first
  AtLimit = 1,
  RampingDownAtLimit = 2,
  LeavingLimits = 3,
  ApproachingFromBeyond = 5,
  OnSensorFromBeyond = 6,
  StoppingPastSensor = 7,
  Searching = 8,
  StoppingOnSensor = 9,
  BackingOff = 10,
  StoppingOffSensor = 11,
  Returning = 12,
  WaitingForIndex = 13,
  Found = 14,
  Done = 15,
  Frozen = 16,  // a limit against the motion: no more pulses until an abort
};

class SensorSearch {
 public:
  // A new search in `findDir` (+1 / -1) at the find speed.
  void Reset(std::uint16_t mode, std::int8_t findDir, double leaveStep);
  // The first sensor poll of a run: an axis on its sensor first runs to a limit.
  void FirstPoll(bool sensorOn);
  // One cycle of the search: this cycle's pulses; `actions` gets the card actions.
  std::int32_t Cycle(const AxisInputs& in, std::uint8_t& actions);
  // Stopped with its reference found (the order step may go on).
  bool Finished() const {
    return ramp.phase == RampPhase::Stopped &&
           (LowMode() || state == SearchState::Found || state == SearchState::Done);
  }
  // Modes 0-2: the sensor is left and the index reached after the search.
  bool LowMode() const { return mode_ <= 2; }
  // Modes 0-2: the search met its limit switch and was stopped there.
  bool LimitMet() const { return limitMet_; }
  std::uint16_t mode() const { return mode_; }

  HomeRamp ramp;
  SearchState state = SearchState::Searching;

 private:
  std::int32_t LowModeCycle(const AxisInputs& in, std::uint8_t& actions);
  void StateStep(const AxisInputs& in, std::uint8_t& actions, std::int32_t& pulses);
  void StopNow(std::uint8_t& actions, std::int32_t& pulses);
  bool Mode(std::initializer_list<std::uint16_t> modes) const;

  std::uint16_t mode_ = 3;
  std::int8_t findDir_ = 1;
  double leaveStep_ = 1.0;
  bool limitMet_ = false;
};

}  // namespace pelmor::homing
