#pragma once
// One homing run of the axes of one card, home modes 3-16: order step by
// order step each axis searches its reference (SensorSearch); then, all
// together, a settle of 130 cycles that measures the travel past the index,
// the offset moves, an end count of 130 cycles, and the counters zeroed.
// Axes of modes 0-2 then leave their sensor (Leave) and mode 0 creeps to its
// index (Index), all together, before the settle.
#include <cstdint>

#include "homing_arithmetic.h"
#include "sensor_search.h"

namespace pelmor::homing {

// What the run does to the card; the engine implements it on the driver.
class HomingPort {
 public:
  virtual AxisInputs Inputs(int axis) = 0;
  virtual void Act(int axis, std::uint8_t actions) = 0;
  // Encoder travel since the index was latched.
  virtual std::int32_t IndexTravel(int axis) = 0;
  virtual void Send(int axis, std::int32_t pulses) = 0;
  virtual void ClearCounter(int axis) = 0;

 protected:
  ~HomingPort() = default;
};

struct HomeAxisSetup {
  std::uint16_t mode = 3;
  std::int8_t findDir = 1;
  std::uint8_t order = kNotHomed;
  std::uint16_t accSteps = kDefaultRamp, decSteps = kDefaultRamp;  // working lengths
  double findStep = 1.0, leaveStep = 1.0;  // pulses per cycle
  std::int32_t offset = 0;                 // pulses
  std::int8_t leaveDir = -1;               // modes 0-2: leaving the sensor, creeping to the index
};

// Failed: a mode 0-2 search met its limit switch; nothing more is sent and
// no counter is zeroed.
enum class RunStage : std::uint8_t { Search, Leave, Index, Settle, Offset, EndCount, Finished, Failed };

class HomingRun {
 public:
  static constexpr int kSettleCycles = 130;
  // False, and nothing started, when an ordered axis has a mode above 16.
  bool Start(const HomeAxisSetup (&axes)[kHomeAxes]);
  // One cycle; true once the run has finished (counters zeroed) or failed.
  bool Cycle(HomingPort& port);
  // Ends the run at once where the axes are (an abort): nothing more is sent.
  void Abort() { stage_ = RunStage::Finished; }
  RunStage stage() const { return stage_; }
  const SensorSearch& search(int axis) const { return search_[axis]; }

 private:
  void SearchCycle(HomingPort& port, std::int32_t (&pulses)[kHomeAxes]);
  void OffsetCycle(std::int32_t (&pulses)[kHomeAxes]);
  void LeaveCycle(HomingPort& port, std::int32_t (&pulses)[kHomeAxes]);
  void IndexCycle(HomingPort& port, std::int32_t (&pulses)[kHomeAxes]);
  void ArmStep(HomingPort& port);
  bool Low(int axis) const { return axes_[axis].order != kNotHomed && axes_[axis].mode <= 2; }
  std::int32_t Creep(int axis) const;

  HomeAxisSetup axes_[kHomeAxes]{};
  SensorSearch search_[kHomeAxes];
  OffsetMove offset_[kHomeAxes];
  std::int32_t indexTravel_[kHomeAxes]{};
  OrderTable order_{};
  std::int32_t step_ = 0;
  bool firstPoll_ = true;
  std::int32_t armedStep_ = -1;
  bool leavePending_[kHomeAxes]{};
  bool anyLow_ = false;
  RunStage stage_ = RunStage::Finished;
  std::int32_t count_ = 0;
};

}  // namespace pelmor::homing
