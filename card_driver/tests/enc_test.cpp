// Encoders: channel to register mapping, 32-bit reads and writes, input
// configuration, latch trigger and group interrupt enables.
#include "support/card_fixture.h"

namespace ravo_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using EncTest = CardTest;

TEST_F(EncTest, CounterAndLatchAreReadLowWordFirst) {
  OpenCard();
  struct Case {
    unsigned short channel;
    std::uint32_t base;
  };
  // Channels sit in groups of three: 0x20 between groups and 8 between members, from 0x40. Channel
  // 5 is member 2 of group 1, so 0x40 + 0x20 + 0x10 = 0x70. The gaps, such as 0x58, hold registers
  // shared by a group.
  const Case cases[] = {{0, 0x40}, {1, 0x48}, {2, 0x50}, {3, 0x60}, {4, 0x68}, {5, 0x70}, {6, 0x80}, {7, 0x88}, {8, 0x90}};
  for (const Case& c : cases) {
    // The counter takes the first two words and the latch the next two. Their values differ in
    // sign and in both halves, so swapped words or a mixed-up pair would show.
    driver_->SetRegister(0, kChipSpace, c.base + 0, 0xFFFE);
    driver_->SetRegister(0, kChipSpace, c.base + 2, 0xFFFF);
    driver_->SetRegister(0, kChipSpace, c.base + 4, 0x5678);
    driver_->SetRegister(0, kChipSpace, c.base + 6, 0x1234);
    driver_->ClearLog();
    int counter = 0, latch = 0;
    EXPECT_EQ(RAVO_ENC_GetValue(c.channel, &counter, 0), 1);
    EXPECT_EQ(RAVO_ENC_GetLatchValue(c.channel, &latch, 0), 1);
    EXPECT_EQ(counter, -2) << c.channel;
    EXPECT_EQ(latch, 0x12345678) << c.channel;
    // The comparison is ordered, so reading the high word first fails even though the joined value
    // would be right.
    EXPECT_THAT(driver_->ChipReads(0), ElementsAre(c.base, c.base + 2, c.base + 4, c.base + 6)) << c.channel;
  }
  int value = 0;
  // Channel 9 is the first past the end.
  EXPECT_EQ(RAVO_ENC_GetValue(9, &value, 0), 0);
}

TEST_F(EncTest, IndexStatusIsTheMemberBitOfTheGroupRegister) {
  OpenCard();
  // 0x98 belongs to channels 6 to 8, and bit 1 is the middle member, channel 7. Its neighbours
  // must read 0, which a test for a nonzero register would get wrong.
  driver_->SetRegister(0, kChipSpace, 0x98, 0x0002);
  struct Case {
    unsigned short channel;
    short status;
  };
  for (const Case& c : {Case{6, 0}, Case{7, 1}, Case{8, 0}}) {
    short status = -1;
    EXPECT_EQ(RAVO_ENC_GetIndexStatus(c.channel, &status, 0), 1);
    EXPECT_EQ(status, c.status) << c.channel;
  }
  // One status query may touch the group register only, and only once.
  driver_->ClearLog();
  short status = 0;
  RAVO_ENC_GetIndexStatus(7, &status, 0);
  EXPECT_THAT(driver_->ChipReads(0), ElementsAre(0x98u));
}

TEST_F(EncTest, CompareValueIsWrittenLowWordFirst) {
  OpenCard();
  // The offsets are those the counter is read from: reads give the count, writes set the compare
  // value. -1 goes out as 0xFFFF in both halves.
  RunSteps(*driver_, {
      {[] { return RAVO_ENC_SetCompValue(3, 0x12345678, 0); }, 1, {{0x60, 0x5678}, {0x62, 0x1234}}},
      {[] { return RAVO_ENC_SetCompValue(8, -1, 0); }, 1, {{0x90, 0xFFFF}, {0x92, 0xFFFF}}},
      {[] { return RAVO_ENC_SetCompValue(9, 1, 0); }, 0, {}},
  });
}

TEST_F(EncTest, InputConfigurationKeepsEverySettingOfTheChannel) {
  OpenCard();
  // The word holds the rate from bit 6 (2 becomes 0x80), the type from bit 4 (3 becomes 0x30),
  // then A inverse 0x08, B inverse 0x04, swap 0x02 and C inverse 0x01. Reading 0x74 would return
  // the low latch word of channel 5, so the settings have to be remembered by the driver.
  RunSteps(*driver_, {
      {[] { return RAVO_ENC_SetInputRate(5, 2, 0); }, 1, {{0x74, 0x0080}}},
      {[] { return RAVO_ENC_SetInputType(5, 3, 0); }, 1, {{0x74, 0x00B0}}},
      {[] { return RAVO_ENC_EnableInAInverse(5, 0); }, 1, {{0x74, 0x00B8}}},
      {[] { return RAVO_ENC_EnableInBInverse(5, 0); }, 1, {{0x74, 0x00BC}}},
      {[] { return RAVO_ENC_EnableInABSwap(5, 0); }, 1, {{0x74, 0x00BE}}},
      {[] { return RAVO_ENC_EnableInCInverse(5, 0); }, 1, {{0x74, 0x00BF}}},
      {[] { return RAVO_ENC_DisableInBInverse(5, 0); }, 1, {{0x74, 0x00BB}}},
      {[] { return RAVO_ENC_DisableInAInverse(5, 0); }, 1, {{0x74, 0x00B3}}},
      {[] { return RAVO_ENC_DisableInABSwap(5, 0); }, 1, {{0x74, 0x00B1}}},
      {[] { return RAVO_ENC_DisableInCInverse(5, 0); }, 1, {{0x74, 0x00B0}}},
      {[] { return RAVO_ENC_SetInputRate(5, 4, 0); }, 0, {}},
      {[] { return RAVO_ENC_SetInputType(5, 4, 0); }, 0, {}},
      {[] { return RAVO_ENC_SetInputRate(0, 1, 0); }, 1, {{0x44, 0x0040}}},
  });
  short rate = -1, type = -1;
  // The getters must still give 2 and 3, which shows that neither the refused value 4 nor the
  // later change to channel 0 altered what is kept for channel 5.
  EXPECT_EQ(RAVO_ENC_GetInputRate(5, &rate, 0), 1);
  EXPECT_EQ(RAVO_ENC_GetInputType(5, &type, 0), 1);
  EXPECT_EQ(rate, 2);
  EXPECT_EQ(type, 3);
  EXPECT_EQ(RAVO_ENC_GetInputRate(9, &rate, 0), 0);
}

TEST_F(EncTest, TriggerSourceKeepsTheModeBit) {
  OpenCard();
  // Bit 15 is the mode and the 15 bits below it are the source, so source 0x8000 is refused as it
  // would set the mode. A new source replaces the old one entirely, 0xFFFF becoming 0x8003, and
  // clearing the mode leaves source 0x0003.
  RunSteps(*driver_, {
      {[] { return RAVO_ENC_SetTrigSource(4, 0x8000, 0); }, 0, {}},
      {[] { return RAVO_ENC_SetTrigMode(4, 1, 0); }, 1, {{0x6E, 0x8000}}},
      {[] { return RAVO_ENC_SetTrigSource(4, 0x7FFF, 0); }, 1, {{0x6E, 0xFFFF}}},
      {[] { return RAVO_ENC_SetTrigSource(4, 0x0003, 0); }, 1, {{0x6E, 0x8003}}},
      {[] { return RAVO_ENC_SetTrigMode(4, 2, 0); }, 0, {}},
      {[] { return RAVO_ENC_SetTrigMode(4, 0, 0); }, 1, {{0x6E, 0x0003}}},
  });
}

TEST_F(EncTest, GroupInterruptEnablesAndControl) {
  OpenCard();
  // Within a group's register the compare enables take bits 0-2 and the index enables bits 3-5, by
  // member: channel 5 gives 0x04 and 0x20, channel 3 gives index bit 0x08. At 0x5A the filter
  // clock has the low 8 bits and bit 15 starts the input, so each must survive changes to the
  // other. The counter clear at 0x5C numbers its bits by channel across all groups, 0x0080 for
  // channel 7, and is released by writing 0.
  RunSteps(*driver_, {
      {[] { return RAVO_ENC_EnableIndexInt(5, 0); }, 1, {{0x78, 0x0020}}},
      {[] { return RAVO_ENC_EnableCompInt(5, 0); }, 1, {{0x78, 0x0024}}},
      {[] { return RAVO_ENC_EnableIndexInt(3, 0); }, 1, {{0x78, 0x002C}}},
      {[] { return RAVO_ENC_DisableIndexInt(5, 0); }, 1, {{0x78, 0x000C}}},
      {[] { return RAVO_ENC_DisableCompInt(5, 0); }, 1, {{0x78, 0x0008}}},
      {[] { return RAVO_ENC_EnableCompInt(0, 0); }, 1, {{0x58, 0x0001}}},
      {[] { return RAVO_ENC_EnableIndexInt(8, 0); }, 1, {{0x98, 0x0020}}},
      {[] { return RAVO_ENC_StartInput(0); }, 1, {{0x5A, 0x8000}}},
      {[] { return RAVO_ENC_SetFilterClock(0x12, 0); }, 1, {{0x5A, 0x8012}}},
      {[] { return RAVO_ENC_SetFilterClock(256, 0); }, 0, {}},
      {[] { return RAVO_ENC_StopInput(0); }, 1, {{0x5A, 0x0012}}},
      {[] { return RAVO_ENC_ClearCounter(7, 0); }, 1, {{0x5C, 0x0080}, {0x5C, 0}}},
      {[] { return RAVO_ENC_ClearCounter(9, 0); }, 0, {}},
      {[] { return RAVO_ENC_EnableIndexInt(9, 0); }, 0, {}},
  });
}

}  // namespace
}  // namespace ravo_test
