#pragma once
// Test support: the simulated drive on a pseudo-terminal, opened by the host
// by its COM number with the host's default settings, and a drive link on it
// whose command timer ticks every `tick_ms` instead of every second.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "drive_link/drive_link.h"
#include "kerv_sim/drive_engine.h"
#include "kerv_sim/pty_transport.h"
#include "platform/termios_serial_port.h"
#include "platform/testing/com_dir.h"
#include "platform/testing/qt_app.h"

namespace drivara2::testing {

class DriveOnPty {
 public:
  explicit DriveOnPty(kerv_sim::DriveConfig config = {}, int tick_ms = 50)
      : engine((platform::testing::EnsureQtApplication(), std::move(config))), transport(engine) {
    port.SetPortNumber(transport.port());
    port.SetSettings("9600,o,8,2");
    open_error = port.Open();
    link = std::make_unique<DriveLink>(port, std::make_unique<platform::QtTickSource>(tick_ms));
  }

  platform::testing::TempComDir dir;
  kerv_sim::DriveEngine engine;
  kerv_sim::PtyDriveTransport transport;
  platform::TermiosSerialPort port;
  platform::SerialError open_error;
  std::unique_ptr<DriveLink> link;
};

// Waits until `done` holds, bounded by the command timer as every wait of
// the host is: true when `done` came first.
inline bool WaitUntil(DriveLink& link, const std::function<bool()>& done, std::int16_t seconds) {
  if (link.ExchangeRunning()) return false;
  link.Wait(done, Seconds(seconds), SlotPolicy::kTake);
  return done();
}

// Waits for a flag the receive handler sets.
inline bool WaitForFlag(DriveLink& link, const std::int16_t& flag, std::int16_t seconds) {
  return WaitUntil(link, [&] { return flag != kFalse; }, seconds);
}

// The parameter load's bulk read: one query per keyword, each answer
// gathered prompt and all, the receive mode kept at 9 between queries.
inline std::int16_t BulkRead(DriveLink& link, const std::vector<std::string>& keywords,
                             std::int16_t seconds = 10) {
  if (link.ExchangeRunning()) return -1;  // exchanges never nest
  link.BulkReplyText.clear();
  link.DiscardStaleInput();
  link.SetReceiveMode(receive_mode::kBulkRead);
  link.MSComm1().SetReceiveThreshold(1);
  for (std::size_t i = 0; i < keywords.size(); ++i) {
    link.BulkReplyComplete = kFalse;
    link.MSComm1().Write(keywords[i] + "\r");
    if (link.Wait([&] { return link.BulkReplyComplete != kFalse; }, Seconds(seconds), SlotPolicy::kTake) != platform::PeerOutcome::kDone) {
      link.EnableCommandTimer(false);
      link.ReturnToIdle();
      return -1;
    }
    if (i + 1 == keywords.size()) link.ReturnToIdle();
  }
  link.EnableCommandTimer(false);
  return 0;
}

}  // namespace drivara2::testing
