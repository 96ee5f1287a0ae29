#pragma once
// The one rule every program follows for a line that hung up or failed (the
// peer went away): the loss is noticed, the port closed and the loss reported
// once; before the next exchange, keystroke or transfer the port is opened
// again (one open of a non-blocking device: bounded), and a failure to open
// it is reported once until it opens. A port opened on a simulator's entry
// opens that entry again (see com_port_path.h), so the peer coming back is
// found there.
//
// The rule is not thread-safe: it belongs to whoever holds the port (the
// window thread of an event-loop program; the holder of the port lock of a
// threaded one).
#include <functional>
#include <string>

#include "platform/peer_outcome.h"
#include "platform/serial_port.h"

namespace platform {

class TimedSerialPort;

// What the rule needs of a port.
struct LostLineAccess {
  std::function<bool()> is_open;
  std::function<bool()> line_lost;
  std::function<std::string()> loss_reason;  // asked while line_lost()
  std::function<void()> close;
  std::function<SerialError()> open;  // opens and sets the line up
};

// The event-loop port, opened again with its own number and settings.
LostLineAccess LostLineAccessOf(SerialPort& port);
// The timed port; `open` opens and sets it up (the program's own open).
LostLineAccess LostLineAccessOf(TimedSerialPort& port, std::function<SerialError()> open);

class LostLineRule {
 public:
  using Report = std::function<void(const std::string& text)>;

  // `report` receives each text once (the History, a log, a message).
  LostLineRule(LostLineAccess port, Report report);

  // Looks at the line: a lost one is closed and its loss reported with the
  // port's reason (once per loss). True while a loss waits to be mended.
  bool Notice();
  // Before the next use: a line that was lost is opened again. kDone when the
  // port is open and its line up; kLineLost with the reason when it could not
  // be opened again (reported once, until an open succeeds). A port the
  // program closed itself (never lost) is left alone: kWriteFailed "the port
  // is not open".
  PeerResult BeforeUse();
  // A loss was noticed and not mended yet.
  bool Pending() const { return pending_; }
  // The program opened the port itself (a settings change): a loss noticed
  // before is mended without a word.
  void PortReopened();

  // The texts reported.
  static std::string LostText(const std::string& reason);
  static std::string ReopenFailedText(const std::string& reason);
  static std::string ReopenedText();

 private:
  LostLineAccess port_;
  Report report_;
  bool pending_ = false;
  bool open_failure_reported_ = false;
};

}  // namespace platform
