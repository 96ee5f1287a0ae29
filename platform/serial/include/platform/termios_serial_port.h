#pragma once
// The serial port on a Linux tty device (a UART or a pseudo-terminal). Raw
// mode, non-blocking I/O watched by the Qt event loop, and an exclusive
// advisory lock on the device so that a second opener, root included, gets
// "in use" instead of sharing the line.
#include <memory>
#include <string>

#include "platform/serial_port.h"

class QSocketNotifier;

namespace platform {

class TermiosSerialPort final : public SerialPort {
 public:
  TermiosSerialPort();
  ~TermiosSerialPort() override;

  // The device the port has open (empty while closed).
  const std::string& DevicePath() const { return device_path_; }
  bool LineLost() const override { return fd_ >= 0 && device_gone_; }

 protected:
  SerialError OpenDevice(int port, const SerialSettings& settings) override;
  void CloseDevice() override;
  SerialError ApplySettings(const SerialSettings& settings) override;
  SerialError WriteDevice(std::string_view bytes) override;
  void PullFromDevice() override;
  void InputQueueShrank() override;

 private:
  void FlushOutput();
  void UpdateReadWatch();

  int fd_ = -1;
  std::string device_path_;
  std::string output_;  // bytes the device did not take yet
  bool device_gone_ = false;
  std::unique_ptr<QSocketNotifier> read_watch_;
  std::unique_ptr<QSocketNotifier> write_watch_;
};

}  // namespace platform
