/*
 * Implements the driver handle: finds cards through sysfs, describes their resources and routes
 * accesses to registered cards. GetCardInfo gives a card a slot and encodes the slot index into
 * the addresses and the interrupt handle it returns. RegisterCard finds the slot again from that
 * list and opens the card, and from then on transfers, memory accesses and interrupt calls reach
 * it through LiveCard. A slot's live flag decides whether its card may be used; accesses that find
 * no live card read as all ones or are dropped.
 */
#include "vfio_handle.h"

#include <algorithm>
#include <cstdio>

#include "platform/vfio/vfio_driver.h"

namespace platform::vfio {
namespace kd = platform::kdrv;
namespace {

// What the card driver reaches of the card: the bridge's interrupt
// control/status byte at 0x4C of BAR 1, the 16-bit chip registers up to
// 0x1BE of BAR 2. A card with less is reported without resources.
constexpr unsigned kBridgeBar = 1;
// One byte at 0x4C ends at 0x4D.
constexpr std::uint64_t kBridgeBytesNeeded = 0x4D;
constexpr unsigned kChipBar = 2;
// One 16-bit register at 0x1BE ends at 0x1C0.
constexpr std::uint64_t kChipBytesNeeded = 0x1C0;

// The PCI interrupt pin register; it reads 0 for a function that uses no INTx line.
constexpr std::uint32_t kInterruptPinOffset = 0x3D;
// The card handle of a registration that holds nothing (an empty resource list).
constexpr std::uint32_t kNothingRegistered = 0xFFFFFFFF;

std::uint32_t BarOffset(unsigned bar) { return 0x10 + 4 * bar; }

}  // namespace

VfioHandle::VfioHandle(std::shared_ptr<VfioGroups> groups, std::string sysfs_root, int wait_slice_ms)
    : groups_(std::move(groups)), sysfs_(std::move(sysfs_root)), wait_slice_ms_(wait_slice_ms) {}

VfioHandle::~VfioHandle() {
  // Card handles are the slot index plus 1, and slots without a live card are passed over by
  // UnregisterCard.
  for (unsigned i = 0; i < described_; ++i) UnregisterCard(i + 1);
}

std::uint32_t VfioHandle::Version() { return kVfioDriverVersion; }

std::vector<kd::PciCardId> VfioHandle::ScanPci(std::uint32_t vendor, std::uint32_t device) {
  // Vendor or device 0 matches any, as in a PCI scan.
  std::vector<kd::PciCardId> found;
  for (const PciFunction& f : sysfs_.Functions()) {
    if ((vendor == 0 || vendor == f.vendor_id) && (device == 0 || device == f.device_id))
      found.push_back({f.vendor_id, f.device_id, SlotOf(f.address)});
  }
  return found;
}

bool VfioHandle::ReadConfigDword(const kd::PciSlot& slot, std::uint32_t offset, std::uint32_t& value) {
  const auto read = sysfs_.ReadConfig(FunctionName(AddressOf(slot)), offset, 4);
  if (!read) return false;
  value = *read;
  return true;
}

bool VfioHandle::GetCardInfo(const kd::PciSlot& slot, kd::CardResources& resources) {
  const std::string name = FunctionName(AddressOf(slot));
  // False is kept for a slot with no function in it. A card that exists but cannot be used gives
  // true with an empty list, which RegisterCard answers with kNothingRegistered.
  if (!sysfs_.Exists(name)) return false;
  resources = kd::CardResources{};
  unsigned index = 0;
  while (index < described_ && slots_[index].description.name != name) ++index;
  if (index == kMaxCardsPerHandle) return true;  // no room to describe it: nothing usable
  if (index == described_) ++described_;
  return Describe(name, index, resources);
}

// Fills the resource list only for a card the card driver can fully use.
bool VfioHandle::Describe(const std::string& name, unsigned index, kd::CardResources& resources) {
  CardDescription d;
  d.name = name;
  const auto bars = sysfs_.Bars(name);
  const auto pin = sysfs_.ReadConfig(name, kInterruptPinOffset, 1);
  const auto group = sysfs_.IommuGroup(name);
  if (!group) std::fprintf(stderr, "vfio: %s has no IOMMU group: is it bound to vfio-pci?\n", name.c_str());
  const bool usable = bars && pin && *pin != 0 && group && (*bars)[kBridgeBar].Present() &&
                      (*bars)[kBridgeBar].bytes >= kBridgeBytesNeeded && (*bars)[kChipBar].Present() &&
                      (*bars)[kChipBar].bytes >= kChipBytesNeeded;
  if (!usable) return true;
  d.group = *group;
  d.bars = *bars;

  // The list is built aside, so a config read that fails halfway leaves the caller with the empty
  // one.
  kd::CardResources list;
  for (unsigned bar = 0; bar < 6; ++bar) {
    const BarResource& b = d.bars[bar];
    if (!b.Present()) continue;
    const auto low = sysfs_.ReadConfig(name, BarOffset(bar), 4);
    if (!low) return true;
    // The low bits of a BAR are flags, two for ports and four for memory: 0xD001 gives port
    // 0xD000, and 0xF7C00004 gives 0xF7C00000.
    std::uint64_t base = b.io ? (*low & ~0x3u) : (*low & ~0xFu);
    if (b.memory && (*low & 0x6) == 0x4 && bar < 5) {  // 64-bit BAR: the next register holds the high half
      const auto high = sysfs_.ReadConfig(name, BarOffset(bar + 1), 4);
      if (!high) return true;
      // A low half of 0xE0000000 with a high register of 1 gives 0x1E0000000.
      base |= static_cast<std::uint64_t>(*high) << 32;
    }
    d.bases[bar] = base;
    kd::ResourceItem& item = list.items[list.count++];
    item.not_sharable = true;
    item.bytes = b.bytes;
    if (b.io) {
      item.type = kd::ItemType::Io;
      item.port_address = base;
    } else {
      item.type = kd::ItemType::Memory;
      item.physical_address = base;
      item.mapped_address = EncodeAddress(AddressKind::Mapped, index, bar);
      item.transfer_address = EncodeAddress(AddressKind::Transfer, index, bar);
    }
  }
  kd::ResourceItem& interrupt = list.items[list.count++];
  interrupt.type = kd::ItemType::Interrupt;
  // The card in slot 2 gets handle 0x7E02, which CardOfInterrupt turns back into index 2.
  interrupt.interrupt_handle = kInterruptHandleBase + index;

  d.complete = true;
  Slot& slot = slots_[index];
  // A registered card keeps the description it was registered with; the caller still receives the
  // fresh list.
  if (!slot.live.load(std::memory_order_acquire)) slot.description = std::move(d);
  resources = list;
  return true;
}

int VfioHandle::CardNamedBy(const kd::CardResources& resources) const {
  int card = -1;
  // The list comes from the caller, so its count is capped at the size of the item array.
  const std::uint32_t count = std::min<std::uint32_t>(resources.count, kd::kMaxResourceItems);
  for (std::uint32_t i = 0; i < count; ++i) {
    const kd::ResourceItem& item = resources.items[i];
    int named = -1;
    if (item.type == kd::ItemType::Memory) {
      if (const auto target = DecodeAddress(AddressKind::Mapped, item.mapped_address)) named = static_cast<int>(target->card);
    } else if (item.type == kd::ItemType::Io) {
      // A port address has no room for a card index, so it is matched against the I/O bases of the
      // described cards.
      for (unsigned c = 0; c < described_ && named < 0; ++c) {
        const CardDescription& d = slots_[c].description;
        for (unsigned bar = 0; bar < 6; ++bar) {
          if (d.complete && d.bars[bar].io && d.bases[bar] == item.port_address) named = static_cast<int>(c);
        }
      }
    } else if (item.type == kd::ItemType::Interrupt) {
      if (item.interrupt_handle >= kInterruptHandleBase) named = static_cast<int>(item.interrupt_handle - kInterruptHandleBase);
    } else {
      continue;
    }
    // Each memory, port and interrupt item has to name the same described card. A mapped address
    // of card 1 next to interrupt handle 0x7E02 gives -1.
    if (named < 0 || named >= static_cast<int>(described_) || (card >= 0 && named != card)) return -1;
    card = named;
  }
  return card;
}

std::uint32_t VfioHandle::RegisterCard(const kd::CardResources& resources, bool lock_check_only) {
  // Nothing to lock: the card driver's own check of the list refuses it.
  if (resources.count == 0) return kNothingRegistered;
  const int index = CardNamedBy(resources);
  if (index < 0) return 0;
  Slot& slot = slots_[index];
  if (slot.live.load(std::memory_order_acquire) || !slot.description.complete) return 0;
  // Opening the card is the lock check itself: it fails while another user holds the group or the
  // device is already open here.
  std::unique_ptr<VfioCard> card = VfioCard::Open(*groups_, slot.description, static_cast<unsigned>(index), wait_slice_ms_);
  if (!card) return 0;
  // The local pointer closes the card again on return, so a check leaves nothing registered.
  if (lock_check_only) return 1;
  slot.card = std::move(card);
  // Set after the card pointer is stored; the release pairs with the acquire in LiveCard, so a
  // thread that sees the flag also sees the pointer.
  slot.live.store(true, std::memory_order_release);
  return static_cast<std::uint32_t>(index) + 1;
}

void VfioHandle::UnregisterCard(std::uint32_t card_handle) {
  if (card_handle == 0 || card_handle == kNothingRegistered || card_handle > kMaxCardsPerHandle) return;
  Slot& slot = slots_[card_handle - 1];
  // Only the call that turns the flag off destroys the card, so a repeated unregister does
  // nothing.
  if (slot.live.exchange(false, std::memory_order_acq_rel)) slot.card.reset();
}

VfioCard* VfioHandle::LiveCard(unsigned index) {
  if (index >= kMaxCardsPerHandle || !slots_[index].live.load(std::memory_order_acquire)) return nullptr;
  return slots_[index].card.get();
}

void VfioHandle::RunTransfer(kd::Transfer& t) {
  // Memory commands carry the card index in their address. 0x7E120022000001BE means card 2, BAR 2,
  // offset 0x1BE. Port commands carry a bare port number, so the live cards are asked in turn.
  if (static_cast<std::uint32_t>(t.command) >= 30) {
    const auto target = DecodeAddress(AddressKind::Transfer, t.address);
    if (VfioCard* card = target ? LiveCard(target->card) : nullptr; card && card->Run(t)) return;
  } else {
    for (unsigned i = 0; i < described_; ++i) {
      VfioCard* card = LiveCard(i);
      if (card && card->OwnsPort(t.address) && card->Run(t)) return;
    }
  }
  // Nobody answers: a read floats high.
  if (static_cast<std::uint32_t>(t.command) % 10 < 3) t.data = (static_cast<std::uint32_t>(t.command) % 10 == 1) ? 0xFFFF : 0xFF;
}

std::uint16_t VfioHandle::MemRead(std::uint64_t mapped_address, unsigned width) {
  const auto target = DecodeAddress(AddressKind::Mapped, mapped_address);
  VfioCard* card = target ? LiveCard(target->card) : nullptr;
  // The same all-ones value a missing device gives on the bus, cut to the access width.
  if (!card || !card->IsMemory(target->bar)) return width == 1 ? 0xFF : 0xFFFF;
  return card->Read(target->bar, target->offset, width);
}

void VfioHandle::MemWrite(std::uint64_t mapped_address, unsigned width, std::uint16_t value) {
  const auto target = DecodeAddress(AddressKind::Mapped, mapped_address);
  VfioCard* card = target ? LiveCard(target->card) : nullptr;
  if (card && card->IsMemory(target->bar)) card->Write(target->bar, target->offset, width, value);
}

VfioCard* VfioHandle::CardOfInterrupt(const kd::InterruptDescription& d) {
  if (d.interrupt_handle < kInterruptHandleBase) return nullptr;
  // The difference is unsigned and may be any size; LiveCard rejects an index beyond the slots.
  return LiveCard(d.interrupt_handle - kInterruptHandleBase);
}

bool VfioHandle::IntEnable(kd::InterruptDescription& d) {
  VfioCard* card = CardOfInterrupt(d);
  return card && card->IntEnable(d);
}

void VfioHandle::IntWait(kd::InterruptDescription& d) {
  VfioCard* card = CardOfInterrupt(d);
  if (!card) {
    // Reporting a stop lets the caller's wait loop end when the card is not registered.
    d.stopped = kd::kIntStopped;
    return;
  }
  card->IntWait(d);
}

void VfioHandle::IntDisable(kd::InterruptDescription& d) {
  if (VfioCard* card = CardOfInterrupt(d)) card->IntDisable();
}

}  // namespace platform::vfio
