// Pulse generator: pulse words, FIFO status, output configuration, control,
// cycle time and output pulse counters, checked against the register log.
#include <cmath>
#include <limits>

#include "support/card_fixture.h"

namespace ravo_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using DdaTest = CardTest;

// The expected words carry the sign in bit 15 and the magnitude in the low 15 bits, not two's
// complement: -1 is 0x8001 where a plain cast would give 0xFFFF, and -32767 is 0xFFFF. Axis n is
// written at 0x20 + 2n, so axis 5 lands on 0x2A.
TEST_F(DdaTest, PulseCountsBecomeSignAndMagnitudeWords) {
  OpenCard();
  struct Case {
    unsigned short axis;
    int pulses;
    std::uint32_t offset;
    std::uint16_t word;
  };
  const Case cases[] = {{0, -1, 0x20, 0x8001}, {1, 32767, 0x22, 0x7FFF}, {2, -32767, 0x24, 0xFFFF},
                        {3, 0, 0x26, 0x0000},  {5, 1, 0x2A, 0x0001}};
  for (const Case& c : cases) {
    // Clearing per case leaves only this call's accesses in the log, so the one-element comparison
    // also fails on a second write.
    driver_->ClearLog();
    EXPECT_EQ(RAVO_DDA_SendPulse(c.axis, c.pulses, 0), 1) << c.pulses;
    EXPECT_EQ(ChipWrites(), (Writes{{c.offset, c.word}})) << c.pulses;
  }
}

// A count the 15-bit magnitude cannot hold would go out as another count.
TEST_F(DdaTest, PulseCountsOutsideTheWordAreRefused) {
  OpenCard();
  // -32768 needs magnitude 0x8000, which is the sign bit itself. 65537 cut to 16 bits would go out
  // as 1, and the minimum int cannot be negated within int, so a range check built on the negated
  // value would overflow.
  for (int pulses : {-32768, 32768, 65537, -100000, std::numeric_limits<int>::min()})
    EXPECT_EQ(RAVO_DDA_SendPulse(0, pulses, 0), 0) << pulses;
  // Axes run from 0 to 5, so 6 is the first number past the end.
  EXPECT_EQ(RAVO_DDA_SendPulse(6, 1, 0), 0);
  // The whole log is checked, reads included. It is not cleared after OpenCard, so the test also
  // relies on OpenCard leaving it empty.
  EXPECT_THAT(driver_->Log(), IsEmpty());
}

TEST_F(DdaTest, CurrentCommandReadsSignAndMagnitude) {
  OpenCard();
  struct Case {
    std::uint16_t word;
    int value;
  };
  // 0x8000 is a negative zero and has to read as plain 0; 0xFFFF is -32767, not the -1 a signed
  // cast would give.
  for (const Case& c : {Case{0x8005, -5}, Case{0x0005, 5}, Case{0x8000, 0}, Case{0xFFFF, -32767}, Case{0x7FFF, 32767}}) {
    driver_->SetRegister(0, kChipSpace, 0x26, c.word);
    // No case expects 99, so a call that returns 1 without storing a result fails.
    int value = 99;
    EXPECT_EQ(RAVO_DDA_GetCurrentCmd(3, &value, 0), 1);
    EXPECT_EQ(value, c.value) << c.word;
  }
}

TEST_F(DdaTest, FifoStatusAndStockCounts) {
  OpenCard();
  // The full flags start at bit 8 and the empty flags at bit 0: 0x0402 has bit 8 + 2 and bit 1
  // set.
  driver_->SetRegister(0, kChipSpace, 0x2C, 0x0402);  // axis 2 full, axis 1 empty
  // One register holds the stock of two axes, the even axis in the low byte and the odd one in the
  // high byte, with 7 valid bits apiece. 0xFF80 therefore gives 0x00 for axis 0 and 0x7F for axis
  // 1: the top bit of both bytes is set here to prove that it is masked off.
  driver_->SetRegister(0, kChipSpace, 0x2E, 0xFF80);
  driver_->SetRegister(0, kChipSpace, 0x30, 0x2A15);
  driver_->SetRegister(0, kChipSpace, 0x32, 0xFFFF);
  struct Case {
    unsigned short axis;
    short full, empty, stock;
  };
  const Case cases[] = {{0, 0, 0, 0x00}, {1, 0, 1, 0x7F}, {2, 1, 0, 0x15}, {3, 0, 0, 0x2A}, {4, 0, 0, 0x7F}, {5, 0, 0, 0x7F}};
  for (const Case& c : cases) {
    short full = -1, empty = -1, stock = -1;
    EXPECT_EQ(RAVO_DDA_CheckFIFOFull(c.axis, &full, 0), 1);
    EXPECT_EQ(RAVO_DDA_CheckFIFOEmpty(c.axis, &empty, 0), 1);
    EXPECT_EQ(RAVO_DDA_GetStockCount(c.axis, &stock, 0), 1);
    EXPECT_EQ(full, c.full) << c.axis;
    EXPECT_EQ(empty, c.empty) << c.axis;
    EXPECT_EQ(stock, c.stock) << c.axis;
  }
  // The log now shows that a stock count costs a single read of the register the axis shares, and
  // that shifting out a command is itself a read, of 0x36, whose value is not handed back.
  driver_->ClearLog();
  short stock = 0;
  RAVO_DDA_GetStockCount(3, &stock, 0);
  RAVO_DDA_ShiftOutFIFOCmd(0);
  EXPECT_THAT(driver_->ChipReads(0), ElementsAre(0x30u, 0x36u));
}

TEST_F(DdaTest, OutputConfigurationKeepsEverySettingOfTheAxis) {
  OpenCard();
  // Steps run in order on one growing word: width in bits 0-10, format in bits 11-12 (2 becomes
  // 0x1000), swap 0x2000, B inverse 0x4000, A inverse 0x8000. On reads 0x2E gives stock counts, so
  // the driver has to remember the settings. Refused steps must not disturb them: after three
  // refusals, width 2047 still yields 0xD000 | 0x07FF. Axis 5 starts from its own zero word at
  // 0x36.
  RunSteps(*driver_, {
      {[] { return RAVO_DDA_SetPulseWidth(1, 100, 0); }, 1, {{0x2E, 0x0064}}},
      {[] { return RAVO_DDA_SetOutputFormat(1, 2, 0); }, 1, {{0x2E, 0x1064}}},
      {[] { return RAVO_DDA_EnableOutABSwap(1, 0); }, 1, {{0x2E, 0x3064}}},
      {[] { return RAVO_DDA_EnableOutBInverse(1, 0); }, 1, {{0x2E, 0x7064}}},
      {[] { return RAVO_DDA_EnableOutAInverse(1, 0); }, 1, {{0x2E, 0xF064}}},
      {[] { return RAVO_DDA_DisableOutABSwap(1, 0); }, 1, {{0x2E, 0xD064}}},
      {[] { return RAVO_DDA_SetPulseWidth(1, 0, 0); }, 0, {}},
      {[] { return RAVO_DDA_SetPulseWidth(1, 2048, 0); }, 0, {}},
      {[] { return RAVO_DDA_SetOutputFormat(1, 4, 0); }, 0, {}},
      {[] { return RAVO_DDA_SetPulseWidth(1, 2047, 0); }, 1, {{0x2E, 0xD7FF}}},
      {[] { return RAVO_DDA_DisableOutAInverse(1, 0); }, 1, {{0x2E, 0x57FF}}},
      {[] { return RAVO_DDA_DisableOutBInverse(1, 0); }, 1, {{0x2E, 0x17FF}}},
      {[] { return RAVO_DDA_EnableOutAInverse(5, 0); }, 1, {{0x36, 0x8000}}},
      {[] { return RAVO_DDA_EnableOutAInverse(6, 0); }, 0, {}},
  });
}

TEST_F(DdaTest, ControlRegisterCollectsChannelsInterruptsAndEngine) {
  OpenCard();
  // One word at 0x38 serves all axes: output channels from bit 0, emergency stop at bit 6, engine
  // at bit 7, stock interrupts from bit 8 and the cycle interrupt at bit 14. Channel 6 has to be
  // refused because its bit would be the emergency stop bit, 0x0040.
  RunSteps(*driver_, {
      {[] { return RAVO_DDA_EnableOutputChannel(2, 0); }, 1, {{0x38, 0x0004}}},
      {[] { return RAVO_DDA_EnableStockInt(2, 0); }, 1, {{0x38, 0x0404}}},
      {[] { return RAVO_DDA_EnableCycleInt(0); }, 1, {{0x38, 0x4404}}},
      {[] { return RAVO_DDA_StartEngine(0); }, 1, {{0x38, 0x4484}}},
      {[] { return RAVO_DDA_EnableEmgcStop(0); }, 1, {{0x38, 0x44C4}}},
      {[] { return RAVO_DDA_DisableCycleInt(0); }, 1, {{0x38, 0x04C4}}},
      {[] { return RAVO_DDA_DisableStockInt(2, 0); }, 1, {{0x38, 0x00C4}}},
      {[] { return RAVO_DDA_StopEngine(0); }, 1, {{0x38, 0x0044}}},
      {[] { return RAVO_DDA_DisableEmgcStop(0); }, 1, {{0x38, 0x0004}}},
      {[] { return RAVO_DDA_DisableOutputChannel(2, 0); }, 1, {{0x38, 0x0000}}},
      {[] { return RAVO_DDA_EnableOutputChannel(6, 0); }, 0, {}},
  });
}

TEST_F(DdaTest, CycleTimeIsWholeStepsOfTheDivider) {
  OpenCard();
  struct Case {
    float request;
    unsigned short code;
    float real;  // 0: refused
    std::uint16_t cycle_register;
  };
  // A real time is (divider + 1) steps, where a step is 0.0256 ms at code 0 and doubles with the
  // code, reaching 0.8192 ms at code 5. 5.0 ms at code 5 holds 6 whole steps, so the divider is 5
  // and the time 4.9152. Just above the range the divider stays at 0xFFF, as for 105.0 at code 0,
  // while 105.5 is refused.
  const Case cases[] = {
      {5.0f, 5, 4.9152f, 0x5005},    {1.0f, 5, 0.8192f, 0x5000},      {105.0f, 0, 104.8576f, 0x0FFF},
      {0.5f, 0, 1.0752f, 0x0029},    {0.0f, 0, 0.5888f, 0x0016},      {3380.0f, 5, 3355.4432f, 0x5FFF},
      {210.0f, 1, 209.7152f, 0x1FFF}, {3381.0f, 5, 0.0f, 0},          {105.5f, 0, 0.0f, 0},
      {-2.0f, 0, 0.0f, 0},           {-0.5f, 0, 0.0f, 0},             {5.0f, 6, 0.0f, 0},
      {std::nanf(""), 5, 0.0f, 0},   {std::numeric_limits<float>::infinity(), 5, 0.0f, 0},
  };
  for (const Case& c : cases) {
    driver_->ClearLog();
    EXPECT_FLOAT_EQ(RAVO_DDA_AuxSetTime(c.request, c.code, 0), c.real) << c.request << " ms, code " << c.code;
    if (c.real == 0.0f) {
      // A refusal has to be decided before the first of the two writes, or the bit length would
      // change without its divider.
      EXPECT_THAT(ChipWrites(), IsEmpty()) << c.request;
      continue;
    }
    // Bit length first, then the divider: two writes of the cycle register.
    const Writes writes = ChipWrites();
    // A fatal check, because the lines below index both entries.
    ASSERT_EQ(writes.size(), 2u) << c.request;
    // Only the top four bits are compared: the low twelve still carry the divider left by an
    // earlier case.
    EXPECT_EQ(writes[0].second & 0xF000, c.code << 12);
    EXPECT_EQ(writes[1], std::make_pair(0x3Au, c.cycle_register)) << c.request;
    float stored = 0.0f;
    // The stored time is the rounded one that was returned, not the request.
    EXPECT_EQ(RAVO_DDA_GetTime(&stored, 0), 1);
    EXPECT_FLOAT_EQ(stored, c.real);
  }
}

TEST_F(DdaTest, SetTimeAnswersOneOrZeroAndAFailureKeepsTheStoredTime) {
  OpenCard();
  EXPECT_EQ(RAVO_DDA_SetTime(5.0f, 5, 0), 1);
  // The refused calls cover a negative time, a NaN and a bad code. NaN compares false with
  // everything, so a check written only as "too small or too large" would let it through.
  EXPECT_EQ(RAVO_DDA_SetTime(-1.0f, 5, 0), 0);
  EXPECT_EQ(RAVO_DDA_SetTime(std::nanf(""), 5, 0), 0);
  EXPECT_EQ(RAVO_DDA_SetTime(5.0f, 9, 0), 0);
  float stored = 0.0f;
  RAVO_DDA_GetTime(&stored, 0);
  EXPECT_FLOAT_EQ(stored, 4.9152f);
}

TEST_F(DdaTest, CycleTimeSurvivesClose) {
  OpenCard();
  // The setup steps are fatal checks, since the final comparison proves nothing unless the time
  // was set and the card really closed and reopened. Neither closing nor initialising again may
  // reset the stored time.
  ASSERT_FLOAT_EQ(RAVO_DDA_AuxSetTime(1.0f, 5, 0), 0.8192f);
  ASSERT_EQ(RAVO_Close(0), 1);
  ASSERT_EQ(InitModel(kFourAxisDevice, 0), 1);
  float stored = 0.0f;
  EXPECT_EQ(RAVO_DDA_GetTime(&stored, 0), 1);
  EXPECT_FLOAT_EQ(stored, 0.8192f);
}

TEST_F(DdaTest, ClockDividerAndBitLengthShareTheCycleRegister) {
  OpenCard();
  // The divider fills bits 0-11 and the bit length starts at bit 12, so 4096 (0x1000) would spill
  // into the bit length and is refused. The last step shows both refusals left code 5 in place:
  // 0x5001.
  RunSteps(*driver_, {
      {[] { return RAVO_DDA_SetClockDivider(4095, 0); }, 1, {{0x3A, 0x0FFF}}},
      {[] { return RAVO_DDA_SetBitLength(5, 0); }, 1, {{0x3A, 0x5FFF}}},
      {[] { return RAVO_DDA_SetClockDivider(4096, 0); }, 0, {}},
      {[] { return RAVO_DDA_SetBitLength(6, 0); }, 0, {}},
      {[] { return RAVO_DDA_SetClockDivider(1, 0); }, 1, {{0x3A, 0x5001}}},
  });
}

TEST_F(DdaTest, FifoAndCounterCommands) {
  OpenCard();
  // The clear commands write a bit and then 0, so no clear bit stays set: counters use bit n for
  // axis n, dividers bit 8 + n, giving 0x0400 for axis 2. The enable bits at 0x1BA accumulate
  // instead, so turning axis 0 off leaves 0x0020 for axis 5.
  RunSteps(*driver_, {
      {[] { return RAVO_DDA_SetMinStockNo(63, 0); }, 1, {{0x3C, 63}}},
      {[] { return RAVO_DDA_SetMinStockNo(64, 0); }, 0, {}},
      {[] { return RAVO_DDA_EraseFIFOCmd(4, 9, 0); }, 1, {{0x1A8, 9}}},
      {[] { return RAVO_DDA_SetPulseDivider(5, 256, 0); }, 1, {{0x1B6, 256}}},
      {[] { return RAVO_DDA_SetPulseDivider(5, 257, 0); }, 0, {}},
      {[] { return RAVO_DDA_ClearPulseDivider(2, 0); }, 1, {{0x1B8, 0x0400}, {0x1B8, 0}}},
      {[] { return RAVO_DDA_ClearPulseCounter(3, 0); }, 1, {{0x1B8, 0x0008}, {0x1B8, 0}}},
      {[] { return RAVO_DDA_EnablePulseCounter(0, 0); }, 1, {{0x1BA, 0x0001}}},
      {[] { return RAVO_DDA_EnablePulseCounter(5, 0); }, 1, {{0x1BA, 0x0021}}},
      {[] { return RAVO_DDA_DisablePulseCounter(0, 0); }, 1, {{0x1BA, 0x0020}}},
      {[] { return RAVO_DDA_EraseFIFOCmd(6, 9, 0); }, 0, {}},
  });
}

TEST_F(DdaTest, OutputPulseLatchesBeforeEveryRead) {
  OpenCard();
  // Axis n has its low word at 0x1A0 + 4n and its high word two above. The second pair joins to
  // 0xFFFFFFFE, which must come back as the signed value -2.
  driver_->SetRegister(0, kChipSpace, 0x1A4, 0x5678);
  driver_->SetRegister(0, kChipSpace, 0x1A6, 0x1234);
  driver_->SetRegister(0, kChipSpace, 0x1AC, 0xFFFE);
  driver_->SetRegister(0, kChipSpace, 0x1AE, 0xFFFF);
  int first = 0, second = 0;
  EXPECT_EQ(RAVO_DDA_GetOutputPulse(1, &first, 0), 1);
  EXPECT_EQ(RAVO_DDA_GetOutputPulse(3, &second, 0), 1);
  EXPECT_EQ(first, 0x12345678);
  EXPECT_EQ(second, -2);
  std::vector<std::pair<bool, std::uint32_t>> order;
  // Only direction and offset are kept, so the order can be compared apart from the values. The
  // write to 0x1BE must be repeated for the second call: a value latched for an earlier read would
  // be stale.
  for (const RegisterAccess& a : driver_->Log()) order.emplace_back(a.write, a.offset);
  EXPECT_THAT(order, ElementsAre(std::make_pair(true, 0x1BEu), std::make_pair(false, 0x1A4u), std::make_pair(false, 0x1A6u),
                                 std::make_pair(true, 0x1BEu), std::make_pair(false, 0x1ACu), std::make_pair(false, 0x1AEu)));
  // Entry 0 is the latch write made for axis 1, whose value the order list left out.
  EXPECT_EQ(driver_->Log()[0].value, 13);
}

}  // namespace
}  // namespace ravo_test
