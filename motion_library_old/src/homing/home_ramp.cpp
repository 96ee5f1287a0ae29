#include "home_ramp.h"

#include <cstdlib>

namespace pelmor::homing {
namespace {
std::uint16_t TableLength(std::uint16_t n) {
  if (n < 1) return 1;
  return n >= kRampTableSize ? kRampTableSize - 1 : n;
}
}  // namespace

void HomeRamp::BuildTables(std::uint16_t accSteps, std::uint16_t decSteps, double findStep, double leaveStep) {
  accSteps_ = TableLength(accSteps);
  decSteps_ = TableLength(decSteps);
  FillRampTable(findAcc_, accSteps_, findStep);
  FillRampTable(leaveAcc_, accSteps_, leaveStep);
  FillRampTable(findDec_, decSteps_, findStep);
  FillRampTable(leaveDec_, decSteps_, leaveStep);
}

void HomeRamp::Restart(std::int8_t dir) {
  moveDir_ = dir < 0 ? -1 : 1;
  step = 0;
  phase = RampPhase::Accelerating;
}

std::int32_t HomeRamp::AcceleratingPulses() {
  const std::uint16_t k = step < accSteps_ ? step : accSteps_;
  lastPulses = (fast ? findAcc_ : leaveAcc_)[k] * moveDir_;
  return lastPulses;
}

std::int32_t HomeRamp::DeceleratingPulses(bool slowToLeave) {
  // A slow-down to the leave speed starts at the find speed, so it reads
  // the find tables; from full speed, the deceleration table, whose length
  // its step was set to (the acceleration table may be shorter).
  const bool findTables = fast || slowToLeave;
  const std::int32_t* table = decRamp ? (findTables ? findDec_ : leaveDec_) : (findTables ? findAcc_ : leaveAcc_);
  const std::uint16_t limit = decRamp ? decSteps_ : accSteps_;
  lastPulses = table[step < limit ? step : limit] * moveDir_;
  if (step == 0) phase = RampPhase::Stopped;
  return lastPulses;
}

void HomeRamp::StartDecel() {
  phase = RampPhase::Decelerating;
  if (step >= accSteps_) {
    decRamp = true;
    step = decSteps_;
  }
}

void HomeRamp::StopNow() {
  phase = RampPhase::Stopped;
  decRamp = false;
  lastPulses = 0;
}

void HomeRamp::StepUpdate(bool holdLeaveSpeed, double leaveStep) {
  if (phase == RampPhase::Accelerating) {
    if (step < accSteps_) ++step;
    return;
  }
  if (holdLeaveSpeed && !(std::abs(lastPulses) > leaveStep)) return;
  if (step > 0) --step;
  if (step == 0) phase = RampPhase::Stopped;
}

}  // namespace pelmor::homing
