#pragma once
// Pulse generator: per axis a FIFO of 127 pulse commands, one taken per cycle.
#include <array>
#include <cstdint>

#include "request_latch.h"

namespace marvek_sim {

class PulseGenerator {
 public:
  static constexpr int kAxes = 6;
  static constexpr int kFifoDepth = 127;

  explicit PulseGenerator(RequestLatch& latch) : latch_(latch) {}

  void PowerOn();
  // Module reset: FIFOs, counters, latches and conditions; settings stay.
  void ResetRunning();

  bool Read(std::uint32_t offset, std::uint16_t& value);
  bool Write(std::uint32_t offset, std::uint16_t value);

  // One cycle: each axis takes one FIFO entry; out[a] gets the pulses put out.
  void Cycle(std::int32_t out[kAxes]);

  // Cycle length in ticks of the 10 MHz card clock.
  std::uint64_t CycleTicks() const;
  bool EngineRunning() const { return (control_ & kStart) != 0 && !halted_; }
  bool EmergencyStopEnabled() const { return (control_ & kEmergencyStopEnable) != 0; }
  // Emergency stop or watchdog: the engine halts until its start bit is written 0.
  void Halt() { halted_ = true; }

  bool Pending() const { return condition_ != 0; }
  int Stock(int a) const { return axes_[a].count; }
  std::int32_t Counter(int a) const { return static_cast<std::int32_t>(axes_[a].counter); }
  std::uint64_t Underruns(int a) const { return axes_[a].underruns; }
  std::uint64_t Overflows(int a) const { return axes_[a].overflows; }

  static std::int32_t DecodePulseWord(std::uint16_t word) {
    const std::int32_t magnitude = word & 0x7FFF;
    return (word & 0x8000) ? -magnitude : magnitude;
  }

 private:
  static constexpr std::uint16_t kEmergencyStopEnable = 0x0040;
  static constexpr std::uint16_t kStart = 0x0080;
  static constexpr std::uint16_t kCycleInterrupt = 0x4000;

  struct Axis {
    std::array<std::uint16_t, kFifoDepth> fifo{};
    int head = 0;
    int count = 0;
    std::uint16_t executing = 0;  // command of the last cycle
    bool moving = false;          // the last command moved the axis
    std::uint16_t output_config = 0;
    std::uint16_t divider = 0;
    std::uint32_t counter = 0;  // the 32-bit register: wraps round
    std::uint32_t latched = 0;
    std::uint64_t underruns = 0;
    std::uint64_t overflows = 0;
  };

  void Push(Axis& axis, std::uint16_t word);
  std::uint16_t Pop(Axis& axis);
  void Erase(Axis& axis) { axis.head = axis.count = 0; }

  RequestLatch& latch_;
  std::array<Axis, kAxes> axes_{};
  std::uint16_t control_ = 0;
  std::uint16_t cycle_ = 0;
  std::uint16_t min_stock_ = 0;
  std::uint16_t counter_enable_ = 0;
  std::uint16_t condition_ = 0;
  bool halted_ = false;
};

}  // namespace marvek_sim
