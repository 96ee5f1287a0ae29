#pragma once
// Local I/O: opto inputs (LDI, DFI), grouped outputs (LDO), input edge
// interrupts, the 24-bit local timer and the watchdog.
#include <cstdint>
#include <limits>

#include "request_latch.h"

namespace marvek_sim {

class LocalIo {
 public:
  static constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();
  static constexpr int kTimerFlag = 15;

  // tick: card clock ticks (0.1 us) per timer and watchdog tick.
  LocalIo(RequestLatch& latch, std::uint64_t tick) : latch_(latch), tick_(tick) {}

  void PowerOn();
  void ResetRunning(std::uint64_t now);

  bool Read(std::uint32_t offset, std::uint16_t& value);
  bool Write(std::uint32_t offset, std::uint16_t value, std::uint64_t now);

  // New input levels (bit set = contact open); edges raise their interrupts.
  void SetInputs(std::uint32_t ldi, std::uint32_t dfi);
  std::uint32_t Ldi() const { return ldi_; }
  std::uint32_t Dfi() const { return dfi_; }

  std::uint64_t NextEvent() const { return timer_due_ < watchdog_due_ ? timer_due_ : watchdog_due_; }
  // Timer expiry and watchdog trip due at now; true when the watchdog tripped.
  bool RunDue(std::uint64_t now);

  bool Pending() const { return condition_ != 0; }
  bool WatchdogTripped() const { return tripped_; }
  // An output conducts (is on) while its group is enabled, its register bit is
  // 0, the card has its 24 V and the watchdog has not tripped.
  bool OutputOn(int bit, bool powered) const;

 private:
  static constexpr std::uint16_t kTimerEnable = 0x0100;
  static constexpr std::uint16_t kWatchdogEnable = 0x0200;
  static constexpr std::uint16_t kTimerInterrupt = 0x4000;

  void Raise(int flag);
  void StartTimer(std::uint64_t now);
  void StartWatchdog(std::uint64_t now);
  static bool EdgeMatches(unsigned type_code, bool was, bool now);

  RequestLatch& latch_;
  std::uint64_t tick_;
  std::uint32_t ldi_ = 0xFFFFFFFF;
  std::uint32_t dfi_ = 0xFFFFFFFF;
  std::uint32_t ldo_ = 0;
  std::uint16_t control_ = 0;
  std::uint16_t ldi_interrupt_ = 0;
  std::uint16_t dfi_interrupt_ = 0;
  std::uint16_t condition_ = 0;
  std::uint32_t timer_value_ = 0;
  std::uint32_t watchdog_reset_ = 0;
  std::uint16_t watchdog_value_ = 0;
  std::uint64_t timer_due_ = kNever;
  std::uint64_t watchdog_due_ = kNever;
  bool tripped_ = false;
};

}  // namespace marvek_sim
