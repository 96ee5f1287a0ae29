#include "platform/termios_serial_port.h"

#include <fcntl.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <cstring>

#include "line_speed.h"
#include "platform/com_port_path.h"

namespace platform {
namespace {

// Input taken from the device but not yet read by the program. Beyond this the
// port stops reading, so the kernel and the peer hold the rest back instead of
// the program's memory growing without bound.
constexpr std::size_t kInputQueueLimit = 1 << 20;

// The rates termios names; any other rate goes through the arbitrary-rate call.
speed_t StandardSpeed(int baud) {
  switch (baud) {
    case 50: return B50;
    case 75: return B75;
    case 110: return B110;
    case 134: return B134;
    case 150: return B150;
    case 200: return B200;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 1800: return B1800;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 500000: return B500000;
    case 576000: return B576000;
    case 921600: return B921600;
    case 1000000: return B1000000;
    case 1152000: return B1152000;
    case 1500000: return B1500000;
    case 2000000: return B2000000;
    case 2500000: return B2500000;
    case 3000000: return B3000000;
    case 3500000: return B3500000;
    case 4000000: return B4000000;
    default: return B0;
  }
}

tcflag_t DataBitsFlag(int bits) {
  switch (bits) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    default: return CS8;
  }
}

std::string ConfigureLine(int fd, const SerialSettings& s) {
  termios tio{};
  if (tcgetattr(fd, &tio) != 0) return std::strerror(errno);
  cfmakeraw(&tio);
  tio.c_cflag |= CLOCAL | CREAD;
  tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
  tio.c_cflag |= DataBitsFlag(s.data_bits);
  switch (s.parity) {
    case 'e': tio.c_cflag |= PARENB; break;
    case 'o': tio.c_cflag |= PARENB | PARODD; break;
    case 'm': tio.c_cflag |= PARENB | CMSPAR | PARODD; break;
    case 's': tio.c_cflag |= PARENB | CMSPAR; break;
    default: break;
  }
  if (s.stop_bits == StopBits::kTwo) tio.c_cflag |= CSTOPB;
  tio.c_iflag &= ~(IXON | IXOFF | IXANY);
  // With O_NONBLOCK, VMIN 1 makes an empty read report EAGAIN, so that a read
  // of 0 bytes can only mean the line hung up.
  tio.c_cc[VMIN] = 1;
  tio.c_cc[VTIME] = 0;
  const speed_t standard = StandardSpeed(s.baud);
  if (standard != B0) cfsetspeed(&tio, standard);
  if (tcsetattr(fd, TCSANOW, &tio) != 0) return std::strerror(errno);
  return standard != B0 ? std::string() : detail::SetLineSpeed(fd, s.baud);
}

}  // namespace

TermiosSerialPort::TermiosSerialPort() = default;

TermiosSerialPort::~TermiosSerialPort() { Close(); }

SerialError TermiosSerialPort::OpenDevice(int port, const SerialSettings& settings) {
  const std::string path = ComPortDevicePath(port);
  const std::string name = ComPortLinkName(port);
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    if (err == EBUSY) return {serial_error::kPortInUse, name + " (" + path + ") is in use"};
    return {serial_error::kNoSuchPort,
            name + " (" + path + ") cannot be opened: " + std::strerror(err)};
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK)
      return {serial_error::kPortInUse, name + " (" + path + ") is in use by another program"};
    return {serial_error::kNoSuchPort,
            name + " (" + path + ") cannot be locked: " + std::strerror(err)};
  }
  if (!isatty(fd)) {
    ::close(fd);
    return {serial_error::kNoSuchPort, name + " (" + path + ") is not a serial device"};
  }
  const std::string why = ConfigureLine(fd, settings);
  if (!why.empty()) {
    ::close(fd);
    return {serial_error::kNoSuchPort, name + " (" + path + ") cannot be set up: " + why};
  }
  fd_ = fd;
  device_path_ = path;
  device_gone_ = false;
  output_.clear();
  // Owned here alone (no Qt parent): CloseDevice ends them before the descriptor.
  read_watch_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
  QObject::connect(read_watch_.get(), &QSocketNotifier::activated, EventContext(),
                   [this] { PullFromDevice(); });
  write_watch_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Write);
  write_watch_->setEnabled(false);
  QObject::connect(write_watch_.get(), &QSocketNotifier::activated, EventContext(),
                   [this] { FlushOutput(); });
  return {};
}

void TermiosSerialPort::CloseDevice() {
  read_watch_.reset();
  write_watch_.reset();
  if (fd_ >= 0) ::close(fd_);  // also releases the lock
  fd_ = -1;
  device_path_.clear();
  output_.clear();
}

SerialError TermiosSerialPort::ApplySettings(const SerialSettings& settings) {
  const std::string why = ConfigureLine(fd_, settings);
  if (!why.empty()) {
    ConfigureLine(fd_, LineSettings());  // put the previous settings back on the line
    return {serial_error::kInvalidSettings,
            "Port settings " + settings.ToString() + " cannot be set on " + device_path_ + ": " +
                why};
  }
  return {};
}

SerialError TermiosSerialPort::WriteDevice(std::string_view bytes) {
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
    device_gone_ = true;
    break;
  }
  UpdateReadWatch();
}

void TermiosSerialPort::InputQueueShrank() { UpdateReadWatch(); }

void TermiosSerialPort::UpdateReadWatch() {
  if (read_watch_) read_watch_->setEnabled(!device_gone_ && QueuedBytes() < kInputQueueLimit);
}

}  // namespace platform
