/*
 * Moves a port to another number and other settings, and tries to put the old ones back when a
 * step fails. Both switch functions record the old state first, then hand a refused step to their
 * local roll_back, which returns the refusal with any failure of the roll-back itself appended.
 * SplitSettingsText is separate: it cuts a settings text into fields without checking them.
 */
#include "platform/port_switch.h"

#include "platform/timed_serial_port.h"

namespace platform {
namespace {

// The 1-based place `position` of the text, empty outside it.
std::string PlaceOf(std::string_view text, long position) {
  if (position < 1 || position > static_cast<long>(text.size())) return {};
  return std::string(text.substr(static_cast<std::size_t>(position - 1), 1));
}

// The refusal, with the roll-back's own failure after it when there was one:
// the user learns that the previous port is not back either.
SerialError WithRollBack(SerialError refusal, const SerialError& roll_back) {
  if (roll_back.failed()) refusal.description += "\n" + roll_back.description;
  return refusal;
}

}  // namespace

std::string RollBackFailedText(const std::string& reason) {
  return "The previous port could not be put back: " + reason;
}

// Fields are found by counting from the end, so only the speed may vary in length. "9600,n,8,1"
// has length 10: the speed is the first 10 - 6 = 4 characters, parity is place 6, data bits place
// 8, and stop bits the last character. With "1.5" at the end, half is 2 and the places shift to
// match. A text too short for a field leaves it empty, except that the stop bits take what there
// is.
SettingsTextFields SplitSettingsText(std::string_view text) {
  const long length = static_cast<long>(text.size());
  const long half = text.find('.') != std::string_view::npos ? 2 : 0;  // "1.5"
  SettingsTextFields f;
  const long speed_length = length - half - 6;
  if (speed_length > 0) f.speed = std::string(text.substr(0, static_cast<std::size_t>(speed_length)));
  f.parity = PlaceOf(text, length - half - 4);
  f.data_bits = PlaceOf(text, length - half - 2);
  const long stop_length = half + 1;
  f.stop_bits = length >= stop_length
                    ? std::string(text.substr(static_cast<std::size_t>(length - stop_length)))
                    : std::string(text);
  return f;
}

SerialError SwitchPort(SerialPort& port, int port_number, std::string_view settings,
                       bool open_closed_port) {
  std::string why;
  // Checked before the port is touched, so a malformed text leaves it open and unchanged.
  if (!ParseSerialSettings(settings, &why)) return {serial_error::kInvalidSettings, why};
  const int old_number = port.PortNumber();
  const std::string old_settings = port.Settings();
  const bool was_open = port.IsOpen();

  auto roll_back = [&](SerialError refusal) {
    // SetPortNumber refuses an open port, so one opened under the new number is closed first. The
    // first failure is the one kept, and it also prevents the reopening.
    if (port.IsOpen() && port.PortNumber() != old_number) port.Close();
    SerialError failure;
    if (!port.IsOpen()) failure = port.SetPortNumber(old_number);
    if (SerialError e = port.SetSettings(old_settings); e.failed() && !failure.failed()) failure = e;
    if (was_open && !port.IsOpen() && !failure.failed()) failure = port.Open();
    if (failure.failed()) failure.description = RollBackFailedText(failure.description);
    return WithRollBack(std::move(refusal), failure);
  };

  if (port_number != old_number) {
    if (was_open) port.Close();
    if (SerialError e = port.SetPortNumber(port_number); e.failed()) return roll_back(e);
    if (was_open)
      if (SerialError e = port.Open(); e.failed()) return roll_back(e);
  }
  // With an unchanged number an open port was not closed, so the settings go straight onto the
  // live line.
  if (SerialError e = port.SetSettings(settings); e.failed()) return roll_back(e);
  if (!port.IsOpen() && open_closed_port)
    if (SerialError e = port.Open(); e.failed()) return roll_back(e);
  return {};
}

SerialError SwitchTimedPort(TimedSerialPort& port, int port_number, const SerialSettings& settings,
                            const LineControl& control, int* open_errno, SerialError* roll_back_failure) {
  if (open_errno) *open_errno = 0;
  if (roll_back_failure) *roll_back_failure = {};
  const bool was_open = port.IsOpen();
  const int old_number = port.PortNumber();
  const SerialSettings old_settings = port.Settings();
  const LineControl old_control = port.Control();

  auto roll_back = [&](SerialError refusal) {
    // Only a port that was open before is opened and configured again; otherwise closing it is the
    // whole roll-back.
    port.Close();
    SerialError failure;
    if (was_open) failure = port.Open(old_number);
    if (was_open && !failure.failed()) failure = port.Configure(old_settings, old_control);
    if (failure.failed()) failure.description = RollBackFailedText(failure.description);
    if (roll_back_failure) *roll_back_failure = failure;
    return WithRollBack(std::move(refusal), failure);
  };

  port.Close();
  if (SerialError e = port.Open(port_number); e.failed()) {
    // Taken before roll_back, whose own Open call would otherwise come between the failure and its
    // error number.
    if (open_errno) *open_errno = port.OpenErrno();
    return roll_back(e);
  }
  if (SerialError e = port.Configure(settings, control); e.failed()) return roll_back(e);
  return {};
}

}  // namespace platform
