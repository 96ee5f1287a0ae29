/*
 * Runs steps in order on the calling thread, printing one line for each, and stops with 1 at the
 * first that throws StepFailed. A second thread watches the deadline that Begin sets and End
 * lifts, and ends the whole process if a step overruns it.
 */
#include "platform/ui/testing/tour_steps.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace platform::ui::tour {

namespace {

// Ends the process when a step overruns its limit: a step blocked inside a
// call (a stalled card) cannot report for itself.
class Watchdog {
 public:
  Watchdog() : thread_([this] { Watch(); }) {}
  ~Watchdog() {
    {
      // Set under the lock, so the watcher cannot miss it between testing the flag and going to
      // sleep.
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  void Begin(const Step& step) {
    std::lock_guard lock(mutex_);
    name_ = step.name;
    limit_ = step.limit;
    deadline_ = std::chrono::steady_clock::now() + step.limit;
    armed_ = true;
    changed_.notify_all();
  }
  void End() {
    std::lock_guard lock(mutex_);
    armed_ = false;
    changed_.notify_all();
  }

 private:
  void Watch() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
      if (!armed_) {
        changed_.wait(lock);
      } else if (changed_.wait_until(lock, deadline_) == std::cv_status::timeout && armed_ &&
                 std::chrono::steady_clock::now() >= deadline_) {
        std::printf("FAILED  %s: overdue, still running after %lld s\n", name_.c_str(),
                    static_cast<long long>(limit_.count()));
        std::fflush(stdout);
        // Skips destructors and exit handlers, which could wait on the blocked step; it need not
        // flush stdio either, hence the fflush before it.
        std::_Exit(1);
      }
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::string name_;
  std::chrono::seconds limit_{};
  std::chrono::steady_clock::time_point deadline_{};
  bool armed_ = false;
  bool stopping_ = false;
  // Declared last, so the members Watch uses are initialised before the thread starts.
  std::thread thread_;
};

}  // namespace

int RunSteps(const std::vector<Step>& steps) {
  Watchdog watchdog;
  for (const Step& step : steps) {
    watchdog.Begin(step);
    try {
      const std::string what = step.run();
      watchdog.End();
      std::printf("ok      %s: %s\n", step.name.c_str(), what.c_str());
    } catch (const StepFailed& failure) {
      watchdog.End();
      std::printf("FAILED  %s: %s\n", step.name.c_str(), failure.why.c_str());
      return 1;
    }
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace platform::ui::tour
