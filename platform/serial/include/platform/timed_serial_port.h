#pragma once
// A COM port for worker threads: blocking reads and writes bounded by
// time-outs in the manner of the Windows communication time-outs, on the same
// COM k rule, exclusive lock and line set-up as the event-loop port.
//
// Read time-outs (milliseconds):
//  - interval kNoLimit, multiplier and constant 0: return at once with what
//    is waiting;
//  - interval and multiplier kNoLimit, constant between: what is waiting, or
//    wait up to the constant for the first byte and return with it;
//  - otherwise: the read ends when the buffer is full, when `interval` passes
//    between two bytes (0: no interval limit; measured from the first byte),
//    or when multiplier x bytes asked + constant has passed since it began
//    (both 0: no total limit).
// A wait the time-outs leave without limit is cut at the unlimited-wait cap
// when one is set. Writes end after write multiplier x bytes + constant
// (both 0: no limit) with what was taken: a short count.
//
// Interrupt() (any thread) ends a read, write or pause in progress and makes
// later ones return at once until ClearInterrupt().
//
// A line that hung up (the peer went away) reads nothing more until the port
// is closed and opened again; a read on it waits out its time-outs all the
// same, so that a caller reading in a loop costs no more than those waits.
// Like the event-loop port, a port opened on a simulator's entry keeps to
// that entry while the simulator is away.
//
// The calls are virtual so that tests can put a fake line in its place
// (FakeTimedSerialPort).
//
// Kept, not applied on Linux: DSR output flow and sensitivity, the handshake
// and toggle modes of DTR and RTS (the lines are raised), and the queue sizes.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/peer_outcome.h"
#include "platform/serial_port.h"
#include "platform/serial_settings.h"

struct termios;

namespace platform {

inline constexpr std::uint32_t kNoLimit = 0xFFFFFFFF;

struct ComTimeouts {
  std::uint32_t read_interval = 0;
  std::uint32_t read_total_multiplier = 0;
  std::uint32_t read_total_constant = 0;
  std::uint32_t write_total_multiplier = 0;
  std::uint32_t write_total_constant = 0;
  friend bool operator==(const ComTimeouts&, const ComTimeouts&) = default;
};

enum class DtrControl { kDisable = 0, kEnable = 1, kHandshake = 2 };
enum class RtsControl { kDisable = 0, kEnable = 1, kHandshake = 2, kToggle = 3 };

struct LineControl {
  bool cts_output_flow = false;
  bool dsr_output_flow = false;
  bool dsr_sensitivity = false;
  DtrControl dtr = DtrControl::kEnable;
  RtsControl rts = RtsControl::kEnable;
  friend bool operator==(const LineControl&, const LineControl&) = default;
};

struct WriteResult {
  std::size_t written = 0;
  bool complete = false;  // all bytes taken before the time-out
};

class TimedSerialPort {
 public:
  TimedSerialPort();
  virtual ~TimedSerialPort();
  TimedSerialPort(const TimedSerialPort&) = delete;
  TimedSerialPort& operator=(const TimedSerialPort&) = delete;

  // Opens COM k (8002: no such port, 8005: in use); OpenErrno() is the
  // system's error number of a failed open. The line keeps its settings
  // until Configure.
  virtual SerialError Open(int port);
  int OpenErrno() const { return open_errno_; }
  // Puts back the line state found at Open, then closes.
  virtual void Close();
  virtual bool IsOpen() const { return fd_ >= 0; }
  const std::string& DevicePath() const { return device_path_; }
  // The number of the port open now or last opened (0: none yet).
  int PortNumber() const { return port_number_; }
  // The open line hung up or failed: nothing more passes until it is closed
  // and opened again.
  virtual bool LineLost() const { return IsOpen() && line_lost_.load(); }
  // Why the line was lost ("the peer hung up", "the line failed: ..."),
  // asked only while LineLost().
  virtual std::string LineLossReason() const;

  virtual SerialError Configure(const SerialSettings& settings, const LineControl& control);
  const SerialSettings& Settings() const { return settings_; }
  const LineControl& Control() const { return control_; }

  void SetQueueSizes(std::size_t input, std::size_t output) {
    input_queue_ = input;
    output_queue_ = output;
  }
  std::size_t InputQueueSize() const { return input_queue_; }
  std::size_t OutputQueueSize() const { return output_queue_; }

  void SetTimeouts(const ComTimeouts& timeouts) { timeouts_ = timeouts; }
  const ComTimeouts& Timeouts() const { return timeouts_; }
  // 0: waits without limit stay so (only Interrupt ends them).
  void SetUnlimitedWaitCap(std::uint32_t ms) { unlimited_cap_ms_ = ms; }

  // Bytes read (0 on time-out, interrupt, error or a closed port).
  virtual std::size_t Read(void* buffer, std::size_t size);
  virtual WriteResult Write(const void* data, std::size_t size);
  virtual std::size_t BytesWaiting() const;
  // A checked write: kDone; kLineLost when the line has hung up; kAbandoned
  // when interrupted; kWriteFailed with the reason otherwise (a port not
  // open, or bytes not taken within the write time-out).
  PeerResult Send(const void* data, std::size_t size);
  PeerResult Send(std::string_view bytes) { return Send(bytes.data(), bytes.size()); }

  virtual void Interrupt();
  virtual void ClearInterrupt();
  virtual bool Interrupted() const { return interrupted_.load(); }
  // Sleeps, ended early by Interrupt; false when interrupted.
  virtual bool Pause(std::uint32_t ms);

 protected:
  void SetSettingsApplied(const SerialSettings& settings, const LineControl& control) {
    settings_ = settings;
    control_ = control;
  }
  void SetPortNumberOpened(int port) { port_number_ = port; }

 private:
  // Sleeps until the deadline (-1: none) or the interrupt.
  void WaitOut(std::int64_t deadline_us);
  // Waits for the descriptor (events) or the interrupt until the deadline
  // (-1: none); true when the descriptor is ready.
  bool WaitReady(short events, std::int64_t deadline_us);
  // The line is gone: a read or write ended with `error_number` (0: end of file).
  void MarkLost(int error_number);

  int fd_ = -1;
  int wake_fd_ = -1;  // eventfd that Interrupt signals
  std::atomic<bool> interrupted_{false};
  std::atomic<bool> line_lost_{false};
  std::atomic<int> loss_errno_{0};  // the cause of line_lost_ (0: a hang-up)
  int open_errno_ = 0;
  int port_number_ = 0;
  std::string device_path_;
  // The simulator's entry this port was last opened on, kept across a close.
  int entry_port_ = 0;
  std::string entry_path_;
  std::unique_ptr<termios> saved_;  // the line as Open found it
  SerialSettings settings_;
  LineControl control_;
  ComTimeouts timeouts_;
  std::uint32_t unlimited_cap_ms_ = 0;
  std::size_t input_queue_ = 4096;
  std::size_t output_queue_ = 2048;
};

}  // namespace platform
