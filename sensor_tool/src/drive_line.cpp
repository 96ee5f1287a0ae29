#include "halvesto/drive_line.h"

namespace halvesto {

using platform::PeerOutcome;
using platform::PeerResult;

DriveLine::DriveLine(platform::SerialPort& port)
    : port_(port), rule_(platform::LostLineAccessOf(port), nullptr) {}

std::string DriveLine::Name() const { return "COM" + std::to_string(port_.PortNumber()); }

PeerResult DriveLine::Recover() {
  const PeerResult ready = rule_.BeforeUse();
  if (ready.ok() || rule_.Pending()) return ready;
  // Never opened (or closed by a failed start): one more try, so the button
  // pressed again after the cable is fixed works.
  if (const platform::SerialError error = port_.Open(); error.failed())
    return {PeerOutcome::kLineLost, error.description, {}};
  return {};
}

PeerResult DriveLine::Send(std::string_view bytes) {
  // A line that hung up since the last look (or is still away) takes nothing.
  if (rule_.Notice()) return {PeerOutcome::kLineLost, "the line has hung up", {}};
  const PeerResult sent = port_.Send(bytes);
  if (sent.outcome == PeerOutcome::kLineLost) rule_.Notice();
  return sent;
}

}  // namespace halvesto
