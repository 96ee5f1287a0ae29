#pragma once
// The program without its windows: settings, the COM port, the worker
// threads and the frame's model, started and ended in the program's order,
// and the commands the frame routes here (transfers, Cancel, typed keys, F12,
// port re-open).
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "comtera/frame_model.h"
#include "comtera/sys_state.h"
#include "comtera/thread_notification.h"
#include "comtera/timings.h"
#include "comtera/window_calls.h"
#include "comtera/workers.h"
#include "platform/timed_serial_port.h"

namespace platform::ui {
class MessageService;
}

namespace comtera {

struct CoreSetup {
  platform::ui::MessageService* messages = nullptr;
  FrameView* view = nullptr;
  std::filesystem::path settings_file;  // empty: DefaultSysStateFile()
  Timings timings;
  std::function<void()> wake_window;  // the window thread should run WindowCalls::Drain
  std::function<void()> decode_block;
};

class ComteraCore {
 public:
  explicit ComteraCore(CoreSetup setup);
  ~ComteraCore();  // Exit()

  // Settings, port, events and threads, in that order. The port may stay
  // closed (the message was shown); the threads start anyway.
  void Start();
  // Quits the workers (a transfer is cancelled), joins them, restores and
  // closes the port. Window calls after this return at once.
  void Exit();
  bool SaveSettings();

  bool PortOpen() const { return port_.IsOpen(); }
  // Open, or lost and to be opened again before the next use.
  bool PortUsable() const { return port_.IsOpen() || workers_->LineLostPending(); }
  // Enabled state of the transfer commands.
  bool CanStart(TransferMode mode) const;
  // The transfer commands: the frame is disabled until code 3.
  void StartTransfer(TransferMode mode);
  void Cancel();
  // A character typed in the terminal pane (Unicode), sent as its 1251 byte.
  void TypeCharacter(char32_t ch);
  void PressF12();
  // After the port settings changed: the port moves to them as one, or is
  // put back as it was (the settings too) and the refusal shown.
  void ReopenPort();
  // After the options changed: the reader's chunk and queue, the DOS text.
  void ApplySettings();
  bool TransferRunning() const { return workers_->TransferRunning(); }

  CSysState& Settings() { return settings_; }
  FrameModel& Frame() { return frame_; }
  WindowCalls& Calls() { return calls_; }
  Workers& Threads() { return *workers_; }
  TransferShared& Shared() { return shared_; }
  platform::TimedSerialPort& Port() { return port_; }

 private:
  TransferSettings TransferSettingsNow() const;
  // A line of the port's state in the History, from any thread.
  void SayLine(const std::string& text);

  CoreSetup setup_;
  CSysState settings_;
  TransferShared shared_;
  platform::TimedSerialPort port_;
  WindowCalls calls_;
  FrameModel frame_;
  std::unique_ptr<Workers> workers_;
  bool started_ = false;
  std::thread::id window_thread_;
  // The port and line fields the port has now (put back on a refused switch).
  CSysState port_fields_applied_;
  // The last typed key's failure, said once until a key goes out again.
  platform::PeerOutcome typed_failure_ = platform::PeerOutcome::kDone;
};

}  // namespace comtera
