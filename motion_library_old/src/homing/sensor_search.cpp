/*
 * Moves one axis toward its reference, one call per cycle. Cycle takes the ramp's pulses first,
 * then lets the inputs change the state or the ramp, and advances the ramp last, so a decision
 * normally shapes the next cycle's pulses; an immediate stop also cancels the current ones. Reset
 * must come before FirstPoll, and FirstPoll before the first Cycle. Modes 0-2 use the short path
 * in LowModeCycle; the others use StateStep, which does not run while the ramp decelerates.
 */
#include "sensor_search.h"


namespace pelmor::homing {

bool SensorSearch::Mode(std::initializer_list<std::uint16_t> modes) const {
  for (std::uint16_t m : modes)
    if (m == mode_) return true;
  return false;
}

void SensorSearch::Reset(std::uint16_t mode, std::int8_t findDir, double leaveStep) {
  mode_ = mode;
  findDir_ = findDir < 0 ? -1 : 1;
  leaveStep_ = leaveStep;
  state = SearchState::Searching;
  limitMet_ = false;
  ramp.fast = true;
  ramp.decRamp = false;
  ramp.Restart(findDir_);
}

void SensorSearch::FirstPoll(bool sensorOn) {
  // Modes 0 and 1 on their sensor end the search at once (the ramp is at rest).
  if (sensorOn && !LowMode()) state = SearchState::StartedOnSensor;
}

std::int32_t SensorSearch::LowModeCycle(const AxisInputs& in, std::uint8_t& actions) {
  std::int32_t pulses = 0;
  if (ramp.phase == RampPhase::Accelerating) {
    pulses = ramp.AcceleratingPulses();
    // The sensor first: one wired at the switch is still found.
    const int travel = in.reversed ? -ramp.moveDir() : ramp.moveDir();
    // With reversed pulses a moveDir of +1 gives travel -1, so limitMinus is checked. The switch
    // behind is ignored, which lets an axis start on it and move away.
    if (mode_ == 2 ? in.latchDone : in.sensorOn) {
      ramp.StartDecel();
    } else if (travel > 0 ? in.limitPlus : in.limitMinus) {
      StopNow(actions, pulses);
      state = SearchState::Frozen;
      limitMet_ = true;
      return 0;
    }
  } else {
    // Once the ramp slows, sensor and limits are no longer read; Finished() only waits for it to
    // stop.
    pulses = ramp.DeceleratingPulses(false);
  }
  ramp.StepUpdate(false, leaveStep_);
  return pulses;
}

// A stop at once sends nothing more this cycle.
void SensorSearch::StopNow(std::uint8_t& actions, std::int32_t& pulses) {
  actions |= kEraseQueue;
  ramp.StopNow();
  pulses = 0;
}

std::int32_t SensorSearch::Cycle(const AxisInputs& in, std::uint8_t& actions) {
  actions = 0;
  if (state == SearchState::Done || state == SearchState::Frozen) return 0;
  if (LowMode()) return LowModeCycle(in, actions);
  // Read before StateStep clears `fast`, so mode 5 passes true only from the cycle after it meets
  // its sensor.
  const bool slowToLeave = mode_ == 5 && !ramp.fast;
  std::int32_t pulses = 0;
  if (ramp.phase != RampPhase::Decelerating) {
    pulses = ramp.AcceleratingPulses();
    // Set ahead of StateStep, so a limit met while Searching is handled in this same cycle.
    if (state == SearchState::Searching && (in.limitPlus || in.limitMinus)) state = SearchState::AtLimit;
    StateStep(in, actions, pulses);
  } else {
    pulses = ramp.DeceleratingPulses(slowToLeave);
    // Mode 5 arms its index as it starts to slow, when StateStep is skipped, so the latch has to
    // be watched here too.
    if (state == SearchState::WaitingForIndex) {
      actions |= kAcceptIndex;
      if (mode_ == 5 && in.latchDone) {
        actions |= kDisableIndex;
        StopNow(actions, pulses);
        state = SearchState::Found;
      }
    }
  }
  if (state != SearchState::Frozen) ramp.StepUpdate(slowToLeave, leaveStep_);
  return pulses;
}

void SensorSearch::StateStep(const AxisInputs& in, std::uint8_t& actions, std::int32_t& pulses) {
  // Taken before any Reverse() below: limitAhead keeps meaning the switch the axis ran into, even
  // after the turn.
  const int dir = ramp.moveDir();
  const bool limitAhead = dir > 0 ? in.limitPlus : in.limitMinus;
  const bool limitBehind = dir > 0 ? in.limitMinus : in.limitPlus;
  const bool stopped = ramp.phase == RampPhase::Stopped;
  switch (state) {
    case SearchState::StartedOnSensor:
      if (in.limitPlus || in.limitMinus) state = SearchState::AtLimit;
      break;
    case SearchState::AtLimit:
      // Mode 16 ramps down at the switch, so its queued pulses must still go out.
      if (mode_ != 16) actions |= kEraseQueue;
      // Tested before the modes, so both switches on also freezes the axis. limitMet_ stays false:
      // the run does not fail, but its order step never finishes.
      if (limitBehind) {
        StopNow(actions, pulses);
        state = SearchState::Frozen;
      } else if (mode_ == 9) {
        StopNow(actions, pulses);
        state = SearchState::Found;
      } else if (Mode({10, 11, 15})) {
        if (limitAhead && mode_ == 10) ramp.fast = false;
        ramp.Reverse();
        state = limitAhead ? SearchState::LeavingLimits : SearchState::ApproachingFromBeyond;
      } else if (mode_ == 16) {
        if (limitAhead) {
          ramp.StartDecel();
          state = SearchState::RampingDownAtLimit;
        }
      } else {
        // With findDir +1 the axis turns at the plus limit, crosses the sensor downward, stops
        // below it and searches upward again, so the sensor is met from the usual side.
        ramp.Reverse();
        state = SearchState::ApproachingFromBeyond;
      }
      break;
    case SearchState::RampingDownAtLimit:
      if (stopped) {
        ramp.fast = false;
        ramp.Reverse();
        state = SearchState::LeavingLimits;
      }
      break;
    case SearchState::LeavingLimits:
      if (!in.limitPlus && !in.limitMinus) {
        if (mode_ == 16) {
          StopNow(actions, pulses);
          state = SearchState::Found;
        } else {
          // Armed only after both switches are clear, so an earlier index pulse cannot be taken as
          // the reference.
          actions |= kArmIndex;
          state = SearchState::WaitingForIndex;
        }
      }
      break;
    case SearchState::ApproachingFromBeyond:
      if (in.sensorOn) state = SearchState::OnSensorFromBeyond;
      break;
    case SearchState::OnSensorFromBeyond:
      if (!in.sensorOn) {
        ramp.StartDecel();
        state = SearchState::StoppingPastSensor;
      }
      break;
    case SearchState::StoppingPastSensor:
      if (stopped) {
        ramp.fast = true;
        ramp.Restart(findDir_);
        state = SearchState::Searching;
      }
      break;
    case SearchState::Searching:
      // Modes 9, 10, 11, 15 and 16 match no branch below and run on to a limit.
      if (!in.sensorOn) break;
      actions |= kAcceptIndex | kRestartIndexCount;
      if (mode_ == 3) {
        ramp.StartDecel();
        // Found while still moving; Finished() also requires the ramp to have stopped.
        state = SearchState::Found;
      } else if (Mode({4, 7, 8, 12, 14})) {
        ramp.StartDecel();
        state = SearchState::StoppingOnSensor;
      } else if (mode_ == 5) {
        ramp.fast = false;
        ramp.StartDecel();
        actions |= kArmIndex;
        state = SearchState::WaitingForIndex;
      } else if (Mode({6, 13})) {
        actions |= kArmIndex;
        state = SearchState::WaitingForIndex;
      }
      break;
    case SearchState::StoppingOnSensor:
      if (stopped) {
        if (Mode({4, 7, 12})) ramp.fast = false;
        ramp.Reverse();
        state = SearchState::BackingOff;
      }
      break;
    case SearchState::BackingOff:
      if (in.sensorOn) break;
      if (Mode({7, 8, 14})) {
        actions |= kArmIndex;
        state = SearchState::WaitingForIndex;
      } else if (mode_ == 12) {
        StopNow(actions, pulses);
        state = SearchState::Found;
      } else {
        // Only mode 4 gets here: it stops clear of the sensor, then returns and stops at once on
        // its edge.
        ramp.StartDecel();
        state = SearchState::StoppingOffSensor;
      }
      break;
    case SearchState::StoppingOffSensor:
      if (stopped) {
        ramp.Restart(findDir_);
        state = SearchState::Returning;
      }
      break;
    case SearchState::Returning:
      if (in.sensorOn) {
        StopNow(actions, pulses);
        state = SearchState::Found;
      }
      break;
    case SearchState::WaitingForIndex:
      actions |= kAcceptIndex;
      if (!in.latchDone) break;
      actions |= kDisableIndex;
      // These modes overrun the index while slowing. For 13, 14 and 15 the run subtracts that
      // travel: offset 100 with 40 past the index leaves a move of 60.
      if (Mode({6, 8, 11, 13, 14, 15})) {
        ramp.StartDecel();
        state = SearchState::Found;
      } else if (Mode({7, 10})) {
        StopNow(actions, pulses);
        state = SearchState::Found;
      }
      break;
    case SearchState::Found:
    case SearchState::Done:
    case SearchState::Frozen:
      break;
  }
}

}  // namespace pelmor::homing
