#pragma once
// The two worker threads and what coordinates them with the window thread:
// TransferStartEvent, ReaderRunEvent, QuitEvent, OutsideBlockEvent and
// PortMutex. The reader reads the port whenever ReaderRunEvent is set; the
// transfer thread waits for TransferStartEvent, takes the port over and runs
// one transfer. Both report through the notification sink, synchronously.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "comtera/port_mutex.h"
#include "comtera/sync_event.h"
#include "comtera/thread_notification.h"
#include "comtera/timings.h"
#include "comtera/transfer_runner.h"
#include "platform/lost_line.h"
#include "platform/peer_outcome.h"
#include "platform/timed_serial_port.h"

namespace comtera {

class Workers {
 public:
  using MessageBox = TransferRunner::MessageBox;
  // Says a line of the port's state (a lost line, a failed re-open) once;
  // called from whichever thread saw it, never with the port held.
  using LineReport = std::function<void(const std::string& text)>;

  Workers(platform::TimedSerialPort& port, TransferShared& shared, NotificationSink notify,
          MessageBox box, Timings timings = {});
  ~Workers();  // Exit()
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  // Creates the transfer thread, then the reader thread.
  void Start();
  // Quits both threads: a running transfer is cancelled; the threads are
  // joined (their waits are bounded, so this ends).
  void Exit();

  // Hands the opened file to the transfer thread and wakes it. False when a
  // transfer is still running.
  bool StartTransfer(TransferMode mode, TransferFile file, const TransferSettings& settings);
  // The Cancel button: the transfer's waits and pauses end at once.
  void CancelTransfer();
  bool TransferRunning() const { return transfer_running_.load(); }

  // Before Start: how a lost line is opened again (the program's open and
  // set-up; by default the same port number) and where its state is said.
  void SetPortOpener(std::function<platform::SerialError()> open) { open_ = std::move(open); }
  void SetLineReport(LineReport report) { report_ = std::move(report); }
  // A lost line waits to be opened again (it is closed meanwhile).
  bool LineLostPending() const { return line_pending_.load(); }

  // Reader settings, from the window thread.
  void SetReceiveChunk(int bytes) { receive_chunk_ = std::clamp(bytes, 1, 65535); }
  void SetInputQueue(int bytes) { input_queue_ = std::max(bytes, 1); }

  // --- The terminal pane's port use (window thread).
  // A typed character: dropped while a block arrives or when the port
  // cannot be had in time (kBusy); a lost line is opened again first;
  // written after the Symbol delay. The write's outcome.
  platform::PeerResult WriteTypedByte(std::uint8_t byte, std::uint32_t delay_ms);
  // Before a transfer: a lost line is opened again (bounded). kDone when the
  // port is usable (or was never lost).
  platform::PeerResult ReopenLostLine();
  // F12: reads and discards what is waiting (up to the input queue size).
  void DiscardInput();
  // Port settings commands: stops the reader, takes the port (bounded, no
  // sleep on the window thread), reads what is waiting (returned for the
  // terminal), runs `reopen` with the port held, lets the reader run again.
  // Nothing when the port could not be had: *taken (when given) says so.
  std::string ReopenPort(const std::function<void(platform::TimedSerialPort&)>& reopen,
                         bool* taken = nullptr);

  SyncEvent& ReaderRunEvent() { return reader_run_; }
  SyncEvent& OutsideBlockEvent() { return outside_block_; }
  PortMutex& PortLock() { return port_mutex_; }
  const Timings& timing() const { return timings_; }

 private:
  void ReaderLoop();
  void TransferLoop();
  std::unique_lock<PortMutex> TakePort();
  // Waits one read time-out without the port (ended early by Exit).
  void IdleWait();
  // With the port held: what the lost-line rule reported, taken for saying
  // once the port is let go.
  std::vector<std::string> TakeReports();
  void Say(const std::vector<std::string>& texts) const;

  platform::TimedSerialPort& port_;
  TransferShared& shared_;
  NotificationSink notify_;
  MessageBox box_;
  Timings timings_;

  SyncHub hub_;
  SyncEvent transfer_start_{hub_, ResetKind::kAuto, false};
  SyncEvent reader_run_{hub_, ResetKind::kManual, true};
  SyncEvent quit_{hub_, ResetKind::kManual, false};
  SyncEvent outside_block_{hub_, ResetKind::kManual, true};
  PortMutex port_mutex_;

  // Used with the port held (port_mutex_), by whichever thread holds it.
  std::function<platform::SerialError()> open_;
  std::vector<std::string> reports_;
  platform::LostLineRule line_rule_;
  std::atomic<bool> line_pending_{false};
  LineReport report_;

  // The next transfer, written before TransferStartEvent is set.
  TransferMode next_mode_ = TransferMode::kIdle;
  TransferFile next_file_;
  TransferSettings next_settings_;

  std::atomic<bool> transfer_running_{false};
  std::atomic<bool> cancel_requested_{false};
  std::atomic<int> receive_chunk_{64};
  std::atomic<int> input_queue_{16384};
  std::thread transfer_thread_;
  std::thread reader_thread_;
};

}  // namespace comtera
