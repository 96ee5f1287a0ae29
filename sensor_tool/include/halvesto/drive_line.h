#pragma once
// The tool's line to the drive: every write checked, and a line that hung up
// (the drive's end went away) closed and opened once more before the next
// command, so a drive that comes back is reached without a restart. Opening
// is one attempt that never waits.
#include <string>
#include <string_view>

#include "platform/peer_outcome.h"
#include "platform/serial_port.h"

namespace halvesto {

class DriveLine {
 public:
  explicit DriveLine(platform::SerialPort& port) : port_(port) {}

  // Makes the line usable for a command: a hung-up line is closed and opened
  // again, a closed port opened. kDone when usable, else kLineLost with why.
  platform::PeerResult Recover();
  // One write: kDone, kWriteFailed (the port refused the bytes) or kLineLost
  // (the line hung up or the port is not open). A lost line is opened again
  // by the next Recover.
  platform::PeerResult Send(std::string_view bytes);

  // The line was lost and has not been opened again since.
  bool ReopenPending() const { return reopen_pending_; }
  // "COM1"
  std::string Name() const;

 private:
  platform::PeerResult Lost(std::string reason);

  platform::SerialPort& port_;
  bool reopen_pending_ = false;
};

}  // namespace halvesto
