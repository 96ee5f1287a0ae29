#include "comtera/window_calls.h"

namespace comtera {

bool WindowCalls::Call(std::function<void()> call) {
  Pending pending{std::move(call)};
  std::unique_lock lock(mutex_);
  if (quitting_) return false;
  queue_.push_back(&pending);
  changed_.notify_all();
  lock.unlock();
  if (wake_) wake_();
  lock.lock();
  changed_.wait(lock, [&] { return pending.done || quitting_; });
  if (!pending.done) {
    // Quit came first: take the call back so that it never runs.
    for (auto it = queue_.begin(); it != queue_.end(); ++it)
      if (*it == &pending) {
        queue_.erase(it);
        break;
      }
  }
  return pending.done;
}

bool WindowCalls::RunOne(std::unique_lock<std::mutex>& lock) {
  if (quitting_ || queue_.empty()) return false;
  Pending* p = queue_.front();
  queue_.pop_front();
  lock.unlock();
  p->call();
  lock.lock();
  p->done = true;
  changed_.notify_all();
  return true;
}

void WindowCalls::Drain() {
  std::unique_lock lock(mutex_);
  while (RunOne(lock)) {
  }
}

bool WindowCalls::DrainFor(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, timeout, [&] { return quitting_ || !queue_.empty(); });
  bool ran = false;
  while (RunOne(lock)) ran = true;
  return ran;
}

void WindowCalls::Quit() {
  {
    std::lock_guard lock(mutex_);
    quitting_ = true;
  }
  changed_.notify_all();
}

bool WindowCalls::Quitting() const {
  std::lock_guard lock(mutex_);
  return quitting_;
}

}  // namespace comtera
