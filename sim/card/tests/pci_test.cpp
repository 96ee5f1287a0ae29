// The PCI side: what a card driver finds, registers and reaches.
#include <gtest/gtest.h>

#include "card_rig.h"
#include "marvek_sim/bus.h"

namespace marvek_sim {
namespace {

namespace kdrv = platform::kdrv;
using testing::CardRig;
using testing::LockstepConfig;

CardConfig MakeCard(CardModel model, Mapping bridge, Mapping chip) {
  CardConfig card;
  card.model = model;
  card.bridge_space = bridge;
  card.chip_space = chip;
  return card;
}

// Starts from a configuration without cards, then covers both models and three mappings of bridge
// and chip space. Later tests rely on this order: card 0 is mapped to memory throughout and card 1
// to I/O.
BusConfig ThreeCards() {
  BusConfig config = LockstepConfig(0);
  config.cards = {MakeCard(CardModel::FourAxis, Mapping::Memory, Mapping::Memory),
                  MakeCard(CardModel::SixAxis, Mapping::Io, Mapping::Io),
                  MakeCard(CardModel::FourAxis, Mapping::Io, Mapping::Memory)};
  return config;
}

TEST(PciBus, ScanFindsCardsOfTheAskedModelInInstalledOrder) {
  auto bus = Bus::Create(ThreeCards());
  auto handle = bus->Open();
  ASSERT_TRUE(handle);
  EXPECT_GT(handle->Version(), kdrv::kNewestRefusedVersion);

  const auto four = handle->ScanPci(0x16A4, 0x4000);
  ASSERT_EQ(four.size(), 2u);
  EXPECT_EQ(four[0].device, 0x4000u);
  EXPECT_NE(four[0].slot, four[1].slot);
  // A second scan must give the same slot at the same index, since callers identify a card by its
  // position in the result.
  EXPECT_EQ(handle->ScanPci(0x16A4, 0x4000)[1].slot, four[1].slot);  // stable

  const auto six = handle->ScanPci(0x16A4, 0x6000);
  ASSERT_EQ(six.size(), 1u);
  // Zero for vendor and device matches any card.
  EXPECT_EQ(handle->ScanPci(0, 0).size(), 3u);
  EXPECT_TRUE(handle->ScanPci(0x1234, 0x4000).empty());

  kdrv::CardResources resources;
  // Nothing is installed in this slot, so both the card query and the configuration read must
  // fail.
  EXPECT_FALSE(handle->GetCardInfo(kdrv::PciSlot{7, 7, 0}, resources));
  std::uint32_t value = 0;
  EXPECT_FALSE(handle->ReadConfigDword(kdrv::PciSlot{7, 7, 0}, 0, value));
}

// Compares two views of each card: the resource items from the driver and the raw PCI
// configuration space. Items 0 and 1 are the bridge and chip spaces, item 2 the interrupt.
TEST(PciBus, ResourceItemsMatchTheBaseAddressRegisters) {
  auto bus = Bus::Create(ThreeCards());
  auto handle = bus->Open();
  const auto cards = handle->ScanPci(0x16A4, 0);
  for (std::size_t c = 0; c < cards.size(); ++c) {
    SCOPED_TRACE(c);
    kdrv::CardResources resources;
    ASSERT_TRUE(handle->GetCardInfo(cards[c].slot, resources));
    ASSERT_EQ(resources.count, 3u);
    EXPECT_EQ(resources.items[2].type, kdrv::ItemType::Interrupt);
    EXPECT_NE(resources.items[2].interrupt_handle, 0u);

    std::uint32_t ids = 0;
    ASSERT_TRUE(handle->ReadConfigDword(cards[c].slot, 0x00, ids));
    // The first configuration dword holds the vendor in its low half and the device in its high
    // half.
    EXPECT_EQ(ids, 0x16A4u | (cards[c].device << 16));

    for (int space = 1; space <= 2; ++space) {
      const kdrv::ResourceItem& item = resources.items[space - 1];
      std::uint32_t bar = 0;
      // Space 1 is read at 0x14 and space 2 at 0x18; the item index is one lower than the space
      // number.
      ASSERT_TRUE(handle->ReadConfigDword(cards[c].slot, 0x10 + 4u * space, bar));
      if (item.type == kdrv::ItemType::Memory) {
        EXPECT_EQ(bar & 1u, 0u);
        // In a base address register, bit 0 tells I/O from memory. A memory address has four flag
        // bits below it and an I/O address two, so the masks differ.
        EXPECT_EQ(bar & ~0xFu, item.physical_address);
        EXPECT_NE(item.mapped_address, 0u);
        EXPECT_NE(item.transfer_address, 0u);
      } else {
        ASSERT_EQ(item.type, kdrv::ItemType::Io);
        EXPECT_EQ(bar & 1u, 1u);
        EXPECT_EQ(bar & ~3u, item.port_address);
      }
    }
    // Starts at 1, so a read that leaves the value untouched cannot pass as an absent expansion
    // ROM.
    std::uint32_t rom = 1;
    ASSERT_TRUE(handle->ReadConfigDword(cards[c].slot, 0x30, rom));
    EXPECT_EQ(rom, 0u);
  }
}

TEST(PciBus, RegistrationIsExclusiveUntilReleased) {
  auto bus = Bus::Create(LockstepConfig());
  auto first = bus->Open();
  auto second = bus->Open();
  const auto slot = first->ScanPci(0x16A4, 0x4000)[0].slot;
  kdrv::CardResources resources;
  ASSERT_TRUE(first->GetCardInfo(slot, resources));

  // With true the call only asks and holds nothing, so the real registration that follows still
  // succeeds.
  EXPECT_EQ(first->RegisterCard(resources, true), 1u) << "free: the check says it could be locked";
  // The returned value identifies the registration and is needed to release it; 0 means refused.
  const std::uint32_t held = first->RegisterCard(resources, false);
  ASSERT_NE(held, 0u);
  EXPECT_EQ(second->RegisterCard(resources, true), 0u);
  EXPECT_EQ(second->RegisterCard(resources, false), 0u);

  // A registration belongs to the handle that made it, so the same value passed through another
  // handle releases nothing.
  second->UnregisterCard(held);  // not its registration: nothing happens
  EXPECT_EQ(second->RegisterCard(resources, false), 0u);

  first->UnregisterCard(held);
  const std::uint32_t again = second->RegisterCard(resources, false);
  EXPECT_NE(again, 0u);
  second.reset();  // closing the handle releases what it held
  EXPECT_NE(first->RegisterCard(resources, false), 0u);

  // Describes a memory range that belongs to no card on this bus, so there is nothing to register.
  kdrv::CardResources foreign;
  foreign.count = 1;
  foreign.items[0].type = kdrv::ItemType::Memory;
  foreign.items[0].physical_address = 0x1000;
  EXPECT_EQ(first->RegisterCard(foreign, false), 0u);
}

// Follows one card through unregistered, registered and released. An access that does not reach a
// register reads as all ones, which differs from the 0x003F of a fresh FIFO status.
TEST(PciBus, RegistersAnswerOnlyWhileRegisteredAndThroughTheirMapping) {
  auto bus = Bus::Create(ThreeCards());
  auto handle = bus->Open();
  const auto cards = handle->ScanPci(0x16A4, 0);
  kdrv::CardResources memory_card, io_card;
  ASSERT_TRUE(handle->GetCardInfo(cards[0].slot, memory_card));
  ASSERT_TRUE(handle->GetCardInfo(cards[1].slot, io_card));
  const std::uint64_t status = memory_card.items[1].mapped_address + reg::kFifoStatus;

  EXPECT_EQ(handle->MemRead(status, 2), 0xFFFF) << "not registered yet";
  const std::uint32_t held = handle->RegisterCard(memory_card, false);
  ASSERT_NE(held, 0u);
  // The low byte has one empty bit per FIFO and the high byte the full bits.
  EXPECT_EQ(handle->MemRead(status, 2), 0x003F) << "six empty FIFOs";
  EXPECT_EQ(handle->MemRead(status, 1), 0x3F);

  // A port transfer cannot reach a memory-mapped space.
  kdrv::Transfer t;
  // The physical address is right, but the command is a port read, so no register answers.
  t.address = memory_card.items[1].physical_address + reg::kFifoStatus;
  t.command = kdrv::TransferCommand::ReadPortWordString;
  handle->RunTransfer(t);
  EXPECT_EQ(t.data, 0xFFFFu);

  ASSERT_NE(handle->RegisterCard(io_card, false), 0u);
  t.address = io_card.items[1].port_address + reg::kFifoStatus;
  // The command is still the port word read from above; only the address has changed, to a card
  // that is mapped to I/O.
  handle->RunTransfer(t);
  EXPECT_EQ(t.data, 0x003Fu);
  t.command = kdrv::TransferCommand::ReadPortByte;
  // One byte further on is the upper half of the same 16-bit register.
  t.address += 1;
  handle->RunTransfer(t);
  EXPECT_EQ(t.data, 0x00u) << "high byte: no FIFO full";

  handle->UnregisterCard(held);
  EXPECT_EQ(handle->MemRead(status, 2), 0xFFFF);
}

TEST(PciBus, InjectedOpenFailures) {
  {
    auto bus = Bus::Create(LockstepConfig());
    // One more open succeeds and later ones fail, until -1 turns the failures off.
    bus->FailOpensAfter(1);
    EXPECT_TRUE(bus->Open());
    EXPECT_FALSE(bus->Open());
    bus->FailOpensAfter(-1);
    EXPECT_TRUE(bus->Open());
  }
  {
    BusConfig config = LockstepConfig();
    config.driver_version = 601;
    auto bus = Bus::Create(config);
    EXPECT_EQ(bus->Open()->Version(), 601u);
  }
  {
    // A bus without cards still opens; only the scan comes back empty.
    auto bus = Bus::Create(LockstepConfig(0));
    EXPECT_TRUE(bus->Open()->ScanPci(0x16A4, 0x4000).empty());
  }
  {
    auto bus = Bus::Create(LockstepConfig());
    // The card can still be found and queried; only its registration is refused.
    bus->card(0).SetInUseElsewhere(true);
    auto handle = bus->Open();
    kdrv::CardResources resources;
    ASSERT_TRUE(handle->GetCardInfo(handle->ScanPci(0x16A4, 0x4000)[0].slot, resources));
    EXPECT_EQ(handle->RegisterCard(resources, false), 0u);
  }
  // Creating the bus still gives an object, and the failure shows when it is opened.
  EXPECT_FALSE(Bus::CreateUnusable("bad file")->Open());
}

TEST(PciBus, InjectedResourceFaults) {
  auto bus = Bus::Create(LockstepConfig());
  auto handle = bus->Open();
  const auto slot = handle->ScanPci(0x16A4, 0x4000)[0].slot;
  // Queries the card anew on each call, because the injected faults show in the resources
  // returned. It gives the number of interrupt items.
  auto interrupts = [&] {
    kdrv::CardResources resources;
    EXPECT_TRUE(handle->GetCardInfo(slot, resources));
    int n = 0;
    for (std::uint32_t i = 0; i < resources.count; ++i) n += resources.items[i].type == kdrv::ItemType::Interrupt;
    return n;
  };
  EXPECT_EQ(interrupts(), 1);
  bus->card(0).SetResourceFault(ResourceFault::NoInterruptItem);
  EXPECT_EQ(interrupts(), 0);
  bus->card(0).SetResourceFault(ResourceFault::TwoInterruptItems);
  EXPECT_EQ(interrupts(), 2);

  bus->card(0).SetResourceFault(ResourceFault::BarMismatch);
  kdrv::CardResources resources;
  ASSERT_TRUE(handle->GetCardInfo(slot, resources));
  std::uint32_t bar = 0;
  // 0x18 is the base address register of the chip space, item 1. With this fault the two no longer
  // agree, which a driver can detect by comparing them.
  ASSERT_TRUE(handle->ReadConfigDword(slot, 0x18, bar));
  EXPECT_NE(bar & ~0xFu, resources.items[1].physical_address);
}

TEST(ChipAccess, WordAndByteAccessesFollowTheWordRegisters) {
  CardRig rig(LockstepConfig());
  // No cycle is run before the stock is read, so both commands are still in the FIFO.
  rig.Write(reg::kDdaControl, 0x0080);  // engine on, no channel enabled
  rig.Write(reg::PulseCommand(1), 5);
  rig.Write(reg::PulseCommand(1), 6);
  // Two axes share one stock word: axis 0 in the low byte, axis 1 in the high one, so a stock of 2
  // reads as 2 << 8.
  EXPECT_EQ(rig.Read(reg::FifoStock(0)), 0x0200) << "axis 1 in bits 8-14";
  const auto& chip = rig.resources().items[1];
  // A byte read at the odd address gives the high byte alone, while a word read there gets no
  // answer.
  EXPECT_EQ(rig.handle().MemRead(chip.mapped_address + reg::FifoStock(0) + 1, 1), 0x02);
  EXPECT_EQ(rig.handle().MemRead(chip.mapped_address + reg::FifoStock(0) + 1, 2), 0xFFFF) << "odd word";
  EXPECT_EQ(rig.handle().MemRead(chip.mapped_address + reg::kChipSpaceBytes, 2), 0xFFFF) << "beyond the space";
  // Write-only registers read back the open bus, not what was written.
  rig.Write(reg::kCycle, 0x5005);
  EXPECT_EQ(rig.Read(reg::kCycle), reg::kOpenBus);
  rig.Write(reg::kIrqSelect, 0x0200);
  EXPECT_EQ(rig.Read(reg::kIrqSelect), reg::kOpenBus);
}

}  // namespace
}  // namespace marvek_sim
