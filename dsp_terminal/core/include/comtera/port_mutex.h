#pragma once
// PortMutex: held around the reader's port read, a typed character's write,
// F12's read and a transfer or port re-open. Taking it is bounded
// (try_lock_for), so no window or thread waits without end for the port.
// Built on a plain mutex and condition variable, which every checker sees.
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace comtera {

class PortMutex {
 public:
  void lock() {
    std::unique_lock guard(mutex_);
    freed_.wait(guard, [this] { return !held_; });
    held_ = true;
  }
  bool try_lock() {
    std::lock_guard guard(mutex_);
    if (held_) return false;
    held_ = true;
    return true;
  }
  template <class Rep, class Period>
  bool try_lock_for(const std::chrono::duration<Rep, Period>& timeout) {
    std::unique_lock guard(mutex_);
    if (!freed_.wait_for(guard, timeout, [this] { return !held_; })) return false;
    held_ = true;
    return true;
  }
  void unlock() {
    {
      std::lock_guard guard(mutex_);
      held_ = false;
    }
    freed_.notify_one();
  }

 private:
  std::mutex mutex_;
  std::condition_variable freed_;
  bool held_ = false;
};

}  // namespace comtera
