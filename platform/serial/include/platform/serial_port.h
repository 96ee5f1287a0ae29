#pragma once
// A serial port as the programs of this package use it: a port number, a
// settings string, open and close, output, one-character input, the count of
// bytes waiting, and a receive notification raised through the Qt event loop.
//
// Receive notifications: while the receive threshold is 1 the port raises one
// notification (one handler call) per received byte, in order of arrival;
// bytes that were already waiting when the threshold went from 0 to 1 are
// notified first. The bytes waiting when the port's queued event runs are
// notified in that one event, one handler call each; before each call the
// port checks again that the threshold is still 1 and a byte still waits, so
// a handler that sets the threshold to 0 (or reads every waiting byte itself)
// ends the series, and bytes not handed over stay in the port. Bytes that
// arrive during the series get an event of their own, so timers and other
// events run between the batches of a long burst. A notification is raised
// only while at least one byte is waiting, and never while the handler is
// still running (a handler that pumps events does not re-enter itself). With
// the threshold at 0 no notification is raised and input stays queued.
//
// Receive batching (off unless the owner sets a hold): input that comes after
// a quiet spell is taken and notified at once; while more keeps coming, the
// port takes it from the device once a hold, as a UART's receive FIFO does,
// so a steady stream wakes the program once a hold rather than once a
// character. Every byte is still notified, in order; Input() and
// BytesWaiting() read the device at once, hold or not.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/peer_outcome.h"
#include "platform/serial_settings.h"

class QObject;

namespace platform {

enum class InputMode { kText = 0, kBinary = 1 };

// The event code of a receive notification (characters received).
inline constexpr int kCommEventReceive = 2;

namespace serial_error {
inline constexpr int kInvalidSettings = 380;
inline constexpr int kNoSuchPort = 8002;    // the port does not exist
inline constexpr int kPortInUse = 8005;     // already open here or held by another program
inline constexpr int kCannotSetUp = 8015;   // the port exists but refused to open or to be set up
inline constexpr int kPortNotOpen = 8018;   // operation needs an open port
}  // namespace serial_error

struct SerialError {
  int code = 0;  // 0: no error
  std::string description;
  bool failed() const { return code != 0; }
};

class SerialPort {
 public:
  using ReceiveHandler = std::function<void(int comm_event)>;

  virtual ~SerialPort();
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // Port numbers start at 1; the number cannot change while the port is open.
  SerialError SetPortNumber(int port);
  int PortNumber() const { return port_; }

  // A refused string keeps the previous settings. While open, the new
  // settings go to the line at once.
  SerialError SetSettings(std::string_view settings);
  std::string Settings() const { return settings_.ToString(); }
  const SerialSettings& LineSettings() const { return settings_; }

  SerialError Open();
  void Close();
  bool IsOpen() const { return open_; }
  // The open device reported a hang-up or an error (the peer went away):
  // nothing more will pass until the port is closed and opened again.
  virtual bool LineLost() const { return false; }
  // Why the line was lost ("the peer hung up", "the line failed: ..."),
  // asked only while LineLost().
  virtual std::string LineLossReason() const { return "the line failed"; }

  void SetReceiveThreshold(int threshold);  // 0 or 1; any positive value acts as 1
  int ReceiveThreshold() const { return threshold_; }

  // Text and binary input deliver the same bytes; the mode is kept for the
  // callers that switch it around binary blocks.
  void SetInputMode(InputMode mode) { input_mode_ = mode; }
  InputMode GetInputMode() const { return input_mode_; }

  // Bytes taken by one Input() call; 0 takes everything waiting.
  void SetInputLength(int length) { input_length_ = length < 0 ? 0 : length; }
  int InputLength() const { return input_length_; }

  SerialError Write(std::string_view bytes);
  // A checked write: kDone, kWriteFailed with the port's reason (also a port
  // that is not open), or kLineLost when the line has hung up (before or
  // during the write).
  PeerResult Send(std::string_view bytes);
  std::string Input();
  int BytesWaiting();

  // Zero (the default): every arrival is taken from the device at once.
  void SetReceiveBatching(std::chrono::milliseconds hold) {
    batch_hold_ = hold < std::chrono::milliseconds(0) ? std::chrono::milliseconds(0) : hold;
  }
  std::chrono::milliseconds ReceiveBatching() const { return batch_hold_; }

  void SetReceiveHandler(ReceiveHandler handler) { handler_ = std::move(handler); }
  // A notification is due or queued: the owner of the port has input to handle.
  bool NotificationPending() const;
  // Notifications raised so far (a simulated clock waits for the owner to
  // have looked at what the last one brought).
  std::uint64_t NotificationsRaised() const { return notifications_raised_; }

 protected:
  SerialPort();

  virtual SerialError OpenDevice(int port, const SerialSettings& settings) = 0;
  virtual void CloseDevice() = 0;
  virtual SerialError ApplySettings(const SerialSettings& settings) = 0;  // only while open
  virtual SerialError WriteDevice(std::string_view bytes) = 0;
  // Moves what the device holds into the input queue (through Deliver).
  virtual void PullFromDevice() {}
  // The input queue shrank; a device that paused reading may resume.
  virtual void InputQueueShrank() {}

  // Appends received bytes to the input queue and raises notifications.
  void Deliver(std::string_view bytes);
  std::size_t QueuedBytes() const { return queue_.size() - queue_head_; }
  QObject* EventContext() const { return context_.get(); }

 private:
  void ScheduleNotification();
  void RaiseNotification();
  void TrimCreditsToQueue();

  std::unique_ptr<QObject> context_;
  ReceiveHandler handler_;
  int port_ = 1;
  SerialSettings settings_{9600, 'n', 8, StopBits::kOne};
  bool open_ = false;
  int threshold_ = 0;
  InputMode input_mode_ = InputMode::kText;
  int input_length_ = 0;
  std::chrono::milliseconds batch_hold_{0};

  std::string queue_;
  std::size_t queue_head_ = 0;
  std::size_t credits_ = 0;  // notifications owed for waiting bytes
  bool notification_posted_ = false;
  bool in_handler_ = false;
  std::uint64_t notifications_raised_ = 0;
};

}  // namespace platform
