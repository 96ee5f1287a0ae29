/*
 * Turns the stored port settings into the serial layer's own types and opens or switches the port
 * with them. Most numbers that select a table entry or an enum value are clamped on the way, so a
 * stray stored value still selects something that exists. OpenComPort adds a message box to the
 * quiet open, while SwitchComPort returns its failure text and leaves showing it to the caller.
 * Time-outs and queue sizes are set only after the open or the switch has succeeded.
 */
#include "comtera/com_port_setup.h"

#include <algorithm>

#include "platform/port_switch.h"
#include "platform/ui/message_service.h"

namespace comtera {

// Index 0 is COM1 and index 7 is COM8; outside values go to the nearer end, so -1 gives COM1 and
// 12 gives COM8.
int ComNumberOfIndex(int port_index) { return std::clamp(port_index, 0, 7) + 1; }

platform::SerialSettings LineSettingsOf(const CSysState& s) {
  platform::SerialSettings line;
  line.baud = kBaudTable[std::clamp(s.baud_index, 0, 10)];
  line.data_bits = std::clamp(s.data_bits, 5, 8);
  line.stop_bits = s.stop_bits_index == 1 ? platform::StopBits::kTwo : platform::StopBits::kOne;
  // parity_odd counts only while parity_on is set: 0 and 1 still give 'n', 1 and 0 give 'e', 1 and
  // 1 give 'o'.
  line.parity = s.parity_on == 0 ? 'n' : (s.parity_odd == 0 ? 'e' : 'o');
  return line;
}

platform::LineControl LineControlOf(const CSysState& s) {
  platform::LineControl c;
  c.cts_output_flow = s.cts_output_flow != 0;
  c.dsr_output_flow = s.dsr_output_flow != 0;
  c.dsr_sensitivity = s.dsr_sensitivity != 0;
  // The clamped number is cast straight to the enum, so the stored values must keep the enum's
  // numbering.
  c.dtr = static_cast<platform::DtrControl>(std::clamp(s.dtr_control, 0, 2));
  c.rts = static_cast<platform::RtsControl>(std::clamp(s.rts_control, 0, 3));
  return c;
}

std::string PortOpenFailureText(int error_number, int com_number) {
  return "Ошибка - " + std::to_string(error_number) + " при открытии " + "COM" +
         std::to_string(com_number) + " - порта";
}

namespace {

void SetTimeoutsAndQueues(platform::TimedSerialPort& port, const CSysState& s, const Timings& timings) {
  port.SetTimeouts(timings.normal);
  port.SetQueueSizes(static_cast<std::size_t>(s.input_queue), static_cast<std::size_t>(s.output_queue));
}

}  // namespace

platform::SerialError OpenComPortQuietly(platform::TimedSerialPort& port, const CSysState& s,
                                         const Timings& timings) {
  // Only a failed open is reported to the caller; time-outs and queues are then left alone.
  if (platform::SerialError e = port.Open(ComNumberOfIndex(s.port_index)); e.failed()) return e;
  // A line the device refuses keeps what it had; the port stays usable.
  (void)port.Configure(LineSettingsOf(s), LineControlOf(s));
  SetTimeoutsAndQueues(port, s, timings);
  return {};
}

bool OpenComPort(platform::TimedSerialPort& port, const CSysState& s, const Timings& timings,
                 platform::ui::MessageService& messages) {
  if (OpenComPortQuietly(port, s, timings).failed()) {
    messages.Show({PortOpenFailureText(port.OpenErrno(), ComNumberOfIndex(s.port_index)), "",
                   platform::ui::MessageIcon::None, platform::ui::MessageButtons::Ok});
    return false;
  }
  return true;
}

std::optional<std::string> SwitchComPort(platform::TimedSerialPort& port, const CSysState& s,
                                         const Timings& timings) {
  const int com = ComNumberOfIndex(s.port_index);
  int open_errno = 0;
  platform::SerialError roll_back;
  const platform::SerialError e =
      platform::SwitchTimedPort(port, com, LineSettingsOf(s), LineControlOf(s), &open_errno, &roll_back);
  if (e.failed()) {
    // Invalid settings come with a description of their own. Other failures are worded from the
    // error number of the open, with a failed roll-back added on a second line.
    if (e.code == platform::serial_error::kInvalidSettings) return e.description;  // says a failed roll-back too
    std::string text = PortOpenFailureText(open_errno, com);
    if (roll_back.failed()) text += "\n" + roll_back.description;
    return text;
  }
  SetTimeoutsAndQueues(port, s, timings);
  return std::nullopt;
}

// Both directions are used: to remember the fields that were applied and to put them back after a
// refused switch. A new line setting has to be added here too, or a refusal would leave its new
// value standing.
void CopyPortFields(const CSysState& from, CSysState& to) {
  to.port_index = from.port_index;
  to.baud_index = from.baud_index;
  to.data_bits = from.data_bits;
  to.stop_bits_index = from.stop_bits_index;
  to.parity_on = from.parity_on;
  to.parity_odd = from.parity_odd;
  to.cts_output_flow = from.cts_output_flow;
  to.dsr_output_flow = from.dsr_output_flow;
  to.dsr_sensitivity = from.dsr_sensitivity;
  to.dtr_control = from.dtr_control;
  to.rts_control = from.rts_control;
}

}  // namespace comtera
