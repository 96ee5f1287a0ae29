#pragma once
// The serial port on a Linux tty device (a UART or a pseudo-terminal). Raw
// mode, non-blocking I/O watched by the Qt event loop, and an exclusive
// advisory lock on the device so that a second opener, root included, gets
// "in use" instead of sharing the line. A port opened on a simulator's entry
// (see com_port_path.h) opens that entry again as long as its number stays,
// even while the simulator is away and its entry gone.
#include <memory>
#include <string>

#include "platform/serial_port.h"

class QSocketNotifier;
class QTimer;

namespace platform {

class TermiosSerialPort final : public SerialPort {
 public:
  TermiosSerialPort();
  ~TermiosSerialPort() override;

  // The device the port has open (empty while closed).
  const std::string& DevicePath() const { return device_path_; }
  bool LineLost() const override { return fd_ >= 0 && device_gone_; }
  std::string LineLossReason() const override { return loss_reason_; }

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
  // The read watch fired, or a receive hold ended: takes what the device has
  // and, with batching on, holds the watch off while input keeps coming.
  void ReadWatchFired();
  void HoldEnded();
  // The line is gone: a read or write ended with `error_number` (0: end of file).
  void MarkGone(int error_number);

  int fd_ = -1;
  std::string device_path_;
  // The simulator's entry this port was last opened on, kept across a close.
  int entry_port_ = 0;
  std::string entry_path_;
  std::string output_;  // bytes the device did not take yet
  bool device_gone_ = false;
  std::string loss_reason_;
  std::unique_ptr<QSocketNotifier> read_watch_;
  std::unique_ptr<QSocketNotifier> write_watch_;
  std::unique_ptr<QTimer> receive_hold_;  // running: the read watch is held off
};

}  // namespace platform
