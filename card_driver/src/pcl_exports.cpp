// Position-loop error counters: one signed counter per axis with scale gain,
// enable, clear and overflow interrupt.
#include <cstdint>

#include "card_table.h"

namespace {
using ravo::Bit;
using ravo::CardSession;
using ravo::OnCard;

// Axis 5 lands on 0x12A, the last word before kOverflowEnable, so the axis must be checked before
// the address is formed.
constexpr std::uint32_t kScaleGain = 0x120;  // + 2a; reads the latched error counter
constexpr std::uint32_t kOverflowEnable = 0x12C;
constexpr std::uint32_t kControl = 0x12E;
constexpr std::uint32_t kLatch = 0x13E;
constexpr std::uint16_t kLatchCounters = 9;
constexpr std::uint16_t kStart = Bit(15);

constexpr bool ValidAxis(unsigned short axis) { return axis <= 5; }

// Sign and magnitude: bit 11 marks a negative shift, bits 8-10 its size.
constexpr std::uint16_t ShiftCode(int shift) { return static_cast<std::uint16_t>(shift >= 0 ? shift : 8 - shift); }

// The control functions change one word through its shadow: bits 0 to 5 enable the counters, bits
// 8 to 13 clear them and bit 15 is set by start and cleared by stop. Going through the shadow
// keeps the other bits as they were.
int SetControlBit(std::uint16_t bit, bool on, unsigned short card) {
  return OnCard(card, [&](CardSession& s) { s.SetBits(s.shadows().pcl_control, kControl, bit, on); });
}

}  // namespace

int RAVO_PCL_GetErrorCounter(unsigned short axis, int* count, unsigned short card) {
  if (!ValidAxis(axis)) return 0;
  return OnCard(card, [&](CardSession& s) {
    // The latch must be written before the read, which returns the latched count. The 16-bit
    // result is sign-extended, so 0xFFFF is stored as -1.
    s.Write(kLatch, kLatchCounters);
    *count = static_cast<std::int16_t>(s.Read(kScaleGain + 2 * axis));
  });
}

int RAVO_PCL_SetScaleGain(unsigned short axis, unsigned short gain, int shift, unsigned short card) {
  // A gain above 127 would run into bit 7, and a shift beyond 7 would not fit its three size bits.
  if (!ValidAxis(axis) || gain < 1 || gain > 127 || shift < -7 || shift > 7) return 0;
  return OnCard(card, [&](CardSession& s) {
    std::uint16_t& shadow = s.shadows().pcl_gain[axis];
    // Gain 5 with shift -2 gives code 8 + 2 = 10, so the low twelve bits become 0xA05. Bits 12 to
    // 15 keep their shadow value.
    shadow = static_cast<std::uint16_t>(gain | ShiftCode(shift) << 8 | (shadow & 0xF000));
    s.Write(kScaleGain + 2 * axis, shadow);
  });
}

int RAVO_PCL_EnableOverflowInt(unsigned short axis, unsigned short card) {
  if (!ValidAxis(axis)) return 0;
  return OnCard(card, [&](CardSession& s) { s.SetBits(s.shadows().pcl_overflow_enable, kOverflowEnable, Bit(axis), true); });
}
int RAVO_PCL_DisableOverflowInt(unsigned short axis, unsigned short card) {
  if (!ValidAxis(axis)) return 0;
  return OnCard(card, [&](CardSession& s) { s.SetBits(s.shadows().pcl_overflow_enable, kOverflowEnable, Bit(axis), false); });
}

int RAVO_PCL_EnableErrorCounter(unsigned short axis, unsigned short card) {
  return ValidAxis(axis) ? SetControlBit(Bit(axis), true, card) : 0;
}
int RAVO_PCL_DisableErrorCounter(unsigned short axis, unsigned short card) {
  return ValidAxis(axis) ? SetControlBit(Bit(axis), false, card) : 0;
}

// The clear bit is pulsed: set and written, then cleared and written.
int RAVO_PCL_ClearErrorCounter(unsigned short axis, unsigned short card) {
  if (!ValidAxis(axis)) return 0;
  return OnCard(card, [&](CardSession& s) {
    // Both writes use the shared shadow, so for axis 2 the pulse raises and drops bit 10 while the
    // enable and start bits stay unchanged.
    s.SetBits(s.shadows().pcl_control, kControl, Bit(8 + axis), true);
    s.SetBits(s.shadows().pcl_control, kControl, Bit(8 + axis), false);
  });
}

int RAVO_PCL_StartControl(unsigned short card) { return SetControlBit(kStart, true, card); }
int RAVO_PCL_StopControl(unsigned short card) { return SetControlBit(kStart, false, card); }
