#pragma once
// An in-memory serial port for tests: bytes written go to a hook and a log,
// bytes injected arrive as received input with the same notification
// behaviour as a real port. It can refuse writes and hang up, so that tests
// reach the paths a failing line takes.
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

  // Bytes arriving from the peer; ignored while the port is closed or its
  // line is lost.
  void InjectInput(std::string_view bytes);

  // Writes fail with `reason` (nothing is logged) until FailWrites("").
  void FailWrites(std::string reason) { write_failure_ = std::move(reason); }
  // The peer goes away: the open line is lost (writes fail, input stops)
  // until the port is closed and opened again; opens fail as for a missing
  // port until PeerBack().
  void HangUp();
  // The open line fails with `reason` (a device error): lost as after a
  // hang-up until the port is closed and opened again; opens still succeed.
  void FailLine(std::string reason);
  // The peer is back: opens succeed again.
  void PeerBack() { peer_away_ = false; }
  bool LineLost() const override { return IsOpen() && line_lost_; }
  std::string LineLossReason() const override { return loss_reason_; }
  int Opens() const { return opens_; }

  // Everything written since the last TakeWritten().
  std::string TakeWritten();
  const std::string& Written() const { return written_; }
  std::function<void(std::string_view)> on_output;

 protected:
  SerialError OpenDevice(int port, const SerialSettings& settings) override;
  void CloseDevice() override { line_lost_ = false; }
  SerialError ApplySettings(const SerialSettings&) override { return {}; }
  SerialError WriteDevice(std::string_view bytes) override;

 private:
  std::set<int> existing_{1, 2};
  std::set<int> in_use_;
  std::string written_;
  std::string write_failure_;
  bool line_lost_ = false;
  std::string loss_reason_;
  bool peer_away_ = false;
  int opens_ = 0;
};

}  // namespace platform
