// Register accesses reach the right byte of the right BAR, with the width
// asked: through a mapping where VFIO allows one, else through the device
// descriptor, as I/O BARs always are.
#include <gtest/gtest.h>

#include "vfio_rig.h"

namespace platform::vfio::testing {
namespace {
namespace kd = platform::kdrv;
using Strings = std::vector<std::string>;

const std::string kCard = "0000:02:04.0";

// The parameter says whether the memory BARs may be mapped. Both runs must see the same register
// values; only the log and the number of mappings differ.
class VfioAccess : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    rig_.AddCard(kCard, 1, 0, GetParam());
    card_ = Register(*rig_.driver, {2, 4, 0});
    ASSERT_NE(card_.card, 0u);
    chip_ = card_.Item(kd::ItemType::Memory, 1);
    ports_ = card_.Item(kd::ItemType::Io);
    // Leaves only the test's own accesses in the logs compared below.
    rig_.vfio->ClearLog(kCard);
  }
  bool Mapped() const { return GetParam(); }

  VfioRig rig_;
  Registered card_;
  kd::ResourceItem chip_, ports_;
};

TEST_P(VfioAccess, MemoryReadsAndWritesTakeOneAccessOfTheirWidthAtTheirOffset) {
  kd::DriverHandle& h = *card_.handle;
  h.MemWrite(chip_.mapped_address + 0x20, 2, 0x1234);
  // Offset 0x41 is the high byte of the little-endian word at 0x40, so that word reads 0xAB00
  // afterwards; a write of two bytes would have shown elsewhere too.
  h.MemWrite(chip_.mapped_address + 0x41, 1, 0xAB);
  EXPECT_EQ(rig_.vfio->Peek(kCard, 2, 0x20, 2), 0x1234);
  EXPECT_EQ(rig_.vfio->Peek(kCard, 2, 0x40, 2), 0xAB00);  // the neighbouring byte untouched

  // Stored little-endian, 0xEF lies at 0x1BE and 0xBE at 0x1BF, which is what the one-byte read
  // must return.
  rig_.vfio->Poke(kCard, 2, 0x1BE, 2, 0xBEEF);
  EXPECT_EQ(h.MemRead(chip_.mapped_address + 0x1BE, 2), 0xBEEF);
  EXPECT_EQ(h.MemRead(chip_.mapped_address + 0x1BF, 1), 0xBE);

  const Strings through_descriptor = {"write 2 20 2 1234", "write 2 41 1 ab", "read 2 1be 2", "read 2 1bf 1"};
  // An access through a mapping is plain memory access and never reaches the descriptor, so the
  // mapped run expects an empty log. Its two mappings are BAR 0 and BAR 2.
  EXPECT_EQ(rig_.vfio->Log(kCard), Mapped() ? Strings{} : through_descriptor);
  EXPECT_EQ(rig_.vfio->LiveMappings(), Mapped() ? 2 : 0);
}

TEST_P(VfioAccess, TransferCommandsReachPortsAndMemoryByTheirTransferAddress) {
  kd::DriverHandle& h = *card_.handle;
  kd::Transfer write_word{ports_.port_address + 0x10, kd::TransferCommand::WritePortWordString, 2, 1, 0, 0xABCD};
  h.RunTransfer(write_word);
  EXPECT_EQ(rig_.vfio->Peek(kCard, 1, 0x10, 2), 0xABCD);

  rig_.vfio->Poke(kCard, 1, 0x4C, 1, 0x43);
  kd::Transfer read_byte{ports_.port_address + 0x4C, kd::TransferCommand::ReadPortByte, 1, 0, 0, 0};
  h.RunTransfer(read_byte);
  EXPECT_EQ(read_byte.data, 0x43u);

  // Transfers name memory by its transfer address, which is a different number from the mapped
  // address that MemRead and MemWrite take.
  kd::Transfer write_mem{chip_.transfer_address + 0x08, kd::TransferCommand::WriteMemWord, 2, 0, 0, 0x5A5A};
  h.RunTransfer(write_mem);
  EXPECT_EQ(rig_.vfio->Peek(kCard, 2, 0x08, 2), 0x5A5A);

  // The port accesses are logged in both runs, because the rig never lets BAR 1 be mapped.
  const Strings ports = {"write 1 10 2 abcd", "read 1 4c 1"};
  Strings expected = ports;
  if (!Mapped()) expected.push_back("write 2 8 2 5a5a");
  EXPECT_EQ(rig_.vfio->Log(kCard), expected);
}

TEST_P(VfioAccess, AccessesOutsideTheCardsRegionsTouchNothingAndReadAllOnes) {
  kd::DriverHandle& h = *card_.handle;
  // The chip BAR has 0x200 bytes, so 0x200 is the first offset outside and 0x1FE the last at which
  // a word fits.
  EXPECT_EQ(h.MemRead(chip_.mapped_address + 0x200, 2), 0xFFFF);
  EXPECT_EQ(h.MemRead(chip_.mapped_address + 0x1FF, 2), 0xFFFF);  // would run past the end
  EXPECT_EQ(h.MemRead(chip_.transfer_address, 2), 0xFFFF);         // a transfer address is no user address
  h.MemWrite(chip_.mapped_address + 0x200, 2, 0);
  kd::Transfer beyond{ports_.port_address + 0x80, kd::TransferCommand::ReadPortWord, 2, 0, 0, 0};
  h.RunTransfer(beyond);
  EXPECT_EQ(beyond.data, 0xFFFFu);
  // The port address is valid in itself, but not for a memory command. All ones means those of the
  // width asked, here 0xFF for one byte.
  kd::Transfer port_as_memory{ports_.port_address, kd::TransferCommand::ReadMemByte, 1, 0, 0, 0};
  h.RunTransfer(port_as_memory);
  EXPECT_EQ(port_as_memory.data, 0xFFu);
  EXPECT_EQ(rig_.vfio->Log(kCard), Strings{});

  h.UnregisterCard(card_.card);
  // The old address must be refused once the card is unregistered; following it into the removed
  // mapping would crash the process.
  EXPECT_EQ(h.MemRead(chip_.mapped_address, 2), 0xFFFF);
  EXPECT_EQ(rig_.vfio->LiveMappings(), 0);
}

INSTANTIATE_TEST_SUITE_P(MappedOrNot, VfioAccess, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Mapped" : "ThroughDescriptor"; });

}  // namespace
}  // namespace platform::vfio::testing
