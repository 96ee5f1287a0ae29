#pragma once
// A simulated drive wired to an in-memory serial port on a virtual clock.
// Virtual time moves only while a tick source made here is running, the host
// has no input left to handle and has had one more pass of its event loop to
// look at what the last input brought; it then jumps to the next due event (a
// tick, a procedure's end, a delayed reply). A wait of 3600 ticks against a
// mute drive, or a homing of 600 s, so takes milliseconds, and a reply can
// never be overtaken by a tick it did not really race with.
#include <cstdint>
#include <memory>
#include <vector>

#include "kerv_sim/drive_engine.h"
#include "platform/fake_serial_port.h"
#include "platform/tick_source.h"

class QTimer;

namespace kerv_sim {

class LockstepDriveLink {
 public:
  explicit LockstepDriveLink(DriveConfig config = {});
  ~LockstepDriveLink();
  LockstepDriveLink(const LockstepDriveLink&) = delete;
  LockstepDriveLink& operator=(const LockstepDriveLink&) = delete;

  platform::FakeSerialPort& Port() { return port_; }
  DriveEngine& Engine() { return engine_; }
  std::uint64_t NowMs() const { return now_ms_; }

  // A tick source on the virtual clock (first tick one interval after Start).
  // It reports to this link as long as it lives, so it must not outlive it.
  std::unique_ptr<platform::TickSource> MakeTickSource(std::uint32_t interval_ms = 1000);

 private:
  class VirtualTicks;
  void Flush();
  void Step();
  void UpdateDriver();

  platform::FakeSerialPort port_;
  DriveEngine engine_;
  std::uint64_t now_ms_ = 0;
  std::uint64_t notifications_seen_ = 0;
  std::vector<VirtualTicks*> sources_;
  std::unique_ptr<QTimer> driver_;
};

}  // namespace kerv_sim
