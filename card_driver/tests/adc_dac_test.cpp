// A/D and D/A converters: volts to raw codes and back, the compare word that
// carries its type only while the compare interrupt is on, and the registers.
#include <cmath>

#include "support/card_fixture.h"

namespace ravo_test {
namespace {

using ::testing::ElementsAre;

using AdcDacTest = CardTest;

// The codes fit 3276.6 per volt, cut toward zero: 1 V gives 3276, and -1 V gives -3276, which is
// 0xF334. Values beyond 10 V either way, NaN and channel 8 are refused.
TEST_F(AdcDacTest, DacVoltsToRawCodes) {
  OpenCard();
  struct Case {
    unsigned short channel;
    float volts;
    std::uint32_t offset;  // 0: refused
    std::uint16_t raw;
  };
  const Case cases[] = {
      {0, 10.0f, 0x140, 32766}, {1, -10.0f, 0x148, 0x8002}, {2, 1.0f, 0x150, 3276}, {3, 0.0f, 0x160, 0},
      {6, -1.0f, 0x180, 0xF334}, {7, 5.0f, 0x188, 16383}, {0, 10.01f, 0, 0}, {0, -10.01f, 0, 0},
      {0, std::nanf(""), 0, 0}, {8, 1.0f, 0, 0},
  };
  for (const Case& c : cases) {
    driver_->ClearLog();
    EXPECT_EQ(RAVO_DAC_SetOutput(c.channel, c.volts, 0), c.offset ? 1 : 0) << c.volts;
    EXPECT_EQ(RAVO_DAC_SetTrigOutput(c.channel, c.volts, 0), c.offset ? 1 : 0) << c.volts;
    // The direct output writes the channel's first word and the triggered output the next one,
    // with the same code. A refused call must write nothing.
    const Writes expected = c.offset ? Writes{{c.offset, c.raw}, {c.offset + 2, c.raw}} : Writes{};
    EXPECT_EQ(ChipWrites(), expected) << c.volts;
  }
}

// The steps run on one open card, so an expected word carries the bits left by earlier steps:
// stopping after divider 255 leaves 0x00FF. The 32-bit trigger source goes out low word first.
TEST_F(AdcDacTest, DacRegisters) {
  OpenCard();
  RunSteps(*driver_, {
      {[] { return RAVO_DAC_SetTrigSource(4, 0x00120034, 0); }, 1, {{0x16C, 0x0034}, {0x16E, 0x0012}}},
      {[] { return RAVO_DAC_SetTrigSource(8, 1, 0); }, 0, {}},
      {[] { return RAVO_DAC_StartConv(0); }, 1, {{0x158, 0x8000}}},
      {[] { return RAVO_DAC_SetClockDivider(255, 0); }, 1, {{0x158, 0x80FF}}},
      {[] { return RAVO_DAC_SetClockDivider(256, 0); }, 0, {}},
      {[] { return RAVO_DAC_StopConv(0); }, 1, {{0x158, 0x00FF}}},
      {[] { return RAVO_DAC_EnableTrigMode(7, 0); }, 1, {{0x15A, 0x0080}}},
      {[] { return RAVO_DAC_SetCmdSource(0, 1, 0); }, 1, {{0x15A, 0x0180}}},
      {[] { return RAVO_DAC_SetCmdSource(0, 2, 0); }, 0, {}},
      {[] { return RAVO_DAC_DisableTrigMode(7, 0); }, 1, {{0x15A, 0x0100}}},
      {[] { return RAVO_DAC_SetCmdSource(0, 0, 0); }, 1, {{0x15A, 0x0000}}},
  });
}

// Inputs are 12-bit with 4096 steps over 10 V. Code 0xFFF is 4095 * 10 / 4096 = 9.9976 V unipolar
// but -1 step, about -0.0024 V, bipolar. 0xF001 reads as 1, so the top four bits must be ignored.
TEST_F(AdcDacTest, ConvertedInputsByConversionType) {
  OpenCard();
  struct Case {
    std::uint16_t raw;
    bool unipolar;
    float volts;
  };
  const Case cases[] = {
      {0x800, false, -5.0f}, {0xFFF, true, 9.99755859375f}, {0xFFF, false, -0.00244140625f},
      {1000, false, 2.44140625f}, {0x7FF, false, 4.99755859375f}, {0xF001, true, 0.00244140625f},
  };
  for (const Case& c : cases) {
    RAVO_ADC_SetConvType(2, c.unipolar ? 1 : 0, 0);
    driver_->SetRegister(0, kChipSpace, 0xE4, c.raw);
    // No case expects 99, so a call that returns 1 without storing a value fails the test.
    float volts = 99.0f;
    EXPECT_EQ(RAVO_ADC_GetInput(2, &volts, 0), 1);
    EXPECT_FLOAT_EQ(volts, c.volts) << c.raw << (c.unipolar ? " unipolar" : " bipolar");
  }
}

// Storing and reading use different scales. Bipolar 10 V is 10 * 204.7 = 2047 but reads back as
// 2047 * 20 / 4096 = 9.9951 V; unipolar 20 V becomes 4095 at 204.75 per volt.
TEST_F(AdcDacTest, CompareValuesByConversionType) {
  OpenCard();
  struct Case {
    bool unipolar;
    float volts;
    int result;
    std::uint16_t raw;
    float read_back;
  };
  const Case cases[] = {
      {true, 20.0f, 1, 4095, 19.9951171875f}, {false, 20.0f, 0, 0, 0},
      {false, -10.0f, 1, 0x801, -9.9951171875f}, {false, 10.0f, 1, 2047, 9.9951171875f},
      {false, 1000.0f / 2048 * 10, 1, 999, 4.8779296875f}, {true, -0.5f, 0, 0, 0},
      {false, std::nanf(""), 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Reopening clears the conversion type and compare value of the previous case, so a refused
    // value reads back as 0.
    ASSERT_EQ(RAVO_Close(0), 1);
    ASSERT_EQ(InitModel(kFourAxisDevice, 0), 1);
    if (c.unipolar) RAVO_ADC_SetConvType(1, 1, 0);
    driver_->ClearLog();
    EXPECT_EQ(RAVO_ADC_SetCompValue(1, c.volts, 0), c.result) << c.volts;
    const Writes expected = c.result ? Writes{{0xE2, c.raw}} : Writes{};
    EXPECT_EQ(ChipWrites(), expected) << c.volts;
    float volts = 99.0f;
    EXPECT_EQ(RAVO_ADC_GetCompValue(1, &volts, 0), 1);
    EXPECT_FLOAT_EQ(volts, c.read_back) << c.volts;
  }
}

// 1 V is cut to 204 and 2 V to 409. Type 1 shows up as 2 and type 2 as 3 in bits 12 and 13; before
// the enable, setting the type rewrites the same word with those bits zero.
TEST_F(AdcDacTest, CompareTypeGoesOutOnlyWhileTheCompareInterruptIsOn) {
  OpenCard();
  RunSteps(*driver_, {
      {[] { return RAVO_ADC_SetCompValue(3, 1.0f, 0); }, 1, {{0xE6, 204}}},
      {[] { return RAVO_ADC_SetCompType(3, 1, 0); }, 1, {{0xE6, 204}}},
      {[] { return RAVO_ADC_EnableCompInt(3, 0); }, 1, {{0xE6, 0x2000 | 204}}},
      {[] { return RAVO_ADC_SetCompValue(3, 2.0f, 0); }, 1, {{0xE6, 0x2000 | 409}}},
      {[] { return RAVO_ADC_SetCompType(3, 2, 0); }, 1, {{0xE6, 0x3000 | 409}}},
      {[] { return RAVO_ADC_SetCompType(3, 3, 0); }, 0, {}},
      {[] { return RAVO_ADC_DisableCompInt(3, 0); }, 1, {{0xE6, 409}}},
      {[] { return RAVO_ADC_EnableCompInt(8, 0); }, 0, {}},
  });
}

TEST_F(AdcDacTest, ConversionTypeChangeCarriesTheCompareValueThroughVolts) {
  OpenCard();
  // A kept raw value of 100 becomes 99 in either direction.
  const float bipolar_100 = 100.0f / 204.7f + 0.0001f;
  // 100 / 204.7 V sits right on a step, so the added 0.0001 V keeps float rounding from cutting
  // the code to 99 already here.
  ASSERT_EQ(RAVO_ADC_SetCompValue(0, bipolar_100, 0), 1);
  ASSERT_EQ(ChipWrites().back().second, 100);
  driver_->ClearLog();
  // Raw 100 reads as 100 * 20 / 4096 = 0.48828 V, and 0.48828 * 204.75 = 99.98 is cut to 99. The
  // type register is written before the converted compare value.
  EXPECT_EQ(RAVO_ADC_SetConvType(0, 1, 0), 1);
  EXPECT_EQ(ChipWrites(), (Writes{{0xF4, 0x0100}, {0xE0, 99}}));

  const float unipolar_100 = 100.0f / 204.75f + 0.0001f;
  ASSERT_EQ(RAVO_ADC_SetCompValue(5, 0.0f, 0), 1);
  ASSERT_EQ(RAVO_ADC_SetConvType(5, 1, 0), 1);
  ASSERT_EQ(RAVO_ADC_SetCompValue(5, unipolar_100, 0), 1);
  ASSERT_EQ(ChipWrites().back().second, 100);
  driver_->ClearLog();
  EXPECT_EQ(RAVO_ADC_SetConvType(5, 0, 0), 1);
  // The 0x0100 is what channel 0 set earlier in this test; channel 5's own type bit is gone again.
  EXPECT_EQ(ChipWrites(), (Writes{{0xF4, 0x0100}, {0xEA, 99}}));
  short type = -1;
  EXPECT_EQ(RAVO_ADC_GetConvType(5, &type, 0), 1);
  EXPECT_EQ(type, 0);
  EXPECT_EQ(RAVO_ADC_SetConvType(5, 2, 0), 0);
}

// Register 0xF6 packs several fields: single channel in bits 0 to 2, tag channel in 4 to 6, start
// in bit 8, mode in bit 9 and compare mask in 10 and 11. The steps must keep their order, as the
// expected words build on each other; refused calls leave the register alone.
TEST_F(AdcDacTest, AdcRegisters) {
  OpenCard();
  RunSteps(*driver_, {
      {[] { return RAVO_ADC_EnableConvInt(0); }, 1, {{0xF0, 0x0001}}},
      {[] { return RAVO_ADC_EnableTagInt(0); }, 1, {{0xF0, 0x0003}}},
      {[] { return RAVO_ADC_DisableConvInt(0); }, 1, {{0xF0, 0x0002}}},
      {[] { return RAVO_ADC_DisableTagInt(0); }, 1, {{0xF0, 0x0000}}},
      {[] { return RAVO_ADC_SetClockDivider(255, 0); }, 1, {{0xF2, 255}}},
      {[] { return RAVO_ADC_SetClockDivider(256, 0); }, 0, {}},
      {[] { return RAVO_ADC_EnableConvChannel(7, 0); }, 1, {{0xF4, 0x0080}}},
      {[] { return RAVO_ADC_DisableConvChannel(7, 0); }, 1, {{0xF4, 0x0000}}},
      {[] { return RAVO_ADC_SetSingleChannel(7, 0); }, 1, {{0xF6, 0x0007}}},
      {[] { return RAVO_ADC_SetTagChannel(5, 0); }, 1, {{0xF6, 0x0057}}},
      {[] { return RAVO_ADC_StartConv(0); }, 1, {{0xF6, 0x0157}}},
      {[] { return RAVO_ADC_SetConvMode(1, 0); }, 1, {{0xF6, 0x0357}}},
      {[] { return RAVO_ADC_SetCompMask(3, 0); }, 1, {{0xF6, 0x0F57}}},
      {[] { return RAVO_ADC_SetCompMask(4, 0); }, 0, {}},
      {[] { return RAVO_ADC_SetConvMode(2, 0); }, 0, {}},
      {[] { return RAVO_ADC_SetTagChannel(8, 0); }, 0, {}},
      {[] { return RAVO_ADC_StopConv(0); }, 1, {{0xF6, 0x0E57}}},
  });
  // The status is read from the address that the interrupt enables are written to; bit 10 must
  // come back as 1.
  driver_->SetRegister(0, kChipSpace, 0xF0, 0x0400);
  short status = -1;
  EXPECT_EQ(RAVO_ADC_GetWorkStatus(&status, 0), 1);
  EXPECT_EQ(status, 1);
}

}  // namespace
}  // namespace ravo_test
