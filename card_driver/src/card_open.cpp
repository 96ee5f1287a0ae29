/*
 * Opens one PCI card through the kernel driver and fills its record. OpenCardSlot works in three
 * passes, each with a driver handle of its own: a version check, a scan that only informs the
 * user, and the real open, whose handle stays in the card. That last pass scans, picks the card by
 * ordinal, registers its resources and matches them to base address registers. A failure in it
 * goes through Fail, which shows the message and undoes what was done so far.
 */
#include "card_open.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/message_sink.h"

namespace ravo {
namespace kd = platform::kdrv;
namespace {

constexpr const char* kCannotOpenCard = "Cannot open this Marvek card !\n";
constexpr const char* kIncorrectVersion = "Incorrect driver version !\n";
constexpr const char* kCannotOpenDriver = "Cannot open driver !\n";
constexpr const char* kNoCardsFound = "No cards found !\n";
constexpr const char* kCannotFindCard = "Cannot find Marvek card !\n";
constexpr const char* kCardOutOfRange = "Card out of range of available cards !\n";
constexpr const char* kCardInUse = "Could not lock this Marvek card, already in use !\n";
constexpr const char* kMissingItems = "Card does not have all items expected for this Marvek card !\n";

const kd::CardResources kNoResources{};

void ShowError(const char* text) { platform::ShowMessage("Error", text); }

// The comparison is strict, so the version named by the constant is itself refused.
bool VersionAccepted(kd::DriverHandle& handle) { return handle.Version() > kd::kNewestRefusedVersion; }

// The first handle only proves that a usable driver is there.
bool CheckDriverVersion(kd::KernelDriver& driver) {
  std::unique_ptr<kd::DriverHandle> handle = driver.Open();
  if (!handle) {
    ShowError(kCannotOpenCard);
    return false;
  }
  if (!VersionAccepted(*handle)) {
    ShowError(kIncorrectVersion);
    return false;
  }
  return true;
}

// Only tells the user when no card of the model is there; the open scans again.
void CountPciCards(kd::KernelDriver& driver, const CardModel& model) {
  std::unique_ptr<kd::DriverHandle> handle = driver.Open();
  if (!handle) {
    ShowError(kCannotOpenDriver);
    return;
  }
  if (!VersionAccepted(*handle)) {
    ShowError(kIncorrectVersion);
    return;
  }
  // An empty scan does not stop the open, so with no card present the user sees this message first
  // and then the one for a card that cannot be found.
  if (handle->ScanPci(model.vendor, model.device).empty()) ShowError(kNoCardsFound);
}

// Configuration-space offsets: space 2 is read at 0x18, and space 6, the expansion ROM, at 0x30
// instead of the 0x28 that the formula would give.
std::uint32_t BarOffset(unsigned space) { return space < 6 ? 0x10 + 4 * space : 0x30; }

bool DetectAddressSpaces(Card& card) {
  card.interrupt = {};
  card.spaces = {};
  bool have_interrupt = false;
  bool have_space = false;
  const std::uint32_t count = std::min<std::uint32_t>(card.resources.count, kd::kMaxResourceItems);
  for (std::uint32_t i = 0; i < count; ++i) {
    const kd::ResourceItem& item = card.resources.items[i];
    if (item.type == kd::ItemType::Interrupt) {
      if (have_interrupt) return false;
      have_interrupt = true;
      card.interrupt.interrupt_handle = item.interrupt_handle;
      continue;
    }
    const bool memory = item.type == kd::ItemType::Memory;
    if (!memory && item.type != kd::ItemType::Io) continue;
    for (unsigned j = 0; j < kSpaceCount; ++j) {
      if (card.spaces[j].active) continue;
      std::uint32_t bar = 0;
      if (!card.handle->ReadConfigDword(card.slot, BarOffset(j), bar)) continue;
      const bool io_bar = (bar & 1) != 0;
      // Bit 0 of a base address register marks I/O space, so a register of the other kind cannot
      // back this item.
      if (io_bar == memory) continue;
      const std::uint64_t address = memory ? item.physical_address : item.port_address;
      // The low bits are flags, two for I/O and four for memory, and must go before comparing: an
      // I/O register holding 0xE401 stands for port 0xE400.
      const std::uint64_t base = io_bar ? (bar & ~0x3u) : (bar & ~0xFu);
      if (address != base) continue;
      card.spaces[j] = AddrSpace{i, memory, true};
      have_space = true;
      break;
    }
  }
  // An item that matches no register is passed over; the card is refused only without an interrupt
  // or without a single matched space.
  return have_interrupt && have_space;
}

// Leaves the record as it was found: nothing registered, no handle.
bool Fail(Card& card, const char* text) {
  ShowError(text);
  // Unregistering needs the handle, so it comes before the reset. A failed driver open gets here
  // with card_handle still 0 and skips the call.
  if (card.card_handle != 0) card.handle->UnregisterCard(card.card_handle);
  card.card_handle = 0;
  card.handle.reset();
  card.resources = kNoResources;
  card.spaces = {};
  card.interrupt = {};
  return false;
}

bool OpenPciCard(Card& card, kd::KernelDriver& driver, const CardModel& model, unsigned short ordinal) {
  card.handle = driver.Open();
  if (!card.handle) return Fail(card, kCannotOpenCard);
  if (!VersionAccepted(*card.handle)) return Fail(card, kIncorrectVersion);

  const std::vector<kd::PciCardId> found = card.handle->ScanPci(model.vendor, model.device);
  if (found.empty()) return Fail(card, kCannotFindCard);
  // Ordinals count from 0, so two cards found allow 0 and 1. The empty case is tested first to
  // give it its own message.
  if (ordinal >= found.size()) return Fail(card, kCardOutOfRange);

  card.slot = found[ordinal].slot;
  // A card that vanished between scan and query has no resources, so the
  // address-space check below refuses it.
  if (!card.handle->GetCardInfo(card.slot, card.resources)) card.resources = kNoResources;
  if (card.resources.count > kd::kMaxResourceItems) card.resources.count = kd::kMaxResourceItems;
  for (std::uint32_t i = 0; i < card.resources.count; ++i) {
    // Has to be set before RegisterCard, which takes these items, so that the interrupt is not
    // claimed exclusively; PCI devices may share a line.
    if (card.resources.items[i].type == kd::ItemType::Interrupt) card.resources.items[i].not_sharable = false;
  }

  card.card_handle = card.handle->RegisterCard(card.resources, false);
  if (card.card_handle == 0) return Fail(card, kCardInUse);
  if (!DetectAddressSpaces(card)) return Fail(card, kMissingItems);
  return true;
}

}  // namespace

bool OpenCardSlot(Card& card, const CardModel& model, const std::shared_ptr<kd::KernelDriver>& driver,
                  unsigned short ordinal) {
  if (!driver) {
    ShowError(kCannotOpenCard);
    return false;
  }
  if (!CheckDriverVersion(*driver)) return false;
  CountPciCards(*driver, model);
  if (!OpenPciCard(card, *driver, model, ordinal)) return false;
  // Stored only on success. From here the card keeps the driver alive for as long as its handle
  // needs it.
  card.driver = driver;
  return true;
}

}  // namespace ravo
