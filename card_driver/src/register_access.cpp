/*
 * Reads and writes card registers through whichever path their address space is mapped by. Both
 * functions first resolve the space to a resource item, then either access mapped memory through
 * the card's handle or fill in a port transfer and run it. Byte accesses are masked to 8 bits on
 * both paths.
 */
#include "register_access.h"

namespace ravo {
namespace kd = platform::kdrv;
namespace {

// Returns null when the space number is out of range, the card has no handle, the space is
// inactive or its item index is past the resource count. Both callers rely on this handle check
// and use the handle without testing it again.
const kd::ResourceItem* ItemOf(Card& card, unsigned space) {
  if (space >= kSpaceCount || !card.handle) return nullptr;
  const AddrSpace& s = card.spaces[space];
  if (!s.active || s.item >= card.resources.count) return nullptr;
  return &card.resources.items[s.item];
}

kd::TransferCommand PortCommand(bool write, unsigned width) {
  if (write) return width == 1 ? kd::TransferCommand::WritePortByteString : kd::TransferCommand::WritePortWordString;
  return width == 1 ? kd::TransferCommand::ReadPortByteString : kd::TransferCommand::ReadPortWordString;
}

}  // namespace

std::uint16_t ReadRegister(Card& card, unsigned space, std::uint32_t offset, unsigned width) {
  const kd::ResourceItem* item = ItemOf(card, space);
  if (!item) return 0;
  const std::uint16_t mask = width == 1 ? 0xFF : 0xFFFF;
  if (card.spaces[space].is_memory) return card.handle->MemRead(item->mapped_address + offset, width) & mask;
  kd::Transfer t;
  t.address = item->port_address + offset;
  t.command = PortCommand(false, width);
  t.bytes = width;
  t.auto_increment = 1;
  card.handle->RunTransfer(t);
  return static_cast<std::uint16_t>(t.data) & mask;
}

void WriteRegister(Card& card, unsigned space, std::uint32_t offset, unsigned width, std::uint16_t value) {
  const kd::ResourceItem* item = ItemOf(card, space);
  if (!item) return;
  if (width == 1) value &= 0xFF;
  if (card.spaces[space].is_memory) {
    card.handle->MemWrite(item->mapped_address + offset, width, value);
    return;
  }
  kd::Transfer t;
  t.address = item->port_address + offset;
  t.command = PortCommand(true, width);
  t.bytes = width;
  t.auto_increment = 1;
  t.data = value;
  card.handle->RunTransfer(t);
}

}  // namespace ravo
