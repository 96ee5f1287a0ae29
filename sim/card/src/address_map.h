/*
 * Computes where a card's register space starts and takes an address apart again. SpaceAddress and
 * Decode use the same base, stride and chip offset, so a change to the layout must reach both.
 */
#pragma once
// Where the register spaces of card n appear: as a physical address (what
// its BAR holds), the kernel's transfer address, the user-mode mapped address,
// or an I/O port. Space 1 is the bridge, space 2 the chip.
#include <cstdint>
#include <optional>

#include "marvek_sim/registers.h"

namespace marvek_sim::address {

enum class View { Physical, Transfer, Mapped, Port };

inline constexpr std::uint64_t kPhysicalBase = 0xFEB00000u;
inline constexpr std::uint64_t kTransferBase = 0xFFFFC90000000000ull;
inline constexpr std::uint64_t kMappedBase = 0x00007F5A00000000ull;
// Spaces must not overlap: the bridge has to end before the chip offset, and the chip before the
// next stride. Ports fit exactly, 0x200 + 0x200 = 0x400.
inline constexpr std::uint64_t kCardStride = 0x10000;
inline constexpr std::uint64_t kChipOffset = 0x1000;
inline constexpr std::uint64_t kPortBase = 0x8000;
inline constexpr std::uint64_t kPortStride = 0x400;
inline constexpr std::uint64_t kChipPortOffset = 0x200;

struct Target {
  int card = 0;
  int space = 0;
  std::uint32_t offset = 0;
};

inline std::uint32_t SpaceBytes(int space) {
  return space == 1 ? reg::kBridgeSpaceBytes : reg::kChipSpaceBytes;
}

inline std::uint64_t Base(View view) {
  switch (view) {
    case View::Physical: return kPhysicalBase;
    case View::Transfer: return kTransferBase + kPhysicalBase;
    case View::Mapped: return kMappedBase + kPhysicalBase;
    case View::Port: return kPortBase;
  }
  return 0;
}

// Card 1's chip is at physical 0xFEB00000 + 0x10000 + 0x1000 = 0xFEB11000, and at port 0x8000 +
// 0x400 + 0x200 = 0x8600.
inline std::uint64_t SpaceAddress(View view, int card, int space) {
  const std::uint64_t stride = view == View::Port ? kPortStride : kCardStride;
  const std::uint64_t chip = view == View::Port ? kChipPortOffset : kChipOffset;
  return Base(view) + stride * static_cast<std::uint64_t>(card) + (space == 2 ? chip : 0);
}

// Port 0x864C lies 0x64C above the base: card 1, remainder 0x24C, so chip offset 0x4C. Addresses
// below the base, past the last card or in the gap behind a space give nullopt. The base test must
// precede the unsigned subtraction, which would wrap.
inline std::optional<Target> Decode(View view, std::uint64_t address, int card_count) {
  const std::uint64_t base = Base(view);
  const std::uint64_t stride = view == View::Port ? kPortStride : kCardStride;
  const std::uint64_t chip = view == View::Port ? kChipPortOffset : kChipOffset;
  if (address < base) return std::nullopt;
  const std::uint64_t from_base = address - base;
  const std::uint64_t card = from_base / stride;
  if (card >= static_cast<std::uint64_t>(card_count)) return std::nullopt;
  const std::uint64_t within = from_base % stride;
  const int space = within >= chip ? 2 : 1;
  const std::uint64_t offset = within - (space == 2 ? chip : 0);
  if (offset >= SpaceBytes(space)) return std::nullopt;
  return Target{static_cast<int>(card), space, static_cast<std::uint32_t>(offset)};
}

}  // namespace marvek_sim::address
