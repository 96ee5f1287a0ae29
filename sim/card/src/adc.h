/*
 * Turns voltages into 12-bit codes, and finished conversions and compare crossings into interrupt
 * conditions. Cycle runs Convert for the selected channels; both set bits in condition_ and raise
 * the shared latch. The bits stay pending until the interrupt register is read or a reset clears
 * them.
 */
#pragma once
// A/D converter: eight inputs that tests set in volts, converted once per
// cycle while the converter runs.
#include <array>
#include <cstdint>

#include "request_latch.h"

namespace marvek_sim {

class Adc {
 public:
  static constexpr int kChannels = 8;

  explicit Adc(RequestLatch& latch) : latch_(latch) {}

  void PowerOn();
  void ResetRunning() { condition_ = 0; }

  bool Read(std::uint32_t offset, std::uint16_t& value);
  bool Write(std::uint32_t offset, std::uint16_t value);
  void Cycle();

  bool Pending() const { return condition_ != 0; }
  void SetInput(int ch, double volts) { input_[ch] = volts; }

 private:
  static constexpr std::uint16_t kStart = 0x0100;
  static constexpr std::uint16_t kSingleMode = 0x0200;

  std::int32_t Signed(int ch, std::uint16_t raw12) const;
  void Convert(int ch);

  RequestLatch& latch_;
  std::array<double, kChannels> input_{};
  std::array<std::uint16_t, kChannels> raw_{};
  // False until a channel's first conversion, which has no earlier value and so cannot fire a
  // compare.
  std::array<bool, kChannels> converted_{};
  std::array<std::uint16_t, kChannels> compare_{};
  std::uint16_t interrupt_enable_ = 0;
  std::uint16_t clock_ = 0;
  std::uint16_t channels_ = 0;
  std::uint16_t control_ = 0;
  std::uint16_t condition_ = 0;
};

}  // namespace marvek_sim
