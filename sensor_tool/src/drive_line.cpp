#include "halvesto/drive_line.h"

namespace halvesto {

using platform::PeerOutcome;
using platform::PeerResult;

std::string DriveLine::Name() const { return "COM" + std::to_string(port_.PortNumber()); }

PeerResult DriveLine::Lost(std::string reason) {
  // Closed at once, so nothing more is queued for a line that takes nothing;
  // the next command opens it again.
  port_.Close();
  reopen_pending_ = true;
  return {PeerOutcome::kLineLost, std::move(reason), {}};
}

PeerResult DriveLine::Recover() {
  if (port_.IsOpen() && !port_.LineLost()) return {};
  if (port_.IsOpen()) Lost(Name() + ": the line has hung up");
  if (const platform::SerialError error = port_.Open(); error.failed())
    return {PeerOutcome::kLineLost, error.description, {}};
  reopen_pending_ = false;
  return {};
}

PeerResult DriveLine::Send(std::string_view bytes) {
  if (!port_.IsOpen()) return {PeerOutcome::kLineLost, Name() + " is not open", {}};
  if (port_.LineLost()) return Lost(Name() + ": the line has hung up");
  const platform::SerialError error = port_.Write(bytes);
  // A line that hangs up while the bytes go out has taken them nowhere.
  if (port_.LineLost()) return Lost(error.failed() ? error.description : Name() + ": the line has hung up");
  if (error.failed()) return {PeerOutcome::kWriteFailed, error.description, {}};
  return {};
}

}  // namespace halvesto
