#pragma once
// Test support: the simulated monitor on its pseudo-terminal, served by its
// own thread's event loop, so that a test's host code may block on the port.
// Needs a Qt application object in the process. The test thread hands work
// to the monitor's thread through a plain mutex-guarded queue (an eventfd
// wakes the loop), so that thread checkers see every hand-over.
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "dsp_monitor_sim/monitor_engine.h"
#include "kerv_sim/pty_transport.h"

namespace dsp_monitor_sim {

class MonitorThread {
 public:
  explicit MonitorThread(kerv_sim::PtyOptions options = {});
  ~MonitorThread();
  MonitorThread(const MonitorThread&) = delete;
  MonitorThread& operator=(const MonitorThread&) = delete;

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  int port() const { return port_; }

  // Runs `action` on the monitor's thread and waits for it; the transport
  // then looks at the engine again.
  void Run(const std::function<void(DspMonitorEngine&)>& action);

 private:
  struct Task {
    std::function<void()> work;
    bool done = false;
  };
  void Post(Task* task);
  void RunTasks();

  std::thread thread_;
  int wake_fd_ = -1;
  std::mutex mutex_;
  std::condition_variable done_;
  std::deque<Task*> tasks_;
  bool quit_ = false;  // the monitor's thread only
  std::unique_ptr<DspMonitorEngine> engine_;
  std::unique_ptr<kerv_sim::PtyDriveTransport> transport_;
  std::string error_;
  int port_ = 0;
};

}  // namespace dsp_monitor_sim
