#pragma once
// An in-memory serial port for tests: bytes written go to a hook and a log,
// bytes injected arrive as received input with the same notification
// behaviour as a real port.
#include <functional>
#include <set>
#include <string>

#include "platform/serial_port.h"

namespace platform {

class FakeSerialPort final : public SerialPort {
 public:
  FakeSerialPort();
  ~FakeSerialPort() override;

  // Which port numbers exist, and which are held by another program.
  void SetExistingPorts(std::set<int> ports) { existing_ = std::move(ports); }
  void SetPortsInUse(std::set<int> ports) { in_use_ = std::move(ports); }

  // Bytes arriving from the peer; ignored while the port is closed.
  void InjectInput(std::string_view bytes);

  // Everything written since the last TakeWritten().
  std::string TakeWritten();
  const std::string& Written() const { return written_; }
  std::function<void(std::string_view)> on_output;

 protected:
  SerialError OpenDevice(int port, const SerialSettings& settings) override;
  void CloseDevice() override {}
  SerialError ApplySettings(const SerialSettings&) override { return {}; }
  SerialError WriteDevice(std::string_view bytes) override;

 private:
  std::set<int> existing_{1, 2};
  std::set<int> in_use_;
  std::string written_;
};

}  // namespace platform
