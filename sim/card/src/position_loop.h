#pragma once
// Position loop: per axis a 16-bit error counter (output pulses minus encoder
// counts) turned into a D/A command by gain and shift.
#include <array>
#include <cstdint>

#include "request_latch.h"

namespace marvek_sim {

class PositionLoop {
 public:
  static constexpr int kAxes = 6;

  explicit PositionLoop(RequestLatch& latch) : latch_(latch) {}

  void PowerOn();
  void ResetRunning();

  bool Read(std::uint32_t offset, std::uint16_t& value);
  bool Write(std::uint32_t offset, std::uint16_t value);

  // One cycle: pulses put out and encoder counts gained per axis.
  void Cycle(const std::int32_t out[kAxes], const std::int64_t counted[kAxes]);

  bool Pending() const { return condition_ != 0; }
  bool Started() const { return (control_ & kStart) != 0; }
  // D/A code the loop commands for an axis (0 while the loop is stopped).
  std::int32_t Command(int a) const;
  std::int32_t Error(int a) const { return error_[a]; }

 private:
  static constexpr std::uint16_t kStart = 0x8000;

  RequestLatch& latch_;
  std::array<std::uint16_t, kAxes> gain_{};
  std::array<std::int32_t, kAxes> error_{};
  std::array<std::int32_t, kAxes> latched_{};
  std::array<bool, kAxes> overflowing_{};
  std::uint16_t interrupt_enable_ = 0;
  std::uint16_t control_ = 0;
  std::uint16_t condition_ = 0;
};

}  // namespace marvek_sim
