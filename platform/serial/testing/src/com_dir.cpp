/*
 * Points the COM link directory at a fresh temporary folder and publishes pseudo-terminals there
 * as symbolic links. The environment variable belongs to the whole process, so nested directories
 * must be destroyed in reverse order to restore it properly.
 */
#include "platform/testing/com_dir.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "platform/com_port_path.h"

namespace platform::testing {

TempComDir::TempComDir() {
  // mkdtemp writes the final name into this array, so it cannot be a string literal pointer.
  char pattern[] = "/tmp/mcp-com-XXXXXX";
  if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  // The flag tells an unset variable from an empty one, and the value is copied before setenv can
  // invalidate the pointer.
  if (const char* old = std::getenv(kComPortDirEnv)) {
    had_previous_ = true;
    previous_ = old;
  }
  setenv(kComPortDirEnv, path_.c_str(), 1);
}

TempComDir::~TempComDir() {
  if (had_previous_)
    setenv(kComPortDirEnv, previous_.c_str(), 1);
  else
    unsetenv(kComPortDirEnv);
  // The error_code form keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

PtyPair::PtyPair() {
  if (!pty_.ok()) throw std::runtime_error(pty_.error());
}

PtyPair::~PtyPair() {
  // Runs before pty_ is destroyed, so the name goes before the terminal does.
  if (!link_.empty()) ::unlink(link_.c_str());
}

void PtyPair::Publish(const std::string& dir, int port) {
  const std::string link = dir + "/" + ComPortLinkName(port);
  // A name already taken stays its owner's: only a link made here is removed.
  if (::symlink(slave_path().c_str(), link.c_str()) != 0) throw std::runtime_error("cannot publish " + link);
  link_ = link;
}

void PtyPair::Send(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(master(), bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EAGAIN) {
      pollfd room{master(), POLLOUT, 0};
      if (::poll(&room, 1, 5000) == 0) throw std::runtime_error("the pseudo-terminal takes no more bytes");
    } else if (n < 0 && errno != EINTR) {
      throw std::runtime_error("write failed");
    }
  }
}

// Anything but bytes or EINTR ends the loop, so the result may be empty and callers may need to
// ask again.
std::string PtyPair::Receive() {
  std::string out;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(master(), buf, sizeof buf);
    if (n > 0) out.append(buf, static_cast<std::size_t>(n));
    else if (n < 0 && errno == EINTR) continue;
    else break;
  }
  return out;
}

}  // namespace platform::testing
