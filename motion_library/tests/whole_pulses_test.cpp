// Lengths become whole pulses: a product of units and pulses per unit that is
// a whole number but for rounding is that number; real fractions truncate.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "QMXLPCI_50.h"
#include "conversions.h"
#include "library_state.h"
#include "qmx_testing/sim_fixture.h"

namespace qmx {
namespace {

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
    const double got = motion_common::NearestWhole(x);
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

class WholePulsesOnCard : public ::testing::Test {
 protected:
  void SetUp() override { ResetLibraryStateForTests(); }
  void TearDown() override {
    lib_.reset();
    ResetLibraryStateForTests();
  }
  qmx_testing::SimulatedCardLibrary& OpenAt(std::uint32_t pulsesPerUnit) {
    lib_ = std::make_unique<qmx_testing::SimulatedCardLibrary>();
    MACH_PARAM record = qmx_testing::TestAxisRecord();
    record.dwPPR = pulsesPerUnit;
    EXPECT_EQ(lib_->Open(record), 0);
    EXPECT_GT(QMX_SetFeedSpeed(5.0, 0), 0.0);
    return *lib_;
  }
  std::unique_ptr<qmx_testing::SimulatedCardLibrary> lib_;
};

TEST_F(WholePulsesOnCard, MovesEndOnTheWholePulseAsked) {
  struct Case {
    std::string name;
    std::uint32_t perUnit;
    bool incremental;
    std::vector<double> moves;
    std::int32_t pulses;
  };
  const Case cases[] = {
      {"1.005 units at 1000", 1000, false, {1.005}, 1005},
      {"98 pulses at 3000", 3000, false, {98.0 / 3000.0}, 98},
      {"+1000 then +13000 pulses at 3000", 3000, true, {1000.0 / 3000.0, 13000.0 / 3000.0}, 14000},
      {"a real fraction truncates", 1000, false, {1.0005}, 1000},
  };
  for (const Case& c : cases) {
    SetUp();
    qmx_testing::SimulatedCardLibrary& lib = OpenAt(c.perUnit);
    if (c.incremental) {
      ASSERT_EQ(QMX_SetIncrease(0), 0);
    }
    for (double move : c.moves) {
      ASSERT_GE(QMX_LineX(move, 0), 0) << c.name;
      ASSERT_TRUE(lib.RunUntilStopped()) << c.name;
    }
    EXPECT_EQ(lib.Card().OutputCounter(0), c.pulses) << c.name;
    std::int32_t x = 0;
    ASSERT_EQ(QMX_GetPulsePos(&x, nullptr, nullptr, nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(x, c.pulses) << c.name;
    TearDown();
  }
}

// A refused target leaves the group where it was: the next command is measured
// from the old target and moves only its own axis.
TEST_F(WholePulsesOnCard, CommandAfterARefusedTargetMovesItsAxisAlone) {
  qmx_testing::SimulatedCardLibrary& lib = OpenAt(1000);
  ASSERT_GE(QMX_LineX(0.5, 0), 0);
  ASSERT_TRUE(lib.RunUntilStopped());
  EXPECT_EQ(QMX_LineX(1e300, 0), QMX_BAD_ARGUMENT);
  std::int32_t count = -1;
  ASSERT_EQ(QMX_GetCommandCount(&count, 0), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(QMX_GetTargetPos(0, 0), 0.5);
  ASSERT_GE(QMX_PtPY(1.0, 0), 0);
  ASSERT_TRUE(lib.RunUntilStopped());
  EXPECT_EQ(lib.Card().OutputCounter(0), 500);
  EXPECT_EQ(lib.Card().OutputCounter(1), 1000);
  EXPECT_EQ(QMX_GetErrorCode(0), 0);
}

TEST_F(WholePulsesOnCard, LineBeyondTheCountersAtAMillionPulsesPerUnitIsRefused) {
  OpenAt(1000000);
  EXPECT_EQ(QMX_LineX(2200.0, 0), QMX_BAD_ARGUMENT);
  std::int32_t count = -1;
  ASSERT_EQ(QMX_GetCommandCount(&count, 0), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(QMX_GetTargetPos(0, 0), 0.0);
}

}  // namespace
}  // namespace qmx
