#pragma once
// Calls from worker threads that must run on the window thread (the frame's
// notification handler, message boxes). A worker waits until its call has
// run; the window thread runs waiting calls from its event loop, through the
// wake-up the program installs, so that no nested event loop is needed.
// After Quit no call runs and none blocks.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace comtera {

class WindowCalls {
 public:
  // `wake` asks the window thread to call Drain soon (may be empty).
  explicit WindowCalls(std::function<void()> wake = {}) : wake_(std::move(wake)) {}

  // From a worker: runs `call` on the window thread and waits for it. False
  // when the program is quitting (the call did not run).
  bool Call(std::function<void()> call);

  // On the window thread: runs the calls that are waiting.
  void Drain();
  // For tests that stand in for the window thread without an event loop:
  // waits up to `timeout` for a call and runs what is waiting; true when
  // something ran.
  bool DrainFor(std::chrono::milliseconds timeout);

  // On the window thread, at exit.
  void Quit();
  bool Quitting() const;

 private:
  struct Pending {
    std::function<void()> call;
    bool done = false;
  };
  bool RunOne(std::unique_lock<std::mutex>& lock);

  std::function<void()> wake_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Pending*> queue_;
  bool quitting_ = false;
};

}  // namespace comtera
