#pragma once
// PortMutex: held around the reader's port read, a typed character's write,
// F12's read and a transfer or port re-open. Taking it is bounded
// (try_lock_for), so no window or thread waits without end for the port.
// Waiters are served first come, first served: the reader takes the port
// again right after each read, and a plain mutex would let it starve a typed
// character or a transfer on a busy machine. Built on a plain mutex and
// condition variable, which every checker sees.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

namespace comtera {

class PortMutex {
 public:
  void lock() {
    std::unique_lock guard(mutex_);
    if (TakeAtOnce()) return;
    const std::uint64_t ticket = Enqueue();
    freed_.wait(guard, [&] { return MyTurn(ticket); });
    TakeTurn();
  }
  bool try_lock() {
    std::lock_guard guard(mutex_);
    return TakeAtOnce();
  }
  template <class Rep, class Period>
  bool try_lock_for(const std::chrono::duration<Rep, Period>& timeout) {
    std::unique_lock guard(mutex_);
    if (TakeAtOnce()) return true;
    const std::uint64_t ticket = Enqueue();
    if (!freed_.wait_for(guard, timeout, [&] { return MyTurn(ticket); })) {
      queue_.erase(std::find(queue_.begin(), queue_.end(), ticket));
      freed_.notify_all();  // the next in line may be free to go now
      return false;
    }
    TakeTurn();
    return true;
  }
  void unlock() {
    {
      std::lock_guard guard(mutex_);
      held_ = false;
    }
    freed_.notify_all();
  }
  std::size_t waiting() {
    std::lock_guard guard(mutex_);
    return queue_.size();
  }

 private:
  bool TakeAtOnce() {
    if (held_ || !queue_.empty()) return false;
    held_ = true;
    return true;
  }
  std::uint64_t Enqueue() {
    queue_.push_back(next_ticket_);
    return next_ticket_++;
  }
  bool MyTurn(std::uint64_t ticket) const { return !held_ && queue_.front() == ticket; }
  void TakeTurn() {
    queue_.pop_front();
    held_ = true;
  }

  std::mutex mutex_;
  std::condition_variable freed_;
  bool held_ = false;
  std::deque<std::uint64_t> queue_;  // tickets of the waiting takers, oldest first
  std::uint64_t next_ticket_ = 0;
};

}  // namespace comtera
