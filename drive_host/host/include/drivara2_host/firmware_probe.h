#pragma once
// Which firmware answers on the line: the drive's main program refuses "ID"
// ("ID?"), its boot monitor answers it.
#include <cstdint>
#include <functional>

#include "drive_link/drive_link.h"
#include "platform/peer_outcome.h"

namespace drivara2 {

enum class Firmware {
  kNone,         // no answer: `result` says why
  kMainProgram,  // refused "ID"
  kMonitor,      // answered "ID"
};

struct FirmwareProbe {
  Firmware firmware = Firmware::kNone;
  platform::PeerResult result;  // of the exchange that ended the probe
};

struct FirmwareProbeSteps {
  bool wake_with_cr = true;       // a bare CR first (5 s), to find a prompt
  std::int16_t id_seconds = 10;   // the "ID" exchange's time-out
  std::function<void()> after_wake;  // between the CR and "ID" (a splash text)
};

FirmwareProbe ProbeFirmware(DriveLink& link, const FirmwareProbeSteps& steps);

}  // namespace drivara2
