/*
 * Sends an optional carriage return and then "ID" to the drive, and tells from the reply which
 * firmware answers.
 */
#include "drivara2_host/firmware_probe.h"

#include "drivara2_host/drivara2_host.h"

namespace drivara2 {

FirmwareProbe ProbeFirmware(DriveLink& link, const FirmwareProbeSteps& steps) {
  if (steps.wake_with_cr) {
    platform::PeerResult woken = link.Exchange("\r", 5);
    if (!Answered(woken)) return {Firmware::kNone, std::move(woken)};
    if (steps.after_wake) steps.after_wake();
  }
  platform::PeerResult id = link.Exchange("ID\r", steps.id_seconds);
  if (!Answered(id)) return {Firmware::kNone, std::move(id)};
  // Just the exact refusal "ID?" marks the main program; any other answer counts as the monitor.
  const Firmware firmware = id.reply == "ID?\r\n" ? Firmware::kMainProgram : Firmware::kMonitor;
  return {firmware, std::move(id)};
}

}  // namespace drivara2
