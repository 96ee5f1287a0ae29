#pragma once
// Where each module keeps its interrupt conditions, shared by the condition
// exports and the interrupt thread's dispatch.
#include <cstdint>

#include "card_record.h"

namespace ravo {

struct ConditionRegister {
  std::uint32_t offset;
  unsigned first_bit;  // flag 0 is this bit of the register
  unsigned count;      // flags filled
};

// In dispatch order: DDA, ENC012, ENC345, ENC678, RIO0, RIO1, ADC, LIO, PCL.
inline constexpr ConditionRegister kModuleConditions[kModuleCount] = {
    {0x34, 0, 7}, {0x58, 3, 6}, {0x78, 3, 6}, {0x98, 3, 6}, {0xBA, 0, 13},
    {0xDA, 0, 13}, {0xF0, 0, 10}, {0x108, 0, 16}, {0x12C, 0, 6},
};
inline constexpr unsigned kMaxConditionFlags = 16;

inline constexpr std::uint32_t kIntSourceRegister = 0x00;
inline constexpr unsigned kIntSourceFlags = 9;

// One 16-bit read of the module's condition register into flags (0/1 each).
// The caller holds the card's lock.
void ReadConditions(Card& card, unsigned module, char* flags);

}  // namespace ravo
