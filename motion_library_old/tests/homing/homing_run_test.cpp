// Whole homing runs of modes 3-16 over one-axis stages: order steps one
// after another, the settle, the offset move less the travel past the
// index, the end count, counters zeroed.
#include <gtest/gtest.h>

#include "homing/homing_run.h"
#include "one_axis_stage.h"

namespace pelmor::homing {
namespace {

using namespace test;

class StagePort final : public HomingPort {
 public:
  AxisInputs Inputs(int axis) override { return stage[axis].In(); }
  void Act(int axis, std::uint8_t actions) override { pending[axis] |= actions; }
  std::int32_t IndexTravel(int axis) override {
    return static_cast<std::int32_t>(stage[axis].pos - stage[axis].latchAt);
  }
  void Send(int axis, std::int32_t pulses) override {
    stage[axis].Apply(pulses, pending[axis]);
    pending[axis] = 0;
    counter[axis] += pulses;
    if (pulses != 0) lastMoveCycle[axis] = cycle;
    if (pulses != 0 && axis == 1 && yStartX < 0) yStartX = stage[0].pos;
  }
  void ClearCounter(int axis) override { counter[axis] = 0; }

  Stage stage[kHomeAxes]{{6000}, {6000}, {6000}, {6000}, {6000}, {6000}};
  std::uint8_t pending[kHomeAxes]{};
  std::int64_t counter[kHomeAxes]{};
  int lastMoveCycle[kHomeAxes]{};
  int cycle = 0;
  std::int64_t yStartX = -1;  // where X stood when Y first moved
};

HomeAxisSetup Axis(std::uint16_t mode, std::uint8_t order, std::int32_t offset) {
  HomeAxisSetup a;
  a.mode = mode;
  a.order = order;
  a.accSteps = a.decSteps = 10;
  a.findStep = 20.0;
  a.leaveStep = 3.0;
  a.offset = offset;
  return a;
}

// Runs to the end; the cycles it took, or -1.
int RunToEnd(HomingRun& run, StagePort& port, int limit = 20000) {
  for (port.cycle = 0; port.cycle < limit; ++port.cycle)
    if (run.Cycle(port)) return port.cycle;
  return -1;
}

TEST(HomingRun, OrderStepsThenOffsetsThenCountersZeroed) {
  static HomingRun run;
  static StagePort port;
  port = StagePort{};
  // X (mode 4) and Z (mode 12) in step 0, Y (mode 13, index referenced) in step 1.
  const HomeAxisSetup axes[kHomeAxes] = {Axis(4, 0, 250), Axis(13, 1, 700), Axis(12, 0, -300),
                                         Axis(3, kNotHomed, 0), Axis(3, kNotHomed, 0), Axis(3, kNotHomed, 0)};
  ASSERT_TRUE(run.Start(axes));
  const int cycles = RunToEnd(run, port);
  ASSERT_GT(cycles, 0);
  EXPECT_EQ(run.stage(), RunStage::Finished);
  // Y moved only after X and Z had stopped on their references.
  EXPECT_GE(port.yStartX, kHomeLow);
  EXPECT_LE(port.yStartX, kHomeLow + 2);
  // X: stopped on the sensor's edge (within a leave step), then +250.
  EXPECT_GE(port.stage[0].pos, kHomeLow + 250);
  EXPECT_LE(port.stage[0].pos, kHomeLow + 252);
  // Z: stopped just off the sensor, then -300.
  EXPECT_GE(port.stage[2].pos, kHomeLow - 303);
  EXPECT_LE(port.stage[2].pos, kHomeLow - 301);
  // Y: the offset counts from the index mark, whatever the ramp down past it.
  EXPECT_EQ(port.stage[1].latchAt, 10500);
  EXPECT_EQ(port.stage[1].pos, 10500 + 700);
  // U, V, W stand; the homed counters are zero.
  for (int i = 3; i < kHomeAxes; ++i) EXPECT_EQ(port.stage[i].pos, 6000);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(port.counter[i], 0);
}

TEST(HomingRun, TheRunSettlesAndCountsAtTheEnd) {
  static HomingRun run;
  static StagePort port;
  port = StagePort{};
  port.stage[0].pos = kHomeLow;  // mode 9 from the sensor: to the limit, stop at once
  const HomeAxisSetup axes[kHomeAxes] = {Axis(9, 0, 0), Axis(3, kNotHomed, 0), Axis(3, kNotHomed, 0),
                                         Axis(3, kNotHomed, 0), Axis(3, kNotHomed, 0), Axis(3, kNotHomed, 0)};
  ASSERT_TRUE(run.Start(axes));
  const int cycles = RunToEnd(run, port);
  ASSERT_GT(cycles, 0);
  // No offset: the run ends 130 settle cycles and 128 end-count cycles after the search.
  EXPECT_GE(cycles - port.lastMoveCycle[0], 2 * HomingRun::kSettleCycles - 4);
  EXPECT_LE(cycles - port.lastMoveCycle[0], 2 * HomingRun::kSettleCycles + 2);
}

TEST(HomingRun, RefusalsAndAFrozenAxis) {
  static HomingRun run;
  HomeAxisSetup axes[kHomeAxes] = {Axis(17, 0, 0), Axis(3, kNotHomed, 0), Axis(3, kNotHomed, 0),
                                   Axis(3, kNotHomed, 0), Axis(3, kNotHomed, 0), Axis(3, kNotHomed, 0)};
  EXPECT_FALSE(run.Start(axes));
  axes[0].mode = 40;
  axes[0].order = kNotHomed;
  EXPECT_TRUE(run.Start(axes)) << "an axis left out may have any mode";

  static StagePort port;
  port = StagePort{};
  port.stage[0].pos = kLimitMinus - 500;  // the - limit active while searching in +
  axes[0] = Axis(9, 0, 0);
  ASSERT_TRUE(run.Start(axes));
  EXPECT_EQ(RunToEnd(run, port, 3000), -1) << "a frozen axis never finishes";
  EXPECT_EQ(run.search(0).state, SearchState::Frozen);
  EXPECT_EQ(port.stage[0].pos, kLimitMinus - 500);
}

}  // namespace
}  // namespace pelmor::homing
