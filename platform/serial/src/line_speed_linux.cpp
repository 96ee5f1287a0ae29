/*
 * Sets a tty's speed by reading its attributes, replacing the rate code with BOTHER and storing
 * the plain number in both speed fields.
 */
#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstring>

#include "line_speed.h"

namespace platform::detail {

std::string SetLineSpeed(int fd, int baud) {
  struct termios2 tio {};
  if (ioctl(fd, TCGETS2, &tio) != 0) return std::strerror(errno);
  tio.c_cflag &= ~CBAUD;
  tio.c_cflag |= BOTHER;
  tio.c_ispeed = static_cast<speed_t>(baud);
  tio.c_ospeed = static_cast<speed_t>(baud);
  // The input rate has its own code in c_cflag, IBSHIFT bits higher, and needs BOTHER as well.
  tio.c_cflag &= ~(CBAUD << IBSHIFT);
  tio.c_cflag |= BOTHER << IBSHIFT;
  if (ioctl(fd, TCSETS2, &tio) != 0) return std::strerror(errno);
  return {};
}

}  // namespace platform::detail
