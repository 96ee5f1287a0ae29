// The spindle: one axis slot of a group turning at a commanded speed, with
// ramps, beside the group's other commands; and the dwell.
#include <cmath>

#include "control_steps.h"

namespace pelmor::planner {
namespace {

void SetSpindleRamp(PLANNER_GROUP& g) {
  SPINDLE_STATE& s = g.Spindle;
  s.dfElapsed = 0.0;
  s.dfUpTime = g.nSpindleAccSteps * g.Geo.dfPeriod;
  s.dfDownTime = g.nSpindleDecSteps * g.Geo.dfPeriod;
  s.dfRate = (s.dfToSpeed - s.dfFromSpeed) / (s.dfUpTime * 0.001);
  s.nAtSpeedSteps = s.nAtSpeedSent = 0;
}

// One cycle of a ramp: pulses of the ramp's position since its start, so a
// ramp's pulses add up to the truncated position at its end.
void RampCycle(PLANNER_GROUP& g, int axis) {
  SPINDLE_STATE& s = g.Spindle;
  const double before = s.dfRampPos;
  s.dfElapsed += g.Geo.dfPeriod;
  const double e = s.dfElapsed * 0.001;
  s.dfRampPos = std::trunc((s.dfFromSpeed + s.dfRate * e * 0.5) * g.Geo.dfScale[axis] * e);
  s.nPulses = static_cast<std::int32_t>(s.dfRampPos - before);
}

}  // namespace

void ResetSpindle(PLANNER_GROUP& g) {
  g.Spindle = SPINDLE_STATE{};
  g.Spindle.bIdle = 1;
  g.Spindle.cDirection = 1;
  g.nSpindleWait = 0;
}

void SpindleSpeedStep(PLANNER_GROUP& g, const QUEUED_COMMAND& command) {
  SPINDLE_STATE& s = g.Spindle;
  if (command.dfSpeed == s.dfToSpeed) return;
  s.dfFromSpeed = s.dfToSpeed;
  s.dfToSpeed = command.dfSpeed;
  SetSpindleRamp(g);
}

void SpindleRunStep(PLANNER_GROUP& g, std::int8_t direction) {
  g.Spindle.bRunning = 1;
  g.Spindle.bIdle = 0;
  g.Spindle.cDirection = direction;
}

void SpindleStopStep(PLANNER_GROUP& g) {
  SPINDLE_STATE& s = g.Spindle;
  s.bRunning = 0;
  s.dfToSpeed = 0.0;
  SetSpindleRamp(g);
  s.dfRate = (0.0 - s.dfFromSpeed) / (s.dfDownTime * 0.001);
}

void SpindleCycle(PLANNER_GROUP& g) {
  SPINDLE_STATE& s = g.Spindle;
  const int axis = g.Geo.nSpindleAxis;
  g.Out.flag = 1;
  if (s.bIdle == 1) {
    s.nPulses = 0;
    g.Out.flag = 0;
    return;
  }
  if (s.bRunning == 1) {
    if (s.dfElapsed < s.dfUpTime) {
      g.nSpindleWait = 1;
      RampCycle(g, axis);
      if (s.dfElapsed >= s.dfUpTime) {
        s.dfRampPos = 0.0;
        g.nSpindleWait = 0;
      }
    } else {
      // At speed the fraction of a pulse is carried: n steps send
      // trunc(n x k x T x S / 1000) in all, and a slow spindle still turns.
      s.dfFromSpeed = s.dfToSpeed;
      ++s.nAtSpeedSteps;
      const double total = std::trunc(static_cast<double>(s.nAtSpeedSteps) * g.Geo.dfScale[axis] *
                                      g.Geo.dfPeriod * s.dfFromSpeed * 0.001);
      s.nPulses = static_cast<std::int32_t>(static_cast<std::int64_t>(total) - s.nAtSpeedSent);
      s.nAtSpeedSent = static_cast<std::int64_t>(total);
    }
  } else if (s.dfElapsed < s.dfDownTime) {
    RampCycle(g, axis);
    if (s.dfElapsed >= s.dfDownTime) {
      s.bIdle = 1;
      s.dfRampPos = 0.0;
      s.dfFromSpeed = 0.0;
      g.Out.flag = 0;
    }
  } else {
    s.nPulses = 0;
  }
  g.nPulsesReady = 1;
  s.nPulses *= s.cDirection;
  g.Out.pulses[axis] = s.nPulses;
  g.nCmdPulses[axis] += s.nPulses;
}

DwellAnswer DwellStep(PLANNER_GROUP& g, const QUEUED_COMMAND& command) {
  g.dfDwellCount += 1.0;
  if (command.dfSpeed <= g.dfDwellCount) {
    g.nFetchNext = 1;
    g.dfDwellCount = 0.0;
    return DwellAnswer::Over;
  }
  return DwellAnswer::Waiting;
}

}  // namespace pelmor::planner
