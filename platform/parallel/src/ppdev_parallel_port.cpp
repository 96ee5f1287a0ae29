/*
 * Drives a parallel port through ppdev requests on one file descriptor. Open builds an object only
 * after the claim succeeds, so the other methods work on a claimed descriptor until the destructor
 * gives it up. SendBlock encodes a block and puts it on the data lines byte by byte through
 * WriteData, which also serves writes to the data register. Register access picks its request by
 * the offset from base_: 0 is data, 1 status, 2 control.
 */
#include "platform/parallel/ppdev_parallel_port.h"

#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/parallel/lpt_encoding.h"

namespace platform::parallel {
namespace {

// The control lines the kernel lets a program drive.
constexpr std::uint8_t kWritableControlBits = 0x0F;

}  // namespace

std::unique_ptr<PpdevParallelPort> PpdevParallelPort::Open(const std::string& device, std::string* error) {
  const int fd = ::open(device.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = device + ": " + std::strerror(errno);
    return nullptr;
  }
  if (::ioctl(fd, PPCLAIM) != 0) {
    // The message is built before the close, which could change errno.
    if (error) *error = device + ": cannot claim the port: " + std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<PpdevParallelPort>(new PpdevParallelPort(fd));
}

PpdevParallelPort::~PpdevParallelPort() {
  ::ioctl(fd_, PPRELEASE);
  ::close(fd_);
}

bool PpdevParallelPort::WriteData(std::uint8_t value) {
  unsigned char v = value;
  return ::ioctl(fd_, PPWDATA, &v) == 0;
}

bool PpdevParallelPort::SendBlock(std::span<const std::uint8_t> block) {
  if (block.empty() || block.size() > kMaxBlockBytes) return false;
  for (const std::uint8_t b : EncodeBlock(block))
    if (!WriteData(b)) return false;
  // Reached only when every encoded byte was written; a failed write returns without the idle
  // byte.
  return WriteData(kIdleByte);
}

bool PpdevParallelPort::WriteRegister(std::uint16_t address, std::uint8_t value) {
  if (address == base_) return WriteData(value);
  // The sum is an int and does not wrap at 16 bits, so a base of 0xFFFF matches no control
  // address.
  if (address == base_ + 2) {
    unsigned char v = value & kWritableControlBits;
    return ::ioctl(fd_, PPWCONTROL, &v) == 0;
  }
  return false;  // the status register and other addresses take no writes
}

std::optional<std::uint32_t> PpdevParallelPort::ReadRegister(std::uint16_t address) {
  unsigned char v = 0;
  int request = 0;
  if (address == base_) request = PPRDATA;
  else if (address == base_ + 1) request = PPRSTATUS;
  else if (address == base_ + 2) request = PPRCONTROL;
  else return std::nullopt;
  if (::ioctl(fd_, request, &v) != 0) return std::nullopt;
  return v;
}

}  // namespace platform::parallel
