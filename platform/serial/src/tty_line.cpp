#include "tty_line.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "line_speed.h"
#include "platform/com_port_path.h"

namespace platform::detail {
namespace {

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

// Unix98 pseudo-terminal slaves: majors 136 to 143.
bool IsPseudoTerminal(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
  const unsigned int m = major(st.st_rdev);
  return m >= 136 && m <= 143;
}

void SetRawAndUnpaced(termios& tio) {
  cfmakeraw(&tio);
  tio.c_cflag |= CLOCAL | CREAD;
  tio.c_cflag &= ~CRTSCTS;
  tio.c_iflag &= ~(IXON | IXOFF | IXANY);
  // With O_NONBLOCK, VMIN 1 makes an empty read report EAGAIN, so that a read
  // of 0 bytes can only mean the line hung up.
  tio.c_cc[VMIN] = 1;
  tio.c_cc[VTIME] = 0;
}

// What a pseudo-terminal cannot refuse: raw mode, with the speed and framing
// it already holds. It has no line, so they change nothing on it.
std::string RawModeOnly(int fd) {
  termios tio{};
  if (tcgetattr(fd, &tio) != 0) return std::strerror(errno);
  SetRawAndUnpaced(tio);
  if (tcsetattr(fd, TCSANOW, &tio) != 0) return std::strerror(errno);
  return {};
}

}  // namespace

SerialError OpenComDevice(int port, int* fd_out, std::string* path_out) {
  return OpenComDeviceAt(port, ComPortDevicePath(port), fd_out, path_out);
}

SerialError OpenComDeviceAt(int port, const std::string& path, int* fd_out, std::string* path_out) {
  const std::string name = ComPortLinkName(port);
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    SerialError error;
    if (err == EBUSY) {
      error = {serial_error::kPortInUse, name + " (" + path + ") is in use"};
    } else {
      // Only a missing device is a missing port; any other refusal (access,
      // a full descriptor table) keeps its own reason.
      const bool missing = err == ENOENT || err == ENODEV || err == ENXIO || err == EIO || err == ENOTDIR;
      error = {missing ? serial_error::kNoSuchPort : serial_error::kCannotSetUp,
               name + " (" + path + ") cannot be opened: " + std::strerror(err)};
    }
    errno = err;
    return error;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd);
    errno = err;
    if (err == EWOULDBLOCK)
      return {serial_error::kPortInUse, name + " (" + path + ") is in use by another program"};
    return {serial_error::kCannotSetUp,
            name + " (" + path + ") cannot be locked: " + std::strerror(err)};
  }
  if (!isatty(fd)) {
    ::close(fd);
    errno = ENOTTY;
    return {serial_error::kNoSuchPort, name + " (" + path + ") is not a serial device"};
  }
  *fd_out = fd;
  *path_out = path;
  return {};
}

std::string ConfigureTtyLine(int fd, const SerialSettings& s) {
  termios tio{};
  if (tcgetattr(fd, &tio) != 0) return std::strerror(errno);
  SetRawAndUnpaced(tio);
  tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
  tio.c_cflag |= DataBitsFlag(s.data_bits);
  switch (s.parity) {
    case 'e': tio.c_cflag |= PARENB; break;
    case 'o': tio.c_cflag |= PARENB | PARODD; break;
    case 'm': tio.c_cflag |= PARENB | CMSPAR | PARODD; break;
    case 's': tio.c_cflag |= PARENB | CMSPAR; break;
    default: break;
  }
  if (s.stop_bits == StopBits::kTwo) tio.c_cflag |= CSTOPB;
  const speed_t standard = StandardSpeed(s.baud);
  if (standard != B0) cfsetspeed(&tio, standard);
  std::string why;
  if (tcsetattr(fd, TCSANOW, &tio) != 0)
    why = std::strerror(errno);
  else if (standard == B0)
    why = SetLineSpeed(fd, s.baud);
  // Some kernels refuse parity on a pseudo-terminal that had it set before
  // it was closed; the settings stay the port's, the terminal stays raw.
  if (!why.empty() && IsPseudoTerminal(fd)) return RawModeOnly(fd);
  return why;
}

int LineLossErrno(int fd, int error_number) {
  if (error_number == 0) return 0;
  pollfd p{fd, 0, 0};
  if (::poll(&p, 1, 0) == 1 && (p.revents & POLLHUP)) return 0;
  return error_number;
}

std::string LineLossText(int loss_errno) {
  if (loss_errno == 0) return "the peer hung up";
  return std::string("the line failed: ") + std::strerror(loss_errno);
}

}  // namespace platform::detail
