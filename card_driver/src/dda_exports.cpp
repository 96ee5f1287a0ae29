// Pulse generator: per-axis command FIFOs, output configuration, engine
// control, cycle time and output pulse counters.
#include <cmath>
#include <cstdint>

#include "card_table.h"

namespace {
using ravo::Bit;
using ravo::CardSession;
using ravo::OnCard;

constexpr std::uint32_t kPulseCommand = 0x20;   // + 2a
constexpr std::uint32_t kOutputConfig = 0x2C;   // + 2a
// Same offset as kOutputConfig: writing sets the output configuration, reading gives the FIFO
// status. The configuration therefore cannot be read back and is changed through its shadow.
constexpr std::uint32_t kFifoStatus = 0x2C;
constexpr std::uint32_t kFifoStock = 0x2E;      // + 2 (a / 2)
constexpr std::uint32_t kShiftOut = 0x36;
constexpr std::uint32_t kControl = 0x38;
constexpr std::uint32_t kCycle = 0x3A;
constexpr std::uint32_t kMinStock = 0x3C;
constexpr std::uint32_t kFifoErase = 0x1A0;     // + 2a
// Shares its range with the write-only uses above and below: reads from 0x1A0 to 0x1B6 return
// counters, while writes there reach the erase and divider registers.
constexpr std::uint32_t kPulseCounter = 0x1A0;  // + 4a, low then high word
constexpr std::uint32_t kPulseDivider = 0x1AC;  // + 2a
constexpr std::uint32_t kClear = 0x1B8;
constexpr std::uint32_t kCounterEnable = 0x1BA;
constexpr std::uint32_t kLatch = 0x1BE;
constexpr std::uint16_t kLatchCounters = 13;

constexpr std::uint16_t kAbSwap = Bit(13), kBInverse = Bit(14), kAInverse = Bit(15);
// Width takes bits 0-10 and format bits 11-12, so together with the swap and inverse bits they
// fill the 16-bit word without overlap.
constexpr std::uint16_t kWidthMask = 0x07FF, kFormatMask = 0x1800;
// These fit around the per-axis bits of the control register: 0-5 enable the output channels and
// 8-13 the stock interrupts.
constexpr std::uint16_t kEmergencyStop = Bit(6), kEngineStart = Bit(7), kCycleInt = Bit(14);
constexpr std::uint16_t kDividerMask = 0x0FFF, kBitLengthMask = 0xF000;

constexpr bool ValidAxis(unsigned short axis) { return axis <= 5; }

// Each axis has its own register and shadow. The mask limits the change to one setting, so the
// other settings of the axis are written back as they were.
int SetOutputBits(unsigned short axis, std::uint16_t mask, std::uint16_t bits, unsigned short card) {
  if (!ValidAxis(axis)) return 0;
  return OnCard(card, [&](CardSession& s) {
    s.Update(s.shadows().dda_output_config[axis], kOutputConfig + 2 * axis, mask, bits);
  });
}

int SetControlBits(std::uint16_t bits, bool on, unsigned short card) {
  return OnCard(card, [&](CardSession& s) { s.SetBits(s.shadows().dda_control, kControl, bits, on); });
}

int SetAxisControlBit(unsigned short axis, unsigned first_bit, bool on, unsigned short card) {
  // Without this check a wrong axis would hit a neighbouring function: axis 6 with first bit 0 is
  // the emergency stop bit. A valid call such as axis 2 with first bit 8 gives bit 10.
  if (!ValidAxis(axis)) return 0;
  return SetControlBits(Bit(first_bit + axis), on, card);
}

// Largest request each bit-length code can reach (code 5: 3380, not 3360).
constexpr float kCycleLimit[6] = {105.0f, 210.0f, 420.0f, 840.0f, 1680.0f, 3380.0f};

// The cycle lasts (divider + 1) x 2^(8 + code) ticks of a 10 MHz clock. 0.0
// when the request cannot be set.
float SetCycle(float time_ms, unsigned short code, unsigned short card) {
  if (code > 5) return 0.0f;
  // A NaN would pass the range check below. A negative request means
  // nothing (-0.6 ms would even land on divider -1, which the 16-bit
  // register turns into the slowest cycle).
  if (std::isnan(time_ms) || time_ms < 0.0f) return 0.0f;
  float t = time_ms;
  // A request of 0 becomes 0.6 ms, which keeps the divider computed below from falling to -1 or
  // less: with code 5 it is about -0.27, and the cast makes that 0.
  if (t < 1.0f) t = t + 0.6f;  // short requests are lengthened by 0.6 ms
  // Tested after the lengthening. It also bounds the quotient below, so that it fits 16 bits
  // before the clamp.
  if (t > kCycleLimit[code]) return 0.0f;
  float real = 0.0f;
  const int result = OnCard(card, [&](CardSession& s) {
    const long double ticks = static_cast<long double>(1u << (8 + code));
    // For 10 ms and code 0 this is 100000 / 256 - 1 = 389.625, cut to 389. The real cycle is then
    // 390 x 256 ticks, or 9.984 ms, so the result tends to be a little shorter than asked.
    const long double exact = static_cast<long double>(t) * 10000.0L / ticks - 1.0L;
    std::uint16_t divider = static_cast<std::uint16_t>(static_cast<long long>(exact));
    // The limits lie slightly above what 12 bits can reach: 105 ms with code 0 gives 4100, which
    // is clamped to 4095 and yields 104.8576 ms.
    if (divider > 4095) divider = 4095;
    real = static_cast<float>((divider + 1) * ticks * 0.0001L);
    s.cycle_time() = real;
    ravo::Shadows& sh = s.shadows();
    s.Update(sh.dda_cycle, kCycle, kBitLengthMask, static_cast<std::uint16_t>(code << 12));
    // The second write completes the setting. Between the two the register holds the new bit
    // length with the old divider, and the shared shadow is what carries the new code into this
    // write.
    s.Update(sh.dda_cycle, kCycle, kDividerMask, divider);
  });
  // A card that is not open never runs the lambda and gives 0.0, just like a refused request.
  return result ? real : 0.0f;
}

// Sign and magnitude: bit 15 set for a negative count.
std::uint16_t ToPulseWord(int pulses) {
  // -5 becomes 0x8005. The magnitude has 15 bits, so the caller must keep the count within 32767
  // either way.
  return pulses < 0 ? static_cast<std::uint16_t>(0x8000 | -pulses) : static_cast<std::uint16_t>(pulses);
}
// Undoes ToPulseWord: 0x8005 gives -5, and a word with only the sign bit set gives 0.
int FromPulseWord(std::uint16_t word) { return (word & 0x8000) ? -(word & 0x7FFF) : word; }

}  // namespace

int RAVO_DDA_SendPulse(unsigned short axis, int pulses, unsigned short card) {
  // Outside this range the sign-and-magnitude word cannot hold the count.
  if (!ValidAxis(axis) || pulses < -32767 || pulses > 32767) return 0;
  return OnCard(card, [&](CardSession& s) { s.Write(kPulseCommand + 2 * axis, ToPulseWord(pulses)); });
}

int RAVO_DDA_GetCurrentCmd(unsigned short axis, int* value, unsigned short card) {
  if (!ValidAxis(axis)) return 0;
  // Reading the offset that SendPulse writes returns a command in the same sign-and-magnitude
  // form. On failure the caller's value is left untouched.
  return OnCard(card, [&](CardSession& s) { *value = FromPulseWord(s.Read(kPulseCommand + 2 * axis)); });
}

int RAVO_DDA_CheckFIFOFull(unsigned short axis, short* full, unsigned short card) {
  if (!ValidAxis(axis)) return 0;
  // The full flags are bits 8-13 and the empty flags bits 0-5 of one status word, one bit for each
  // axis.
  return OnCard(card, [&](CardSession& s) { *full = static_cast<short>((s.Read(kFifoStatus) >> (8 + axis)) & 1); });
}

int RAVO_DDA_CheckFIFOEmpty(unsigned short axis, short* empty, unsigned short card) {
  if (!ValidAxis(axis)) return 0;
  return OnCard(card, [&](CardSession& s) { *empty = static_cast<short>((s.Read(kFifoStatus) >> axis) & 1); });
}

int RAVO_DDA_GetStockCount(unsigned short axis, short* count, unsigned short card) {
  if (!ValidAxis(axis)) return 0;
  return OnCard(card, [&](CardSession& s) {
    // Two axes share a word, the even one in the low byte and the odd one in the high byte. Axis 3
    // reads 0x30 and takes bits 8-14.
    const std::uint16_t pair = s.Read(kFifoStock + 2 * (axis / 2));
    *count = static_cast<short>((axis % 2 ? pair >> 8 : pair) & 0x7F);
  });
}

int RAVO_DDA_ShiftOutFIFOCmd(unsigned short card) {
  // The read is made for its effect on the card, so its value is dropped and the call must not be
  // removed as unused.
  return OnCard(card, [&](CardSession& s) { s.Read(kShiftOut); });
}

int RAVO_DDA_EnableOutABSwap(unsigned short axis, unsigned short card) { return SetOutputBits(axis, kAbSwap, kAbSwap, card); }
int RAVO_DDA_DisableOutABSwap(unsigned short axis, unsigned short card) { return SetOutputBits(axis, kAbSwap, 0, card); }
int RAVO_DDA_EnableOutAInverse(unsigned short axis, unsigned short card) { return SetOutputBits(axis, kAInverse, kAInverse, card); }
int RAVO_DDA_DisableOutAInverse(unsigned short axis, unsigned short card) { return SetOutputBits(axis, kAInverse, 0, card); }
int RAVO_DDA_EnableOutBInverse(unsigned short axis, unsigned short card) { return SetOutputBits(axis, kBInverse, kBInverse, card); }
int RAVO_DDA_DisableOutBInverse(unsigned short axis, unsigned short card) { return SetOutputBits(axis, kBInverse, 0, card); }

int RAVO_DDA_SetOutputFormat(unsigned short axis, unsigned short format, unsigned short card) {
  // The mask alone would not catch a bad format: 4 shifted by 11 lies outside it and would
  // silently select format 0.
  if (format > 3) return 0;
  return SetOutputBits(axis, kFormatMask, static_cast<std::uint16_t>(format << 11), card);
}

int RAVO_DDA_SetPulseWidth(unsigned short axis, unsigned short width, unsigned short card) {
  // 2047 is the largest value of the 11-bit width field; a width of 0 is refused rather than
  // written.
  if (width < 1 || width > 2047) return 0;
  return SetOutputBits(axis, kWidthMask, width, card);
}

int RAVO_DDA_EnableOutputChannel(unsigned short axis, unsigned short card) { return SetAxisControlBit(axis, 0, true, card); }
int RAVO_DDA_DisableOutputChannel(unsigned short axis, unsigned short card) { return SetAxisControlBit(axis, 0, false, card); }
int RAVO_DDA_EnableStockInt(unsigned short axis, unsigned short card) { return SetAxisControlBit(axis, 8, true, card); }
int RAVO_DDA_DisableStockInt(unsigned short axis, unsigned short card) { return SetAxisControlBit(axis, 8, false, card); }
int RAVO_DDA_EnableCycleInt(unsigned short card) { return SetControlBits(kCycleInt, true, card); }
int RAVO_DDA_DisableCycleInt(unsigned short card) { return SetControlBits(kCycleInt, false, card); }
int RAVO_DDA_StartEngine(unsigned short card) { return SetControlBits(kEngineStart, true, card); }
int RAVO_DDA_StopEngine(unsigned short card) { return SetControlBits(kEngineStart, false, card); }
int RAVO_DDA_EnableEmgcStop(unsigned short card) { return SetControlBits(kEmergencyStop, true, card); }
int RAVO_DDA_DisableEmgcStop(unsigned short card) { return SetControlBits(kEmergencyStop, false, card); }

int RAVO_DDA_SetClockDivider(unsigned short divider, unsigned short card) {
  if (divider > 4095) return 0;
  // Divider and bit length share one shadow, so each setter keeps the other's field. The stored
  // cycle time is written by SetCycle alone.
  return OnCard(card, [&](CardSession& s) { s.Update(s.shadows().dda_cycle, kCycle, kDividerMask, divider); });
}

int RAVO_DDA_SetBitLength(unsigned short code, unsigned short card) {
  if (code > 5) return 0;
  return OnCard(card, [&](CardSession& s) {
    s.Update(s.shadows().dda_cycle, kCycle, kBitLengthMask, static_cast<std::uint16_t>(code << 12));
  });
}

int RAVO_DDA_SetTime(float time_ms, unsigned short code, unsigned short card) {
  // 0.0 can stand for failure because the shortest cycle that can be set, one step of 256 ticks,
  // is 0.0256 ms.
  return SetCycle(time_ms, code, card) != 0.0f ? 1 : 0;
}

float RAVO_DDA_AuxSetTime(float time_ms, unsigned short code, unsigned short card) {
  return SetCycle(time_ms, code, card);
}

int RAVO_DDA_GetTime(float* time_ms, unsigned short card) {
  // Reports the rounded time that SetCycle stored, not a register value. It is kept when the card
  // is closed and opened again.
  return OnCard(card, [&](CardSession& s) { *time_ms = s.cycle_time(); });
}

int RAVO_DDA_SetMinStockNo(unsigned short number, unsigned short card) {
  if (number > 63) return 0;
  return OnCard(card, [&](CardSession& s) { s.Write(kMinStock, number); });
}

int RAVO_DDA_EraseFIFOCmd(unsigned short axis, unsigned short value, unsigned short card) {
  if (!ValidAxis(axis)) return 0;
  return OnCard(card, [&](CardSession& s) { s.Write(kFifoErase + 2 * axis, value); });
}

int RAVO_DDA_SetPulseDivider(unsigned short axis, unsigned short divider, unsigned short card) {
  if (!ValidAxis(axis) || divider > 256) return 0;
  return OnCard(card, [&](CardSession& s) { s.Write(kPulseDivider + 2 * axis, divider); });
}

int RAVO_DDA_ClearPulseDivider(unsigned short axis, unsigned short card) {
  if (!ValidAxis(axis)) return 0;
  return OnCard(card, [&](CardSession& s) {
    // The clear register serves both clears: bits 8-13 for the dividers and bits 0-5 for the
    // counters. The bit is raised and then dropped, so axis 2 writes 0x0400 and then 0, and no
    // shadow is needed.
    s.Write(kClear, Bit(8 + axis));
    s.Write(kClear, 0);
  });
}

int RAVO_DDA_EnablePulseCounter(unsigned short axis, unsigned short card) {
  if (!ValidAxis(axis)) return 0;
  return OnCard(card, [&](CardSession& s) { s.SetBits(s.shadows().dda_counter_enable, kCounterEnable, Bit(axis), true); });
}

int RAVO_DDA_DisablePulseCounter(unsigned short axis, unsigned short card) {
  if (!ValidAxis(axis)) return 0;
  return OnCard(card, [&](CardSession& s) { s.SetBits(s.shadows().dda_counter_enable, kCounterEnable, Bit(axis), false); });
}

int RAVO_DDA_ClearPulseCounter(unsigned short axis, unsigned short card) {
  if (!ValidAxis(axis)) return 0;
  return OnCard(card, [&](CardSession& s) {
    s.Write(kClear, Bit(axis));
    s.Write(kClear, 0);
  });
}

int RAVO_DDA_GetOutputPulse(unsigned short axis, int* count, unsigned short card) {
  if (!ValidAxis(axis)) return 0;
  return OnCard(card, [&](CardSession& s) {
    // The latch has to come before the reads so that both halves belong to one moment. Otherwise a
    // count going from 0x0000FFFF to 0x00010000 between them could be read as 0x0001FFFF. The
    // session's lock keeps another call from latching again in between.
    s.Write(kLatch, kLatchCounters);
    const std::uint32_t low = s.Read(kPulseCounter + 4 * axis);
    const std::uint32_t high = s.Read(kPulseCounter + 4 * axis + 2);
    *count = static_cast<int>(high << 16 | low);
  });
}
