/*
 * Runs an engine and its transport on a thread with its own Qt event loop and hands work to it.
 * Run wraps an action in a Task on the caller's stack; Post queues it, wakes the loop and blocks
 * until RunTasks has marked it done.
 */
#include "dsp_monitor_sim/monitor_thread.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QEventLoop>
#include <QSocketNotifier>
#include <cstdint>
#include <future>

namespace dsp_monitor_sim {

MonitorThread::MonitorThread(kerv_sim::PtyOptions options)
    : wake_fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  std::promise<void> ready;
  auto started = ready.get_future();
  thread_ = std::thread([this, &options, &ready] {
    QEventLoop loop;
    QSocketNotifier wake(wake_fd_, QSocketNotifier::Read);
    QObject::connect(&wake, &QSocketNotifier::activated, [this, &loop] {
      std::uint64_t count = 0;
      [[maybe_unused]] const ssize_t n = ::read(wake_fd_, &count, sizeof count);
      RunTasks();
      if (quit_) loop.quit();
    });
    engine_ = std::make_unique<DspMonitorEngine>();
    transport_ = std::make_unique<kerv_sim::PtyDriveTransport>(*engine_, options);
    {
      std::lock_guard lock(mutex_);
      error_ = transport_->error();
      port_ = transport_->port();
    }
    ready.set_value();
    if (error_.empty()) loop.exec();
    // The transport was built on *engine_, so it goes first, and both end on the thread that made
    // them.
    transport_.reset();
    engine_.reset();
  });
  started.wait();
}

MonitorThread::~MonitorThread() {
  if (error_.empty()) {
    Task stop{[this] { quit_ = true; }};  // the loop ends after this task
    Post(&stop);
  }
  thread_.join();
  if (wake_fd_ >= 0) ::close(wake_fd_);
}

void MonitorThread::Post(Task* task) {
  std::unique_lock lock(mutex_);
  tasks_.push_back(task);
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = ::write(wake_fd_, &one, sizeof one);
  done_.wait(lock, [task] { return task->done; });
}

void MonitorThread::RunTasks() {
  for (;;) {
    Task* task = nullptr;
    {
      std::lock_guard lock(mutex_);
      if (tasks_.empty()) return;
      task = tasks_.front();
      tasks_.pop_front();
    }
    task->work();
    {
      std::lock_guard lock(mutex_);
      // From here on the poster may return and its Task be gone, so `task` must not be touched
      // again.
      task->done = true;
    }
    done_.notify_all();
  }
}

// Needs ok(), since after a failed start no loop serves the queue. Called from the monitor's own
// thread it would wait for itself.
void MonitorThread::Run(const std::function<void(DspMonitorEngine&)>& action) {
  Task task{[this, &action] {
    action(*engine_);
    engine_->SendText("");  // the transport services the engine again
  }};
  Post(&task);
}

}  // namespace dsp_monitor_sim
