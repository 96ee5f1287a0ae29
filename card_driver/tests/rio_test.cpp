// Remote I/O: word addresses of both sets, link status, and control words
// that send interrupt types only where their inputs are enabled.
#include "support/card_fixture.h"

namespace ravo_test {
namespace {

using ::testing::ElementsAre;

using RioTest = CardTest;

// Offsets follow 0xA0 + 0x20 * set + 8 * port + 2 * word: set 1, port 2, word 3 gives 0xA0 + 0x20
// + 0x10 + 6 = 0xD6. Inputs are read and outputs written at the same offset.
TEST_F(RioTest, WordAddressesOfBothSets) {
  OpenCard();
  struct Case {
    unsigned short set, port, word;
    std::uint32_t offset;
  };
  const Case cases[] = {{0, 0, 0, 0xA0}, {0, 2, 3, 0xB6}, {1, 0, 0, 0xC0}, {1, 2, 3, 0xD6}, {1, 1, 2, 0xCC}};
  for (const Case& c : cases) {
    driver_->SetRegister(0, kChipSpace, c.offset, 0x8001);
    // Clearing per case leaves just this case's one read and one write for the exact matches
    // below.
    driver_->ClearLog();
    short value = 0;
    EXPECT_EQ(RAVO_RIO_GetInputValue(c.set, c.port, c.word, &value, 0), 1);
    EXPECT_EQ(value, static_cast<short>(0x8001));
    EXPECT_EQ(RAVO_RIO_SetOutputValue(c.set, c.port, c.word, 0xBEEF, 0), 1);
    EXPECT_THAT(driver_->ChipReads(0), ElementsAre(c.offset));
    EXPECT_EQ(ChipWrites(), (Writes{{c.offset, 0xBEEF}}));
  }
  short value = 0;
  // The first value past each range is refused: set 2, port 3, word 4.
  EXPECT_EQ(RAVO_RIO_GetInputValue(2, 0, 0, &value, 0), 0);
  EXPECT_EQ(RAVO_RIO_GetInputValue(0, 3, 0, &value, 0), 0);
  EXPECT_EQ(RAVO_RIO_SetOutputValue(0, 0, 4, 1, 0), 0);
}

// The expected results fit a fail number in bits 0 and 1 and the slave status in bit 3: 0x0016
// gives fail 2 and no slave, 0x0009 gives fail 1 and a slave.
TEST_F(RioTest, StatusBitsOfEachSet) {
  OpenCard();
  driver_->SetRegister(0, kChipSpace, 0xB8, 0x0016);  // set 0: transmission, master, fail 2
  driver_->SetRegister(0, kChipSpace, 0xD8, 0x0009);  // set 1: slave, fail 1
  struct Case {
    unsigned short set;
    short trans, master, slave, fail;
  };
  for (const Case& c : {Case{0, 1, 1, 0, 2}, Case{1, 0, 0, 1, 1}}) {
    // No status is expected to be -1, so a getter that leaves its output untouched is noticed.
    short trans = -1, master = -1, slave = -1, fail = -1;
    EXPECT_EQ(RAVO_RIO_GetTransStatus(c.set, &trans, 0), 1);
    EXPECT_EQ(RAVO_RIO_GetMasterStatus(c.set, &master, 0), 1);
    EXPECT_EQ(RAVO_RIO_GetSlaveStatus(c.set, &slave, 0), 1);
    EXPECT_EQ(RAVO_RIO_GetSlaveFail(c.set, &fail, 0), 1);
    EXPECT_EQ(trans, c.trans) << c.set;
    EXPECT_EQ(master, c.master) << c.set;
    EXPECT_EQ(slave, c.slave) << c.set;
    EXPECT_EQ(fail, c.fail) << c.set;
  }
}

// An enabled input sends its type + 1 in a two-bit field and a disabled one sends 0, which is why
// SetIntType alone writes 0x0000 here. Type 2 on input 1 gives 3 << 10 = 0x0C00. The fields share
// words with other settings, so each write must carry the rest along: the clock divider puts its
// low byte, 0x34 of 0x1234, beside 0x0C00, and the transmission interrupt adds bit 8 at 0xDC.
TEST_F(RioTest, InterruptTypesGoOutOnlyWhereEnabled) {
  OpenCard();
  RunSteps(*driver_, {
      {[] { return RAVO_RIO_SetIntType(0, 2, 1, 2, 0); }, 1, {{0xB8, 0x0000}}},
      {[] { return RAVO_RIO_EnableInputInt(0, 2, 1, 0); }, 1, {{0xB8, 0x0C00}}},
      {[] { return RAVO_RIO_SetClockDivider(0, 0x1234, 0); }, 1, {{0xB8, 0x0C34}}},
      {[] { return RAVO_RIO_SetIntType(1, 0, 3, 0, 0); }, 1, {{0xDC, 0x0000}}},
      {[] { return RAVO_RIO_EnableInputInt(1, 0, 3, 0); }, 1, {{0xDC, 0x0040}}},
      {[] { return RAVO_RIO_EnableTransInt(1, 0); }, 1, {{0xDC, 0x0140}}},
      {[] { return RAVO_RIO_SetIntType(1, 1, 0, 1, 0); }, 1, {{0xDA, 0x0000}}},
      {[] { return RAVO_RIO_EnableInputInt(1, 1, 0, 0); }, 1, {{0xDA, 0x0200}}},
      {[] { return RAVO_RIO_DisableInputInt(1, 1, 0, 0); }, 1, {{0xDA, 0x0000}}},
      {[] { return RAVO_RIO_DisableTransInt(1, 0); }, 1, {{0xDC, 0x0040}}},
      {[] { return RAVO_RIO_SetIntType(0, 3, 0, 0, 0); }, 0, {}},
      {[] { return RAVO_RIO_SetIntType(0, 0, 4, 0, 0); }, 0, {}},
      {[] { return RAVO_RIO_SetIntType(0, 0, 0, 3, 0); }, 0, {}},
      {[] { return RAVO_RIO_EnableInputInt(0, 0, 4, 0); }, 0, {}},
  });
}

// Bits 4 to 7 take the SetTransError value, at most 15, bit 3 is the set control and bit n the
// control of slave n. Slave 3 has to be refused, since its bit would be that of the set control.
TEST_F(RioTest, LinkControlOfWordOne) {
  OpenCard();
  RunSteps(*driver_, {
      {[] { return RAVO_RIO_SetTransError(1, 16, 0); }, 0, {}},
      {[] { return RAVO_RIO_SetTransError(1, 15, 0); }, 1, {{0xDA, 0x00F0}}},
      {[] { return RAVO_RIO_EnableSetControl(1, 0); }, 1, {{0xDA, 0x00F8}}},
      {[] { return RAVO_RIO_EnableSlaveControl(1, 2, 0); }, 1, {{0xDA, 0x00FC}}},
      {[] { return RAVO_RIO_EnableSlaveControl(1, 3, 0); }, 0, {}},
      {[] { return RAVO_RIO_DisableSetControl(1, 0); }, 1, {{0xDA, 0x00F4}}},
      {[] { return RAVO_RIO_DisableSlaveControl(1, 2, 0); }, 1, {{0xDA, 0x00F0}}},
      // Set 0 has shadows of its own.
      {[] { return RAVO_RIO_EnableSlaveControl(0, 0, 0); }, 1, {{0xBA, 0x0001}}},
      {[] { return RAVO_RIO_EnableSetControl(2, 0); }, 0, {}},
  });
}

}  // namespace
}  // namespace ravo_test
