#pragma once
// Test support: the simulated monitor on its pseudo-terminal, served by its
// own thread's event loop, so that a test's host code may block on the port.
// Needs a Qt application object in the process.
#include <functional>
#include <memory>
#include <string>

#include "dsp_monitor_sim/monitor_engine.h"
#include "kerv_sim/pty_transport.h"

class QThread;
class QObject;
class QEventLoop;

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
  QThread* thread_ = nullptr;
  QObject* context_ = nullptr;  // lives on the monitor's thread
  QEventLoop* loop_ = nullptr;
  std::unique_ptr<DspMonitorEngine> engine_;
  std::unique_ptr<kerv_sim::PtyDriveTransport> transport_;
  std::string error_;
  int port_ = 0;
};

}  // namespace dsp_monitor_sim
