// Local I/O: inputs, outputs in groups of four, input interrupt types, the
// local timer and the watchdog, and the axis signals laid on them.
#include <cstdint>

#include "card_table.h"

namespace {
using ravo::Bit;
using ravo::CardSession;
using ravo::OnCard;

// Outputs are written where inputs are read, so the output state cannot be read back and has to
// live in a shadow.
constexpr std::uint32_t kLdoLow = 0x100, kLdoHigh = 0x102;      // write
constexpr std::uint32_t kLdiLow = 0x100, kLdiHigh = 0x102;      // read
// The control word has the same limit: a read at this offset gives the low DFI word.
constexpr std::uint32_t kControl = 0x104;                       // write
constexpr std::uint32_t kDfiLow = 0x104, kDfiHigh = 0x106;      // read
constexpr std::uint32_t kLdiInterrupt = 0x106;                  // write
constexpr std::uint32_t kDfiInterrupt = 0x108;                  // write
constexpr std::uint32_t kTimerLow = 0x10A, kTimerHigh = 0x10C;
constexpr std::uint32_t kWatchdogResetLow = 0x10E, kWatchdogResetHigh = 0x110;
constexpr std::uint32_t kWatchdogTimer = 0x112;
constexpr std::uint32_t kWatchdogRefresh = 0x114;

// The first two are bits of the control word, above the group enables; the timer interrupt is a
// bit of the DFI interrupt word.
constexpr std::uint16_t kTimerEnable = Bit(8), kWatchdogEnable = Bit(9), kTimerInt = Bit(14);
// Keeps 28 LDI inputs and 20 DFI inputs; the bits above them are dropped.
constexpr std::uint32_t kLdiMask = 0x0FFFFFFF, kDfiMask = 0x000FFFFF;
constexpr std::uint32_t k24Bits = 0xFFFFFF;

constexpr unsigned kFourAxisCard = 2;
// Group numbers are also bit numbers in the control word. Group 4 carries outputs 16 to 19 and
// group 5 carries 20 to 23.
constexpr unsigned kServoGroup = 4, kSignalGroup = 5;
// The first two are positions in the DFI inputs, the last one is a position in the outputs.
constexpr unsigned kEmergencyStopBit = 11, k24VSensorBit = 17, kPulseDacBit = 23;

// Any card type other than the four-axis one is treated as having six axes.
unsigned MaxAxis(const CardSession& s) { return s.card_type() == kFourAxisCard ? 3 : 5; }
// With six axes the servo outputs take bits 16 to 21, so position ready moves from 20 up to 22.
unsigned PrdyBit(const CardSession& s) { return s.card_type() == kFourAxisCard ? 20 : 22; }

// Reads the low word first. Low 0x1234 and high 0x0005 give 0x00051234.
std::uint32_t ReadPair(CardSession& s, std::uint32_t low, std::uint32_t high) {
  const std::uint32_t lo = s.Read(low);
  return static_cast<std::uint32_t>(s.Read(high)) << 16 | lo;
}
std::uint32_t ReadLdi(CardSession& s) { return ReadPair(s, kLdiLow, kLdiHigh) & kLdiMask; }
std::uint32_t ReadDfi(CardSession& s) { return ReadPair(s, kDfiLow, kDfiHigh) & kDfiMask; }

// The shadow keeps the value as passed, while the chip gets only bits 0 to 27: 0xF0000001 is
// written as 0x0001 and 0x0000.
void WriteOutputs(CardSession& s, std::uint32_t bits) {
  s.shadows().lio_output = bits;
  s.Write(kLdoLow, static_cast<std::uint16_t>(bits));
  s.Write(kLdoHigh, static_cast<std::uint16_t>((bits >> 16) & 0x0FFF));
}

// Only ever sets the enable bit; the group stays on until a disable call clears it.
void EnableGroup(CardSession& s, unsigned group) { s.SetBits(s.shadows().lio_control, kControl, Bit(group), true); }

// Changes one output bit through the output shadow, then enables the groups
// that carry the axis signals, each by its own write.
void SetOutputBit(CardSession& s, unsigned bit, bool on, bool servo_group) {
  // Starting from the shadow preserves the other outputs. The new level is written before the
  // groups are enabled, so a group that was off comes on with the bit already in place.
  std::uint32_t bits = s.shadows().lio_output;
  bits = on ? bits | (1u << bit) : bits & ~(1u << bit);
  WriteOutputs(s, bits);
  if (servo_group) EnableGroup(s, kServoGroup);
  // Needed for servo bits as well: on a six-axis card axes 4 and 5 use outputs 20 and 21, which
  // belong to this group.
  EnableGroup(s, kSignalGroup);
}

int ServoBit(unsigned short axis, bool set, unsigned short card) {
  return OnCard(card, [&](CardSession& s) {
    // The limit depends on the card type, so it can only be tested inside the session. Axis 3 is
    // the last one on a four-axis card and uses output 19.
    if (axis > MaxAxis(s)) return false;
    SetOutputBit(s, 16 + axis, set, true);
    return true;
  });
}

// An input reaches the register only where its mask pair is set. Types 0x0009 with mask 0x0003
// write 0x0001, so input 1 keeps its type in the shadow but is off on the chip.
void WriteLdiInterrupt(CardSession& s) {
  s.Write(kLdiInterrupt, static_cast<std::uint16_t>(s.shadows().ldi_types & s.shadows().ldi_mask));
}
void WriteDfiInterrupt(CardSession& s) {
  const ravo::Shadows& sh = s.shadows();
  // The seven inputs fill bits 0 to 13 and go through the mask. The timer bit is taken from the
  // types directly, as it has no mask pair.
  s.Write(kDfiInterrupt, static_cast<std::uint16_t>((sh.dfi_types & sh.dfi_mask & 0x3FFF) | (sh.dfi_types & kTimerInt)));
}

// Two bits per input hold its type code plus 1.
std::uint16_t TypeBits(unsigned input, unsigned type) { return static_cast<std::uint16_t>((type + 1) << (2 * input)); }
// Input 2 owns bits 4 and 5, so this gives 0x0030; type 1 for that input is 0x0020. Because of the
// plus 1, a pair of 0 stands for no type at all.
std::uint16_t InputBits(unsigned input) { return static_cast<std::uint16_t>(3u << (2 * input)); }

int SetIntType(bool ldi, unsigned short input, unsigned short type, unsigned short card) {
  // Eight LDI inputs fill the 16-bit word. DFI stops at input 6 because a further pair would run
  // into the timer bit 14.
  if (input > (ldi ? 7 : 6) || type > 2) return 0;
  return OnCard(card, [&](CardSession& s) {
    std::uint16_t& types = ldi ? s.shadows().ldi_types : s.shadows().dfi_types;
    // The old pair is cleared first, otherwise going from type 0 (code 1) to type 1 (code 2) would
    // leave code 3, which is type 2.
    types = static_cast<std::uint16_t>((types & ~InputBits(input)) | TypeBits(input, type));
    ldi ? WriteLdiInterrupt(s) : WriteDfiInterrupt(s);
  });
}

// Changes the mask and leaves the types alone, so an input that is disabled and enabled again
// comes back with its former type. If no type was ever stored in its pair, enabling writes 0 for
// it.
int SetIntEnable(bool ldi, unsigned short input, bool on, unsigned short card) {
  if (input > (ldi ? 7 : 6)) return 0;
  return OnCard(card, [&](CardSession& s) {
    std::uint16_t& mask = ldi ? s.shadows().ldi_mask : s.shadows().dfi_mask;
    mask = static_cast<std::uint16_t>(on ? mask | InputBits(input) : mask & ~InputBits(input));
    ldi ? WriteLdiInterrupt(s) : WriteDfiInterrupt(s);
  });
}

int SetTimerInt(bool on, unsigned short card) {
  return OnCard(card, [&](CardSession& s) {
    // The timer switch is stored beside the DFI types; SetIntType clears just the pair of its own
    // input, so it never disturbs bit 14.
    std::uint16_t& types = s.shadows().dfi_types;
    types = static_cast<std::uint16_t>(on ? types | kTimerInt : types & ~kTimerInt);
    WriteDfiInterrupt(s);
  });
}

// Output groups, timer and watchdog share one control shadow, so switching one of them keeps the
// others.
int SetControlBit(std::uint16_t bit, bool on, unsigned short card) {
  return OnCard(card, [&](CardSession& s) { s.SetBits(s.shadows().lio_control, kControl, bit, on); });
}

int SetGroupEnable(unsigned short group, unsigned max_group, bool on, unsigned short card) {
  // The limit differs by caller, 6 or 7. Both stay below bit 8, where the timer enable begins.
  if (group > max_group) return 0;
  return SetControlBit(Bit(group), on, card);
}

int Write24(std::uint32_t value, std::uint32_t low, std::uint32_t high, unsigned short card) {
  // Anything above 0xFFFFFF is refused before the card is touched. 0x123456 is written as 0x3456
  // and then 0x0012, both within one session.
  if (value > k24Bits) return 0;
  return OnCard(card, [&](CardSession& s) {
    s.Write(low, static_cast<std::uint16_t>(value));
    s.Write(high, static_cast<std::uint16_t>(value >> 16));
  });
}

// One input as 0/1; both input words are read, as for the whole inputs.
short LdiBit(CardSession& s, unsigned bit) { return static_cast<short>((ReadLdi(s) >> bit) & 1); }
short DfiBit(CardSession& s, unsigned bit) { return static_cast<short>((ReadDfi(s) >> bit) & 1); }

}  // namespace

int RAVO_LIO_GetLDIInput(unsigned int* bits, unsigned short card) {
  return OnCard(card, [&](CardSession& s) { *bits = ReadLdi(s); });
}
int RAVO_LIO_GetDFIInput(unsigned int* bits, unsigned short card) {
  return OnCard(card, [&](CardSession& s) { *bits = ReadDfi(s); });
}
int RAVO_LIO_SetLDOOutput(unsigned int bits, unsigned short card) {
  // Replaces all outputs at once, including the servo, position ready and pulse/DAC bits, and does
  // not enable any group.
  return OnCard(card, [&](CardSession& s) { WriteOutputs(s, bits); });
}

// Groups 0 to 6 cover the 28 outputs that WriteOutputs sends to the chip.
int RAVO_LIO_EnableLDOOutput(unsigned short group, unsigned short card) { return SetGroupEnable(group, 6, true, card); }
int RAVO_LIO_DisableLDOOutput(unsigned short group, unsigned short card) { return SetGroupEnable(group, 6, false, card); }

int RAVO_LIO_SetLDIIntType(unsigned short input, unsigned short type, unsigned short card) { return SetIntType(true, input, type, card); }
int RAVO_LIO_EnableLDIInt(unsigned short input, unsigned short card) { return SetIntEnable(true, input, true, card); }
int RAVO_LIO_DisableLDIInt(unsigned short input, unsigned short card) { return SetIntEnable(true, input, false, card); }
int RAVO_LIO_SetDFIIntType(unsigned short input, unsigned short type, unsigned short card) { return SetIntType(false, input, type, card); }
int RAVO_LIO_EnableDFIInt(unsigned short input, unsigned short card) { return SetIntEnable(false, input, true, card); }
int RAVO_LIO_DisableDFIInt(unsigned short input, unsigned short card) { return SetIntEnable(false, input, false, card); }
int RAVO_LIO_EnableTimerInt(unsigned short card) { return SetTimerInt(true, card); }
int RAVO_LIO_DisableTimerInt(unsigned short card) { return SetTimerInt(false, card); }

int RAVO_LIO_SetTimer(unsigned int ticks, unsigned short card) { return Write24(ticks, kTimerLow, kTimerHigh, card); }
int RAVO_LIO_EnableTimer(unsigned short card) { return SetControlBit(kTimerEnable, true, card); }
int RAVO_LIO_DisableTimer(unsigned short card) { return SetControlBit(kTimerEnable, false, card); }

int RAVO_LIO_SetWDogTimer(unsigned short value, unsigned short card) {
  // The register takes the full 16 bits, so there is no range to check, unlike the 24-bit reset
  // value below.
  return OnCard(card, [&](CardSession& s) { s.Write(kWatchdogTimer, value); });
}
int RAVO_LIO_SetWDogReset(unsigned int value, unsigned short card) {
  return Write24(value, kWatchdogResetLow, kWatchdogResetHigh, card);
}
int RAVO_LIO_EnableWDogTimer(unsigned short card) { return SetControlBit(kWatchdogEnable, true, card); }
int RAVO_LIO_DisableWDogTimer(unsigned short card) { return SetControlBit(kWatchdogEnable, false, card); }
int RAVO_LIO_RefreshWDogTimer(unsigned short card) {
  return OnCard(card, [&](CardSession& s) { s.Write(kWatchdogRefresh, 0); });
}

int RAVO_LIO_GetOverTravelUp(unsigned short axis, short* state, unsigned short card) {
  return OnCard(card, [&](CardSession& s) {
    // A false result leaves the state unwritten. The upper limits start at LDI bit 0, one per
    // axis.
    if (axis > MaxAxis(s)) return false;
    *state = LdiBit(s, axis);
    return true;
  });
}

int RAVO_LIO_GetOverTravelDown(unsigned short axis, short* state, unsigned short card) {
  return OnCard(card, [&](CardSession& s) {
    if (axis > MaxAxis(s)) return false;
    // The lower limits follow directly after the upper ones, at bit 4 or bit 6. Axis 2 on a
    // six-axis card is read from bit 8.
    const unsigned first = s.card_type() == kFourAxisCard ? 4 : 6;
    *state = LdiBit(s, first + axis);
    return true;
  });
}

// Axes 4 and 5 have their home sensors on DFI inputs, on either card type.
int RAVO_LIO_GetHomeSensor(unsigned short axis, short* state, unsigned short card) {
  // This limit is fixed at 5, so a four-axis card accepts axes 4 and 5 here, though the
  // over-travel calls refuse them.
  if (axis > 5) return 0;
  return OnCard(card, [&](CardSession& s) {
    // Home sensors come after both sets of limits: LDI 8 to 11 with four axes, 12 to 15 with six.
    // Axes 4 and 5 map to DFI 9 and 10.
    const unsigned first = s.card_type() == kFourAxisCard ? 8 : 12;
    *state = axis >= 4 ? DfiBit(s, axis + 5) : LdiBit(s, first + axis);
  });
}

int RAVO_LIO_GetEmgcStopStatus(short* state, unsigned short card) {
  // Returns the input bit as read, without inverting it.
  return OnCard(card, [&](CardSession& s) { *state = DfiBit(s, kEmergencyStopBit); });
}
int RAVO_LIO_Get24VSensor(short* state, unsigned short card) {
  return OnCard(card, [&](CardSession& s) { *state = DfiBit(s, k24VSensorBit); });
}

// A set servo output means servo off (inhibit).
int RAVO_LIO_ServoOn(unsigned short axis, unsigned short card) { return ServoBit(axis, false, card); }
int RAVO_LIO_ServoOff(unsigned short axis, unsigned short card) { return ServoBit(axis, true, card); }
// The inhibit calls are the servo calls under other names: both write the same output bit, so the
// last call of either pair wins.
int RAVO_LIO_EnableInhibit(unsigned short axis, unsigned short card) { return ServoBit(axis, true, card); }
int RAVO_LIO_DisableInhibit(unsigned short axis, unsigned short card) { return ServoBit(axis, false, card); }

// Position ready and pulse/DAC select are active low.
int RAVO_LIO_EnablePrdy(unsigned short card) {
  // Position ready lies in group 5 on both card types, so group 4 is left as it is.
  return OnCard(card, [&](CardSession& s) { SetOutputBit(s, PrdyBit(s), false, false); });
}
int RAVO_LIO_DisablePrdy(unsigned short card) {
  return OnCard(card, [&](CardSession& s) { SetOutputBit(s, PrdyBit(s), true, false); });
}
int RAVO_LIO_EnablePulseDAC(unsigned short card) {
  // Bit 23 is the same on both card types, so no lookup by card type is needed.
  return OnCard(card, [&](CardSession& s) { SetOutputBit(s, kPulseDacBit, false, false); });
}
int RAVO_LIO_DisablePulseDAC(unsigned short card) {
  return OnCard(card, [&](CardSession& s) { SetOutputBit(s, kPulseDacBit, true, false); });
}

int SOLQ_LIO_GetLDIInput(unsigned int* bits, unsigned short card) {
  // Gives all 32 bits as read, while the RAVO call clears bits 28 to 31.
  return OnCard(card, [&](CardSession& s) { *bits = ReadPair(s, kLdiLow, kLdiHigh); });
}
int SOLQ_LIO_GetDFIInput(unsigned int* bits, unsigned short card) {
  return OnCard(card, [&](CardSession& s) { *bits = ReadPair(s, kDfiLow, kDfiHigh); });
}
int SOLQ_LIO_SetLDOOutput(unsigned int bits, unsigned short card) {
  return OnCard(card, [&](CardSession& s) {
    s.Write(kLdoLow, static_cast<std::uint16_t>(bits));
    // The high word goes out whole, so bits 28 to 31 reach the chip here, which WriteOutputs would
    // cut off.
    s.Write(kLdoHigh, static_cast<std::uint16_t>(bits >> 16));
  });
}
// Allows group 7 too, the one that carries outputs 28 to 31.
int SOLQ_LIO_EnableLDOOutput(unsigned short group, unsigned short card) { return SetGroupEnable(group, 7, true, card); }
int SOLQ_LIO_DisableLDOOutput(unsigned short group, unsigned short card) { return SetGroupEnable(group, 7, false, card); }
