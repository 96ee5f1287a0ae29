#pragma once
// The parallel port through the Linux ppdev driver (/dev/parportN), claimed
// for the life of the object. Data, status and control are reached through
// the driver's own requests; the kernel lets the control register take only
// its four output lines (bits 0-3), so other control bits are dropped.
#include <memory>
#include <string>

#include "platform/parallel/parallel_port.h"

namespace platform::parallel {

class PpdevParallelPort final : public ParallelPort {
 public:
  // Opens and claims the device; nothing when it cannot (`error` says why).
  static std::unique_ptr<PpdevParallelPort> Open(const std::string& device, std::string* error);
  ~PpdevParallelPort() override;

  void SetBase(std::uint16_t base) override { base_ = base; }
  bool SendBlock(std::span<const std::uint8_t> block) override;
  bool WriteRegister(std::uint16_t address, std::uint8_t value) override;
  std::optional<std::uint32_t> ReadRegister(std::uint16_t address) override;

 private:
  explicit PpdevParallelPort(int fd) : fd_(fd) {}
  bool WriteData(std::uint8_t value);

  int fd_ = -1;
  std::uint16_t base_ = 0x378;
};

}  // namespace platform::parallel
