#pragma once
// The settings forms' side of a port: the fields a settings text shows in
// the forms' lists, and a change of port number and settings applied as one,
// put back whole when any part is refused.
#include <string>
#include <string_view>

#include "platform/serial_port.h"
#include "platform/serial_settings.h"

namespace platform {

class TimedSerialPort;
struct LineControl;

// The fields of a settings text as the forms read it, by place: the speed
// from the front, the parity letter, the data bits and the stop bits by their
// place from the end ("9600,n,8,1.5": the stop bits take three places).
// A place outside the text gives an empty field; the stop bits of a text
// shorter than their places are the whole text.
struct SettingsTextFields {
  std::string speed;
  std::string parity;  // one letter as written
  std::string data_bits;
  std::string stop_bits;
  bool operator==(const SettingsTextFields&) const = default;
};
SettingsTextFields SplitSettingsText(std::string_view text);

// Applies a port number and a settings text to the event-loop port. An open
// port moves to the new number and stays open; a closed one stays closed,
// unless `open_closed_port` (then it is opened with them). On any refusal
// (a malformed text, a port that does not open, settings the line refuses)
// the previous number and settings are put back, the port is open again if it
// was, and the refusal is returned. When the previous port cannot be opened
// again either, it stays closed and the refusal's description says both, the
// roll-back's as RollBackFailedText on a line of its own.
SerialError SwitchPort(SerialPort& port, int port_number, std::string_view settings,
                       bool open_closed_port = false);

// The same for the timed port: closed, opened on `port_number` and set up
// with `settings` and `control`; on a refusal the previous port is opened and
// set up again as it was (if it was open) and the refusal returned, its
// description saying a failed roll-back as SwitchPort's does;
// *open_errno (when given) receives the system's error number of a refused
// open, 0 otherwise; *roll_back_failure (when given) the roll-back's own
// failure (RollBackFailedText), none when the previous port is back.
SerialError SwitchTimedPort(TimedSerialPort& port, int port_number, const SerialSettings& settings,
                            const LineControl& control, int* open_errno = nullptr,
                            SerialError* roll_back_failure = nullptr);

// The words for a previous port that could not be put back.
std::string RollBackFailedText(const std::string& reason);

}  // namespace platform
