/*
 * Converts between a serial port's settings text and the list positions chosen in the dialog, and
 * applies the choice. LoadRS232Settings fills the choices from the port, ChosenSettings turns them
 * back into text, and cmdOK_Click switches the port and then stores what it reports. The order of
 * the lists is part of the logic, since parity and port number are worked out from positions.
 */
#include "drivara2_host/rs232_settings.h"

#include <algorithm>
#include <utility>

#include "platform/port_switch.h"

namespace drivara2 {
namespace {

// Position of an exact match, or -1, which Entry later turns into empty text.
int IndexOf(const std::vector<std::string>& entries, const std::string& text) {
  const auto it = std::find(entries.begin(), entries.end(), text);
  return it == entries.end() ? -1 : static_cast<int>(it - entries.begin());
}

// Strips blanks only, not tabs. Text of nothing but blanks returns early, as there is no first
// character to cut from.
std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string Entry(const std::vector<std::string>& entries, int index) {
  return index >= 0 && index < static_cast<int>(entries.size()) ? entries[static_cast<std::size_t>(index)]
                                                                : std::string();
}

}  // namespace

// A port's position must stay its number minus one: Com3 is at 2, and both loading and OK convert
// by that rule.
const std::vector<std::string>& Rs232SettingsDialog::PortEntries() {
  static const std::vector<std::string> e = {"Com1", "Com2", "Com3", "Com4", "Com5", "Com6"};
  return e;
}
const std::vector<std::string>& Rs232SettingsDialog::SpeedEntries() {
  static const std::vector<std::string> e = {"4800", "9600", "14400", "19200", "28800", "38400", "56000"};
  return e;
}
const std::vector<std::string>& Rs232SettingsDialog::DataBitsEntries() {
  static const std::vector<std::string> e = {"7", "8"};
  return e;
}
// The order must match the numbers in ChoicesForSettings, and the first letters must differ,
// because only that letter goes into the settings text.
const std::vector<std::string>& Rs232SettingsDialog::ParityEntries() {
  static const std::vector<std::string> e = {"Even", "Odd", "None", "Mark", "Space"};
  return e;
}
const std::vector<std::string>& Rs232SettingsDialog::StopBitsEntries() {
  static const std::vector<std::string> e = {"1", "1.5", "2"};
  return e;
}

std::string StatusPanelText(const platform::SerialPort& port) {
  const std::string text = "COM " + std::to_string(port.PortNumber()) + " Setting:";
  return text + (port.IsOpen() ? port.Settings() : std::string(" NOT OPENED"));
}

// "19200,e,8,1" on port 2 gives speed 3, parity 0, data bits 1, stop bits 0 and port 1. A parity
// letter or port number that is not listed leaves that choice at its initial value.
Rs232Choices ChoicesForSettings(const std::string& s, int port_number) {
  Rs232Choices c;
  const platform::SettingsTextFields fields = platform::SplitSettingsText(s);
  c.speed = IndexOf(Rs232SettingsDialog::SpeedEntries(), fields.speed);
  switch (fields.parity.empty() ? '\0' : fields.parity[0]) {
    case 'e': c.parity = 0; break;
    case 'o': c.parity = 1; break;
    case 'n': c.parity = 2; break;
    case 'm': c.parity = 3; break;
    case 's': c.parity = 4; break;
    default: break;
  }
  c.data_bits = IndexOf(Rs232SettingsDialog::DataBitsEntries(), fields.data_bits);
  c.stop_bits = IndexOf(Rs232SettingsDialog::StopBitsEntries(), fields.stop_bits);
  if (port_number >= 1 && port_number <= static_cast<int>(Rs232SettingsDialog::PortEntries().size()))
    c.port = port_number - 1;
  return c;
}

void Rs232SettingsDialog::LoadRS232Settings(const platform::SerialPort& port) {
  choices = ChoicesForSettings(port.Settings(), port.PortNumber());
  loaded = true;
}

// Positions 1, 2, 1 and 0 for speed, parity, data bits and stop bits give "9600,N,8,1". A position
// outside its list leaves its field empty but keeps the commas.
std::string Rs232SettingsDialog::ChosenSettings() const {
  const std::string parity = Entry(ParityEntries(), choices.parity);
  return Trimmed(Entry(SpeedEntries(), choices.speed)) + "," + parity.substr(0, 1) + "," +
         Trimmed(Entry(DataBitsEntries(), choices.data_bits)) + "," +
         Trimmed(Entry(StopBitsEntries(), choices.stop_bits));
}

// Returns false with the dialog still open if the switch fails. A failure to store is only
// reported: the port has already changed, so the dialog closes and the result is true.
bool Rs232SettingsDialog::cmdOK_Click(platform::SerialPort& port, FormControl& status_panel,
                                      SettingsStore& store, platform::ui::MessageService& messages) {
  const auto say = [&messages](const std::string& text) {
    messages.Show({text, "Drivara2", platform::ui::MessageIcon::Exclamation, platform::ui::MessageButtons::Ok});
  };
  // Port and settings as one: a port that does not open or settings the line
  // refuses put the previous port and settings back. A port that is not open
  // (start-up could not open it, or its line was lost) is opened with the
  // choices: the choice takes effect.
  const platform::SerialError error = platform::SwitchPort(port, choices.port + 1, ChosenSettings(), true);
  // Set before the error is looked at, so the panel shows the port as it now stands after either
  // result.
  status_panel.text = StatusPanelText(port);
  if (error.failed()) {
    say(error.description);
    return false;
  }
  // The values come from the port after the switch, not from the choices. The first failure ends
  // the loop, so one box at most appears.
  for (const auto& [key, value] : {std::pair<const char*, std::string>{"Settings", port.Settings()},
                                   {"CommPort", std::to_string(port.PortNumber())}})
    if (const auto failure = store.Set(key, value)) {
      say(*failure);
      break;
    }
  loaded = false;
  visible = false;
  return true;
}

}  // namespace drivara2
