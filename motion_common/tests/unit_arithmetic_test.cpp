// The unit arithmetic both library builds must agree on, bit for bit: the
// whole-pulse rounding, the 32-bit pulse range, pulses per unit and the split
// of a position-loop gain into the card's seven bits and a shift.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

#include "motion_common/motion_records.h"
#include "motion_common/p_gain_split.h"
#include "motion_common/unit_arithmetic.h"

namespace motion_common {
namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A real number as a pulse count: truncated and saturated for the card, and
// representable only when its whole pulses fit the counters.
TEST(UnitArithmetic, SaturationAndRepresentableRangeAtTheCounterEdges) {
  struct Case {
    double value;
    std::int32_t saturated;
    bool representable;
  };
  const Case cases[] = {
      {0.0, 0, true},
      {-0.0, 0, true},
      {1.9, 1, true},
      {-1.9, -1, true},
      {2147483647.0, kMax, true},
      {2147483647.9, kMax, true},        // a real fraction below the edge
      {2147483647.9999995, kMax, false},  // within the tolerance of 2^31: that many pulses
      {2147483648.0, kMax, false},
      {-2147483648.0, kMin, true},
      {-2147483648.5, kMin, false},
      {1e300, kMax, false},
      {-1e300, kMin, false},
      {kInf, kMax, false},
      {-kInf, kMin, false},
      {std::numeric_limits<double>::quiet_NaN(), 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SaturateToI32(c.value), c.saturated) << c.value;
    EXPECT_EQ(PulsesRepresentable(c.value), c.representable) << c.value;
  }
}

TEST(UnitArithmetic, PulsesPerUnitCarriesTheDirectionSign) {
  MACH_PARAM record{};
  record.dwPPR = 1000;
  record.dfGearRatio = 2.0;
  record.dfPitch = 4.0;
  EXPECT_DOUBLE_EQ(PulsesPerUnit(record, +1), 500.0);
  EXPECT_DOUBLE_EQ(PulsesPerUnit(record, -1), -500.0);
}

TEST(UnitArithmetic, GainsAboveSevenBitsAreHalvedIntoAShift) {
  struct Case {
    std::int32_t gain, sent;
    int shift;
  };
  const Case cases[] = {
      {0, 0, 0},      {1, 1, 0},       {127, 127, 0},    {128, 64, -1},    {255, 127, -1},
      {256, 64, -2},  {300, 75, -2},   {16256, 127, -7}, {16257, 127, -7}, {16384, 64, -8},
      {-5, -5, 0},
  };
  for (const Case& c : cases) {
    const PGainSplit split = SplitPGain(c.gain);
    EXPECT_EQ(split.gain, c.sent) << c.gain;
    EXPECT_EQ(split.shift, c.shift) << c.gain;
  }
  static_assert(SplitPGain(1000).gain == 125 && SplitPGain(1000).shift == -3, "usable in constant expressions");
}

TEST(WholePulses, ProductsNearAWholeNumberAreThatNumber) {
  struct Case {
    double units, perUnit;
    std::int32_t pulses;
  };
  const Case cases[] = {
      {1.005, 1000.0, 1005},        {98.0 / 3000.0, 3000.0, 98},   {-1.005, 1000.0, -1005},
      {0.1 + 0.2, 10.0, 3},         {1.0005, 1000.0, 1000},        {-1.0005, 1000.0, -1000},
      {0.999998, 1.0, 0},           {2147483.647, 1000.0, 2147483647}, {1e300, 1000.0, 2147483647},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PulsesOfProduct(c.units * c.perUnit), c.pulses) << c.units << " x " << c.perUnit;
}

// The cycle's rounding is the library's, bit for bit: ties to even, the sign
// of zero, the edges of the shortcut's range, huge and non-finite numbers.
TEST(WholePulses, NearestWholeIsNearbyint) {
  auto same = [](double x) {
    const double expected = std::nearbyint(x);
    const double got = NearestWhole(x);
    if (std::isnan(expected)) return std::isnan(got);
    return std::memcmp(&expected, &got, sizeof got) == 0;
  };
  const double limit = 2251799813685248.0;  // 2^51
  const double edges[] = {0.0, -0.0, 0.5, -0.5, 1.5, -1.5, 2.5, -2.5, 0.49999999999999994, -0.49999999999999994,
                          1e-300, -1e-300, 1004.9999999999999, -1004.9999999999999, 2147483647.5, -2147483648.5,
                          limit - 0.5, -(limit - 0.5), limit, -limit, limit + 0.5, -(limit + 0.5), 2 * limit + 1.0,
                          1e300, -1e300, std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::denorm_min()};
  for (double x : edges) EXPECT_TRUE(same(x)) << x;
  std::mt19937_64 random(20261217);
  std::uniform_real_distribution<double> exponent(-20.0, 55.0);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (int i = 0; i < 200000; ++i) {
    const double x = unit(random) * std::pow(2.0, exponent(random));
    const double halfway = std::floor(x) + 0.5;  // ties as well
    ASSERT_TRUE(same(x)) << x;
    ASSERT_TRUE(same(halfway)) << halfway;
  }
}

// Pulse counts turned into units and back come out as they went in.
TEST(WholePulses, PulseCountsRoundTripThroughUnits) {
  std::mt19937_64 random(20261217);
  std::uniform_int_distribution<std::int32_t> counts(-2000000000, 2000000000);
  const double factors[] = {1000.0, 3000.0, 4096.0 / 5.0, 10000.0 / 3.0, 1e6, 2048.0 * 7.0 / 2.54};
  for (double perUnit : factors) {
    for (int i = 0; i < 20000; ++i) {
      const std::int32_t n = counts(random);
      const double units = n / perUnit;
      ASSERT_EQ(PulsesOfProduct(units * perUnit), n) << n << " at " << perUnit;
    }
  }
}

}  // namespace
}  // namespace motion_common
