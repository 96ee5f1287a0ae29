/*
 * Creates a pseudo-terminal pair for the lifetime of the object: a non-blocking master and a slave
 * in raw mode. The constructor does not throw on a system call's failure but leaves the reason in
 * error_. The slave stays open here too, so the master does not see a hang-up whenever another
 * program closes its own descriptor.
 */
#include "platform/pseudo_terminal.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

// Opens the slave of `master` in raw mode and makes the master non-blocking;
// returns the slave, or -1 with *error set.
int OpenRawSlave(int master, const std::string& path, std::string* error) {
  const int slave = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave < 0) {
    *error = "cannot open " + path + ": " + std::strerror(errno);
    return -1;
  }
  termios tio{};
  const bool got = tcgetattr(slave, &tio) == 0;
  // Raw mode turns off echo, line editing and newline translation, so bytes pass through
  // unchanged.
  if (got) cfmakeraw(&tio);
  if (!got || tcsetattr(slave, TCSANOW, &tio) != 0) {
    *error = "cannot set " + path + " to raw mode: " + std::strerror(errno);
  } else if (const int flags = fcntl(master, F_GETFL); flags < 0 || fcntl(master, F_SETFL, flags | O_NONBLOCK) != 0) {
    *error = std::string("cannot make the pseudo-terminal non-blocking: ") + std::strerror(errno);
  } else {
    return slave;
  }
  ::close(slave);
  return -1;
}

}  // namespace

PseudoTerminal::PseudoTerminal() {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  char name[128] = {};
  // The slave can be opened only after grantpt and unlockpt; the first failing call stops the
  // chain with its errno intact.
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0 ||
      ptsname_r(master_, name, sizeof name) != 0) {
    error_ = std::string("cannot create a pseudo-terminal: ") + std::strerror(errno);
    return;
  }
  slave_path_ = name;
  slave_ = OpenRawSlave(master_, slave_path_, &error_);
}

PseudoTerminal::~PseudoTerminal() {
  if (slave_ >= 0) ::close(slave_);
  if (master_ >= 0) ::close(master_);
}

}  // namespace platform
