#pragma once
// OpenComPort: the COM port of the settings, opened and set up for the
// workers, or the program's message when it cannot be opened.
#include <optional>
#include <string>

#include "comtera/sys_state.h"
#include "comtera/timings.h"
#include "platform/timed_serial_port.h"

namespace platform::ui {
class MessageService;
}

namespace comtera {

// Speeds of the baud index 0-10.
inline constexpr int kBaudTable[] = {110, 300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

// The port index k names COM k+1 (the dialog offers COM1-COM8).
int ComNumberOfIndex(int port_index);

platform::SerialSettings LineSettingsOf(const CSysState& s);
platform::LineControl LineControlOf(const CSysState& s);

// The failure text: "Ошибка - <errno> при открытии COMk - порта".
std::string PortOpenFailureText(int error_number, int com_number);

// Opens and sets up the port (line, flow control, the normal time-outs,
// queue sizes). On failure shows the message and leaves the port closed.
bool OpenComPort(platform::TimedSerialPort& port, const CSysState& settings, const Timings& timings,
                 platform::ui::MessageService& messages);
// The same without the message: the open's refusal (a lost line opened
// again says it through the History).
platform::SerialError OpenComPortQuietly(platform::TimedSerialPort& port, const CSysState& settings,
                                         const Timings& timings);

// Moves the port to the settings' port and line as one: on a refusal the
// port is put back as it was and the text to show is returned (the open
// failure text, or the line's refusal, and on a line of its own why the
// previous port could not be put back when it could not).
std::optional<std::string> SwitchComPort(platform::TimedSerialPort& port, const CSysState& settings,
                                         const Timings& timings);
// Copies the port and line fields (what SwitchComPort applies) from one
// settings document to another: a refused switch puts them back.
void CopyPortFields(const CSysState& from, CSysState& to);

}  // namespace comtera
