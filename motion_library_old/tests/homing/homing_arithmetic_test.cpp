// The numbers a homing run sends: ramp tables, working lengths, find steps,
// order steps and the home offset move, checked against hand-worked figures.
#include <gtest/gtest.h>

#include <climits>
#include <numeric>
#include <vector>

#include "homing/homing_arithmetic.h"
#include "motion_common/default_axis.h"

namespace pelmor::homing {
namespace {

TEST(HomingArithmetic, RampTableIsTruncatedLinear) {
  std::int32_t table[kRampTableSize]{};
  FillRampTable(table, 4, 20.0);
  EXPECT_EQ(std::vector<std::int32_t>(table, table + 5), (std::vector<std::int32_t>{0, 5, 10, 15, 20}));
  FillRampTable(table, 3, 10.0);  // 3.33.. and 6.66.. truncate
  EXPECT_EQ(std::vector<std::int32_t>(table, table + 4), (std::vector<std::int32_t>{0, 3, 6, 10}));
  FillRampTable(table, 1000, 1.0);
  EXPECT_EQ(table[999], 0);
  EXPECT_EQ(table[1000], 1);
}

TEST(HomingArithmetic, WorkingRampLengths) {
  struct Case {
    std::uint16_t set, working;
  } cases[] = {{0, 50}, {1, 1}, {50, 50}, {1000, 1000}, {1001, 1000}, {2000, 1000}, {65535, 1000}};
  for (const Case& c : cases) EXPECT_EQ(WorkingRampLength(c.set), c.working) << c.set;
}

TEST(HomingArithmetic, FindStepsBelowTenShortenTheRamps) {
  struct Case {
    double step;
    std::uint16_t acc, dec;
    double stepOut;
    std::uint16_t accOut, decOut;
  } cases[] = {
      {0.4, 50, 60, 1.0, 1, 1},    // raised to one pulse per cycle, one-cycle ramps
      {0.0, 50, 60, 1.0, 1, 1},
      {5.0, 50, 60, 5.0, 5, 5},
      {9.9, 50, 60, 9.9, 9, 9},
      {10.0, 50, 60, 10.0, 50, 60},  // from ten on the ramps are as set
      {20.0, 4, 4, 20.0, 4, 4},
  };
  for (const Case& c : cases) {
    const FindStep out = LimitFindStep({c.step, c.acc, c.dec});
    EXPECT_DOUBLE_EQ(out.step, c.stepOut) << c.step;
    EXPECT_EQ(out.accSteps, c.accOut) << c.step;
    EXPECT_EQ(out.decSteps, c.decOut) << c.step;
  }
}

TEST(HomingArithmetic, SpeedsAsPulsesPerCycleCutToTheMotorsRate) {
  MACH_PARAM m = MotionDefaultAxisRecord();
  m.dfPitch = 5.0;  // mm per turn of the screw
  m.dfGearRatio = 1.0;
  m.dwPPR = 1000;
  m.wRPM = 3000;  // 50 turns per second; leave speeds at most 40
  // 10 mm/s is 2 turns per second: 2000 pulses per second, 10 per 5 ms cycle.
  EXPECT_DOUBLE_EQ(SpeedStep(10.0, m, 5.0, kFindRateCap), 10.0);
  EXPECT_NEAR(SpeedStep(1000.0, m, 5.0, kFindRateCap), 250.0, 1e-9) << "200 turns per second cut to 50";
  EXPECT_NEAR(SpeedStep(1000.0, m, 5.0, kLeaveRateCap), 200.0, 1e-9) << "leave speeds to 40";
  m.dfGearRatio = 2.0;  // two motor turns per screw turn: 2.5 mm per motor turn
  EXPECT_DOUBLE_EQ(SpeedStep(10.0, m, 5.0, kFindRateCap), 20.0);

  m.HomeConfig.dfOffset = 1.2345;  // 2.5 mm per turn of 1000 pulses: 493.8 pulses
  EXPECT_EQ(OffsetPulses(m), 493);
  m.HomeConfig.dfOffset = -1.2345;
  EXPECT_EQ(OffsetPulses(m), -493);
  m.HomeConfig.dfOffset = 1e12;
  EXPECT_EQ(OffsetPulses(m), INT32_MAX);
  m.dfPitch = 0.0;
  m.HomeConfig.dfOffset = 0.0;
  EXPECT_EQ(OffsetPulses(m), 0) << "no pitch and no offset: nothing to move";
  m.HomeConfig.dfOffset = -1.0;
  EXPECT_EQ(OffsetPulses(m), INT32_MIN);
}

TEST(HomingArithmetic, OrderSteps) {
  OrderTable t{};
  BuildOrderTable({0, 0, 1, kNotHomed, kNotHomed, kNotHomed}, t);
  EXPECT_EQ(t.orderedCount, 3);
  ASSERT_EQ(t.stepCount, 2);
  EXPECT_EQ(t.step[0].count, 2);
  EXPECT_EQ(t.step[0].axis[0], 0);
  EXPECT_EQ(t.step[0].axis[1], 1);
  EXPECT_EQ(t.step[1].count, 1);
  EXPECT_EQ(t.step[1].axis[0], 2);

  BuildOrderTable({0, 2, kNotHomed, kNotHomed, kNotHomed, kNotHomed}, t);
  ASSERT_EQ(t.stepCount, 3) << "a gap is an empty step";
  EXPECT_EQ(t.step[1].count, 0);
  EXPECT_EQ(t.step[2].axis[0], 1);

  BuildOrderTable({5, 4, 3, 2, 1, 0}, t);
  ASSERT_EQ(t.stepCount, 6);
  EXPECT_EQ(t.step[0].axis[0], 5);

  BuildOrderTable({kNotHomed, kNotHomed, kNotHomed, kNotHomed, kNotHomed, kNotHomed}, t);
  EXPECT_EQ(t.orderedCount, 0);
  EXPECT_EQ(t.stepCount, 0);
}

// Runs an offset move to its end; the pulses of every cycle.
std::vector<std::int32_t> RunOffset(std::int32_t distance, double findStep, std::uint16_t window) {
  static OffsetMove move;  // 4 kB of window: not on the stack of every case
  move.SetUp(distance, findStep);
  std::vector<std::int32_t> out;
  while (!move.Done() && out.size() < 100000) out.push_back(move.Step(window));
  return out;
}

TEST(HomingArithmetic, OffsetMoveOfTheWorkedExample) {
  // 1000 pulses at find step 20: 100 cycles of 10, smoothed over 4 cycles.
  const std::vector<std::int32_t> out = RunOffset(1000, 20.0, 4);
  ASSERT_GE(out.size(), 8u);
  EXPECT_EQ(std::vector<std::int32_t>(out.begin(), out.begin() + 4), (std::vector<std::int32_t>{2, 5, 8, 10}));
  // The last cycle reports the move done with no pulses.
  EXPECT_EQ(out.back(), 0);
  EXPECT_EQ(std::vector<std::int32_t>(out.end() - 5, out.end() - 1), (std::vector<std::int32_t>{10, 7, 5, 3}));
  EXPECT_EQ(std::accumulate(out.begin(), out.end(), 0), 1000);
}

TEST(HomingArithmetic, OffsetMovesEmitExactlyTheirDistance) {
  struct Case {
    std::int32_t distance;
    double findStep;
    std::uint16_t window;
  } cases[] = {{1000, 20.0, 4}, {-1000, 20.0, 4}, {997, 7.0, 13}, {-12345, 33.9, 50}, {3, 20.0, 50},
               {-1, 1.0, 1000}, {5, 1.0, 1}, {100000, 9.0, 1000}};
  for (const Case& c : cases) {
    const std::vector<std::int32_t> out = RunOffset(c.distance, c.findStep, c.window);
    EXPECT_EQ(std::accumulate(out.begin(), out.end(), std::int64_t{0}), c.distance) << c.distance;
    for (std::int32_t p : out) EXPECT_GE(p * (c.distance < 0 ? -1 : 1), 0) << "never against the move";
  }
}

}  // namespace
}  // namespace pelmor::homing
