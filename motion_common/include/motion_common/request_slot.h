#pragma once
// A request that caller threads hand to the cycle, one at a time, and wait for.
//
// A caller stages its payload beside the slot, raises it under a fresh number
// and polls until the cycle echoes that number as applied. The cycle takes a
// raised request (from then on no caller can withdraw it), reads the payload,
// applies it and echoes the number. A caller whose wait runs out withdraws a
// request that is still only raised: it never takes effect later.
//
// Callers take turns on the slot's mutex; the cycle never takes it.
#include <cstdint>
#include <mutex>

#include "motion_common/shared_word.h"

namespace motion_common {

class RequestSlot {
 public:
  // ---- caller side, under Callers() ----
  std::mutex& Callers() { return callers_; }
  // True while nothing is raised or being applied: a payload may be staged.
  bool Free() const { return raised_.Load() == 0; }
  // Raises the staged payload: its number.
  std::uint32_t Raise() {
    next_ = (next_ + 1) & kNumberBits;
    if (next_ == 0) next_ = 1;
    raised_.Store(next_);
    return next_;
  }
  // True when request `number` was still only raised and is now withdrawn.
  bool Withdraw(std::uint32_t number) {
    std::uint32_t expected = number;
    return raised_.CompareExchange(expected, 0);
  }
  bool WasApplied(std::uint32_t number) const { return applied_.Load() == number; }

  // ---- cycle side ----
  // The number of the raised request, now taken, or 0 when none is raised.
  std::uint32_t Take() {
    std::uint32_t raised = raised_.Load();
    if (raised == 0 || (raised & kTaken) != 0) return 0;
    if (!raised_.CompareExchange(raised, raised | kTaken)) return 0;
    return raised;
  }
  // Echoes the number of the request just applied; the slot is free again.
  void Applied(std::uint32_t number) {
    applied_.Store(number);
    raised_.Store(0);
  }

  // Drops whatever is raised: at a fresh open, while no caller waits, or by
  // the cycle itself when it resets (a caller waiting for it then times out).
  void Clear() { raised_.Store(0); }

 private:
  static constexpr std::uint32_t kTaken = 0x80000000u;
  static constexpr std::uint32_t kNumberBits = 0x7FFFFFFFu;
  Shared<std::uint32_t> raised_{0};   // 0, the number raised, or it with kTaken while applied
  Shared<std::uint32_t> applied_{0};  // the number of the last request applied
  std::uint32_t next_ = 0;            // under callers_
  std::mutex callers_;
};

}  // namespace motion_common
