#include "platform/fake_serial_port.h"

#include "platform/com_port_path.h"

namespace platform {

FakeSerialPort::FakeSerialPort() = default;
FakeSerialPort::~FakeSerialPort() { Close(); }

void FakeSerialPort::InjectInput(std::string_view bytes) {
  if (IsOpen()) Deliver(bytes);
}

std::string FakeSerialPort::TakeWritten() {
  std::string out;
  out.swap(written_);
  return out;
}

SerialError FakeSerialPort::OpenDevice(int port, const SerialSettings&) {
  if (!existing_.count(port))
    return {serial_error::kNoSuchPort, ComPortLinkName(port) + " does not exist"};
  if (in_use_.count(port))
    return {serial_error::kPortInUse, ComPortLinkName(port) + " is in use by another program"};
  return {};
}

SerialError FakeSerialPort::WriteDevice(std::string_view bytes) {
  written_.append(bytes);
  if (on_output) on_output(bytes);
  return {};
}

}  // namespace platform
