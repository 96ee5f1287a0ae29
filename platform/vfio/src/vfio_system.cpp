/*
 * Passes each VfioSystem call straight to the matching Linux system call, so results and errno
 * reach the caller as the kernel left them. The class holds no state, and SystemCalls() shares one
 * instance of it, built on first use.
 */
#include "platform/vfio/vfio_system.h"

#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace platform::vfio {
namespace {

class RealSystem final : public VfioSystem {
 public:
  // O_CLOEXEC is added to the caller's flags, so the descriptor is not inherited by a program
  // started with exec.
  int Open(const std::string& path, int flags) override { return ::open(path.c_str(), flags | O_CLOEXEC); }
  int Close(int fd) override { return ::close(fd); }
  int Ioctl(int fd, unsigned long request, std::uintptr_t argument) override {
    return ::ioctl(fd, request, argument);
  }
  ssize_t PRead(int fd, void* buffer, std::size_t bytes, off_t offset) override {
    return ::pread(fd, buffer, bytes, offset);
  }
  ssize_t PWrite(int fd, const void* buffer, std::size_t bytes, off_t offset) override {
    return ::pwrite(fd, buffer, bytes, offset);
  }
  void* Map(std::size_t bytes, int protection, int fd, off_t offset) override {
    // MAP_SHARED lets stores reach the mapped object; a private mapping would keep them in copied
    // pages.
    return ::mmap(nullptr, bytes, protection, MAP_SHARED, fd, offset);
  }
  int Unmap(void* address, std::size_t bytes) override { return ::munmap(address, bytes); }
  // Non-blocking, so a read with no signal pending fails with EAGAIN instead of stalling.
  int EventFd() override { return ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }
  int Poll(pollfd* fds, nfds_t count, int timeout_ms) override { return ::poll(fds, count, timeout_ms); }
  ssize_t Read(int fd, void* buffer, std::size_t bytes) override { return ::read(fd, buffer, bytes); }
  ssize_t Write(int fd, const void* buffer, std::size_t bytes) override { return ::write(fd, buffer, bytes); }
};

}  // namespace

std::shared_ptr<VfioSystem> SystemCalls() {
  static const auto system = std::make_shared<RealSystem>();
  return system;
}

}  // namespace platform::vfio
