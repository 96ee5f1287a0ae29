#include "platform/testing/com_dir.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "platform/com_port_path.h"

namespace platform::testing {

TempComDir::TempComDir() {
  char pattern[] = "/tmp/mcp-com-XXXXXX";
  if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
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
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

PtyPair::PtyPair() {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
    throw std::runtime_error("cannot create a pseudo-terminal");
  char name[128];
  if (ptsname_r(master_, name, sizeof name) != 0) throw std::runtime_error("ptsname_r failed");
  slave_path_ = name;
  slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0) throw std::runtime_error("cannot open the pseudo-terminal slave");
  termios tio{};
  tcgetattr(slave_, &tio);
  cfmakeraw(&tio);
  tcsetattr(slave_, TCSANOW, &tio);
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyPair::~PtyPair() {
  if (!link_.empty()) ::unlink(link_.c_str());
  if (slave_ >= 0) ::close(slave_);
  if (master_ >= 0) ::close(master_);
}

void PtyPair::Publish(const std::string& dir, int port) {
  link_ = dir + "/" + ComPortLinkName(port);
  if (::symlink(slave_path_.c_str(), link_.c_str()) != 0)
    throw std::runtime_error("cannot publish " + link_);
}

void PtyPair::Send(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
    if (n > 0) done += static_cast<std::size_t>(n);
    else if (n < 0 && errno != EINTR && errno != EAGAIN) throw std::runtime_error("write failed");
  }
}

std::string PtyPair::Receive() {
  std::string out;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(master_, buf, sizeof buf);
    if (n > 0) out.append(buf, static_cast<std::size_t>(n));
    else if (n < 0 && errno == EINTR) continue;
    else break;
  }
  return out;
}

}  // namespace platform::testing
