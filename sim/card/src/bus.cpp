/*
 * Builds the simulated cards and answers the driver handles that Open gives out. A client scans,
 * reads a card's resources, registers it and then reaches its registers; each access goes through
 * Reach, which decodes the address and checks the registration, to SimCard::Access. The registry,
 * one entry per card under registry_mutex_, records which handle owns the card and which its
 * interrupt, so that a released handle can be cleaned up after. Interrupt calls find their card by
 * the number 0x100 + index.
 */
#include "marvek_sim/bus.h"

#include <cstdio>

#include "address_map.h"
#include "bus_internal.h"
#include "clock_hooks.h"
#include "driver_handle.h"
#include "sim_card.h"

namespace marvek_sim {
namespace {

namespace kdrv = platform::kdrv;
using address::View;

constexpr std::uint32_t kVendor = 0x16A4;
constexpr std::uint32_t kPciBus = 2;
constexpr std::uint32_t kFirstSlot = 4;
constexpr std::uint32_t kInterruptLine = 11;

std::uint32_t DeviceId(CardModel model) { return model == CardModel::FourAxis ? 0x4000 : 0x6000; }

// Card 0 sits in slot 4, card 1 in slot 5. CardAt is the inverse.
kdrv::PciSlot SlotOf(int card) { return {kPciBus, kFirstSlot + static_cast<std::uint32_t>(card), 0}; }

// Returns -1 for a slot that holds no card. The lower bound is tested first because the unsigned
// subtraction would wrap for slots below kFirstSlot.
int CardAt(const kdrv::PciSlot& slot, std::size_t card_count) {
  if (slot.bus != kPciBus || slot.function != 0 || slot.slot < kFirstSlot) return -1;
  const std::uint32_t card = slot.slot - kFirstSlot;
  return card < card_count ? static_cast<int>(card) : -1;
}

Mapping MappingOf(const CardConfig& config, int space) {
  return space == 1 ? config.bridge_space : config.chip_space;
}

// What a base address register of the card holds: a memory space its
// physical address (bits 0-3 clear), an I/O space its port with bit 0 set.
std::uint32_t BarValue(const CardConfig& config, int card, int space) {
  // Card 1's chip space reads 0x8601 when mapped as I/O and 0xFEB11000 when mapped as memory.
  if (MappingOf(config, space) == Mapping::Io)
    return static_cast<std::uint32_t>(address::SpaceAddress(View::Port, card, space)) | 1u;
  return static_cast<std::uint32_t>(address::SpaceAddress(View::Physical, card, space));
}

// Fills only the address fields that suit the mapping. Register later decodes physical_address or
// port_address according to the type, so the two must agree.
kdrv::ResourceItem SpaceItem(const CardConfig& config, int card, int space) {
  kdrv::ResourceItem item;
  item.not_sharable = true;
  item.bytes = address::SpaceBytes(space);
  if (MappingOf(config, space) == Mapping::Io) {
    item.type = kdrv::ItemType::Io;
    item.port_address = address::SpaceAddress(View::Port, card, space);
  } else {
    item.type = kdrv::ItemType::Memory;
    item.physical_address = address::SpaceAddress(View::Physical, card, space);
    item.transfer_address = address::SpaceAddress(View::Transfer, card, space);
    item.mapped_address = address::SpaceAddress(View::Mapped, card, space);
  }
  return item;
}

}  // namespace

// ---- Creation ---------------------------------------------------------------

Bus::Bus(const BusConfig& config) : config_(config) {
  // Cards past kMaxCards are dropped without an error.
  const std::size_t count = config_.cards.size() < kMaxCards ? config_.cards.size() : kMaxCards;
  for (std::size_t i = 0; i < count; ++i) {
    cards_.push_back(std::make_unique<SimCard>(static_cast<int>(i), config_.cards[i], config_, now_ticks_));
    facades_.push_back(std::make_unique<Card>(*cards_.back()));
  }
  // An entry's index is its card's index, which the registration and interrupt functions rely on.
  registry_.resize(cards_.size());
}

std::shared_ptr<Bus> Bus::Create(const BusConfig& config) {
  std::shared_ptr<Bus> bus(new Bus(config));
  // The hooks take the shared_ptr, so they can be installed only after construction, not in the
  // constructor.
  if (config.time_mode == TimeMode::Lockstep) InstallClockHooks(bus);
  return bus;
}

// Makes a bus without cards whose Open prints the reason and returns null. The reason must not be
// empty, because Open takes an empty one to mean usable.
std::shared_ptr<Bus> Bus::CreateUnusable(std::string reason) {
  BusConfig config;
  config.cards.clear();
  std::shared_ptr<Bus> bus(new Bus(config));
  bus->unusable_reason_ = std::move(reason);
  return bus;
}

Bus::~Bus() {
  RemoveClockHooks(this);
  {
    // The flag is set under the mutex so that a clock thread about to sleep cannot miss it; the
    // join then keeps the members alive until that thread has ended.
    std::lock_guard lock(clock_mutex_);
    clock_stop_ = true;
  }
  clock_cv_.notify_all();
  if (clock_thread_.joinable()) clock_thread_.join();
}

std::unique_ptr<kdrv::DriverHandle> Bus::Open() {
  if (!unusable_reason_.empty()) {
    std::fprintf(stderr, "simulated card: %s\n", unusable_reason_.c_str());
    return nullptr;
  }
  {
    std::lock_guard lock(registry_mutex_);
    // 0 refuses, a positive count is used up by one per open, and a negative one means no limit.
    // After FailOpensAfter(2), two opens succeed and the third returns null.
    if (opens_left_ == 0) return nullptr;
    if (opens_left_ > 0) --opens_left_;
  }
  return std::make_unique<DriverHandle>(shared_from_this());
}

void Bus::FailOpensAfter(int successful_opens) {
  std::lock_guard lock(registry_mutex_);
  opens_left_ = successful_opens < 0 ? -1 : successful_opens;
}

// ---- PCI side -----------------------------------------------------------------

std::uint32_t Bus::HandleApi::NewHandleId(Bus& bus) {
  // The lock keeps ids distinct when handles are made on several threads. The registry stores them
  // as owners.
  std::lock_guard lock(bus.registry_mutex_);
  return bus.next_handle_id_++;
}

std::vector<kdrv::PciCardId> Bus::HandleApi::Scan(Bus& bus, std::uint32_t vendor, std::uint32_t device) {
  // Vendor or device 0 matches any, as in a PCI scan.
  std::vector<kdrv::PciCardId> found;
  for (const auto& card : bus.cards_) {
    const std::uint32_t id = DeviceId(card->Config().model);
    if ((vendor == 0 || vendor == kVendor) && (device == 0 || device == id))
      found.push_back({kVendor, id, SlotOf(card->Index())});
  }
  return found;
}

// The item order is part of the contract: bridge, chip, interrupt. CardRig picks them by index 0,
// 1 and 2.
bool Bus::HandleApi::CardInfo(Bus& bus, const kdrv::PciSlot& slot, kdrv::CardResources& resources) {
  const int card = CardAt(slot, bus.cards_.size());
  if (card < 0) return false;
  SimCard& sim = *bus.cards_[card];
  const ResourceFault fault = sim.Inspect([](const SimCard::State& s) { return s.resource_fault; });
  resources = kdrv::CardResources{};
  auto add = [&](const kdrv::ResourceItem& item) { resources.items[resources.count++] = item; };
  add(SpaceItem(sim.Config(), card, 1));
  add(SpaceItem(sim.Config(), card, 2));
  kdrv::ResourceItem interrupt;
  interrupt.type = kdrv::ItemType::Interrupt;
  interrupt.not_sharable = true;
  interrupt.interrupt_handle = sim.InterruptHandle();
  // A normal card lists three items. NoInterruptItem leaves two, and TwoInterruptItems lists the
  // same interrupt twice, making four.
  if (fault != ResourceFault::NoInterruptItem) add(interrupt);
  if (fault == ResourceFault::TwoInterruptItems) add(interrupt);
  return true;
}

bool Bus::HandleApi::ConfigDword(Bus& bus, const kdrv::PciSlot& slot, std::uint32_t offset, std::uint32_t& value) {
  const int card = CardAt(slot, bus.cards_.size());
  if (card < 0) return false;
  const SimCard& sim = *bus.cards_[card];
  const CardConfig& config = sim.Config();
  // Device in the high half, vendor in the low: a four-axis card reads 0x400016A4.
  const std::uint32_t ids = kVendor | (DeviceId(config.model) << 16);
  // Rounds down to the containing dword, so offset 0x3E gives the whole value of 0x3C. An offset
  // not listed reads 0 and still succeeds; only a slot without a card returns false.
  switch (offset & ~3u) {
    case 0x00: value = ids; break;
    case 0x04: value = 0x02800003; break;  // status; command: memory and I/O decoding on
    case 0x08: value = 0x11800001; break;  // other signal-processing controller, revision 1
    case 0x14: value = BarValue(config, card, 1); break;
    case 0x18: {
      const bool mismatch =
          sim.Inspect([](const SimCard::State& s) { return s.resource_fault == ResourceFault::BarMismatch; });
      // The fault moves only this register, so it disagrees with CardInfo: for card 0 in memory,
      // 0xFEB01800 against 0xFEB01000.
      value = BarValue(config, card, 2) + (mismatch ? 0x800u : 0u);
      break;
    }
    case 0x2C: value = ids; break;  // subsystem
    case 0x3C: value = 0x0100 | kInterruptLine; break;  // pin INTA
    default: value = 0; break;
  }
  return true;
}

// ---- Registration -------------------------------------------------------------

std::uint32_t Bus::HandleApi::Register(Bus& bus, std::uint32_t handle, const kdrv::CardResources& resources,
                                       bool lock_check_only) {
  // The card is the one every space and interrupt item of the list names.
  int card = -1;
  // The count comes from the caller, so it is capped to the size of the item array.
  const std::uint32_t count = resources.count < kdrv::kMaxResourceItems ? resources.count : kdrv::kMaxResourceItems;
  for (std::uint32_t i = 0; i < count; ++i) {
    const kdrv::ResourceItem& item = resources.items[i];
    int named = -1;
    if (item.type == kdrv::ItemType::Memory) {
      if (auto t = address::Decode(View::Physical, item.physical_address, static_cast<int>(bus.cards_.size())))
        named = t->card;
    } else if (item.type == kdrv::ItemType::Io) {
      if (auto t = address::Decode(View::Port, item.port_address, static_cast<int>(bus.cards_.size())))
        named = t->card;
    } else if (item.type == kdrv::ItemType::Interrupt) {
      const std::uint32_t h = item.interrupt_handle;
      if (h >= 0x100 && h - 0x100 < bus.cards_.size()) named = static_cast<int>(h - 0x100);
    } else {
      continue;
    }
    // One item that names no card, or a different card from the items before it, refuses the whole
    // list.
    if (named < 0 || (card >= 0 && named != card)) return 0;
    card = named;
  }
  if (card < 0) return 0;
  SimCard& sim = *bus.cards_[card];
  if (sim.Inspect([](const SimCard::State& s) { return s.in_use_elsewhere; })) return 0;

  // Held from the test to the assignment, so two handles cannot both claim a free card.
  std::lock_guard lock(bus.registry_mutex_);
  Registration& reg = bus.registry_[card];
  if (reg.card_handle != 0) return 0;
  // This 1 only means yes. It is not a card handle, and nothing has been recorded.
  if (lock_check_only) return 1;  // free: it could be locked
  reg.card_handle = bus.next_registration_++;
  reg.owner = handle;
  // From here on Reach lets accesses through to the card.
  sim.registered = true;
  bus.OnRegistrationChange(+1);
  return reg.card_handle;
}

void Bus::HandleApi::Unregister(Bus& bus, std::uint32_t handle, std::uint32_t card_handle) {
  std::lock_guard lock(bus.registry_mutex_);
  for (std::size_t i = 0; i < bus.registry_.size(); ++i) {
    Registration& reg = bus.registry_[i];
    // Card handle 0 marks a free entry, so it must not match. A handle that did not register the
    // card cannot release it; the call then does nothing.
    if (card_handle == 0 || reg.card_handle != card_handle || reg.owner != handle) continue;
    reg.card_handle = reg.owner = 0;
    bus.cards_[i]->registered = false;
    bus.OnRegistrationChange(-1);
  }
}

// Undoes whatever the handle still holds, both registrations and interrupts. Cards are collected
// under the lock and disabled after it is released, so registry_mutex_ is not held during the call
// into the card.
void Bus::HandleApi::ReleaseHandle(Bus& bus, std::uint32_t handle) {
  std::vector<SimCard*> to_disable;
  {
    std::lock_guard lock(bus.registry_mutex_);
    for (std::size_t i = 0; i < bus.registry_.size(); ++i) {
      Registration& reg = bus.registry_[i];
      if (reg.interrupt_owner == handle) {
        reg.interrupt_owner = 0;
        to_disable.push_back(bus.cards_[i].get());
      }
      if (reg.owner == handle && reg.card_handle != 0) {
        reg.card_handle = reg.owner = 0;
        bus.cards_[i]->registered = false;
        bus.OnRegistrationChange(-1);
      }
    }
  }
  for (SimCard* card : to_disable) card->IntDisable();
}

// ---- Register access ----------------------------------------------------------

namespace {

struct Decoded {
  SimCard* card = nullptr;
  int space = 0;
  std::uint32_t offset = 0;
};

// A register space answers only while its card is registered and only
// through the way it is mapped; anything else reads all ones.
Decoded Reach(const std::vector<std::unique_ptr<SimCard>>& cards, View view, std::uint64_t address) {
  const auto target = address::Decode(view, address, static_cast<int>(cards.size()));
  if (!target) return {};
  SimCard* card = cards[target->card].get();
  const bool memory = MappingOf(card->Config(), target->space) == Mapping::Memory;
  // Memory spaces need a view other than Port, I/O spaces need Port. An I/O space asked for
  // through Mapped compares false with true and is refused. The acquire load pairs with the store
  // in Register.
  if (memory != (view != View::Port) || !card->registered.load(std::memory_order_acquire)) return {};
  return {card, target->space, target->offset};
}

std::uint16_t AllOnes(unsigned width) { return width == 1 ? 0xFF : 0xFFFF; }

}  // namespace

void Bus::HandleApi::Transfer(Bus& bus, kdrv::Transfer& t) {
  const auto command = static_cast<std::uint32_t>(t.command);
  // The last digit picks the operation: 0 and 1 read a byte or word, 3 and 4 write one. From 30 up
  // the address is a transfer address, below that a port. So 31 reads a word from memory and 13
  // writes a byte to a port. Other commands return with t unchanged.
  const unsigned kind = command % 10;
  // One register per request: the interface carries one value, so string
  // commands move a single element.
  if ((command < 10 || command > 34) || (kind != 0 && kind != 1 && kind != 3 && kind != 4)) return;
  const View view = command >= 30 ? View::Transfer : View::Port;
  const unsigned width = (kind == 1 || kind == 4) ? 2 : 1;
  const bool write = kind >= 3;
  const Decoded d = Reach(bus.cards_, view, t.address);
  // With no card answering, a read gives 0xFF or 0xFFFF by width and a write is dropped.
  if (!d.card) {
    if (!write) t.data = AllOnes(width);
    return;
  }
  const std::uint16_t result = d.card->Access(d.space, d.offset, width, write, static_cast<std::uint16_t>(t.data));
  if (!write) t.data = result;
}

std::uint16_t Bus::HandleApi::MemRead(Bus& bus, std::uint64_t mapped_address, unsigned width) {
  if (width != 1 && width != 2) return 0xFFFF;
  const Decoded d = Reach(bus.cards_, View::Mapped, mapped_address);
  if (!d.card) return AllOnes(width);
  return d.card->Access(d.space, d.offset, width, false, 0);
}

void Bus::HandleApi::MemWrite(Bus& bus, std::uint64_t mapped_address, unsigned width, std::uint16_t value) {
  if (width != 1 && width != 2) return;
  const Decoded d = Reach(bus.cards_, View::Mapped, mapped_address);
  if (d.card) d.card->Access(d.space, d.offset, width, true, value);
}

// ---- Interrupts ---------------------------------------------------------------

namespace {
SimCard* CardOfInterrupt(const std::vector<std::unique_ptr<SimCard>>& cards, std::uint32_t handle) {
  // Handles below 0x100 must be refused before the subtraction, which would wrap.
  if (handle < 0x100 || handle - 0x100 >= cards.size()) return nullptr;
  return cards[handle - 0x100].get();
}
}  // namespace

bool Bus::HandleApi::IntEnable(Bus& bus, std::uint32_t handle, kdrv::InterruptDescription& d) {
  SimCard* card = CardOfInterrupt(bus.cards_, d.interrupt_handle);
  if (!card || !card->registered) return false;
  if (!card->IntEnable(d)) return false;
  // The owner is recorded only once the card has accepted, so that ReleaseHandle can disable
  // interrupts a handle leaves enabled.
  std::lock_guard lock(bus.registry_mutex_);
  bus.registry_[card->Index()].interrupt_owner = handle;
  return true;
}

void Bus::HandleApi::IntWait(Bus& bus, kdrv::InterruptDescription& d) {
  SimCard* card = CardOfInterrupt(bus.cards_, d.interrupt_handle);
  // Reporting stopped for an unknown handle ends a wait loop such as CardRig's, which would
  // otherwise spin.
  if (!card) {
    d.stopped = kdrv::kIntStopped;
    return;
  }
  card->IntWait(d);
}

void Bus::HandleApi::IntDisable(Bus& bus, kdrv::InterruptDescription& d) {
  SimCard* card = CardOfInterrupt(bus.cards_, d.interrupt_handle);
  if (!card) return;
  card->IntDisable();
  std::lock_guard lock(bus.registry_mutex_);
  // Clearing the owner keeps a later ReleaseHandle of the same handle from disabling this card
  // again.
  bus.registry_[card->Index()].interrupt_owner = 0;
}

}  // namespace marvek_sim
