#pragma once
// A word shared between caller threads and the interrupt thread.
//
// Request bytes, states, counters and settings cross threads as single
// aligned words. Loads acquire and stores release, so a value published after
// its payload is seen only with that payload; on x86 both are plain moves.
// A shared word is read and written only by its named calls (Load, Store,
// Exchange, ...), never by conversion or assignment, so every place where
// threads meet can be found by searching for them.
#include <atomic>
#include <cstdint>

namespace motion_common {

template <class T>
class Shared {
 public:
  constexpr Shared() noexcept : value_(T{}) {}
  constexpr explicit Shared(T value) noexcept : value_(value) {}
  Shared(const Shared&) = delete;
  Shared& operator=(const Shared&) = delete;

  T Load() const noexcept { return value_.load(std::memory_order_acquire); }
  void Store(T value) noexcept { value_.store(value, std::memory_order_release); }
  // Takes the value and leaves `replacement`; a one-shot request is taken this way
  // so that one raised after the read stays raised.
  T Exchange(T replacement) noexcept { return value_.exchange(replacement, std::memory_order_acq_rel); }
  T FetchAdd(T delta) noexcept { return value_.fetch_add(delta, std::memory_order_acq_rel); }
  T FetchOr(T bits) noexcept { return value_.fetch_or(bits, std::memory_order_acq_rel); }
  T FetchAnd(T bits) noexcept { return value_.fetch_and(bits, std::memory_order_acq_rel); }
  bool CompareExchange(T& expected, T desired) noexcept {
    return value_.compare_exchange_strong(expected, desired, std::memory_order_acq_rel);
  }

 private:
  std::atomic<T> value_;
  static_assert(std::atomic<T>::is_always_lock_free, "shared words must be lock-free");
};

// One-shot request bytes: 255 raised, 0 none.
inline constexpr unsigned char kRaised = 255;

// Takes a one-shot request: true when it was raised. It looks before it takes:
// the cycle asks every request at every step, most are down, and a plain load
// costs far less than the exchange.
inline bool TakeRequest(Shared<std::uint8_t>& request) {
  return request.Load() != 0 && request.Exchange(0) == kRaised;
}

}  // namespace motion_common
