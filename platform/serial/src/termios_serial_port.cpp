#include "platform/termios_serial_port.h"

#include <unistd.h>

#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cstring>

#include "platform/com_port_path.h"
#include "tty_line.h"

namespace platform {
namespace {

// Input taken from the device but not yet read by the program. Beyond this the
// port stops reading, so the kernel and the peer hold the rest back instead of
// the program's memory growing without bound.
constexpr std::size_t kInputQueueLimit = 1 << 20;

}  // namespace

TermiosSerialPort::TermiosSerialPort() : receive_hold_(std::make_unique<QTimer>()) {
  receive_hold_->setSingleShot(true);
  receive_hold_->setTimerType(Qt::PreciseTimer);
  QObject::connect(receive_hold_.get(), &QTimer::timeout, EventContext(), [this] { HoldEnded(); });
}

TermiosSerialPort::~TermiosSerialPort() { Close(); }

SerialError TermiosSerialPort::OpenDevice(int port, const SerialSettings& settings) {
  int fd = -1;
  std::string path;
  // A port that was a simulator's stays on its entry while the simulator is
  // away (it takes the entry with it when it quits): the ttyS of the same
  // number is another device, and the simulator publishes there again.
  const std::string device =
      port == entry_port_ && !entry_path_.empty() ? entry_path_ : ComPortDevicePath(port);
  if (const SerialError opened = detail::OpenComDeviceAt(port, device, &fd, &path); opened.failed())
    return opened;
  const std::string why = detail::ConfigureTtyLine(fd, settings);
  if (!why.empty()) {
    ::close(fd);
    return {serial_error::kCannotSetUp, ComPortLinkName(port) + " (" + path + ") cannot be set up: " + why};
  }
  fd_ = fd;
  device_path_ = path;
  const bool on_entry = path == ComPortEntryPath(port);
  entry_port_ = on_entry ? port : 0;
  entry_path_ = on_entry ? path : std::string();
  device_gone_ = false;
  output_.clear();
  // Owned here alone (no Qt parent): CloseDevice ends them before the descriptor.
  read_watch_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
  QObject::connect(read_watch_.get(), &QSocketNotifier::activated, EventContext(),
                   [this] { ReadWatchFired(); });
  write_watch_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Write);
  write_watch_->setEnabled(false);
  QObject::connect(write_watch_.get(), &QSocketNotifier::activated, EventContext(),
                   [this] { FlushOutput(); });
  return {};
}

void TermiosSerialPort::CloseDevice() {
  receive_hold_->stop();
  read_watch_.reset();
  write_watch_.reset();
  if (fd_ >= 0) ::close(fd_);  // also releases the lock
  fd_ = -1;
  device_path_.clear();
  output_.clear();
}

SerialError TermiosSerialPort::ApplySettings(const SerialSettings& settings) {
  const std::string why = detail::ConfigureTtyLine(fd_, settings);
  if (!why.empty()) {
    detail::ConfigureTtyLine(fd_, LineSettings());  // put the previous settings back on the line
    return {serial_error::kInvalidSettings,
            "Port settings " + settings.ToString() + " cannot be set on " + device_path_ + ": " +
                why};
  }
  return {};
}

SerialError TermiosSerialPort::WriteDevice(std::string_view bytes) {
  if (device_gone_) return {serial_error::kCannotSetUp, device_path_ + ": the line has hung up"};
  output_.append(bytes);
  FlushOutput();
  return {};
}

void TermiosSerialPort::FlushOutput() {
  while (!output_.empty() && fd_ >= 0) {
    const ssize_t n = ::write(fd_, output_.data(), output_.size());
    if (n > 0) {
      output_.erase(0, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    output_.clear();  // the line is gone (peer closed); nothing will take these bytes
    MarkGone(n < 0 ? errno : 0);
    UpdateReadWatch();
    break;
  }
  if (write_watch_) write_watch_->setEnabled(!output_.empty());
}

void TermiosSerialPort::PullFromDevice() {
  if (fd_ < 0 || device_gone_) return;
  char buf[4096];
  while (QueuedBytes() < kInputQueueLimit) {
    const ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n > 0) {
      Deliver(std::string_view(buf, static_cast<std::size_t>(n)));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    // End of file or an error such as EIO after the peer of a pseudo-terminal
    // went away: stop watching, or the notifier would fire without end.
    MarkGone(n < 0 ? errno : 0);
    break;
  }
  UpdateReadWatch();
}

void TermiosSerialPort::ReadWatchFired() {
  const std::size_t before = QueuedBytes();
  PullFromDevice();
  // Input after a quiet spell is notified at once; what follows it waits for
  // the hold's end, all of it in one pass.
  if (ReceiveBatching().count() > 0 && QueuedBytes() > before && !device_gone_) {
    receive_hold_->start(ReceiveBatching());
    UpdateReadWatch();
  }
}

void TermiosSerialPort::HoldEnded() {
  const std::size_t before = QueuedBytes();
  PullFromDevice();
  // More came during the hold: hold again. Quiet: watch the device again.
  if (ReceiveBatching().count() > 0 && QueuedBytes() > before && !device_gone_)
    receive_hold_->start(ReceiveBatching());
  UpdateReadWatch();
}

void TermiosSerialPort::InputQueueShrank() { UpdateReadWatch(); }

void TermiosSerialPort::MarkGone(int error_number) {
  device_gone_ = true;
  loss_reason_ = detail::LineLossText(detail::LineLossErrno(fd_, error_number));
}

void TermiosSerialPort::UpdateReadWatch() {
  if (read_watch_)
    read_watch_->setEnabled(!device_gone_ && QueuedBytes() < kInputQueueLimit && !receive_hold_->isActive());
}

}  // namespace platform
