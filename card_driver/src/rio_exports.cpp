// Remote I/O: two sets, each with input and output words, link status, link
// control and input interrupts.
#include <cstdint>

#include "card_table.h"

namespace {
using ravo::Bit;
using ravo::CardSession;
using ravo::OnCard;

// Set 1, port 2, word 3 is at 0xA0 + 0x20 + 16 + 6 = 0xD6. Set 0 ends at 0xB6, just below its
// control words, so a port or word out of range would reach other registers.
constexpr std::uint32_t kWords = 0xA0;    // + o + 8p + 2w
constexpr std::uint32_t kControl = 0xB8;  // + o + 2k; word 0 also reads the status
constexpr std::uint32_t SetOffset(unsigned short set) { return 0x20u * set; }

constexpr std::uint16_t kClockDividerMask = 0x00FF;
constexpr std::uint16_t kSetControl = Bit(3), kTransErrorMask = 0x00F0, kTransInt = Bit(8);

constexpr bool ValidSet(unsigned short set) { return set <= 1; }

// Control words 0 and 1 send their low byte whole and their type bits only
// where enabled; word 2 sends its high byte (transmission interrupt) whole.
void WriteControl(CardSession& s, unsigned short set, unsigned word) {
  // The shadow keeps the full setting while the written word may hold less. With type 0 set for
  // register 0, input 0, the shadow of word 2 is 0x0001, but its low byte goes out as zero until
  // the input's mask bits are set.
  const std::uint16_t shadow = s.shadows().rio_control[set][word];
  const std::uint16_t mask = s.shadows().rio_mask[set][word];
  const std::uint16_t pass = word == 2 ? 0xFF00 : 0x00FF;
  s.Write(kControl + SetOffset(set) + 2 * word, static_cast<std::uint16_t>(shadow & (mask | pass)));
}

// Replaces the bits under mask in the shadow and sends the word, so settings that share a word
// leave each other alone. The set is checked here for the callers, but word is used as an index
// unchecked and must be 0 to 2.
int UpdateControl(unsigned short set, unsigned word, std::uint16_t mask, std::uint16_t bits, unsigned short card) {
  if (!ValidSet(set)) return 0;
  return OnCard(card, [&](CardSession& s) {
    std::uint16_t& shadow = s.shadows().rio_control[set][word];
    shadow = static_cast<std::uint16_t>((shadow & ~mask) | (bits & mask));
    WriteControl(s, set, word);
  });
}

// Type register 0 lives in bits 0-7 of word 2; registers 1 and 2 in bits 8-15
// of words 1 and 0.
struct TypeSlot {
  unsigned word;
  unsigned shift;
};
// Register 1, input 3 gives word 1, shift 14; register 2, input 0 gives word 0, shift 8. Callers
// must refuse registers above 2 first, since the unsigned subtraction would wrap to a huge word
// index.
TypeSlot TypeSlotOf(unsigned short type_register, unsigned short input) {
  if (type_register == 0) return {2, 2u * input};
  return {2u - type_register, 8u + 2u * input};
}

// The status shares its address with control word 0, where a write sets the clock divider, so it
// has to come from the card and not from the shadow.
int ReadStatus(unsigned short set, unsigned shift, std::uint16_t mask, short* status, unsigned short card) {
  if (!ValidSet(set)) return 0;
  return OnCard(card, [&](CardSession& s) {
    *status = static_cast<short>((s.Read(kControl + SetOffset(set)) >> shift) & mask);
  });
}

// Enabling changes the mask and not the shadow, so a type chosen earlier survives a disable and
// goes out again on the next enable. If no type was set, the enabled bits are sent as zero.
int SetInputEnable(unsigned short set, unsigned short type_register, unsigned short input, bool on,
                   unsigned short card) {
  if (!ValidSet(set) || type_register > 2 || input > 3) return 0;
  const TypeSlot slot = TypeSlotOf(type_register, input);
  return OnCard(card, [&](CardSession& s) {
    std::uint16_t& mask = s.shadows().rio_mask[set][slot.word];
    const auto bits = static_cast<std::uint16_t>(3u << slot.shift);
    mask = static_cast<std::uint16_t>(on ? mask | bits : mask & ~bits);
    WriteControl(s, set, slot.word);
  });
}

}  // namespace

int RAVO_RIO_GetInputValue(unsigned short set, unsigned short port, unsigned short word, short* value,
                           unsigned short card) {
  if (!ValidSet(set) || port > 2 || word > 3) return 0;
  return OnCard(card, [&](CardSession& s) {
    *value = static_cast<short>(s.Read(kWords + SetOffset(set) + 8 * port + 2 * word));
  });
}

int RAVO_RIO_SetOutputValue(unsigned short set, unsigned short port, unsigned short word, unsigned short value,
                            unsigned short card) {
  if (!ValidSet(set) || port > 2 || word > 3) return 0;
  return OnCard(card, [&](CardSession& s) { s.Write(kWords + SetOffset(set) + 8 * port + 2 * word, value); });
}

int RAVO_RIO_GetTransStatus(unsigned short set, short* status, unsigned short card) { return ReadStatus(set, 4, 1, status, card); }
int RAVO_RIO_GetMasterStatus(unsigned short set, short* status, unsigned short card) { return ReadStatus(set, 2, 1, status, card); }
int RAVO_RIO_GetSlaveStatus(unsigned short set, short* status, unsigned short card) { return ReadStatus(set, 3, 1, status, card); }
int RAVO_RIO_GetSlaveFail(unsigned short set, short* status, unsigned short card) { return ReadStatus(set, 0, 3, status, card); }

int RAVO_RIO_SetClockDivider(unsigned short set, unsigned short divider, unsigned short card) {
  return UpdateControl(set, 0, kClockDividerMask, divider & 0xFF, card);
}

// The type is stored plus one, so types 0 to 2 become 1 to 3 and differ from the zero of an unset
// input. Type 2 for register 1, input 1 puts 3 at shift 10, which is 0x0C00 in word 1. It reaches
// the card once the input is enabled.
int RAVO_RIO_SetIntType(unsigned short set, unsigned short type_register, unsigned short input, unsigned short type,
                        unsigned short card) {
  if (type_register > 2 || input > 3 || type > 2) return 0;
  const TypeSlot slot = TypeSlotOf(type_register, input);
  return UpdateControl(set, slot.word, static_cast<std::uint16_t>(3u << slot.shift),
                       static_cast<std::uint16_t>((type + 1u) << slot.shift), card);
}

int RAVO_RIO_EnableInputInt(unsigned short set, unsigned short type_register, unsigned short input, unsigned short card) {
  return SetInputEnable(set, type_register, input, true, card);
}
int RAVO_RIO_DisableInputInt(unsigned short set, unsigned short type_register, unsigned short input, unsigned short card) {
  return SetInputEnable(set, type_register, input, false, card);
}

// The count fills bits 4 to 7 of word 1, above the three slave bits and the set control bit; 15
// gives 0x00F0. These all lie in the low byte, which is sent without an enable.
int RAVO_RIO_SetTransError(unsigned short set, unsigned short count, unsigned short card) {
  if (count > 15) return 0;
  return UpdateControl(set, 1, kTransErrorMask, static_cast<std::uint16_t>(count << 4), card);
}

int RAVO_RIO_EnableSetControl(unsigned short set, unsigned short card) { return UpdateControl(set, 1, kSetControl, kSetControl, card); }
int RAVO_RIO_DisableSetControl(unsigned short set, unsigned short card) { return UpdateControl(set, 1, kSetControl, 0, card); }

int RAVO_RIO_EnableSlaveControl(unsigned short set, unsigned short slave, unsigned short card) {
  // Slave 3 would hit bit 3, which is kSetControl.
  if (slave > 2) return 0;
  return UpdateControl(set, 1, Bit(slave), Bit(slave), card);
}
int RAVO_RIO_DisableSlaveControl(unsigned short set, unsigned short slave, unsigned short card) {
  if (slave > 2) return 0;
  return UpdateControl(set, 1, Bit(slave), 0, card);
}

int RAVO_RIO_EnableTransInt(unsigned short set, unsigned short card) { return UpdateControl(set, 2, kTransInt, kTransInt, card); }
int RAVO_RIO_DisableTransInt(unsigned short set, unsigned short card) { return UpdateControl(set, 2, kTransInt, 0, card); }
