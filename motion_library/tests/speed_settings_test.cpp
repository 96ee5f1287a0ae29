// Speed and acceleration settings: step rounding, the time forms at the card's
// real cycle, the feed-speed and point-to-point caps, and the card limits and
// gains that reach the cycle by posted request.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "QMXLPCI_50.h"
#include "exports_fixture.h"
#include "library_state.h"

namespace qmx::test {
namespace {

// These tests go through the exported setters and getters with a group already open: they set a
// value, check the returned result, and read it back to see what was kept. Refused calls are
// checked the same way, to show which old values survive. Tests that need other axis records
// before the open, or no open at all, do not use this fixture.
class SpeedSettings : public ExportsTest {
 protected:
  void SetUp() override {
    ExportsTest::SetUp();
    OpenGroup();
  }
};

TEST_F(SpeedSettings, StepsAreRoundedUpToEven) {
  struct Case {
    std::int32_t asked, result;
  };
  // The largest 32-bit count is odd, so rounding it up to even would overflow; it is refused
  // instead.
  const Case cases[] = {{1, 2}, {2, 2}, {3, 4}, {5, 6}, {60, 60}, {0, QMX_BAD_ARGUMENT}, {-3, QMX_BAD_ARGUMENT},
                        {std::numeric_limits<std::int32_t>::max(), QMX_BAD_ARGUMENT}};
  for (const Case c : cases) {
    // Puts 8 back before each case, so that a refused count shows as 8 and not as the result of
    // the case before.
    ASSERT_EQ(QMX_SetAccStep(8, 0), 8);
    EXPECT_EQ(QMX_SetAccStep(c.asked, 0), c.result) << c.asked;
    EXPECT_EQ(QMX_GetAccStep(0), c.result > 0 ? c.result : 8) << "a refused count keeps the old one";
    EXPECT_EQ(QMX_SetDecStep(c.asked, 0), c.result) << c.asked;
  }
}

TEST_F(SpeedSettings, TimesCountWholeCyclesOfTheCardsRealPeriod) {
  const double period = State().interpolationPeriod.Load();
  ASSERT_NEAR(period, 4.9152, 1e-6);
  EXPECT_EQ(QMX_SetAccTime(12.0, 0), 0);
  EXPECT_EQ(QMX_GetAccStep(0), 4) << "ceil(2.44) = 3, rounded up to 4";
  // The time read back is the one really used, 4 cycles x 4.9152 ms, not the 12 ms asked.
  EXPECT_NEAR(QMX_GetAccTime(0), 19.6608, 1e-5);
  EXPECT_EQ(QMX_SetDecTime(300.0, 0), 0);
  // 300 / 4.9152 = 61.04, which rounds up to 62 and is already even.
  EXPECT_EQ(QMX_GetDecStep(0), 62);
  // NaN compares false with everything, so a plain test for zero or less would let it through, and
  // 1e300 gives a cycle count no integer can hold.
  for (double bad : {0.0, -5.0, std::nan(""), 1e300}) EXPECT_EQ(QMX_SetAccTime(bad, 0), QMX_BAD_ARGUMENT) << bad;
  EXPECT_EQ(QMX_GetAccStep(0), 4);
  EXPECT_EQ(QMX_GetAccTime(9), -6.0) << "codes of double results come as doubles";
  EXPECT_EQ(QMX_SetAccTime(12.0, 9), QMX_NO_GROUP);
}

TEST_F(SpeedSettings, ShapesTakeTheLettersOfEitherCase) {
  struct Case {
    std::int8_t letter;
    std::int32_t result, shape;
  };
  // From the second case on, each accepted letter flips the shape, so a setter that ignored its
  // letter would show. The refused 'x' comes after 'T' and must leave 0 in place.
  for (const Case c : {Case{'S', 0, 1}, Case{'t', 0, 0}, Case{'s', 0, 1}, Case{'T', 0, 0}, Case{'x', -5, 0}}) {
    EXPECT_EQ(QMX_SetAccType(c.letter, 0), c.result);
    EXPECT_EQ(QMX_GetAccType(0), c.shape) << c.letter;
    EXPECT_EQ(QMX_SetDecType(c.letter, 0), c.result);
    EXPECT_EQ(QMX_GetDecType(0), c.shape);
  }
}

TEST_F(SpeedSettings, FeedSpeedIsStoredInMachineUnitsUnderTheSystemMaximum) {
  ASSERT_EQ(QMX_GetSysMaxSpeed(), 100.0);
  struct Case {
    std::int32_t unit;
    double asked, stored, read;
  };
  // The order matters, as the last case reads what the one before it stored. In unit 2 speeds are
  // converted by 25.4: 2.0 is stored as 50.8, while 5.0 would be 127 and is cut to 100, which
  // reads back as about 3.94. A negative speed loses its sign, and zero is refused, leaving 100.
  const Case cases[] = {{1, -50.0, 50.0, 50.0}, {1, 200.0, 100.0, 100.0}, {2, 2.0, 50.8, 2.0},
                        {2, 5.0, 100.0, 100.0 / 25.4}, {1, 0.0, -5.0, 100.0}};
  for (const Case c : cases) {
    ASSERT_EQ(QMX_SetUnit(c.unit, 0), c.unit);
    EXPECT_DOUBLE_EQ(QMX_SetFeedSpeed(c.asked, 0), c.stored) << c.asked;
    EXPECT_DOUBLE_EQ(QMX_GetFeedSpeed(0), c.read) << c.asked;
  }
  EXPECT_EQ(QMX_SetFeedSpeed(std::nan(""), 0), -5.0);
}

TEST_F(SpeedSettings, SystemMaximumMustBeAPositiveNumber) {
  // Infinity is greater than zero, so it needs a check beyond the sign.
  for (double bad : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()})
    EXPECT_EQ(QMX_SetSysMaxSpeed(bad), QMX_BAD_ARGUMENT) << bad;
  EXPECT_EQ(QMX_SetSysMaxSpeed(250.0), 0);
  EXPECT_EQ(QMX_GetSysMaxSpeed(), 250.0);
}

// Does not open a group in SetUp, because its test sets the axis records first and opens
// afterwards.
class PointToPointRatio : public ExportsTest {};

TEST_F(PointToPointRatio, RatioIsCappedSoThatNoAxisExceedsTheSystemMaximum) {
  MACH_PARAM fast = PlainAxisRecord();
  fast.dfPitch = 10.0;  // 3000 rpm x 10 = 500 units per second
  ASSERT_EQ(QMX_SetMachParam(&fast, 0, 0), 0);
  MACH_PARAM faster = fast;
  faster.wRPM = 6000;  // 1000 units per second
  ASSERT_EQ(QMX_SetMachParam(&faster, 2, 0), 0);
  OpenGroup();
  // The ratio is a percentage of each axis's own top speed. With a system maximum of 100, axis 0
  // may use 100 / 500 = 20 percent and axis 2 may use 100 / 1000 = 10 percent, so the 50 asked
  // becomes 10.
  EXPECT_DOUBLE_EQ(QMX_SetPtPSpeed(50.0, 0), 10.0) << "the smallest cap wins";
  EXPECT_DOUBLE_EQ(QMX_GetPtPSpeed(0), 10.0);
  EXPECT_DOUBLE_EQ(QMX_SetPtPSpeed(5.0, 0), 5.0);
  EXPECT_EQ(QMX_SetPtPSpeed(0.0, 0), -5.0);
  // A ratio above 100 is refused and the old one stays, unlike a valid ratio over the cap, which
  // is lowered.
  EXPECT_EQ(QMX_SetPtPSpeed(100.5, 0), -5.0);
  EXPECT_DOUBLE_EQ(QMX_GetPtPSpeed(0), 5.0);
}

TEST_F(SpeedSettings, PointToPointProfilesChangeAllAxesOrNone) {
  // The bad letter comes fourth, after a valid 'T' in third place, so storing letters while still
  // checking them would leave a 0 in the shapes read below.
  EXPECT_EQ(QMX_SetPtPAccType('S', 's', 'T', 'x', 'T', 'T', 0), QMX_BAD_ARGUMENT);
  int8_t shape[6];
  ASSERT_EQ(QMX_GetPtPAccType(&shape[0], &shape[1], &shape[2], &shape[3], &shape[4], &shape[5], 0), 0);
  EXPECT_TRUE(std::all_of(shape, shape + 6, [](int8_t s) { return s == 1; })) << "S-curve after the open";
  EXPECT_EQ(QMX_SetPtPDecType('T', 's', 't', 'S', 'T', 's', 0), 0);
  // A null pointer skips that axis and the others are still filled in.
  ASSERT_EQ(QMX_GetPtPDecType(&shape[0], nullptr, &shape[2], &shape[3], &shape[4], &shape[5], 0), 0);
  EXPECT_EQ(shape[0], 0);
  EXPECT_EQ(shape[3], 1);

  EXPECT_EQ(QMX_SetPtPAccStep(3, 4, 5, 0, 7, 8, 0), QMX_BAD_ARGUMENT);
  EXPECT_EQ(QMX_SetPtPAccStep(1, 2, 3, 4, 5, 6, 0), 0);
  int32_t steps[6];
  ASSERT_EQ(QMX_GetPtPAccStep(&steps[0], &steps[1], &steps[2], &steps[3], &steps[4], &steps[5], 0), 0);
  // Each axis is rounded up to even on its own, so 1 and 2 both give 2, 3 and 4 give 4, and 5 and
  // 6 give 6.
  EXPECT_EQ(std::vector<int32_t>(steps, steps + 6), (std::vector<int32_t>{2, 2, 4, 4, 6, 6}));

  EXPECT_EQ(QMX_SetPtPDecTime(12.0, 12.0, 12.0, 12.0, 12.0, -1.0, 0), QMX_BAD_ARGUMENT);
  EXPECT_EQ(QMX_SetPtPDecTime(12.0, 4.0, 12.0, 12.0, 12.0, 12.0, 0), 0);
  double ms[6];
  ASSERT_EQ(QMX_GetPtPDecTime(&ms[0], &ms[1], &ms[2], &ms[3], &ms[4], &ms[5], 0), 0);
  EXPECT_NEAR(ms[0], 19.6608, 1e-5);
  // 4 ms is less than one cycle of 4.9152 ms; it counts as 1, is rounded up to 2 and reads back as
  // 9.8304 ms.
  EXPECT_NEAR(ms[1], 9.8304, 1e-5);
}

TEST_F(SpeedSettings, GainsAreKeptAsTheCardQuantisesThem) {
  struct Case {
    std::uint16_t asked, kept;
  };
  // A gain is kept as a factor of at most 127 times a power of two, and what does not fit is cut
  // off: 1001 becomes 125 x 8 = 1000, 301 becomes 75 x 4 = 300, and 255 becomes 127 x 2 = 254.
  const Case cases[] = {{1001, 1000}, {301, 300}, {16256, 16256}, {127, 127}, {255, 254}, {0, 0}};
  for (const Case c : cases) {
    ASSERT_EQ(QMX_SetPGain(c.asked, 64, 64, 64, 64, 64, 0), 0) << c.asked;
    uint16_t gain = 0;
    ASSERT_EQ(QMX_GetPGain(&gain, nullptr, nullptr, nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(gain, c.kept) << c.asked;
  }
  // Switched on only now, because the 1001 case above leads to the same factor and shift.
  card.tracing = true;
  ASSERT_EQ(QMX_SetPGain(1000, 64, 64, 64, 64, 64, 0), 0);
  EXPECT_NE(std::find(card.trace.begin(), card.trace.end(), "PCL_SetScaleGain(0,125,-3,0)"), card.trace.end())
      << "1000 = 125 x 2^3";
}

TEST_F(SpeedSettings, RefusedGainKeepsTheGainsBeforeIt) {
  ASSERT_EQ(QMX_SetPGain(100, 200, 300, 400, 500, 600, 0), 0);
  EXPECT_EQ(QMX_SetPGain(1000, 16257, 7, 7, 7, 7, 0), QMX_BAD_ARGUMENT) << "16256 = 127 x 2^7 is the largest";
  uint16_t g[6];
  ASSERT_EQ(QMX_GetPGain(&g[0], &g[1], &g[2], &g[3], &g[4], &g[5], 0), 0);
  // Gains are stored in channel order up to the refused one, so only the first is new here. The
  // pulse limits, by contrast, change all together or not at all.
  EXPECT_EQ(g[0], 1000) << "kept; the card takes it with the next request";
  EXPECT_EQ(g[1], 200);
  EXPECT_EQ(g[2], 300);
}

TEST_F(SpeedSettings, GainsNeedAnOpenCardWithoutStampingTheGroups) {
  EXPECT_EQ(QMX_SetPGain(1, 1, 1, 1, 1, 1, 12), QMX_BAD_ARGUMENT);
  // Card 3 is a valid number but is not open, hence a different code from card 12, which is out of
  // range.
  EXPECT_EQ(QMX_SetPGain(1, 1, 1, 1, 1, 1, 3), QMX_NOT_READY);
  EXPECT_EQ(QMX_GetPGain(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 3), QMX_NOT_READY);
  EXPECT_EQ(QMX_GetErrorCode(0), 0);
}

TEST_F(SpeedSettings, PulseLimitsChangeAllSixOrNone) {
  ASSERT_EQ(QMX_SetMaxPulseSpeed(100, 200, 300, 400, 500, 600, 0), 0);
  // 32768 is one above the 32767 that an open sets, and it comes fourth so that a partial store
  // would show in the first three.
  EXPECT_EQ(QMX_SetMaxPulseSpeed(1, 2, 3, 32768, 5, 6, 0), QMX_BAD_ARGUMENT);
  EXPECT_EQ(QMX_SetMaxPulseAcc(1, 2, 3, -1, 5, 6, 0), QMX_BAD_ARGUMENT);
  EXPECT_EQ(QMX_SetMaxPulseSpeed(1, 2, 3, 4, 5, 6, 12), QMX_BAD_ARGUMENT);
  int32_t v[6];
  ASSERT_EQ(QMX_GetMaxPulseSpeed(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], 0), 0);
  EXPECT_EQ(std::vector<int32_t>(v, v + 6), (std::vector<int32_t>{100, 200, 300, 400, 500, 600}));
  ASSERT_EQ(QMX_GetMaxPulseAcc(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], 0), 0);
  EXPECT_EQ(v[3], 32767) << "the value of every open";
}

// Uses no fixture, so the state is reset by hand at both ends to keep other tests from affecting
// this one and the changed maximum speed from reaching them.
TEST(SpeedSettingsClosed, NeedTheReadyLibrary) {
  ResetLibraryStateForTests();
  EXPECT_EQ(QMX_SetAccStep(4, 0), QMX_NOT_READY);
  EXPECT_EQ(QMX_GetFeedSpeed(0), -1.0);
  // The calls above named group 0, yet the error is found in group 71 too: before the open it is
  // not recorded for the named group alone.
  EXPECT_EQ(State().groups[71].errorSlot.Load(), QMX_ERROR_NOT_INITIALISED);
  EXPECT_EQ(QMX_SetSysMaxSpeed(80.0), 0) << "callable before the open";
  ResetLibraryStateForTests();
}

}  // namespace
}  // namespace qmx::test
