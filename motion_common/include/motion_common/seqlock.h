#pragma once
// A record written by the cycle thread and read whole by caller threads.
//
// The writer never waits: it marks the record as changing, stores it word by
// word and marks it stable again. A reader copies it and retries when the
// writer was busy in between, so it never sees a half-written record.
#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <type_traits>

namespace motion_common {

template <class T>
class Seqlock {
  static_assert(std::is_trivially_copyable_v<T>);
  static constexpr std::size_t kWords = (sizeof(T) + 7) / 8;

 public:
  Seqlock() { Store(T{}); }
  Seqlock(const Seqlock&) = delete;
  Seqlock& operator=(const Seqlock&) = delete;

  // Only one thread writes.
  void Store(const T& value) {
    std::uint64_t words[kWords]{};
    std::memcpy(words, &value, sizeof(T));
    StoreWords(words);
  }

  T Load() const {
    std::uint64_t words[kWords];
    for (unsigned attempt = 0;; ++attempt) {
      const std::uint32_t before = sequence_.load(std::memory_order_acquire);
      if ((before & 1u) == 0) {
        for (std::size_t i = 0; i < kWords; ++i) words[i] = words_[i].load(std::memory_order_acquire);
        if (sequence_.load(std::memory_order_relaxed) == before) break;
      }
      if (attempt > 64) std::this_thread::yield();  // the writer was preempted mid-store
    }
    T value;
    std::memcpy(&value, words, sizeof(T));
    return value;
  }

 private:
  void StoreWords(const std::uint64_t (&words)[kWords]) {
    const std::uint32_t s = sequence_.load(std::memory_order_relaxed);
    sequence_.store(s + 1, std::memory_order_relaxed);
    // Release on every word keeps the odd mark ahead of it: a reader that sees
    // a new word also sees the mark and retries. (Plain stores on x86; no fence,
    // which ThreadSanitizer could not follow.)
    for (std::size_t i = 0; i < kWords; ++i) words_[i].store(words[i], std::memory_order_release);
    sequence_.store(s + 2, std::memory_order_release);
  }

  std::atomic<std::uint32_t> sequence_{0};
  std::atomic<std::uint64_t> words_[kWords]{};
};

}  // namespace motion_common
