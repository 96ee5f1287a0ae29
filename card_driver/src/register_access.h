#pragma once
// Register reads and writes of a card's address spaces. The caller holds the
// card's lock. An inactive space reads as 0 and ignores writes.
#include <cstdint>

#include "card_record.h"

namespace ravo {

std::uint16_t ReadRegister(Card& card, unsigned space, std::uint32_t offset, unsigned width);
void WriteRegister(Card& card, unsigned space, std::uint32_t offset, unsigned width, std::uint16_t value);

inline std::uint16_t ChipRead(Card& card, std::uint32_t offset) {
  return ReadRegister(card, kChipSpace, offset, 2);
}
inline void ChipWrite(Card& card, std::uint32_t offset, std::uint16_t value) {
  WriteRegister(card, kChipSpace, offset, 2, value);
}

inline constexpr std::uint32_t kBridgeIntCsr = 0x4C;  // bridge interrupt control/status byte

inline std::uint8_t ReadBridgeIntCsr(Card& card) {
  return static_cast<std::uint8_t>(ReadRegister(card, kBridgeSpace, kBridgeIntCsr, 1));
}
inline void WriteBridgeIntCsr(Card& card, std::uint8_t value) {
  WriteRegister(card, kBridgeSpace, kBridgeIntCsr, 1, value);
}

}  // namespace ravo
