#pragma once
// The tool's line to the drive: every write checked, and a line that hung up
// (the drive's end went away) closed and opened once more before the next
// command (the platform's lost-line rule), so a drive that comes back is
// reached without a restart. Opening is one attempt that never waits.
#include <string>
#include <string_view>

#include "platform/lost_line.h"
#include "platform/peer_outcome.h"
#include "platform/serial_port.h"

namespace halvesto {

class DriveLine {
 public:
  explicit DriveLine(platform::SerialPort& port);

  // Makes the line usable for a command: a lost line is opened again, and a
  // closed port (one that did not open at start) opened. kDone when usable,
  // else kLineLost with why. The tool says what failed itself.
  platform::PeerResult Recover();
  // One write: kDone, kWriteFailed (the port refused the bytes or is not
  // open) or kLineLost (the line hung up; the next Recover opens it again).
  platform::PeerResult Send(std::string_view bytes);

  // The line was lost and has not been opened again since.
  bool ReopenPending() const { return rule_.Pending(); }
  // "COM1"
  std::string Name() const;

 private:
  platform::SerialPort& port_;
  platform::LostLineRule rule_;
};

}  // namespace halvesto
