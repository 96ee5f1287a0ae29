#include "local_io.h"

#include "marvek_sim/registers.h"

namespace marvek_sim {

void LocalIo::PowerOn() {
  ldo_ = 0;
  control_ = ldi_interrupt_ = dfi_interrupt_ = condition_ = 0;
  timer_value_ = watchdog_reset_ = 0;
  watchdog_value_ = 0;
  timer_due_ = watchdog_due_ = kNever;
  tripped_ = false;
}

void LocalIo::ResetRunning(std::uint64_t now) {
  condition_ = 0;
  tripped_ = false;
  timer_due_ = watchdog_due_ = kNever;
  if (control_ & kTimerEnable) StartTimer(now);
  if (control_ & kWatchdogEnable) StartWatchdog(now);
}

void LocalIo::Raise(int flag) {
  condition_ |= static_cast<std::uint16_t>(1u << flag);
  latch_.Raise();
}

// The timer counts ticks down from its value and interrupts each time it
// runs out, then starts again from the value written last; a value of 0
// leaves it standing. A new value counts from the next run-out or enable.
void LocalIo::StartTimer(std::uint64_t now) {
  timer_due_ = timer_value_ == 0 ? kNever : now + std::uint64_t{timer_value_} * tick_;
}

// The watchdog runs out reset-value x (timer value + 1) ticks after it is
// enabled or refreshed, and trips at once when that product is 0.
void LocalIo::StartWatchdog(std::uint64_t now) {
  watchdog_due_ = now + std::uint64_t{watchdog_reset_} * (std::uint64_t{watchdog_value_} + 1) * tick_;
}

bool LocalIo::Read(std::uint32_t offset, std::uint16_t& value) {
  switch (offset) {
    case reg::kLocalLow: value = static_cast<std::uint16_t>(ldi_); return true;
    case reg::kLocalHigh: value = static_cast<std::uint16_t>(ldi_ >> 16); return true;
    case reg::kLocalControl: value = static_cast<std::uint16_t>(dfi_); return true;
    case reg::kLdiInterrupt: value = static_cast<std::uint16_t>(dfi_ >> 16); return true;
    case reg::kDfiInterrupt:  // condition, cleared by the read
      value = condition_;
      condition_ = 0;
      return true;
    default:
      return false;
  }
}

bool LocalIo::Write(std::uint32_t offset, std::uint16_t value, std::uint64_t now) {
  switch (offset) {
    case reg::kLocalLow: ldo_ = (ldo_ & 0xFFFF0000u) | value; return true;
    case reg::kLocalHigh: ldo_ = (ldo_ & 0x0000FFFFu) | (std::uint32_t{value} << 16); return true;
    case reg::kLocalControl: {
      const std::uint16_t was = control_;
      control_ = value;
      if ((value & kTimerEnable) && !(was & kTimerEnable)) StartTimer(now);
      if (!(value & kTimerEnable)) timer_due_ = kNever;
      if ((value & kWatchdogEnable) && !(was & kWatchdogEnable)) {
        tripped_ = false;
        StartWatchdog(now);
      }
      if (!(value & kWatchdogEnable)) {  // disabling also clears a trip
        watchdog_due_ = kNever;
        tripped_ = false;
      }
      return true;
    }
    // Interrupt types, two bits per input: 0 off, 1 rising, 2 falling, 3 both
    // edges of the input as read (1 = contact open).
    case reg::kLdiInterrupt: ldi_interrupt_ = value; return true;
    case reg::kDfiInterrupt: dfi_interrupt_ = value; return true;
    case reg::kTimerLow: timer_value_ = (timer_value_ & 0xFF0000u) | value; return true;
    case reg::kTimerHigh: timer_value_ = (timer_value_ & 0xFFFFu) | ((value & 0xFFu) << 16); return true;
    case reg::kWatchdogResetLow: watchdog_reset_ = (watchdog_reset_ & 0xFF0000u) | value; return true;
    case reg::kWatchdogResetHigh:
      watchdog_reset_ = (watchdog_reset_ & 0xFFFFu) | ((value & 0xFFu) << 16);
      return true;
    case reg::kWatchdogValue: watchdog_value_ = value; return true;
    case reg::kWatchdogRefresh:
      if ((control_ & kWatchdogEnable) && !tripped_) StartWatchdog(now);
      return true;
    default:
      return false;
  }
}

bool LocalIo::EdgeMatches(unsigned type_code, bool was, bool now) {
  if (was == now) return false;
  switch (type_code) {
    case 1: return now;   // rising
    case 2: return !now;  // falling
    case 3: return true;  // both
    default: return false;
  }
}

void LocalIo::SetInputs(std::uint32_t ldi, std::uint32_t dfi) {
  // Flags 0-7: LDI inputs 0-7; flags 8-14: DFI inputs 0-6; flag 15: timer.
  for (int n = 0; n < 8; ++n) {
    const unsigned type = (ldi_interrupt_ >> (2 * n)) & 3u;
    if (EdgeMatches(type, (ldi_ >> n) & 1u, (ldi >> n) & 1u)) Raise(n);
  }
  for (int n = 0; n < 7; ++n) {
    const unsigned type = (dfi_interrupt_ >> (2 * n)) & 3u;
    if (EdgeMatches(type, (dfi_ >> n) & 1u, (dfi >> n) & 1u)) Raise(8 + n);
  }
  ldi_ = ldi;
  dfi_ = dfi;
}

bool LocalIo::RunDue(std::uint64_t now) {
  if (timer_due_ <= now) {
    if (dfi_interrupt_ & kTimerInterrupt) Raise(kTimerFlag);
    timer_due_ = timer_value_ == 0 ? kNever : timer_due_ + std::uint64_t{timer_value_} * tick_;
  }
  if (watchdog_due_ <= now) {
    watchdog_due_ = kNever;
    tripped_ = true;
    return true;
  }
  return false;
}

bool LocalIo::OutputOn(int bit, bool powered) const {
  const int group = bit / 4;
  return powered && !tripped_ && (control_ & (1u << group)) && !(ldo_ & (1u << bit));
}

}  // namespace marvek_sim
