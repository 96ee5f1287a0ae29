#include "platform/port_switch.h"

#include "platform/timed_serial_port.h"

namespace platform {
namespace {

// The 1-based place `position` of the text, empty outside it.
std::string PlaceOf(std::string_view text, long position) {
  if (position < 1 || position > static_cast<long>(text.size())) return {};
  return std::string(text.substr(static_cast<std::size_t>(position - 1), 1));
}

}  // namespace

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
  if (!ParseSerialSettings(settings, &why)) return {serial_error::kInvalidSettings, why};
  const int old_number = port.PortNumber();
  const std::string old_settings = port.Settings();
  const bool was_open = port.IsOpen();

  auto roll_back = [&](SerialError refusal) {
    if (port.IsOpen() && port.PortNumber() != old_number) port.Close();
    port.SetPortNumber(old_number);
    port.SetSettings(old_settings);
    if (was_open && !port.IsOpen()) port.Open();
    return refusal;
  };

  if (port_number != old_number) {
    if (was_open) port.Close();
    if (SerialError e = port.SetPortNumber(port_number); e.failed()) return roll_back(e);
    if (was_open)
      if (SerialError e = port.Open(); e.failed()) return roll_back(e);
  }
  if (SerialError e = port.SetSettings(settings); e.failed()) return roll_back(e);
  if (!port.IsOpen() && open_closed_port)
    if (SerialError e = port.Open(); e.failed()) return roll_back(e);
  return {};
}

SerialError SwitchTimedPort(TimedSerialPort& port, int port_number, const SerialSettings& settings,
                            const LineControl& control, int* open_errno) {
  if (open_errno) *open_errno = 0;
  const bool was_open = port.IsOpen();
  const int old_number = port.PortNumber();
  const SerialSettings old_settings = port.Settings();
  const LineControl old_control = port.Control();

  auto roll_back = [&](SerialError refusal) {
    port.Close();
    if (was_open && !port.Open(old_number).failed()) (void)port.Configure(old_settings, old_control);
    return refusal;
  };

  port.Close();
  if (SerialError e = port.Open(port_number); e.failed()) {
    if (open_errno) *open_errno = port.OpenErrno();
    return roll_back(e);
  }
  if (SerialError e = port.Configure(settings, control); e.failed()) return roll_back(e);
  return {};
}

}  // namespace platform
