/*
 * Gives blocking reads, writes and pauses with time-outs over a non-blocking tty descriptor. Open
 * saves the line's settings, Configure replaces them and Close puts the saved ones back. Read and
 * Write move bytes directly and wait in WaitReady when there is nothing to do, against deadlines
 * in steady-clock microseconds where a negative value means no limit. Interrupt ends those waits
 * through a flag and an eventfd, and stays in force until ClearInterrupt. A hang-up or failed
 * transfer sets line_lost_, which holds until the port is closed or opened again.
 */
#include "platform/timed_serial_port.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/com_port_path.h"
#include "tty_line.h"

namespace platform {
namespace {

// The steady clock does not jump when the system time is set, so a deadline keeps its length.
std::int64_t SteadyUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A limit in ms from now, or -1 for none.
std::int64_t DeadlineAfter(std::uint64_t ms) {
  return SteadyUs() + static_cast<std::int64_t>(ms) * 1000;
}

// A negative value means no limit and loses to a real one: (-1, 500) gives 500, (300, 500) gives
// 300, and two negatives stay unlimited.
std::int64_t Earlier(std::int64_t a, std::int64_t b) {
  if (a < 0) return b;
  if (b < 0) return a;
  return std::min(a, b);
}

void SetModemLine(int fd, int line, bool raised) {
  // A pseudo-terminal has no modem lines; that is not an error here.
  [[maybe_unused]] const int r = ::ioctl(fd, raised ? TIOCMBIS : TIOCMBIC, &line);
}

}  // namespace

TimedSerialPort::TimedSerialPort() : wake_fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

TimedSerialPort::~TimedSerialPort() {
  Close();
  if (wake_fd_ >= 0) ::close(wake_fd_);
}

SerialError TimedSerialPort::Open(int port) {
  if (IsOpen()) return {serial_error::kPortInUse, ComPortLinkName(port) + " is open already"};
  open_errno_ = 0;
  int fd = -1;
  std::string path;
  // A port that was a simulator's stays on its entry while the simulator is
  // away: the ttyS of the same number is another device.
  const std::string device =
      port == entry_port_ && !entry_path_.empty() ? entry_path_ : ComPortDevicePath(port);
  SerialError error = detail::OpenComDeviceAt(port, device, &fd, &path);
  if (error.failed()) {
    // The failed open leaves its reason in errno, which is copied before another call can change
    // it.
    open_errno_ = errno;
    return error;
  }
  saved_ = std::make_unique<termios>();
  // Without readable settings there is nothing to restore, and the null pointer makes Close skip
  // that step.
  if (tcgetattr(fd, saved_.get()) != 0) saved_.reset();
  fd_ = fd;
  device_path_ = path;
  port_number_ = port;
  const bool on_entry = path == ComPortEntryPath(port);
  // Close leaves these two alone, so opening the same port again tries the same entry; opening a
  // port by another path clears them.
  entry_port_ = on_entry ? port : 0;
  entry_path_ = on_entry ? path : std::string();
  line_lost_ = false;
  return {};
}

void TimedSerialPort::Close() {
  if (fd_ < 0) return;
  // Restoring needs the descriptor, so it comes before the close.
  if (saved_) tcsetattr(fd_, TCSANOW, saved_.get());
  saved_.reset();
  ::close(fd_);  // also releases the lock
  fd_ = -1;
  device_path_.clear();
  line_lost_ = false;
}

SerialError TimedSerialPort::Configure(const SerialSettings& settings, const LineControl& control) {
  if (!IsOpen()) return {serial_error::kPortNotOpen, "the port is not open"};
  std::string why = detail::ConfigureTtyLine(fd_, settings);
  // ConfigureTtyLine turns hardware flow control off, so CTS flow has to be added in a second pass
  // after it.
  if (why.empty() && control.cts_output_flow) {
    termios tio{};
    if (tcgetattr(fd_, &tio) != 0) {
      why = std::strerror(errno);
    } else {
      tio.c_cflag |= CRTSCTS;
      if (tcsetattr(fd_, TCSANOW, &tio) != 0) why = std::strerror(errno);
    }
  }
  if (!why.empty())
    return {serial_error::kInvalidSettings,
            "Port settings " + settings.ToString() + " cannot be set on " + device_path_ + ": " + why};
  SetModemLine(fd_, TIOCM_DTR, control.dtr != DtrControl::kDisable);
  SetModemLine(fd_, TIOCM_RTS, control.rts != RtsControl::kDisable);
  // Stored only when the line took the settings; after a failure the former values remain.
  settings_ = settings;
  control_ = control;
  return {};
}

std::size_t TimedSerialPort::BytesWaiting() const {
  int n = 0;
  if (fd_ < 0 || ::ioctl(fd_, FIONREAD, &n) != 0) return 0;
  return static_cast<std::size_t>(std::max(n, 0));
}

// True means the descriptor is worth a read or write, which includes an error or hang-up, since
// the transfer itself then finds the cause. False means interrupted, out of time or a failed poll.
// The time left is worked out anew on each pass, so signals do not lengthen the wait.
bool TimedSerialPort::WaitReady(short events, std::int64_t deadline_us) {
  for (;;) {
    if (interrupted_.load()) return false;
    int timeout_ms = -1;
    if (deadline_us >= 0) {
      const std::int64_t left = deadline_us - SteadyUs();
      if (left <= 0) return false;
      // Rounded up so that the last fraction of a millisecond does not become a busy loop of zero
      // time-outs: 1500 us left gives 2 ms. The upper bound keeps the value within an int, and the
      // loop waits again if time remains.
      timeout_ms = static_cast<int>(std::min<std::int64_t>((left + 999) / 1000, 1 << 30));
    }
    pollfd fds[2] = {{fd_, events, 0}, {wake_fd_, POLLIN, 0}};
    const int r = ::poll(fds, fd_ >= 0 ? 2 : 1, timeout_ms);
    if (r < 0 && errno != EINTR) return false;
    if (r > 0 && fd_ >= 0 && (fds[0].revents & (events | POLLERR | POLLHUP))) return true;
    if (fd_ < 0 && r > 0) return false;
  }
}

std::size_t TimedSerialPort::Read(void* buffer, std::size_t size) {
  // A result of 0 can mean a time-out, an interrupt or a lost line; the caller tells them apart by
  // the port's state.
  if (fd_ < 0 || size == 0 || interrupted_.load()) return 0;
  auto* out = static_cast<char*>(buffer);
  const ComTimeouts t = timeouts_;
  // The cap stands in only where the time-outs set no total; a cap of 0 leaves the wait unlimited.
  const std::int64_t cap = unlimited_cap_ms_ ? DeadlineAfter(unlimited_cap_ms_) : -1;

  // Reads until the buffer is full or the tty has no more, without waiting, and returns the new
  // total including the bytes passed in.
  auto take_waiting = [&](std::size_t got) {
    while (got < size) {
      const ssize_t n = ::read(fd_, out + got, size - got);
      if (n > 0) {
        got += static_cast<std::size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      // End of file, or an error such as EIO once the peer of a
      // pseudo-terminal went away: the line is lost.
      if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) MarkLost(n < 0 ? errno : 0);
      break;
    }
    return got;
  };

  // This combination asks for no waiting: the read returns what has already arrived, even if that
  // is nothing.
  if (t.read_interval == kNoLimit && t.read_total_multiplier == 0 && t.read_total_constant == 0)
    return line_lost_ ? 0 : take_waiting(0);
  // This one waits for the first bytes only. With a constant of 200, waiting data returns at once;
  // otherwise the read ends when something arrives or after 200 ms.
  if (t.read_interval == kNoLimit && t.read_total_multiplier == kNoLimit &&
      t.read_total_constant != 0 && t.read_total_constant != kNoLimit) {
    const std::int64_t deadline = DeadlineAfter(t.read_total_constant);
    if (!line_lost_) {
      if (const std::size_t got = take_waiting(0); got > 0) return got;
      if (!line_lost_ && WaitReady(POLLIN, deadline)) {
        if (const std::size_t got = take_waiting(0); got > 0) return got;
      }
    }
    if (line_lost_) WaitOut(deadline);
    return 0;
  }

  const bool has_total = t.read_total_multiplier != 0 || t.read_total_constant != 0;
  // One deadline for the whole read: multiplier 2, constant 50 and size 10 give 70 ms. The product
  // is taken in 64 bits so large values do not wrap.
  const std::int64_t total =
      has_total ? DeadlineAfter(std::uint64_t{t.read_total_multiplier} * size + t.read_total_constant)
                : -1;
  std::size_t got = 0;
  while (got < size && !line_lost_) {
    std::int64_t deadline = has_total ? total : cap;
    // The interval counts only after the first byte and restarts with each batch. With a total of
    // 70 ms and an interval of 10, bytes arriving at 5 ms move the deadline to 15 ms.
    if (got > 0 && t.read_interval != 0) deadline = Earlier(deadline, DeadlineAfter(t.read_interval));
    if (!WaitReady(POLLIN, deadline)) break;
    const std::size_t before = got;
    got = take_waiting(got);
    // Ready but nothing to read: the line hung up (marked so above).
    if (got == before && !line_lost_) MarkLost(0);
  }
  // A hung-up line is ready at once, every time: a caller reading in a loop
  // would spin. Such a read lasts as long as the time-outs let it wait.
  if (line_lost_ && got == 0) WaitOut(has_total ? total : cap);
  return got;
}

WriteResult TimedSerialPort::Write(const void* data, std::size_t size) {
  WriteResult result;
  if (fd_ < 0) return result;
  const auto* in = static_cast<const char*>(data);
  const ComTimeouts t = timeouts_;
  const bool has_total = t.write_total_multiplier != 0 || t.write_total_constant != 0;
  // Set once for the whole write, so partial progress does not extend it.
  const std::int64_t deadline =
      has_total
          ? DeadlineAfter(std::uint64_t{t.write_total_multiplier} * size + t.write_total_constant)
          : (unlimited_cap_ms_ ? DeadlineAfter(unlimited_cap_ms_) : -1);
  while (result.written < size) {
    if (interrupted_.load()) break;
    const ssize_t n = ::write(fd_, in + result.written, size - result.written);
    if (n > 0) {
      result.written += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // The output queue is full. Giving up here keeps the count of bytes already taken, which
      // Send puts in its message.
      if (!WaitReady(POLLOUT, deadline)) break;
      continue;
    }
    MarkLost(n < 0 ? errno : 0);  // the line is gone
    break;
  }
  result.complete = result.written == size;
  return result;
}

PeerResult TimedSerialPort::Send(const void* data, std::size_t size) {
  const auto lost = [this] {
    return PeerResult{PeerOutcome::kLineLost, ComPortLinkName(PortNumber()) + ": the line has hung up", {}};
  };
  if (!IsOpen()) return {PeerOutcome::kWriteFailed, "the port is not open", {}};
  if (LineLost()) return lost();
  const WriteResult w = Write(data, size);
  // A complete write counts as done even if an interrupt came in meanwhile; only a short one is
  // then explained, with a lost line ahead of an interrupt.
  if (w.complete) return {};
  if (LineLost()) return lost();
  if (Interrupted()) return {PeerOutcome::kAbandoned, "the write was interrupted", {}};
  return {PeerOutcome::kWriteFailed,
          std::to_string(w.written) + " of " + std::to_string(size) +
              " bytes taken within the write time-out",
          {}};
}

void TimedSerialPort::MarkLost(int error_number) {
  // The reason is stored before the flag, so a thread that sees the line lost also finds why.
  loss_errno_.store(detail::LineLossErrno(fd_, error_number));
  line_lost_.store(true);
}

std::string TimedSerialPort::LineLossReason() const { return detail::LineLossText(loss_errno_.load()); }

void TimedSerialPort::Interrupt() {
  // The flag goes up before the wake-up, because a woken wait looks at the flag to decide whether
  // to end.
  interrupted_.store(true);
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = ::write(wake_fd_, &one, sizeof one);
}

void TimedSerialPort::ClearInterrupt() {
  std::uint64_t count = 0;
  // Reading resets the eventfd's count to 0; otherwise later polls would return at once. It is
  // non-blocking, so this does not hang when no interrupt is pending.
  [[maybe_unused]] const ssize_t n = ::read(wake_fd_, &count, sizeof count);
  interrupted_.store(false);
}

// Polls the eventfd alone, since a hung-up tty would end each poll immediately. A negative
// deadline lasts until Interrupt.
void TimedSerialPort::WaitOut(std::int64_t deadline_us) {
  while (!interrupted_.load()) {
    int timeout_ms = -1;
    if (deadline_us >= 0) {
      const std::int64_t left = deadline_us - SteadyUs();
      if (left <= 0) return;
      timeout_ms = static_cast<int>(std::min<std::int64_t>((left + 999) / 1000, 1 << 30));
    }
    pollfd fd{wake_fd_, POLLIN, 0};
    ::poll(&fd, 1, timeout_ms);
  }
}

// Returns false when interrupted, and works on a closed port because it does not touch the tty.
bool TimedSerialPort::Pause(std::uint32_t ms) {
  WaitOut(DeadlineAfter(ms));
  return !interrupted_.load();
}

}  // namespace platform
