// What the backend reports of the cards under a sysfs root: which cards a
// scan finds and in what order, and their resource lists.
#include <gtest/gtest.h>

#include <functional>

#include "vfio_rig.h"

namespace platform::vfio::testing {
namespace {
namespace kd = platform::kdrv;

TEST(VfioScan, FindsCardsOfTheIdsInBusOrder) {
  VfioRig rig;
  // The cards are added out of bus order, so the order expected below cannot come from the order
  // of adding.
  rig.AddCard("0000:05:00.0", 1, 0);
  rig.AddCard("0000:02:0a.0", 2, 1);
  rig.AddCard("0001:00:01.0", 3, 2);  // another PCI domain comes after domain 0
  rig.AddCard("0000:02:04.0", 4, 3, true, kSixAxis);
  FakePciFunction other = MarvekFunction("0000:02:03.0", kFourAxis, 5, 4);
  // The device id still matches the four-axis card, so the vendor alone must keep this one out of
  // the scan.
  other.vendor = 0x8086;
  rig.sysfs.Add(other);

  auto handle = rig.driver->Open();
  ASSERT_TRUE(handle);
  EXPECT_GT(handle->Version(), kd::kNewestRefusedVersion);

  const auto four = handle->ScanPci(kVendor, kFourAxis);
  // Three of the five functions: one has the six-axis id and one another vendor.
  ASSERT_EQ(four.size(), 3u);
  EXPECT_EQ(four[0].slot, (kd::PciSlot{2, 0x0a, 0}));
  EXPECT_EQ(four[1].slot, (kd::PciSlot{5, 0, 0}));
  // The domain is folded into the bus number above its eight bits: domain 1, bus 0 becomes 0x100.
  EXPECT_EQ(four[2].slot, (kd::PciSlot{0x100, 1, 0}));
  for (const auto& id : four) {
    EXPECT_EQ(id.vendor, kVendor);
    EXPECT_EQ(id.device, kFourAxis);
  }
  const auto six = handle->ScanPci(kVendor, kSixAxis);
  ASSERT_EQ(six.size(), 1u);
  EXPECT_EQ(six[0].slot, (kd::PciSlot{2, 4, 0}));
  EXPECT_TRUE(handle->ScanPci(kVendor, 0x5000).empty());
  // The four cards and the function of the other vendor.
  EXPECT_EQ(handle->ScanPci(0, 0).size(), 5u);  // 0 matches any
}

TEST(VfioScan, ConfigReadsComeFromTheCardsConfigSpace) {
  VfioRig rig;
  rig.AddCard("0000:02:04.0", 1, 0);
  auto handle = rig.driver->Open();
  std::uint32_t value = 0;
  ASSERT_TRUE(handle->ReadConfigDword({2, 4, 0}, 0x00, value));
  // The device id 0x4000 is in the upper half and the vendor id 0x16A4 in the lower.
  EXPECT_EQ(value, 0x400016A4u);
  // The BARs start at 0x10 and take four bytes each, so 0x14 is BAR 1.
  ASSERT_TRUE(handle->ReadConfigDword({2, 4, 0}, 0x14, value));
  EXPECT_EQ(value, 0xE001u);  // an I/O BAR has bit 0 set
  // No card sits in slot 9, so both calls must fail rather than return an empty answer.
  EXPECT_FALSE(handle->ReadConfigDword({2, 9, 0}, 0x00, value));
  kd::CardResources resources;
  EXPECT_FALSE(handle->GetCardInfo({2, 9, 0}, resources));
}

TEST(VfioResources, AUsableCardListsItsBarsAtTheirBarValuesAndItsInterrupt) {
  VfioRig rig;
  rig.AddCard("0000:02:04.0", 1, 0);
  auto handle = rig.driver->Open();
  kd::CardResources r;
  ASSERT_TRUE(handle->GetCardInfo({2, 4, 0}, r));
  // Three BARs and the interrupt. The port address below is 0xE000, without the type bit that
  // configuration space shows in 0xE001.
  ASSERT_EQ(r.count, 4u);
  EXPECT_EQ(r.items[0].type, kd::ItemType::Memory);
  EXPECT_EQ(r.items[0].physical_address, 0xFEB00000u);
  EXPECT_EQ(r.items[0].bytes, 0x80u);
  EXPECT_EQ(r.items[1].type, kd::ItemType::Io);
  EXPECT_EQ(r.items[1].port_address, 0xE000u);
  EXPECT_EQ(r.items[2].type, kd::ItemType::Memory);
  EXPECT_EQ(r.items[2].physical_address, 0xFEB01000u);
  EXPECT_EQ(r.items[2].bytes, 0x200u);
  EXPECT_EQ(r.items[3].type, kd::ItemType::Interrupt);
  // Every memory item has its own user-mode and transfer address.
  EXPECT_NE(r.items[0].mapped_address, r.items[2].mapped_address);
  EXPECT_NE(r.items[0].transfer_address, r.items[2].transfer_address);
  // Kept apart so that an address of one kind can be refused where the other is asked for.
  EXPECT_NE(r.items[0].mapped_address, r.items[0].transfer_address);
}

// A resource file whose first line is this one, the other five unused.
std::string ResourceFile(const std::string& first) {
  std::string text = first + "\n";
  // Starts at 1 because the first line is already there. A file of fewer than six lines is refused
  // for that alone, so the text is filled up to leave the first line as the only fault.
  for (int i = 1; i < 6; ++i) text += "0x0000000000000000 0x0000000000000000 0x0000000000000000\n";
  return text;
}

TEST(VfioResources, ACardTheRegisterMapCannotUseHasNoResourcesButRegisters) {
  const std::string name = "0000:02:04.0";
  struct Case {
    const char* what;
    std::function<void(FakePciFunction&)> change;
  };
  // Each case spoils one thing in a card that is otherwise usable. The flags 0x40301, for example,
  // carry both the I/O bit 0x100 and the memory bit 0x200, and a bridge space of 0x40 bytes ends
  // before the byte at 0x4C.
  const Case cases[] = {
      {"a field that is no number", [](FakePciFunction& f) { f.resource_text = ResourceFile("0xfeb00000 zz 0x40200"); }},
      {"a line with a fourth field", [](FakePciFunction& f) { f.resource_text = ResourceFile("0x1 0x2 0x40200 0x0"); }},
      {"a number of more than 64 bits", [](FakePciFunction& f) {
         f.resource_text = ResourceFile("0x1000000000000000000 0x1 0x40200");
       }},
      {"an end below the start", [](FakePciFunction& f) { f.resource_text = ResourceFile("0xe000 0xd000 0x40101"); }},
      {"both I/O and memory", [](FakePciFunction& f) { f.resource_text = ResourceFile("0xe000 0xe07f 0x40301"); }},
      {"fewer than six lines", [](FakePciFunction& f) { f.resource_text = "0x0 0x0 0x0\n0x0 0x0 0x0\n"; }},
      {"an empty file", [](FakePciFunction& f) { f.resource_text = ""; }},
      {"a bridge space too small for its control byte", [](FakePciFunction& f) { f.bars[1]->bytes = 0x40; }},
      {"a chip space too small for the register map", [](FakePciFunction& f) { f.bars[2]->bytes = 0x100; }},
      {"no chip space", [](FakePciFunction& f) { f.bars[2].reset(); }},
      {"no interrupt pin", [](FakePciFunction& f) { f.interrupt_pin = 0; }},
      {"no IOMMU group", [](FakePciFunction& f) { f.iommu_group.reset(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VfioRig rig;
    FakePciFunction f = MarvekFunction(name, kFourAxis, 1, 0);
    c.change(f);
    rig.sysfs.Add(f);
    // The group exists but no device is added to it, so a registration that tried to open the card
    // would fail.
    rig.vfio->AddGroup(1);
    auto handle = rig.driver->Open();
    kd::CardResources r;
    // A count that is wrong on purpose: the zero expected below must then have been written by
    // GetCardInfo.
    r.count = 7;
    // The card is present, so the call succeeds with an empty list; it returns false only for a
    // slot without a card.
    ASSERT_TRUE(handle->GetCardInfo({2, 4, 0}, r));
    EXPECT_EQ(r.count, 0u);
    // An empty list can still be registered: the result is nonzero, yet nothing is opened for it.
    EXPECT_NE(handle->RegisterCard(r, false), 0u);
    EXPECT_EQ(rig.vfio->LiveDescriptors(), 0);
  }
}

}  // namespace
}  // namespace platform::vfio::testing
