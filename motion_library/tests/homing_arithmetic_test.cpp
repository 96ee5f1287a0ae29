// The numbers of homing, checked against values worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "homing/home_move.h"
#include "homing/homing_arithmetic.h"
#include "motion_common/default_axis.h"

namespace qmx::homing {
namespace {

MACH_PARAM Record(double pitch, double gear, std::uint16_t rpm, std::uint32_t ppr) {
  MACH_PARAM r = MotionDefaultAxisRecord();
  r.dfPitch = pitch;
  r.dfGearRatio = gear;
  r.wRPM = rpm;
  r.dwPPR = ppr;
  return r;
}

TEST(HomingArithmetic, PulsesPerCycleIsPeriodTimesPprTimesRevsPerSecond) {
  struct Case {
    double periodMs, revs;
    std::uint32_t ppr;
    double expected;
  } cases[] = {
      {4.9152, 0.3, 1000, 1.47456},  // 300 pulses/s on the card's 5 ms cycle
      {5.0, 1.0, 1000, 5.0},
      {9.8304, 0.5, 2000, 9.8304},
      {0.8192, 50.0, 10000, 409.6},
  };
  for (const Case& c : cases) EXPECT_NEAR(PulsesPerCycle(c.periodMs, c.ppr, c.revs), c.expected, 1e-9) << c.periodMs;
}

TEST(HomingArithmetic, SpeedBecomesRevolutionsCappedByTheMotor) {
  // 5 mm per revolution: 10 mm/s is 2 rev/s; the 3000 rpm motor allows 50.
  EXPECT_DOUBLE_EQ(HomingRevsPerSecond(10.0, Record(5.0, 1.0, 3000, 1000)), 2.0);
  // A gear of 2 turns the motor twice per pitch.
  EXPECT_DOUBLE_EQ(HomingRevsPerSecond(10.0, Record(5.0, 2.0, 3000, 1000)), 4.0);
  // 60 rpm caps at one revolution per second.
  EXPECT_DOUBLE_EQ(HomingRevsPerSecond(10.0, Record(5.0, 1.0, 60, 1000)), 1.0);
  // A motor without speed cannot home.
  EXPECT_DOUBLE_EQ(HomingRevsPerSecond(10.0, Record(5.0, 1.0, 0, 1000)), 0.0);
}

TEST(HomingArithmetic, RampTimesBecomeWholeCyclesAndTheCycleLimitsThem) {
  struct Case {
    double ms;
    std::uint16_t cycles;
  } cases[] = {{300.0, 62}, {4.9152, 1}, {4.9153, 2}, {0.001, 1}, {1e12, 65535}, {NAN, 1}};
  for (const Case& c : cases) EXPECT_EQ(RampCycles(c.ms, 4.9152), c.cycles) << c.ms;

  struct Live {
    std::uint16_t staged, live;
  } lives[] = {{0, 50}, {1, 1}, {62, 62}, {1000, 1000}, {1001, 1000}, {65535, 1000}};
  for (const Live& l : lives) EXPECT_EQ(LiveRampLength(l.staged), l.live) << l.staged;
}

TEST(HomingArithmetic, HomeOffsetInPulsesCarriesTheDirectionSign) {
  MACH_PARAM r = Record(5.0, 1.0, 3000, 1000);
  struct Case {
    double offset;
    std::uint16_t direction;
    std::int32_t pulses;
  } cases[] = {
      {2.5, 0, 500}, {2.5, 1, -500}, {-2.5, 0, -500}, {0.0012, 0, 0}, {-0.0049, 0, 0}, {1e12, 0, 2147483647},
  };
  for (const Case& c : cases) {
    r.HomeConfig.dfOffset = c.offset;
    r.wDirection = c.direction;
    EXPECT_EQ(HomeOffsetPulses(r), c.pulses) << c.offset << " dir " << c.direction;
  }
}

TEST(HomingArithmetic, RampTableTruncatesEachStep) {
  std::int32_t table[kRampTableSize];
  FillRampTable(table, 3, 7.0);
  EXPECT_EQ(std::vector<std::int32_t>(table, table + 4), (std::vector<std::int32_t>{0, 2, 4, 7}));
  FillRampTable(table, 4, 1.47456);
  EXPECT_EQ(std::vector<std::int32_t>(table, table + 5), (std::vector<std::int32_t>{0, 0, 0, 1, 1}));
  FillRampTable(table, 1000, 20.0);
  EXPECT_EQ(table[0], 0);
  EXPECT_EQ(table[49], 0);  // 0.98
  EXPECT_EQ(table[50], 1);
  EXPECT_EQ(table[999], 19);
  EXPECT_EQ(table[1000], 20);
}

TEST(HomingArithmetic, FinalCorrectionWithThresholdSixty) {
  struct Case {
    std::int64_t error;
    int entries, step;
    std::int32_t remainder;
    int counter;
  } cases[] = {
      {7, 0, 10, 7, 118},        // one entry of 7
      {-7, 0, -10, -7, 118},
      {150, 15, 10, 0, 90},      // 15 entries of 10
      {-153, 15, -10, -3, 88},
      {600, 60, 10, 0, 0},       // still within reach of one round
      {601, 1, 10, 0, 118},      // brought within reach first
      {1000, 40, 10, 0, 40},     // 40 entries of 10, then a new measurement
      {1200, 60, 10, 0, 0},
      {50000, 60, 10, 0, 0},
      {-50000, 60, -10, 0, 0},
  };
  for (const Case& c : cases) {
    const Correction k = PlanCorrection(c.error, 60);
    EXPECT_EQ(k.entries, c.entries) << c.error;
    EXPECT_EQ(k.step, c.step) << c.error;
    EXPECT_EQ(k.remainder, c.remainder) << c.error;
    EXPECT_EQ(k.settleCounter, c.counter) << c.error;
  }
}

// Runs a planned move to its end; false when it did not finish in `limit` cycles.
bool RunMove(HomeMove& move, int length, std::vector<std::int32_t>& raw, std::vector<std::int32_t>& out,
             int limit) {
  for (int n = 0; n < limit; ++n) {
    raw.push_back(move.Raw());
    out.push_back(move.Smooth(length));
    if (move.Finished()) return true;
  }
  return false;
}

TEST(HomeMove, PlansTwiceTheDistanceOverTheFindSpeedInCycles) {
  struct Case {
    std::int64_t pulses;
    double find;
    std::int64_t cycles, step;
  } cases[] = {
      {1000, 20.0, 100, 10},   // F = 20, m = 1000: 100 cycles of 10
      {-300, 20.0, 30, -10},
      {1001, 20.0, 100, 10},   // one pulse of remainder spread in
      {7, 20.0, 1, 7},         // shorter than one cycle at F / 2
      {5, 1.47456, 10, 0},     // 1.47 pulses per cycle: a pulse every second cycle
      {5, 0.3, 10, 0},         // below one pulse per cycle: planned as one
  };
  for (const Case& c : cases) {
    HomeMove move;
    move.Plan(c.pulses, c.find);
    EXPECT_EQ(move.Cycles(), c.cycles) << c.pulses;
    EXPECT_EQ(move.Step(), c.step) << c.pulses;
    std::vector<std::int32_t> raw, out;
    ASSERT_TRUE(RunMove(move, 1, raw, out, 10000)) << c.pulses;
    std::int64_t sum = 0;
    for (std::int32_t p : raw) sum += p;
    EXPECT_EQ(sum, c.pulses);
    EXPECT_EQ(raw, out);  // a ramp of one cycle smooths nothing
  }
}

TEST(HomeMove, SmoothingRampsUpAndDownOverTheAccelerationLength) {
  HomeMove move;
  move.Plan(1000, 20.0);
  std::vector<std::int32_t> raw, out;
  ASSERT_TRUE(RunMove(move, 10, raw, out, 1000));
  // 100 raw cycles of 10 averaged over 10: 1, 2, .. 10, then 10 until the raw
  // output ends, then 9 .. 1, and the closing 0.
  std::vector<std::int32_t> expected;
  for (int k = 1; k <= 10; ++k) expected.push_back(k);
  for (int k = 0; k < 90; ++k) expected.push_back(10);
  for (int k = 9; k >= 0; --k) expected.push_back(k);
  EXPECT_EQ(out, expected);
}

TEST(HomeMove, SmoothedOutputSumsExactlyToThePlan) {
  std::mt19937 random(20240611);
  std::uniform_int_distribution<std::int64_t> distance(-200000, 200000);
  std::uniform_int_distribution<int> length(1, 1000);
  std::uniform_real_distribution<double> speed(1.0, 300.0);
  for (int trial = 0; trial < 300; ++trial) {
    const std::int64_t m = trial < 3 ? trial - 1 : distance(random);
    const int a = length(random);
    const double f = speed(random);
    HomeMove move;
    move.Plan(m, f);
    const std::int64_t planned = move.Cycles();
    const std::int64_t fastest = std::llabs(move.Step()) + 1;
    std::vector<std::int32_t> raw, out;
    ASSERT_TRUE(RunMove(move, a, raw, out, static_cast<int>(planned) + a + 2)) << m << " A " << a << " F " << f;
    std::int64_t sum = 0;
    for (std::int32_t p : out) {
      sum += p;
      // Never faster than the raw speed, never against the move.
      ASSERT_LE(std::llabs(p), fastest) << m << " A " << a;
      ASSERT_GE(static_cast<std::int64_t>(p) * (m < 0 ? -1 : 1), 0) << m << " A " << a;
    }
    EXPECT_EQ(sum, m) << m << " A " << a << " F " << f;
    EXPECT_EQ(move.SmoothedTotal(), m);
    EXPECT_EQ(move.RawTotal(), m);
  }
}

}  // namespace
}  // namespace qmx::homing
