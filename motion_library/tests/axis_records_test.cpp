// The axis records: what QMX_SetMachParam and its parts accept, in which
// order they refuse, and what they keep.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "QMXLPCI_50.h"
#include "exports_fixture.h"
#include "library_state.h"

namespace qmx {
namespace {

using test::PlainAxisRecord;

// The library state is shared by the whole process, so it is reset on both sides of each test;
// otherwise a mark or a kept homing value from one test would change what the next one sees.
class AxisRecords : public ::testing::Test {
 protected:
  void SetUp() override { ResetLibraryStateForTests(); }
  void TearDown() override { ResetLibraryStateForTests(); }
  // Takes the card first, while the QMX calls take the channel first. Six channels per card: card
  // 1, channel 3 is entry 9.
  static const MACH_PARAM& Stored(int card, int channel) { return State().axisRecords[card * 6 + channel]; }
  static bool Marked(int card, int channel) { return State().userMark[card * 6 + channel] == kUserSetMark; }
};

TEST_F(AxisRecords, BadLeaveDirectionIsRefusedBeforeTheCardNumber) {
  MACH_PARAM record = PlainAxisRecord();
  record.HomeConfig.wPhase1Dir = 2;
  // Card 12 is one past the last position, so this call has two faults; the next one has only the
  // bad direction and gives the same result.
  EXPECT_EQ(QMX_SetMachParam(&record, 0, 12), QMX_BAD_ARGUMENT);
  EXPECT_EQ(QMX_SetMachParam(&record, 0, 0), QMX_BAD_ARGUMENT);
  EXPECT_FALSE(Marked(0, 0)) << "nothing of the record was stored";
  EXPECT_EQ(Stored(0, 0).dwPPR, 0u);
}

TEST_F(AxisRecords, EachFieldOutsideItsRangeIsRefused) {
  // NaN compares false with every number, so a test such as "below 0" lets it through, and
  // infinity passes a test for "above 0". Both have to be refused explicitly.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    std::function<void(MACH_PARAM&)> spoil;
  };
  // Each entry spoils one field of an otherwise plain record, so a refusal can be put down to that
  // field.
  const Case cases[] = {
      {"direction 2", [](MACH_PARAM& r) { r.wDirection = 2; }},
      {"pitch 0", [](MACH_PARAM& r) { r.dfPitch = 0.0; }},
      {"gear ratio -1", [](MACH_PARAM& r) { r.dfGearRatio = -1.0; }},
      {"high limit below 0", [](MACH_PARAM& r) { r.dfHighLimit = -0.5; }},
      {"low limit above 0", [](MACH_PARAM& r) { r.dfLowimit = 0.5; }},
      {"negative high margin", [](MACH_PARAM& r) { r.dfHighLimitMargin = -1.0; }},
      {"negative low margin", [](MACH_PARAM& r) { r.dfLowLimitMargin = -1.0; }},
      {"pulse mode 4", [](MACH_PARAM& r) { r.wPulseMode = 4; }},
      {"command mode 2", [](MACH_PARAM& r) { r.wCommandMode = 2; }},
      {"up sensor mode 3", [](MACH_PARAM& r) { r.wOverTravelUpSensorMode = 3; }},
      {"down sensor mode 3", [](MACH_PARAM& r) { r.wOverTravelDownSensorMode = 3; }},
      // Values that pass the range tests but no conversion could use.
      {"0 pulses per revolution", [](MACH_PARAM& r) { r.dwPPR = 0; }},
      {"0 rpm", [](MACH_PARAM& r) { r.wRPM = 0; }},
      {"pitch NaN", [=](MACH_PARAM& r) { r.dfPitch = nan; }},
      {"infinite gear ratio", [=](MACH_PARAM& r) { r.dfGearRatio = inf; }},
      {"high limit NaN", [=](MACH_PARAM& r) { r.dfHighLimit = nan; }},
  };
  for (const Case& c : cases) {
    // Without a reset for each case, a mark left by a wrongly accepted record would make the later
    // cases fail too.
    ResetLibraryStateForTests();
    MACH_PARAM record = PlainAxisRecord();
    c.spoil(record);
    EXPECT_EQ(QMX_SetMachParam(&record, 1, 2), QMX_BAD_ARGUMENT) << c.what;
    EXPECT_FALSE(Marked(2, 1)) << c.what;
  }
}

// The record is stored in two steps, machine fields first and homing second, and a refused second
// step does not undo the first. A caller that gets QMX_BAD_ARGUMENT here has still changed the
// pitch and set the mark.
TEST_F(AxisRecords, HomeFailureKeepsTheMachineFieldsAlreadyStored) {
  MACH_PARAM record = PlainAxisRecord();
  record.dfPitch = 5.0;
  record.HomeConfig.wType = 17;
  EXPECT_EQ(QMX_SetMachParam(&record, 3, 1), QMX_BAD_ARGUMENT);
  EXPECT_TRUE(Marked(1, 3));
  EXPECT_EQ(Stored(1, 3).dfPitch, 5.0);
  EXPECT_EQ(Stored(1, 3).HomeConfig.wType, 0) << "the homing part was refused";
}

TEST_F(AxisRecords, InputRateOtherThan124BecomesFourAndIsWrittenBack) {
  // None of these is 1, 2 or 4, so each is replaced by 4, both in the stored record and in the
  // caller's own structure.
  for (std::uint16_t rate : {0, 3, 5, 8}) {
    ENCODER_CONFIG encoder{1, 0, 1, 0, 1, rate};
    EXPECT_EQ(QMX_SetEncoderConfig(&encoder, 2, 0), 0);
    EXPECT_EQ(encoder.wInputRate, 4) << "rate " << rate;
    EXPECT_EQ(Stored(0, 2).EncoderConfig.wInputRate, 4);
  }
  ENCODER_CONFIG two{0, 0, 0, 0, 0, 2};
  EXPECT_EQ(QMX_SetEncoderConfig(&two, 2, 0), 0);
  EXPECT_EQ(Stored(0, 2).EncoderConfig.wInputRate, 2);
  // Here the fifth value, 2, causes the refusal. The rate of 3 would otherwise have become 4, so
  // the checks come before the write-back.
  ENCODER_CONFIG badSwap{0, 0, 0, 0, 2, 3};
  EXPECT_EQ(QMX_SetEncoderConfig(&badSwap, 2, 0), QMX_BAD_ARGUMENT);
  EXPECT_EQ(badSwap.wInputRate, 3) << "a refused record is left as it was";
  EXPECT_FALSE(Marked(0, 2)) << "the encoder part sets no mark";
}

// Unlike QMX_SetEncoderConfig, this call corrects the rate only in what it stores: the caller
// keeps 3 while the library holds 4.
TEST_F(AxisRecords, MachParamNeverTouchesTheCallersEncoderPart) {
  MACH_PARAM record = PlainAxisRecord();
  record.EncoderConfig.wInputRate = 3;
  ASSERT_EQ(QMX_SetMachParam(&record, 0, 0), 0);
  EXPECT_EQ(record.EncoderConfig.wInputRate, 3);
  EXPECT_EQ(Stored(0, 0).EncoderConfig.wInputRate, 4);
}

TEST_F(AxisRecords, HomeLeaveSpeedZeroOnlyForModesThatNeverLeaveTheSensor) {
  // The times and the find speed are acceptable, so the zero leave speed alone decides each
  // result. Only the return value is checked, which is why the loop needs no reset.
  HOME_PARAM home{};
  home.dfAccTime = 100.0;
  home.dfDecTime = 100.0;
  home.dfFindSpeed = 2.0;
  home.dfLeaveSpeed = 0.0;
  for (std::uint16_t type = 0; type <= 16; ++type) {
    home.wType = type;
    const bool allowed = type == 1 || type == 3 || type == 6 || type == 8 || type == 9 || type == 11;
    EXPECT_EQ(QMX_SetHomeConfig(&home, 0, 0), allowed ? 0 : QMX_BAD_ARGUMENT) << "home mode " << type;
  }
}

TEST_F(AxisRecords, MachParamResendsTheKeptHomingValues) {
  HOME_PARAM home{};
  home.wType = 2;
  home.nIndexSkip = 5;
  home.dfAccTime = 120.0;
  home.dfDecTime = 80.0;
  home.dfFindSpeed = 3.0;
  home.dfLeaveSpeed = 0.5;
  ASSERT_EQ(QMX_SetHomeConfig(&home, 4, 3), 0);
  // A reference to the live entry (3 * 6 + 4 = 22), so the checks after the second call read what
  // QMX_SetMachParam left there.
  const KeptHoming& kept = State().keptHoming[3 * 6 + 4];
  EXPECT_EQ(kept.indexSkipPlusOne.Load(), 6);

  // This record sets only the homing mode; the speeds, times and skip count expected below are
  // those given to QMX_SetHomeConfig earlier.
  MACH_PARAM record = PlainAxisRecord();
  record.HomeConfig.wType = 2;
  ASSERT_EQ(QMX_SetMachParam(&record, 4, 3), 0);
  EXPECT_EQ(kept.indexSkipPlusOne.Load(), 6) << "sent again as 5";
  EXPECT_EQ(kept.findSpeed.Load(), 3.0);
  EXPECT_EQ(kept.leaveSpeed.Load(), 0.5);
  EXPECT_EQ(kept.accTime.Load(), 120.0);
  EXPECT_EQ(kept.decTime.Load(), 80.0);
}

// With no earlier homing values, the library fills in speeds of 1.0 and times of 300.0 itself. A
// leave speed of 0 would be refused for mode 0, so the default must be in place before the homing
// check.
TEST_F(AxisRecords, NeverHomedAxisGetsWorkableHomingDefaults) {
  MACH_PARAM record = PlainAxisRecord();
  record.HomeConfig.wType = 0;  // needs a leave speed above 0
  ASSERT_EQ(QMX_SetMachParam(&record, 0, 5), 0);
  const KeptHoming& kept = State().keptHoming[5 * 6];
  EXPECT_EQ(kept.findSpeed.Load(), 1.0);
  EXPECT_EQ(kept.leaveSpeed.Load(), 1.0);
  EXPECT_EQ(kept.accTime.Load(), 300.0);
  EXPECT_EQ(kept.decTime.Load(), 300.0);
  EXPECT_EQ(kept.indexSkipPlusOne.Load(), 1) << "index skip 0";
}

TEST_F(AxisRecords, OnlySmallIndexSkipCountsSurviveTheRoundTrip) {
  HOME_PARAM home{};
  // Mode 1 accepts the leave speed of 0 that the empty initializer leaves here.
  home.wType = 1;
  home.dfAccTime = home.dfDecTime = home.dfFindSpeed = 1.0;
  MACH_PARAM record = PlainAxisRecord();
  record.HomeConfig.wType = 1;
  struct Case {
    std::int32_t skip;
    std::uint8_t resent;
  };
  // The count is kept plus one in a single byte. 126 is kept as 127 and survives; 127 becomes 128
  // and comes back as skip 0, kept as 1. For 300, 301 - 256 leaves 45, so it comes back as 44.
  // Each case stores its own skip first, so nothing carries over.
  for (const Case c : {Case{0, 1}, Case{126, 127}, Case{127, 1}, Case{300, 45}}) {
    home.nIndexSkip = c.skip;
    ASSERT_EQ(QMX_SetHomeConfig(&home, 0, 0), 0);
    ASSERT_EQ(QMX_SetMachParam(&record, 0, 0), 0);
    EXPECT_EQ(State().keptHoming[0].indexSkipPlusOne.Load(), c.resent) << "skip " << c.skip;
  }
}

TEST_F(AxisRecords, GetMachParamGivesTheRecordWithZeroPadding) {
  MACH_PARAM record = PlainAxisRecord();
  // The input padding is filled with 0xAB and the output buffer with 0xCD, so a zero read back can
  // come neither from the caller's record nor from bytes left unwritten.
  std::memset(&record.wPadding0, 0xAB, sizeof record.wPadding0);
  std::memset(record.wPadding1, 0xAB, sizeof record.wPadding1);
  std::memset(record.wPadding2, 0xAB, sizeof record.wPadding2);
  record.HomeConfig.wPhase1Dir = 0;
  record.HomeConfig.dfOffset = -2.5;
  // Channel 5 of card 11 is the last entry, 11 * 6 + 5 = 71; channel 6 is refused further down.
  ASSERT_EQ(QMX_SetMachParam(&record, 5, 11), 0);

  MACH_PARAM back;
  std::memset(&back, 0xCD, sizeof back);
  ASSERT_EQ(QMX_GetMachParam(&back, 5, 11), 0);
  EXPECT_EQ(back.wPadding0, 0);
  // The OR is 0 only when both elements are 0.
  EXPECT_EQ(back.wPadding1[0] | back.wPadding1[1], 0);
  EXPECT_EQ(back.wPadding2[0] | back.wPadding2[1], 0);
  EXPECT_EQ(back.dwPPR, record.dwPPR);
  EXPECT_EQ(back.HomeConfig.wPhase1Dir, 0);
  EXPECT_EQ(back.HomeConfig.dfOffset, -2.5);
  EXPECT_EQ(QMX_GetMachParam(&back, 6, 0), QMX_BAD_ARGUMENT);
  EXPECT_EQ(QMX_GetMachParam(nullptr, 0, 0), 0) << "a null record is skipped";
}

TEST_F(AxisRecords, MacParamRoundTripLeavesThePaddingAlone) {
  MAC_PARAM in{};
  in.wRPM = 1500;
  in.dwPPR = 2048;
  in.dfPitch = 5.0;
  in.dfGearRatio = 2.0;
  in.wCommandMode = 1;
  in.wOverTravelUpSensorMode = 1;
  ASSERT_EQ(QMX_SetMacParam(&in, 1, 0), 0);
  MAC_PARAM out;
  // The fill shows which bytes the call writes. The padding must still read 0x5A5A, whereas
  // QMX_GetMachParam sets its padding to zero.
  std::memset(&out, 0x5A, sizeof out);
  ASSERT_EQ(QMX_GetMacParam(&out, 1, 0), 0);
  EXPECT_EQ(out.wPadding0, 0x5A5A);
  EXPECT_EQ(out.dwPPR, 2048u);
  EXPECT_EQ(out.wCommandMode, 1);
  EXPECT_EQ(out.wOverTravelUpSensorMode, 1);
  // This call sets the user mark as QMX_SetMachParam does, unlike the encoder call.
  EXPECT_TRUE(Marked(0, 1));
}

}  // namespace
}  // namespace qmx
