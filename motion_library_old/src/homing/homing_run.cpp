#include "homing_run.h"

namespace pelmor::homing {
namespace {
bool IndexReferenced(std::uint16_t mode) { return mode == 0 || mode == 2 || mode == 13 || mode == 14 || mode == 15; }
}  // namespace

bool HomingRun::Start(const HomeAxisSetup (&axes)[kHomeAxes]) {
  std::uint8_t order[kHomeAxes];
  for (int i = 0; i < kHomeAxes; ++i) {
    order[i] = axes[i].order;
    if (order[i] != kNotHomed && axes[i].mode > 16) return false;
  }
  for (int i = 0; i < kHomeAxes; ++i) {
    axes_[i] = axes[i];
    // Below one pulse per cycle the leave ramps would send nothing and the
    // modes that search at the leave speed would never finish.
    const double leave = axes[i].leaveStep < 1.0 ? 1.0 : axes[i].leaveStep;
    search_[i].Reset(axes[i].mode, axes[i].findDir, leave);
    search_[i].ramp.BuildTables(axes[i].accSteps, axes[i].decSteps, axes[i].findStep, leave);
    offset_[i].Clear();
    indexTravel_[i] = 0;
  }
  BuildOrderTable(order, order_);
  anyLow_ = false;
  for (int i = 0; i < kHomeAxes; ++i) {
    leavePending_[i] = Low(i);
    anyLow_ = anyLow_ || Low(i);
  }
  armedStep_ = -1;
  step_ = 0;
  firstPoll_ = true;
  count_ = 0;
  stage_ = RunStage::Search;
  return true;
}

void HomingRun::SearchCycle(HomingPort& port, std::int32_t (&pulses)[kHomeAxes]) {
  // The step is finished when every axis of it has stopped on its reference.
  while (step_ < order_.stepCount) {
    const OrderTable::Step& s = order_.step[step_];
    bool finished = true;
    for (int k = 0; k < s.count; ++k) {
      SensorSearch& a = search_[s.axis[k]];
      if (a.Finished()) a.state = SearchState::Done;
      finished = finished && a.state == SearchState::Done;
    }
    if (!finished) break;
    ++step_;
  }
  if (firstPoll_) {
    for (int i = 0; i < kHomeAxes; ++i)
      if (axes_[i].order != kNotHomed) search_[i].FirstPoll(port.Inputs(i).sensorOn);
    firstPoll_ = false;
  }
  if (step_ >= order_.stepCount) {
    stage_ = anyLow_ ? RunStage::Leave : RunStage::Settle;
    count_ = 1;
    return;
  }
  ArmStep(port);
  const OrderTable::Step& s = order_.step[step_];
  for (int k = 0; k < s.count; ++k) {
    const int axis = s.axis[k];
    std::uint8_t actions = 0;
    pulses[axis] = search_[axis].Cycle(port.Inputs(axis), actions);
    if (actions) port.Act(axis, actions);
    if (search_[axis].LimitMet()) stage_ = RunStage::Failed;
  }
}

// Mode 2 searches for its index: armed as its order step begins.
void HomingRun::ArmStep(HomingPort& port) {
  if (armedStep_ == step_) return;
  armedStep_ = step_;
  const OrderTable::Step& s = order_.step[step_];
  for (int k = 0; k < s.count; ++k)
    if (axes_[s.axis[k]].mode == 2) port.Act(s.axis[k], kArmIndex);
}

// Creep: the leave step, or a tenth of the find step without one; at least 1.
std::int32_t HomingRun::Creep(int axis) const {
  const HomeAxisSetup& a = axes_[axis];
  const auto c = static_cast<std::int32_t>(a.leaveStep != 0.0 ? a.leaveStep : 0.1 * a.findStep);
  return c > 0 ? c : 1;
}

// Modes 0 and 1 creep off their sensor and stop at once; mode 0 then arms its index.
void HomingRun::LeaveCycle(HomingPort& port, std::int32_t (&pulses)[kHomeAxes]) {
  bool creeping = false;
  for (int i = 0; i < kHomeAxes; ++i) {
    if (!leavePending_[i]) continue;
    if (axes_[i].mode != 2 && port.Inputs(i).sensorOn) {
      pulses[i] = Creep(i) * axes_[i].leaveDir;
      creeping = true;
      continue;
    }
    leavePending_[i] = false;
    if (axes_[i].mode == 1) port.Act(i, kEraseQueue);
    if (axes_[i].mode == 0) port.Act(i, kArmIndex);
  }
  if (!creeping) stage_ = RunStage::Index;
}

// Mode 0 creeps in the leave direction to its index and stops at once.
void HomingRun::IndexCycle(HomingPort& port, std::int32_t (&pulses)[kHomeAxes]) {
  bool waiting = false;
  for (int i = 0; i < kHomeAxes; ++i) {
    if (!Low(i) || search_[i].state == SearchState::Found) continue;
    if (axes_[i].mode == 0 && !port.Inputs(i).latchDone) {
      pulses[i] = Creep(i) * axes_[i].leaveDir;
      waiting = true;
      continue;
    }
    if (axes_[i].mode != 1) port.Act(i, kDisableIndex);
    search_[i].state = SearchState::Found;  // latched, or no index to wait for
  }
  if (!waiting) {
    stage_ = RunStage::Settle;
    count_ = 1;
  }
}

void HomingRun::OffsetCycle(std::int32_t (&pulses)[kHomeAxes]) {
  bool done = true;
  for (int i = 0; i < kHomeAxes; ++i) {
    if (axes_[i].order == kNotHomed) continue;
    const std::int32_t d = axes_[i].offset - indexTravel_[i];
    if (d == 0) continue;
    if (count_ == 0) offset_[i].SetUp(d, axes_[i].findStep);
    pulses[i] = offset_[i].Step(axes_[i].accSteps);
    done = done && offset_[i].Done();
  }
  count_ = 1;  // the moves are set up
  if (done) {
    stage_ = RunStage::EndCount;
    count_ = 2;
  }
}

bool HomingRun::Cycle(HomingPort& port) {
  std::int32_t pulses[kHomeAxes]{};
  switch (stage_) {
    case RunStage::Search:
      SearchCycle(port, pulses);
      break;
    case RunStage::Leave:
      LeaveCycle(port, pulses);
      break;
    case RunStage::Index:
      IndexCycle(port, pulses);
      break;
    case RunStage::Settle:
      // Nothing is sent while the axes settle; then the travel past the index.
      if (++count_ < kSettleCycles) return false;
      for (int i = 0; i < kHomeAxes; ++i)
        indexTravel_[i] = axes_[i].order != kNotHomed && IndexReferenced(axes_[i].mode) ? port.IndexTravel(i) : 0;
      stage_ = RunStage::Offset;
      count_ = 0;
      return false;
    case RunStage::Offset:
      OffsetCycle(pulses);
      break;
    case RunStage::EndCount:
      if (++count_ < kSettleCycles) break;
      for (int i = 0; i < kHomeAxes; ++i)
        if (axes_[i].order != kNotHomed) port.ClearCounter(i);
      stage_ = RunStage::Finished;
      return true;
    case RunStage::Finished:
    case RunStage::Failed:
      return true;
  }
  if (stage_ == RunStage::Failed) return true;
  for (int i = 0; i < kHomeAxes; ++i)
    if (axes_[i].order != kNotHomed && search_[i].state != SearchState::Frozen) port.Send(i, pulses[i]);
  return false;
}

}  // namespace pelmor::homing
