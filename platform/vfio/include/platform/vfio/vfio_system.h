#pragma once
// The system calls through which the VFIO backend reaches the kernel. Tests
// put an in-process stand-in behind them; everything else uses SystemCalls().
// Each returns what its system call returns: -1 (MAP_FAILED for Map) with
// errno set on failure.
#include <poll.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform::vfio {

class VfioSystem {
 public:
  virtual ~VfioSystem() = default;

  virtual int Open(const std::string& path, int flags) = 0;
  virtual int Close(int fd) = 0;
  // The argument is a value or a pointer, as the request defines it.
  virtual int Ioctl(int fd, unsigned long request, std::uintptr_t argument) = 0;
  virtual ssize_t PRead(int fd, void* buffer, std::size_t bytes, off_t offset) = 0;
  virtual ssize_t PWrite(int fd, const void* buffer, std::size_t bytes, off_t offset) = 0;
  virtual void* Map(std::size_t bytes, int protection, int fd, off_t offset) = 0;
  virtual int Unmap(void* address, std::size_t bytes) = 0;
  // A non-blocking, close-on-exec event counter starting at 0.
  virtual int EventFd() = 0;
  virtual int Poll(pollfd* fds, nfds_t count, int timeout_ms) = 0;
  virtual ssize_t Read(int fd, void* buffer, std::size_t bytes) = 0;
  virtual ssize_t Write(int fd, const void* buffer, std::size_t bytes) = 0;
};

// The real system calls.
std::shared_ptr<VfioSystem> SystemCalls();

}  // namespace platform::vfio
