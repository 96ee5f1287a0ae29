#pragma once
// D/A converter: eight outputs, each from its direct value, its triggered
// value, or (channels 0-5) the position loop.
#include <array>
#include <cstdint>

namespace marvek_sim {

class Dac {
 public:
  static constexpr int kChannels = 8;

  void PowerOn();

  bool Write(std::uint32_t offset, std::uint16_t value);

  // Once per cycle: loop commands of axes 0-5 and the encoder channels whose
  // index marks were passed (bit per channel 0-8).
  void Cycle(const std::int32_t loop_command[6], unsigned index_marks);

  std::int16_t Output(int ch) const { return output_[ch]; }
  double Volts(int ch) const { return output_[ch] / 3276.7; }
  bool Converting() const { return (control_ & kStart) != 0; }
  // The axis of this channel follows the loop through the D/A command.
  bool LoopDrives(int ch) const { return Converting() && (channels_ & (0x100u << ch)) != 0; }

 private:
  static constexpr std::uint16_t kStart = 0x8000;

  void Refresh();

  std::array<std::int16_t, kChannels> value_{};
  std::array<std::int16_t, kChannels> triggered_value_{};
  std::array<std::uint32_t, kChannels> trigger_source_{};
  std::array<bool, kChannels> triggered_{};
  std::array<std::int16_t, kChannels> loop_{};
  std::array<std::int16_t, kChannels> output_{};
  std::uint16_t control_ = 0;
  std::uint16_t channels_ = 0;
};

}  // namespace marvek_sim
