// Position-loop error counters: scale gain with its signed shift code, the
// latch before every counter read, and the control register.
#include "support/card_fixture.h"

namespace ravo_test {
namespace {

using ::testing::ElementsAre;

using PclTest = CardTest;

// The low byte carries the gain, 1 to 127, and bits 8 to 11 the shift code, -7 to 7, with the top
// bit of the code as sign and the other three as magnitude: -7 gives 0xF, so gain 127 goes out as
// 0x0F7F. Channel n is written at 0x120 + 2n. A value out of range returns 0 and writes nothing.
TEST_F(PclTest, ScaleGainWithShiftCode) {
  OpenCard();
  RunSteps(*driver_, {
      {[] { return RAVO_PCL_SetScaleGain(0, 127, -7, 0); }, 1, {{0x120, 0x0F7F}}},
      {[] { return RAVO_PCL_SetScaleGain(1, 1, 0, 0); }, 1, {{0x122, 0x0001}}},
      {[] { return RAVO_PCL_SetScaleGain(2, 10, -1, 0); }, 1, {{0x124, 0x090A}}},
      {[] { return RAVO_PCL_SetScaleGain(5, 10, 3, 0); }, 1, {{0x12A, 0x030A}}},
      {[] { return RAVO_PCL_SetScaleGain(5, 10, 7, 0); }, 1, {{0x12A, 0x070A}}},
      {[] { return RAVO_PCL_SetScaleGain(0, 128, 0, 0); }, 0, {}},
      {[] { return RAVO_PCL_SetScaleGain(0, 0, 0, 0); }, 0, {}},
      {[] { return RAVO_PCL_SetScaleGain(0, 1, 8, 0); }, 0, {}},
      {[] { return RAVO_PCL_SetScaleGain(0, 1, -8, 0); }, 0, {}},
      {[] { return RAVO_PCL_SetScaleGain(6, 1, 0, 0); }, 0, {}},
  });
}

// Counters are read at the offsets the gains are written to, 0x120 + 2n. Each call makes a latch
// write of its own, and 16 bits are widened with their sign: 0xFFFE becomes -2.
TEST_F(PclTest, ErrorCounterIsLatchedAndSignExtended) {
  OpenCard();
  driver_->SetRegister(0, kChipSpace, 0x126, 0xFFFE);
  driver_->SetRegister(0, kChipSpace, 0x128, 0x7FFF);
  int first = 0, second = 0;
  EXPECT_EQ(RAVO_PCL_GetErrorCounter(3, &first, 0), 1);
  EXPECT_EQ(RAVO_PCL_GetErrorCounter(4, &second, 0), 1);
  EXPECT_EQ(first, -2);
  EXPECT_EQ(second, 32767);
  EXPECT_EQ(ChipWrites(), (Writes{{0x13E, 9}, {0x13E, 9}}));
  EXPECT_THAT(driver_->ChipReads(0), ElementsAre(0x126u, 0x128u));
  EXPECT_EQ(RAVO_PCL_GetErrorCounter(6, &first, 0), 0);
}

// The steps build on the bits left by earlier ones, so their order matters. At 0x12E bit n enables
// counter n and bit 15 starts control; a clear raises bit 8 + n and drops it again, for counter 1
// 0x8203, then 0x8003.
TEST_F(PclTest, OverflowEnableAndControl) {
  OpenCard();
  RunSteps(*driver_, {
      {[] { return RAVO_PCL_EnableOverflowInt(2, 0); }, 1, {{0x12C, 0x0004}}},
      {[] { return RAVO_PCL_DisableOverflowInt(2, 0); }, 1, {{0x12C, 0x0000}}},
      {[] { return RAVO_PCL_EnableErrorCounter(0, 0); }, 1, {{0x12E, 0x0001}}},
      {[] { return RAVO_PCL_EnableErrorCounter(1, 0); }, 1, {{0x12E, 0x0003}}},
      {[] { return RAVO_PCL_StartControl(0); }, 1, {{0x12E, 0x8003}}},
      {[] { return RAVO_PCL_ClearErrorCounter(1, 0); }, 1, {{0x12E, 0x8203}, {0x12E, 0x8003}}},
      {[] { return RAVO_PCL_DisableErrorCounter(0, 0); }, 1, {{0x12E, 0x8002}}},
      {[] { return RAVO_PCL_StopControl(0); }, 1, {{0x12E, 0x0002}}},
      {[] { return RAVO_PCL_ClearErrorCounter(6, 0); }, 0, {}},
      {[] { return RAVO_PCL_EnableOverflowInt(6, 0); }, 0, {}},
  });
}

}  // namespace
}  // namespace ravo_test
