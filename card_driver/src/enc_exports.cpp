// Encoders: nine channels in three groups of three, each with a counter, a
// latch, a compare value, an input configuration and a latch trigger.
#include <cstdint>

#include "card_table.h"

namespace {
using ravo::Bit;
using ravo::CardSession;
using ravo::OnCard;

// Groups start 0x20 apart, so this register lies at 0x58, 0x78 and 0x98, right after the three
// 8-byte channel blocks of its group.
constexpr std::uint32_t kGroupEnable = 0x58;  // + 0x20 g; reads index status and conditions
// Control and counter clear exist once for all nine channels, so no group offset is added to them.
constexpr std::uint32_t kControl = 0x5A;
constexpr std::uint32_t kCounterClear = 0x5C;

// Flags in bits 0 to 3, type in bits 4 and 5 and rate in bits 6 and 7 share one input word without
// overlap, so each setter can change its own field alone.
constexpr std::uint16_t kCInverse = Bit(0), kAbSwap = Bit(1), kBInverse = Bit(2), kAInverse = Bit(3);
constexpr std::uint16_t kTypeMask = 0x0030, kRateMask = 0x00C0;
constexpr std::uint16_t kTrigMode = Bit(15), kTrigSourceMask = 0x7FFF;
constexpr std::uint16_t kFilterMask = 0x00FF, kInputStart = Bit(15);

// Callers must test this before Group or Base is used, since the channel also indexes the shadow
// arrays.
constexpr bool ValidChannel(unsigned short ch) { return ch <= 8; }
constexpr unsigned Group(unsigned short ch) { return ch / 3; }
constexpr unsigned Member(unsigned short ch) { return ch % 3; }
// Channel 7 is member 1 of group 2, so its block starts at 0x40 + 0x40 + 8 = 0x88. Reads and
// writes differ in meaning: offsets 0 and 2 read the counter but write the compare value, and
// offsets 4 and 6 read the latch but write the input configuration and the trigger.
constexpr std::uint32_t Base(unsigned short ch) { return 0x40 + 0x20 * Group(ch) + 8 * Member(ch); }
constexpr std::uint32_t GroupRegister(unsigned short ch) { return kGroupEnable + 0x20 * Group(ch); }

// Works from the shadow because a read at offset 4 returns the low latch word, not the
// configuration. An invalid channel returns 0 before the card is looked up.
int SetInputBits(unsigned short ch, std::uint16_t mask, std::uint16_t bits, unsigned short card) {
  if (!ValidChannel(ch)) return 0;
  return OnCard(card, [&](CardSession& s) { s.Update(s.shadows().enc_input_config[ch], Base(ch) + 4, mask, bits); });
}

// Answers from the shadow without a register read. The mask of 3 fits the two-bit fields, type at
// shift 4 and rate at shift 6; on an invalid channel the output stays unwritten.
int GetInputBits(unsigned short ch, unsigned shift, short* value, unsigned short card) {
  if (!ValidChannel(ch)) return 0;
  return OnCard(card, [&](CardSession& s) { *value = static_cast<short>((s.shadows().enc_input_config[ch] >> shift) & 3); });
}

// Offset 6 reads back as the high latch word, so mode and source are kept together in the trigger
// shadow.
int SetTrigger(unsigned short ch, std::uint16_t mask, std::uint16_t bits, unsigned short card) {
  if (!ValidChannel(ch)) return 0;
  return OnCard(card, [&](CardSession& s) { s.Update(s.shadows().enc_trigger[ch], Base(ch) + 6, mask, bits); });
}

// The three channels of a group share one shadow and one register. Channel 7 with first_bit 3
// selects bit 4 of the register at 0x98.
int SetGroupEnable(unsigned short ch, unsigned first_bit, bool on, unsigned short card) {
  if (!ValidChannel(ch)) return 0;
  return OnCard(card, [&](CardSession& s) {
    s.SetBits(s.shadows().enc_group_enable[Group(ch)], GroupRegister(ch), Bit(first_bit + Member(ch)), on);
  });
}

// Low word first, then high word, both under one lock.
int Read32(unsigned short ch, std::uint32_t offset, int* value, unsigned short card) {
  if (!ValidChannel(ch)) return 0;
  return OnCard(card, [&](CardSession& s) {
    // Both words are joined as unsigned and only then made signed: low 0xFFFE and high 0xFFFF give
    // 0xFFFFFFFE, which is -2.
    const std::uint32_t low = s.Read(Base(ch) + offset);
    const std::uint32_t high = s.Read(Base(ch) + offset + 2);
    *value = static_cast<int>(high << 16 | low);
  });
}

}  // namespace

int RAVO_ENC_GetValue(unsigned short channel, int* value, unsigned short card) { return Read32(channel, 0, value, card); }
int RAVO_ENC_GetLatchValue(unsigned short channel, int* value, unsigned short card) { return Read32(channel, 4, value, card); }

// Index status sits in bits 0 to 2 of the group register, below the interrupt conditions that
// start at bit 3. Channel 4 is read from bit 1 at 0x78.
int RAVO_ENC_GetIndexStatus(unsigned short channel, short* status, unsigned short card) {
  if (!ValidChannel(channel)) return 0;
  return OnCard(card, [&](CardSession& s) {
    *status = static_cast<short>((s.Read(GroupRegister(channel)) >> Member(channel)) & 1);
  });
}

int RAVO_ENC_SetCompValue(unsigned short channel, int value, unsigned short card) {
  if (!ValidChannel(channel)) return 0;
  return OnCard(card, [&](CardSession& s) {
    // Going through unsigned keeps the bit pattern of a negative value: -2 is written as 0xFFFE
    // and then 0xFFFF.
    const auto bits = static_cast<std::uint32_t>(value);
    s.Write(Base(channel), static_cast<std::uint16_t>(bits));
    s.Write(Base(channel) + 2, static_cast<std::uint16_t>(bits >> 16));
  });
}

int RAVO_ENC_SetInputRate(unsigned short channel, unsigned short rate, unsigned short card) {
  // A rate of 4 would shift to 0x100, outside the two-bit field, so it is refused; 3 becomes 0xC0.
  if (rate > 3) return 0;
  return SetInputBits(channel, kRateMask, static_cast<std::uint16_t>(rate << 6), card);
}
int RAVO_ENC_GetInputRate(unsigned short channel, short* rate, unsigned short card) { return GetInputBits(channel, 6, rate, card); }

int RAVO_ENC_SetInputType(unsigned short channel, unsigned short type, unsigned short card) {
  // A type of 4 would shift to 0x40, which belongs to the rate field.
  if (type > 3) return 0;
  return SetInputBits(channel, kTypeMask, static_cast<std::uint16_t>(type << 4), card);
}
int RAVO_ENC_GetInputType(unsigned short channel, short* type, unsigned short card) { return GetInputBits(channel, 4, type, card); }

// The enable calls pass the flag as both mask and value, the disable calls pass the same mask with
// 0, so the other input settings of the channel stay as they are.
int RAVO_ENC_EnableInAInverse(unsigned short channel, unsigned short card) { return SetInputBits(channel, kAInverse, kAInverse, card); }
int RAVO_ENC_DisableInAInverse(unsigned short channel, unsigned short card) { return SetInputBits(channel, kAInverse, 0, card); }
int RAVO_ENC_EnableInBInverse(unsigned short channel, unsigned short card) { return SetInputBits(channel, kBInverse, kBInverse, card); }
int RAVO_ENC_DisableInBInverse(unsigned short channel, unsigned short card) { return SetInputBits(channel, kBInverse, 0, card); }
int RAVO_ENC_EnableInCInverse(unsigned short channel, unsigned short card) { return SetInputBits(channel, kCInverse, kCInverse, card); }
int RAVO_ENC_DisableInCInverse(unsigned short channel, unsigned short card) { return SetInputBits(channel, kCInverse, 0, card); }
int RAVO_ENC_EnableInABSwap(unsigned short channel, unsigned short card) { return SetInputBits(channel, kAbSwap, kAbSwap, card); }
int RAVO_ENC_DisableInABSwap(unsigned short channel, unsigned short card) { return SetInputBits(channel, kAbSwap, 0, card); }

int RAVO_ENC_SetTrigMode(unsigned short channel, unsigned short mode, unsigned short card) {
  if (mode > 1) return 0;
  return SetTrigger(channel, kTrigMode, mode ? kTrigMode : 0, card);
}

int RAVO_ENC_SetTrigSource(unsigned short channel, unsigned short source, unsigned short card) {
  // Bit 15 of the trigger word is the mode, so a source that uses it is refused rather than cut
  // off.
  if (source & 0x8000) return 0;
  return SetTrigger(channel, kTrigSourceMask, source, card);
}

// Each group has its compare enables in bits 0 to 2 and its index enables in bits 3 to 5. For
// channel 5 that is bit 2 and bit 5 of the register at 0x78.
int RAVO_ENC_EnableIndexInt(unsigned short channel, unsigned short card) { return SetGroupEnable(channel, 3, true, card); }
int RAVO_ENC_DisableIndexInt(unsigned short channel, unsigned short card) { return SetGroupEnable(channel, 3, false, card); }
int RAVO_ENC_EnableCompInt(unsigned short channel, unsigned short card) { return SetGroupEnable(channel, 0, true, card); }
int RAVO_ENC_DisableCompInt(unsigned short channel, unsigned short card) { return SetGroupEnable(channel, 0, false, card); }

int RAVO_ENC_SetFilterClock(unsigned short value, unsigned short card) {
  if (value > 255) return 0;
  // The filter value shares the control word with the input start bit; the mask leaves bit 15 as
  // it was.
  return OnCard(card, [&](CardSession& s) { s.Update(s.shadows().enc_control, kControl, kFilterMask, value); });
}

int RAVO_ENC_StartInput(unsigned short card) {
  return OnCard(card, [&](CardSession& s) { s.SetBits(s.shadows().enc_control, kControl, kInputStart, true); });
}
int RAVO_ENC_StopInput(unsigned short card) {
  return OnCard(card, [&](CardSession& s) { s.SetBits(s.shadows().enc_control, kControl, kInputStart, false); });
}

int RAVO_ENC_ClearCounter(unsigned short channel, unsigned short card) {
  if (!ValidChannel(channel)) return 0;
  return OnCard(card, [&](CardSession& s) {
    // Channels 0 to 8 map straight to bits 0 to 8. The second write takes the clear bit away
    // again, and as both writes set the whole word no shadow is needed.
    s.Write(kCounterClear, Bit(channel));
    s.Write(kCounterClear, 0);
  });
}
