#pragma once
// PortWrite and PortRead: the terminal's access to the parallel port's
// registers, by one of two paths chosen at start-up. The register path
// writes and reads the registers as plain port I/O and never reports; the
// driver path goes through the port driver's requests and shows "ERROR
// opening device." when there is no driver and "ERROR: DeviceIoControl
// returns." when a request fails.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "comtera/sys_state.h"
#include "platform/parallel/parallel_port.h"

namespace platform::ui {
class MessageService;
}

namespace comtera {

enum class LptPath { kDriver, kRegisters };

inline constexpr char kNoDeviceText[] = "ERROR opening device.";
inline constexpr char kRequestFailedText[] = "ERROR: DeviceIoControl returns.";

class LptAccess {
 public:
  // `port` may be null: no driver.
  LptAccess(platform::parallel::ParallelPort* port, LptPath path, platform::ui::MessageService& messages);

  LptPath Path() const { return path_; }
  bool HasDevice() const { return port_ != nullptr; }
  // Why there is no device, for the History ("no parallel-port driver" and
  // what the open said, when known).
  void SetNoDeviceReason(std::string reason) { no_device_reason_ = std::move(reason); }
  const std::string& NoDeviceReason() const { return no_device_reason_; }
  platform::parallel::ParallelPort* Device() { return port_; }
  // The registers follow the LPT address setting.
  void SetPorts(const LptPorts& ports);
  const LptPorts& Ports() const { return ports_; }

  // The value written, or 0 after a failure (reported when `report`).
  int PortWrite(std::uint16_t port, std::uint8_t value, bool report = true);
  // The register's value, or 0 after a failure. `failed` says which.
  std::uint32_t PortRead(std::uint16_t port, bool report = true, bool* failed = nullptr);
  // The driver's block request; false when it failed (nothing shown).
  bool SendBlock(std::span<const std::uint8_t> block);

  // Shows one of the two texts in an OK box with the program's title.
  void Report(const char* text);
  // True while a box of this access is open (a timer tick then reads nothing).
  bool BoxOpen() const { return box_open_; }

 private:
  platform::parallel::ParallelPort* port_;
  LptPath path_;
  platform::ui::MessageService& messages_;
  LptPorts ports_;
  std::string no_device_reason_ = "no parallel-port driver";
  bool box_open_ = false;
};

}  // namespace comtera
