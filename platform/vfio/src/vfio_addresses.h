#pragma once
// The mapped and transfer addresses the VFIO backend hands out in a card's
// resource list. The card driver adds register offsets to them; the backend
// resolves them back to a card of the handle, a BAR and an offset.
#include <cstdint>
#include <optional>

namespace platform::vfio {

enum class AddressKind : std::uint64_t { Mapped = 0x7E11, Transfer = 0x7E12 };

// Interrupt handles of a handle's cards: this base plus the card's index.
inline constexpr std::uint32_t kInterruptHandleBase = 0x7E00;
// Cards one handle can describe.
inline constexpr unsigned kMaxCardsPerHandle = 64;

struct Resolved {
  unsigned card = 0;
  unsigned bar = 0;
  std::uint32_t offset = 0;
};

inline std::uint64_t EncodeAddress(AddressKind kind, unsigned card, unsigned bar) {
  return static_cast<std::uint64_t>(kind) << 48 | static_cast<std::uint64_t>(card) << 36 |
         static_cast<std::uint64_t>(bar) << 32;
}

inline std::optional<Resolved> DecodeAddress(AddressKind kind, std::uint64_t address) {
  if (address >> 48 != static_cast<std::uint64_t>(kind)) return std::nullopt;
  const auto card = static_cast<unsigned>((address >> 36) & 0xFFF);
  const auto bar = static_cast<unsigned>((address >> 32) & 0xF);
  if (card >= kMaxCardsPerHandle || bar >= 6) return std::nullopt;
  return Resolved{card, bar, static_cast<std::uint32_t>(address)};
}

}  // namespace platform::vfio
