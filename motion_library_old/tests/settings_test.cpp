// Axis record and setting exports, against an open library without a card.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "Pelmor.h"
#include "library_state.h"
#include "motion_common/default_axis.h"

namespace pelmor::test {
namespace {

// Calls the setting exports and compares their result codes with what the library state or the
// matching getter then holds. The fixture makes the library look open by storing its state flags
// directly, which is enough for these exports because they work on stored settings and counters.
// Records are kept per channel and card, six channels to a card, so channel 2 of card 1 is slot 8.
// Several tests build on values stored earlier in the same test, so the order of their calls
// matters.
class SettingsTest : public ::testing::Test {
 protected:
  // Without the open and ready flags the exports answer QMX_NOT_READY. The 5 ms period is what
  // ramp times are divided by, so the expected step counts below depend on it.
  void SetUp() override {
    ResetLibraryForTests();
    Library& l = L();
    l.systemOpen.Store(kOpen);
    l.kernelReady.Store(static_cast<std::uint8_t>(Kernel::Ready));
    l.interpPeriod.Store(5.0);
  }
  void TearDown() override { ResetLibraryForTests(); }
  // A record that passes the checks, so a test can spoil one field and know that field caused the
  // refusal. With a gear ratio of 1, 10000 pulses over a pitch of 10 make 1000 pulses per unit.
  static MACH_PARAM GoodRecord() {
    MACH_PARAM m = MotionDefaultAxisRecord();
    m.wRPM = 3000;
    m.dwPPR = 10000;
    m.dfPitch = 10.0;
    m.dfHighLimit = 100.0;
    m.dfLowimit = -100.0;
    m.EncoderConfig.wInputRate = 2;
    return m;
  }
};

TEST_F(SettingsTest, RecordRulesRefuseAndStoreNothing) {
  const std::function<void(MACH_PARAM&)> breaks[] = {
      [](MACH_PARAM& m) { m.wDirection = 2; },
      [](MACH_PARAM& m) { m.dfPitch = 0.0; },
      [](MACH_PARAM& m) { m.dfGearRatio = -1.0; },
      [](MACH_PARAM& m) { m.dfHighLimit = -0.1; },
      [](MACH_PARAM& m) { m.dfLowLimitMargin = -1.0; },
      [](MACH_PARAM& m) { m.wPulseMode = 4; },
      [](MACH_PARAM& m) { m.wCommandMode = 2; },
      [](MACH_PARAM& m) { m.wOverTravelUpSensorMode = 3; },
      [](MACH_PARAM& m) { m.HomeConfig.wType = 17; },
      [](MACH_PARAM& m) { m.HomeConfig.wPhase1Dir = 2; },
      [](MACH_PARAM& m) { m.EncoderConfig.wType = 3; },
      [](MACH_PARAM& m) { m.EncoderConfig.wABSwap = 2; },
      // Conversions divide by these, and a number must be a number.
      [](MACH_PARAM& m) { m.wRPM = 0; },
      [](MACH_PARAM& m) { m.dwPPR = 0; },
      [](MACH_PARAM& m) { m.dfPitch = std::nan(""); },
      [](MACH_PARAM& m) { m.dfLowimit = -INFINITY; },
  };
  int n = 0;
  for (const auto& broken : breaks) {
    SCOPED_TRACE(n++);
    MACH_PARAM m = GoodRecord();
    broken(m);
    EXPECT_EQ(QMX_SetMachParam(&m, 1, 0), QMX_BAD_ARGUMENT);
    // The mark is checked after each refusal: a rejected record must not count as set.
    EXPECT_EQ(L().axisParamSet[1], 0);
  }
  MACH_PARAM m = GoodRecord();
  EXPECT_EQ(QMX_SetMachParam(&m, 6, 0), QMX_BAD_ARGUMENT);
  EXPECT_EQ(QMX_SetMachParam(&m, 0, 12), QMX_BAD_ARGUMENT);
  EXPECT_EQ(QMX_SetMachParam(nullptr, 0, 0), QMX_BAD_ARGUMENT);
  EXPECT_EQ(QMX_SetMachParam(&m, 1, 0), QMX_OK);
  EXPECT_EQ(L().axisParamSet[1], kUserSetMark);
}

TEST_F(SettingsTest, RecordsStoreAndReadBackAsThisBuildDoes) {
  MACH_PARAM m = GoodRecord();
  ASSERT_EQ(QMX_SetMachParam(&m, 2, 1), QMX_OK);
  MACH_PARAM back{};
  // 7 and 8 are marker values: finding them again proves the getter does not write these two
  // fields, so a caller must not read them as the stored modes.
  back.wOverTravelUpSensorMode = 7;
  back.wOverTravelDownSensorMode = 8;
  ASSERT_EQ(QMX_GetMachParam(&back, 2, 1), QMX_OK);
  EXPECT_EQ(back.EncoderConfig.wInputRate, 4) << "the whole record stores rate 4";
  EXPECT_EQ(back.wOverTravelUpSensorMode, 7) << "sensor modes untouched";
  EXPECT_EQ(back.wOverTravelDownSensorMode, 8);
  EXPECT_EQ(back.dwPPR, 10000u);

  ENCODER_CONFIG e{1, 0, 1, 0, 1, 2};
  // Unlike the whole record, this export keeps the rate it is given.
  ASSERT_EQ(QMX_SetEncoderConfig(&e, 2, 1), QMX_OK);
  EXPECT_EQ(L().axisParams[8].EncoderConfig.wInputRate, 2);
  e.wInputRate = 3;
  EXPECT_EQ(QMX_SetEncoderConfig(&e, 2, 1), QMX_BAD_ARGUMENT);

  HOME_PARAM h{};
  // Types 0 and 1 are rewritten in the caller's own structure, to 14 and 12, so a structure used
  // again carries the new type.
  h.wType = 0;
  h.nIndexSkip = 2;
  h.dfAccTime = h.dfDecTime = 100.0;
  h.dfFindSpeed = 5.0;
  h.dfOffset = 2.5;
  ASSERT_EQ(QMX_SetHomeConfig(&h, 2, 1), QMX_OK);
  EXPECT_EQ(h.wType, 14) << "the caller sees the rewritten mode";
  EXPECT_EQ(L().axisParams[8].HomeConfig.wType, 14);
  EXPECT_EQ(L().homeIndexSkip[8].Load(), 3);
  // The offset is held by channel alone, at 2, while the record and the skip count use slot 8.
  // Here 10000 x 1 x 2.5 / 10 = 2500.
  EXPECT_EQ(L().homeOffsetPulses[2].Load(), 2500) << "trunc(ppr x gear x offset / pitch)";
  h.wType = 1;
  h.dfFindSpeed = 0.0;
  EXPECT_EQ(QMX_SetHomeConfig(&h, 2, 1), QMX_BAD_ARGUMENT);
  EXPECT_EQ(h.wType, 12) << "rewritten before the checks";
}

TEST_F(SettingsTest, RampLengthsUnitsAndFeedSpeeds) {
  // A time becomes whole periods, fractions dropped, with at least 2 steps: 31 / 5 gives 6, and 1
  // / 5 gives 0, raised to 2.
  EXPECT_EQ(QMX_SetAccTime(31, 0), QMX_OK);
  EXPECT_EQ(QMX_GetAccStep(0), 6);
  EXPECT_EQ(QMX_SetAccTime(1, 0), QMX_OK);
  EXPECT_EQ(QMX_GetAccStep(0), 2);
  EXPECT_EQ(QMX_SetDecTime(0, 0), QMX_BAD_ARGUMENT);
  // The step setter returns the length it stored, with odd lengths raised to even, while the time
  // setter returns only a result code.
  EXPECT_EQ(QMX_SetAccStep(3, 0), 4);
  EXPECT_EQ(QMX_SetAccStep(0, 0), QMX_BAD_ARGUMENT);
  EXPECT_DOUBLE_EQ(QMX_GetAccTime(0), 20.0);

  EXPECT_EQ(QMX_SetUnit(2, 0), 2);
  // The result 1 is also a valid unit number, so only the getter tells which unit is in force.
  EXPECT_EQ(QMX_SetUnit(7, 0), 1);
  EXPECT_EQ(QMX_GetUnit(0), 2) << "an unknown unit changes nothing";

  ASSERT_EQ(QMX_SetUnit(1, 0), 1);
  ASSERT_EQ(QMX_SetSysMaxSpeed(100.0), QMX_OK);
  // The setter returns the requested speed, not the stored one. What is stored is held between 0
  // and the system maximum: 500 becomes 100 and -3 becomes 0.
  EXPECT_DOUBLE_EQ(QMX_SetFeedSpeed(500, 0), 500.0);
  EXPECT_DOUBLE_EQ(QMX_GetFeedSpeed(0), 100.0);
  EXPECT_DOUBLE_EQ(QMX_SetFeedSpeed(-3, 0), -3.0);
  EXPECT_DOUBLE_EQ(QMX_GetFeedSpeed(0), 0.0);
  EXPECT_EQ(QMX_SetSysMaxSpeed(-1.0), QMX_BAD_ARGUMENT);
  EXPECT_EQ(QMX_SetSysMaxSpeed(NAN), QMX_BAD_ARGUMENT);

  EXPECT_EQ(QMX_SetAccType('s', 0), QMX_OK);
  EXPECT_EQ(QMX_SetDecType('T', 0), QMX_OK);
  EXPECT_EQ(QMX_SetDecType('x', 0), QMX_BAD_ARGUMENT);
  EXPECT_EQ(QMX_GetAccType(0), 1);
  EXPECT_EQ(QMX_GetDecType(0), 0);
}

// A refusal here does not mean that nothing changed. The bad deceleration letter is reported, yet
// the acceleration type, its 50 / 5 = 10 steps and the feed speed are stored; a negative feed
// speed likewise leaves the new acceleration type in place. T is stored as 2 for acceleration, but
// as 0 for deceleration.
TEST_F(SettingsTest, MotionConfigAppliesTheRestBeforeRefusingAFeedSpeed) {
  ASSERT_EQ(QMX_SetSysMaxSpeed(1000.0), QMX_OK);
  MOTION_CONFIG c{'T', 'x', 50.0, 40.0, 20.0};
  EXPECT_EQ(QMX_SetMotionConfig(&c, 0), QMX_BAD_ARGUMENT) << "the deceleration type's result";
  EXPECT_EQ(L().group[0].accType, 2);
  EXPECT_EQ(L().group[0].accSteps, 10);
  EXPECT_DOUBLE_EQ(L().group[0].feedSpeed.Load(), 20.0);
  c = MOTION_CONFIG{'S', 'S', 50.0, 40.0, -1.0};
  EXPECT_EQ(QMX_SetMotionConfig(&c, 0), QMX_BAD_ARGUMENT);
  EXPECT_EQ(L().group[0].accType, 1);
  EXPECT_EQ(QMX_SetMotionConfig(&c, 72), QMX_NO_GROUP);

  PTP_MOTION_CONFIG p{{'S', 'T', 's', 't', 'S', 'T'}, {'S', 'S', 'S', 'S', 'S', 'S'},
                      {7, 0, 10, 10, 10, 10}, {10, 10, 10, 10, 10, 10}, 50.0};
  EXPECT_EQ(QMX_SetPtPMotionConfig(&p, 0), QMX_OK);
  // 7 ms is one whole period, raised to the minimum of 2 steps.
  EXPECT_EQ(L().group[0].ptpAccSteps[0], 2);
  EXPECT_EQ(L().group[0].ptpAccType[1], 2);
  EXPECT_DOUBLE_EQ(L().group[0].ptpSpeedRatio, 50.0);
  // This export refuses a ratio above 100, while QMX_SetPtPSpeed holds it to 100.
  p.dfSpeedRatio = 100.5;
  EXPECT_EQ(QMX_SetPtPMotionConfig(&p, 0), QMX_BAD_ARGUMENT);
}

TEST_F(SettingsTest, PointToPointShapesLengthsTimesAndRatio) {
  // Shapes: all six are checked before any is stored.
  EXPECT_EQ(QMX_SetPtPAccType('S', 'T', 's', 't', 'S', 'x', 0), QMX_BAD_ARGUMENT);
  // The nines show that the getter writes all six outputs. Reading back ones shows that no T of
  // the refused call was stored, since that would read 2.
  std::uint8_t t[6] = {9, 9, 9, 9, 9, 9};
  ASSERT_EQ(QMX_GetPtPAccType(&t[0], &t[1], &t[2], &t[3], &t[4], &t[5], 0), QMX_OK);
  EXPECT_EQ(std::vector<int>(t, t + 6), (std::vector<int>{1, 1, 1, 1, 1, 1}));
  ASSERT_EQ(QMX_SetPtPDecType('S', 'T', 's', 't', 'S', 'T', 0), QMX_OK);
  ASSERT_EQ(QMX_GetPtPDecType(&t[0], &t[1], &t[2], &t[3], &t[4], &t[5], 0), QMX_OK);
  EXPECT_EQ(std::vector<int>(t, t + 6), (std::vector<int>{1, 0, 1, 0, 1, 0}));
  EXPECT_EQ(QMX_GetPtPDecType(&t[0], &t[1], nullptr, &t[3], &t[4], &t[5], 0), QMX_BAD_ARGUMENT);

  // Lengths: odd ones raised to even, at least 2; one below 1 refuses all.
  ASSERT_EQ(QMX_SetPtPAccStep(3, 4, 1, 5, 2, 2, 0), QMX_OK);
  std::uint32_t n[6] = {};
  ASSERT_EQ(QMX_GetPtPAccStep(&n[0], &n[1], &n[2], &n[3], &n[4], &n[5], 0), QMX_OK);
  EXPECT_EQ(std::vector<std::uint32_t>(n, n + 6), (std::vector<std::uint32_t>{4, 4, 2, 6, 2, 2}));
  EXPECT_EQ(QMX_SetPtPAccStep(8, 8, 8, 8, 8, 0, 0), QMX_BAD_ARGUMENT);
  ASSERT_EQ(QMX_GetPtPAccStep(&n[0], &n[1], &n[2], &n[3], &n[4], &n[5], 0), QMX_OK);
  EXPECT_EQ(n[0], 4u);
  ASSERT_EQ(QMX_SetPtPDecStep(7, 7, 7, 7, 7, 7, 0), QMX_OK);
  ASSERT_EQ(QMX_GetPtPDecStep(&n[0], &n[1], &n[2], &n[3], &n[4], &n[5], 0), QMX_OK);
  EXPECT_EQ(n[5], 8u);

  // Times: lengths at the 5 ms period, read back as length x period.
  ASSERT_EQ(QMX_SetPtPDecTime(50.0, 0.0, 12.0, 100.0, 5.0, 40.0, 0), QMX_OK);
  double ms[6] = {};
  ASSERT_EQ(QMX_GetPtPDecTime(&ms[0], &ms[1], &ms[2], &ms[3], &ms[4], &ms[5], 0), QMX_OK);
  EXPECT_EQ(std::vector<double>(ms, ms + 6), (std::vector<double>{50.0, 10.0, 10.0, 100.0, 10.0, 40.0}));
  EXPECT_EQ(QMX_SetPtPAccTime(10.0, 10.0, -1.0, 10.0, 10.0, 10.0, 0), QMX_BAD_ARGUMENT);
  EXPECT_EQ(QMX_SetPtPAccTime(10.0, NAN, 10.0, 10.0, 10.0, 10.0, 0), QMX_BAD_ARGUMENT);
  ASSERT_EQ(QMX_GetPtPAccTime(&ms[0], &ms[1], &ms[2], &ms[3], &ms[4], &ms[5], 0), QMX_OK);
  // 20 ms is the acceleration length of 4 steps from the first length call, times 5 ms.
  EXPECT_DOUBLE_EQ(ms[0], 20.0) << "the refused times left the lengths stored above";

  // Ratio: held to 0-100, and to the system maximum speed on every mapped axis.
  EXPECT_DOUBLE_EQ(QMX_SetPtPSpeed(150.0, 0), 100.0);
  EXPECT_DOUBLE_EQ(QMX_SetPtPSpeed(-3.0, 0), 0.0);
  EXPECT_DOUBLE_EQ(QMX_SetPtPSpeed(35.0, 0), 35.0);
  EXPECT_DOUBLE_EQ(QMX_GetPtPSpeed(0), 35.0);

  // Group and readiness checks, as every setting export makes them.
  EXPECT_EQ(QMX_SetPtPAccStep(2, 2, 2, 2, 2, 2, 72), QMX_NO_GROUP);
  // Exports that return a double report failure as the result code converted to double, so callers
  // must compare with the codes before using the number.
  EXPECT_DOUBLE_EQ(QMX_GetPtPSpeed(72), static_cast<double>(QMX_NO_GROUP));
  L().systemOpen.Store(0);
  EXPECT_DOUBLE_EQ(QMX_SetPtPSpeed(20.0, 0), static_cast<double>(QMX_NOT_READY));
  EXPECT_EQ(QMX_GetPtPAccType(&t[0], &t[1], &t[2], &t[3], &t[4], &t[5], 0), QMX_NOT_READY);
}

TEST_F(SettingsTest, LibraryWideSettingsAndPositions) {
  EXPECT_EQ(QMX_SetInterpolateTime(0.5), QMX_BAD_ARGUMENT);
  EXPECT_EQ(QMX_DefineOrigin(6, 0), QMX_NO_GROUP);
  EXPECT_EQ(QMX_SetMaxPulseSpeed(0, 0, 0, 0, 0, 32768), QMX_BAD_ARGUMENT);
  EXPECT_EQ(QMX_EnableLimitSwitchCheck(2), QMX_BAD_ARGUMENT);
  // The stored mode is not the argument: enabling with 1 stores 2, although 2 is refused as an
  // argument.
  EXPECT_EQ(QMX_EnableLimitSwitchCheck(1), QMX_OK);
  EXPECT_EQ(L().limitCheckMode.Load(), 2);
  EXPECT_EQ(QMX_SetCycleInterruptRoutine(nullptr), QMX_BAD_ARGUMENT);
  EXPECT_EQ(QMX_SetOverTravelCheck(1, 0, 1, 0, 1, 2, 0), QMX_BAD_ARGUMENT);

  // Slot X on channel 0 of card 0 with 10 mm per 10000 pulses; Y unmapped.
  Library& l = L();
  l.groupTable[0].card.Store(0);
  l.groupTable[0].channel[0].Store(0);
  l.groupTable[0].channel[1].Store(-1);
  l.axis[0].pitch = 10.0;
  l.axis[0].ppr = 10000;
  l.axis[0].gearRatio = 1.0;
  l.axis[0].direction = 1;
  // A position is the sum of both counters: 1500 + 500 = 2000 pulses, and 2000 x 10 / 10000 = 2.0
  // units, negated by direction 1. The pulse getter returns the same sum without the sign.
  l.axis[0].outputPulseCount.Store(1500);
  l.cycle[0].groupCounter[0].Store(500);
  double pos[6] = {9, 9, 9, 9, 9, 9};
  ASSERT_EQ(QMX_GetCurPos(&pos[0], &pos[1], &pos[2], &pos[3], &pos[4], &pos[5], 0), QMX_OK);
  EXPECT_DOUBLE_EQ(pos[0], -2.0) << "reversed axis";
  EXPECT_DOUBLE_EQ(pos[1], 0.0) << "unmapped slot";
  int32_t pulses[6];
  ASSERT_EQ(QMX_GetPulsePos(&pulses[0], &pulses[1], &pulses[2], &pulses[3], &pulses[4], &pulses[5], 0), QMX_OK);
  EXPECT_EQ(pulses[0], 2000) << "no direction sign";

  l.kernelReady.Store(0);
  EXPECT_EQ(QMX_GetCurPos(&pos[0], &pos[1], &pos[2], &pos[3], &pos[4], &pos[5], 0), QMX_NOT_READY);
  // Zero is also a valid position, so a caller has to look at the result code before using the
  // outputs.
  EXPECT_DOUBLE_EQ(pos[0], 0.0) << "outputs cleared before any check";
  EXPECT_EQ(l.group[5].errorStamp.Load(), 0xF101);
}

}  // namespace
}  // namespace pelmor::test
