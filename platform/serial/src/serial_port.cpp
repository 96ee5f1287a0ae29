/*
 * Holds what serial ports share: number, settings, open state, a receive queue and per-character
 * notifications. A device class supplies the hooks and passes received bytes to Deliver, which
 * queues them and, while the threshold is 1, adds one credit per byte. Credits are notifications
 * still owed; a queued Qt call to RaiseNotification spends them by calling the handler, which may
 * take the bytes through Input. Credits are cut back to the queue length, so no call is made for
 * characters already read.
 */
#include "platform/serial_port.h"

#include <QMetaObject>
#include <QObject>
#include <algorithm>

namespace platform {

// Target of the queued notification calls; destroying it drops those still posted, so none runs on
// a destroyed port.
SerialPort::SerialPort() : context_(std::make_unique<QObject>()) {}

SerialPort::~SerialPort() = default;

SerialError SerialPort::SetPortNumber(int port) {
  if (open_) return {serial_error::kPortInUse, "Port already open"};
  if (port < 1 || port > 255) return {serial_error::kNoSuchPort, "Invalid port number"};
  port_ = port;
  return {};
}

SerialError SerialPort::SetSettings(std::string_view settings) {
  std::string why;
  const auto parsed = ParseSerialSettings(settings, &why);
  if (!parsed) return {serial_error::kInvalidSettings, why};
  if (open_) {
    // The device must accept the settings before they are stored, so a refusal leaves settings_ as
    // it was.
    SerialError e = ApplySettings(*parsed);
    if (e.failed()) return e;
  }
  settings_ = *parsed;
  return {};
}

SerialError SerialPort::Open() {
  if (open_) return {serial_error::kPortInUse, "Port already open"};
  SerialError e = OpenDevice(port_, settings_);
  if (e.failed()) return e;
  open_ = true;
  queue_.clear();
  queue_head_ = 0;
  credits_ = 0;
  return {};
}

void SerialPort::Close() {
  if (!open_) return;
  CloseDevice();
  open_ = false;
  queue_.clear();
  queue_head_ = 0;
  credits_ = 0;
}

void SerialPort::SetReceiveThreshold(int threshold) {
  const int old = threshold_;
  // Any positive threshold acts as 1: the handler is called per character, not per group.
  threshold_ = threshold > 0 ? 1 : 0;
  if (threshold_ == 0) {
    credits_ = 0;
  } else if (old == 0) {
    if (open_) PullFromDevice();
    // Turning notifications on owes one for each character already waiting. This assigns instead
    // of adding, because the pull above may already have credited some of them.
    credits_ = QueuedBytes();
    ScheduleNotification();
  }
}

SerialError SerialPort::Write(std::string_view bytes) {
  if (!open_) return {serial_error::kPortNotOpen, "Operation valid only when the port is open"};
  return WriteDevice(bytes);
}

PeerResult SerialPort::Send(std::string_view bytes) {
  if (open_ && LineLost()) return {PeerOutcome::kLineLost, "the line has hung up", {}};
  const SerialError e = Write(bytes);
  // Asked again because the write itself may be what discovers the loss.
  if (open_ && LineLost()) return {PeerOutcome::kLineLost, "the line has hung up", {}};
  if (e.failed()) return {PeerOutcome::kWriteFailed, e.description, {}};
  return {};
}

std::string SerialPort::Input() {
  if (!open_) return {};
  PullFromDevice();
  const std::size_t available = QueuedBytes();
  const std::size_t n =
      input_length_ == 0 ? available : std::min<std::size_t>(available, input_length_);
  std::string out = queue_.substr(queue_head_, n);
  queue_head_ += n;
  if (queue_head_ == queue_.size()) {
    queue_.clear();
    queue_head_ = 0;
  } else if (queue_head_ > 65536 && queue_head_ * 2 > queue_.size()) {
    queue_.erase(0, queue_head_);
    queue_head_ = 0;
  }
  TrimCreditsToQueue();
  // Lets a device that stopped reading at a full queue start again.
  if (n > 0) InputQueueShrank();
  return out;
}

int SerialPort::BytesWaiting() {
  if (!open_) return 0;
  PullFromDevice();
  return static_cast<int>(std::min<std::size_t>(QueuedBytes(), 0x7fffffff));
}

bool SerialPort::NotificationPending() const {
  return open_ && threshold_ > 0 && credits_ > 0 && QueuedBytes() > 0;
}

void SerialPort::Deliver(std::string_view bytes) {
  if (bytes.empty()) return;
  queue_.append(bytes);
  if (threshold_ > 0) {
    credits_ += bytes.size();
    ScheduleNotification();
  }
}

void SerialPort::TrimCreditsToQueue() { credits_ = std::min(credits_, QueuedBytes()); }

void SerialPort::ScheduleNotification() {
  // At most one call is posted at a time. It is queued, so the handler does not run inside Deliver
  // or the code that called it.
  if (notification_posted_ || !NotificationPending()) return;
  notification_posted_ = true;
  QMetaObject::invokeMethod(context_.get(), [this] { RaiseNotification(); }, Qt::QueuedConnection);
}

void SerialPort::RaiseNotification() {
  notification_posted_ = false;
  TrimCreditsToQueue();
  if (!NotificationPending()) return;
  if (in_handler_) {  // the handler is pumping events; notify again once it has returned
    ScheduleNotification();
    return;
  }
  // One event hands over what was waiting when it ran: one handler call per
  // character, each only while the threshold is still 1 and a character still
  // waits (a handler may lower the threshold or take the input itself).
  // Characters that arrive meanwhile get an event of their own, so a peer
  // that never stops sending cannot keep other events from running.
  for (std::size_t batch = credits_; batch > 0 && NotificationPending(); --batch) {
    --credits_;
    ++notifications_raised_;
    if (handler_) {
      in_handler_ = true;
      handler_(kCommEventReceive);
      in_handler_ = false;
    }
    TrimCreditsToQueue();
  }
  ScheduleNotification();
}

}  // namespace platform
