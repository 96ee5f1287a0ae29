/*
 * Simulates a serial line in memory: injected bytes go into the base class's receive queue, and
 * written bytes collect until they are taken. Missing ports, ports in use, a lost line and a
 * failing write are plain state that the device hooks consult. Losing the line does not close the
 * port; the caller still has to do that.
 */
#include "platform/fake_serial_port.h"

#include "platform/com_port_path.h"

namespace platform {

FakeSerialPort::FakeSerialPort() = default;
FakeSerialPort::~FakeSerialPort() { Close(); }

void FakeSerialPort::InjectInput(std::string_view bytes) {
  if (IsOpen() && !line_lost_) Deliver(bytes);
}

void FakeSerialPort::HangUp() {
  // A closed port has no line to lose, but peer_away_ below still makes the next open fail.
  line_lost_ = IsOpen();
  loss_reason_ = "the peer hung up";
  peer_away_ = true;
}

void FakeSerialPort::FailLine(std::string reason) {
  line_lost_ = IsOpen();
  loss_reason_ = std::move(reason);
}

std::string FakeSerialPort::TakeWritten() {
  std::string out;
  out.swap(written_);
  return out;
}

SerialError FakeSerialPort::OpenDevice(int port, const SerialSettings&) {
  if (!existing_.count(port))
    return {serial_error::kNoSuchPort, ComPortLinkName(port) + " does not exist"};
  if (peer_away_)
    return {serial_error::kNoSuchPort, ComPortLinkName(port) + " does not exist (its peer is away)"};
  if (in_use_.count(port))
    return {serial_error::kPortInUse, ComPortLinkName(port) + " is in use by another program"};
  ++opens_;
  return {};
}

SerialError FakeSerialPort::WriteDevice(std::string_view bytes) {
  if (line_lost_) return {serial_error::kCannotSetUp, "the line has hung up"};
  if (!write_failure_.empty()) return {serial_error::kCannotSetUp, write_failure_};
  written_.append(bytes);
  if (on_output) on_output(bytes);
  return {};
}

}  // namespace platform
