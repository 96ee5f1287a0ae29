// Interrupt source and module conditions: one read of the register, bits
// copied to one-byte flags, and only the counted flags filled.
#include <cstring>

#include "support/card_fixture.h"

namespace ravo_test {
namespace {

using ::testing::ElementsAre;

using ConditionTest = CardTest;

// Widens each char to int so a vector can be compared with the expected lists and a mismatch
// prints as numbers. The caller must pass an array of at least count bytes.
std::vector<int> Flags(const char* flags, int count) { return std::vector<int>(flags, flags + count); }

TEST_F(ConditionTest, SourceFlagsAndResult) {
  OpenCard();
  struct Case {
    std::uint16_t source;
    int result;
    std::vector<int> flags;
  };
  // Flag i is bit i of the source: 0x0081 has bits 0 and 7 set, so flags 0 and 7 are 1. The result
  // is 1 for a nonzero word even if it sets no flag, as 0xFE00 shows.
  const Case cases[] = {
      {0x0081, 1, {1, 0, 0, 0, 0, 0, 0, 1, 0}},
      {0x0000, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {0x01FF, 1, {1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {0xFE00, 1, {0, 0, 0, 0, 0, 0, 0, 0, 0}},  // bits the library does not assign still count as pending
  };
  for (const Case& c : cases) {
    driver_->SetRegister(0, kChipSpace, 0x00, c.source);
    char flags[16];
    // 7 is neither 0 nor 1, so a byte the call left alone can be told from one it cleared.
    std::memset(flags, 7, sizeof flags);
    driver_->ClearLog();
    EXPECT_EQ(RAVO_GetIntSource(flags, 0), c.result) << c.source;
    EXPECT_EQ(Flags(flags, 9), c.flags) << c.source;
    EXPECT_EQ(flags[9], 7);
    EXPECT_THAT(driver_->ChipReads(0), ElementsAre(0x00u));
  }
}

TEST_F(ConditionTest, ModuleConditionsCopyTheirBits) {
  OpenCard();
  using Export = int (*)(char*, unsigned short);
  struct Case {
    const char* name;
    Export read;
    std::uint32_t offset;
    std::uint16_t value;
    std::vector<int> flags;
  };
  // The encoder modules start at bit 3: 0x0107 has bits 0 to 2 and 8 set, and just bit 8 shows, as
  // flag 5. The other modules start at bit 0. Several values also set a bit above the last flag,
  // such as bit 7 of 0x00C1 for DDA, which must be dropped.
  const Case cases[] = {
      {"DDA", RAVO_DDA_GetIntCondition, 0x34, 0x00C1, {1, 0, 0, 0, 0, 0, 1}},
      {"ENC012", RAVO_ENC012_GetIntCondition, 0x58, 0x0107, {0, 0, 0, 0, 0, 1}},
      {"ENC345", RAVO_ENC345_GetIntCondition, 0x78, 0x0008, {1, 0, 0, 0, 0, 0}},
      {"ENC678", RAVO_ENC678_GetIntCondition, 0x98, 0x01F8, {1, 1, 1, 1, 1, 1}},
      {"RIO0", RAVO_RIO0_GetIntCondition, 0xBA, 0xF001, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
      {"RIO1", RAVO_RIO1_GetIntCondition, 0xDA, 0x0800, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}},
      {"ADC", RAVO_ADC_GetIntCondition, 0xF0, 0x0600, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
      {"LIO", RAVO_LIO_GetIntCondition, 0x108, 0x8001, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
      {"PCL", RAVO_PCL_GetIntCondition, 0x12C, 0xFFE0, {0, 0, 0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    driver_->SetRegister(0, kChipSpace, c.offset, c.value);
    // The longest list has 16 flags, so 17 bytes leave room for the marker checked behind it.
    char flags[17];
    std::memset(flags, 7, sizeof flags);
    driver_->ClearLog();
    EXPECT_EQ(c.read(flags, 0), 1) << c.name;
    const int count = static_cast<int>(c.flags.size());
    EXPECT_EQ(Flags(flags, count), c.flags) << c.name;
    EXPECT_EQ(flags[count], 7) << c.name << ": flag past the array written";
    EXPECT_THAT(driver_->ChipReads(0), ElementsAre(c.offset)) << c.name;
    // Index 1 has no card in this test, so the same export must answer 0 there.
    EXPECT_EQ(c.read(flags, 1), 0) << c.name;
  }
}

}  // namespace
}  // namespace ravo_test
