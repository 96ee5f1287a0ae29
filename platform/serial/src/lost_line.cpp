/*
 * Applies one rule to a port whose line was lost: close it, report the loss once, and open it
 * again just before the next use. Notice detects the loss and sets pending_; BeforeUse calls it,
 * then tries to reopen and clears pending_ on success. The port is reached through callbacks, so
 * the same rule serves both port classes.
 */
#include "platform/lost_line.h"

#include "platform/timed_serial_port.h"

namespace platform {

// The callbacks hold a reference, so the port must outlive them.
LostLineAccess LostLineAccessOf(SerialPort& port) {
  return {[&port] { return port.IsOpen(); }, [&port] { return port.LineLost(); },
          [&port] { return port.LineLossReason(); }, [&port] { port.Close(); },
          [&port] { return port.Open(); }};
}

LostLineAccess LostLineAccessOf(TimedSerialPort& port, std::function<SerialError()> open) {
  return {[&port] { return port.IsOpen(); }, [&port] { return port.LineLost(); },
          [&port] { return port.LineLossReason(); }, [&port] { port.Close(); }, std::move(open)};
}

LostLineRule::LostLineRule(LostLineAccess port, Report report)
    : port_(std::move(port)), report_(std::move(report)) {}

std::string LostLineRule::LostText(const std::string& reason) {
  return "Line lost (" + reason + "): the port is opened again before its next use";
}

std::string LostLineRule::ReopenFailedText(const std::string& reason) {
  return "The port could not be opened again: " + reason;
}

std::string LostLineRule::ReopenedText() { return "The port was opened again"; }

bool LostLineRule::Notice() {
  if (port_.is_open() && port_.line_lost()) {
    const std::string reason = port_.loss_reason();  // asked while the line still counts as lost
    port_.close();
    if (!pending_ && report_) report_(LostText(reason));
    pending_ = true;
    open_failure_reported_ = false;
  }
  return pending_;
}

// Ends the pending state when the port was opened by other means; a port that is closed or lost
// again changes nothing.
void LostLineRule::PortReopened() {
  if (!port_.is_open() || port_.line_lost()) return;
  pending_ = false;
  open_failure_reported_ = false;
}

PeerResult LostLineRule::BeforeUse() {
  Notice();
  if (!pending_) {
    if (port_.is_open()) return {};
    return {PeerOutcome::kWriteFailed, "the port is not open", {}};
  }
  const SerialError opened = port_.open();
  if (opened.failed() || !port_.is_open()) {
    const std::string reason = opened.failed() ? opened.description : "the port did not open";
    // Further failed attempts stay quiet until a successful reopening or a new loss resets the
    // flag.
    if (!open_failure_reported_ && report_) report_(ReopenFailedText(reason));
    open_failure_reported_ = true;
    return {PeerOutcome::kLineLost, reason, {}};
  }
  pending_ = false;
  open_failure_reported_ = false;
  if (report_) report_(ReopenedText());
  return {};
}

}  // namespace platform
