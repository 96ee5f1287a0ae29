/*
 * Translates between a serial settings string and list positions in the settings dialog, and
 * applies the choices to the port. Loading splits the port's string into indexes; confirming
 * builds a string from them, switches or opens the port, and stores the result. The order of the
 * entry lists is part of the logic, because indexes are mapped to port numbers and parity letters
 * by position.
 */
#include "drive_link/rs232_settings.h"

#include <algorithm>

namespace drivara2 {
namespace {

int IndexOf(const std::vector<std::string>& entries, const std::string& text) {
  const auto it = std::find(entries.begin(), entries.end(), text);
  return it == entries.end() ? -1 : static_cast<int>(it - entries.begin());
}

// The 1-based character at `position`, or 0 outside the text.
char CharAt(const std::string& text, long position) {
  return position >= 1 && position <= static_cast<long>(text.size())
             ? text[static_cast<std::size_t>(position - 1)]
             : '\0';
}

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// An index outside the list, such as the -1 of IndexOf, gives empty text.
std::string Entry(const std::vector<std::string>& entries, int index) {
  return index >= 0 && index < static_cast<int>(entries.size()) ? entries[static_cast<std::size_t>(index)]
                                                                : std::string();
}

}  // namespace

const std::vector<std::string>& Rs232SettingsDialog::PortEntries() {
  // Entry i stands for port i + 1, so the list must stay gapless and start at 1.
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
const std::vector<std::string>& Rs232SettingsDialog::ParityEntries() {
  // The order must match the parity indexes in ChoicesForSettings, and ChosenSettings uses the
  // first letter of each entry.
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

// Fields are located from the end, because the speed varies in length. "9600,o,8,2" has length 10:
// the speed is its first 4 characters, parity is at position 6, data bits at 8 and stop bits at
// 10.
Rs232Choices ChoicesForSettings(const std::string& s, int port_number) {
  Rs232Choices c;
  // A stop bits entry of "1.5" is two characters longer than "1" or "2", which shifts the other
  // fields by 2 when counted from the end.
  const long d = s.find('.') != std::string::npos ? 2 : 0;
  const long length = static_cast<long>(s.size());
  const long speed_length = length - 6 - d;
  // A negative length cast to size_t would become huge and take the whole string as the speed.
  if (speed_length >= 0)
    c.speed = IndexOf(Rs232SettingsDialog::SpeedEntries(), s.substr(0, static_cast<std::size_t>(speed_length)));
  // A string too short for this position yields '\0', which leaves the parity at its initial
  // value.
  switch (CharAt(s, length - 4 - d)) {
    case 'e': c.parity = 0; break;
    case 'o': c.parity = 1; break;
    case 'n': c.parity = 2; break;
    case 'm': c.parity = 3; break;
    case 's': c.parity = 4; break;
    default: break;
  }
  const char data = CharAt(s, length - 2 - d);
  if (data != '\0') c.data_bits = IndexOf(Rs232SettingsDialog::DataBitsEntries(), std::string(1, data));
  // Keeps the start of substr from going negative, which would make it throw on an empty string.
  if (length >= d + 1)
    c.stop_bits = IndexOf(Rs232SettingsDialog::StopBitsEntries(), s.substr(static_cast<std::size_t>(length - d - 1)));
  // A port number beyond the list leaves the port choice at its initial value.
  if (port_number >= 1 && port_number <= static_cast<int>(Rs232SettingsDialog::PortEntries().size()))
    c.port = port_number - 1;
  return c;
}

void Rs232SettingsDialog::LoadRS232Settings(const platform::SerialPort& port) {
  choices = ChoicesForSettings(port.Settings(), port.PortNumber());
  loaded = true;
}

std::string Rs232SettingsDialog::ChosenSettings() const {
  const std::string parity = Entry(ParityEntries(), choices.parity);
  // Speed index 1, parity 1, data bits 1 and stop bits 2 give "9600,O,8,2". An unset choice leaves
  // its field empty, but the commas stay.
  return Trimmed(Entry(SpeedEntries(), choices.speed)) + "," + parity.substr(0, 1) + "," +
         Trimmed(Entry(DataBitsEntries(), choices.data_bits)) + "," +
         Trimmed(Entry(StopBitsEntries(), choices.stop_bits));
}

// Returns true once the port is open and its values are stored. On a failure it shows the error
// and returns false before the store or the visible and loaded flags change.
bool Rs232SettingsDialog::cmdOK_Click(platform::SerialPort& port, FormControl& status_panel,
                                      SettingsStore& store, platform::ui::MessageService& messages) {
  const int old_port = port.PortNumber();
  const int new_port = choices.port + 1;
  if (new_port != old_port) {
    const bool was_open = port.IsOpen();
    if (was_open) port.Close();
    platform::SerialError error = port.SetPortNumber(new_port);
    // A port that was closed is not opened yet; that happens further down, after the new settings
    // are in place.
    if (!error.failed() && was_open) error = port.Open();
    if (error.failed()) {
      messages.Show({error.description, "Drivara2", platform::ui::MessageIcon::Exclamation,
                     platform::ui::MessageButtons::Ok});
      // Goes back to the old port before the chosen settings have been applied to it.
      port.SetPortNumber(old_port);
      port.Open();
      return false;
    }
  }
  port.SetSettings(ChosenSettings());  // a refused string keeps the old settings
  // A port that is not open (start-up could not open it, or its line was
  // lost) is opened with the choices: the choice takes effect.
  if (!port.IsOpen()) {
    const platform::SerialError error = port.Open();
    if (error.failed()) {
      messages.Show({error.description, "Drivara2", platform::ui::MessageIcon::Exclamation,
                     platform::ui::MessageButtons::Ok});
      status_panel.text = StatusPanelText(port);
      return false;
    }
  }
  status_panel.text = StatusPanelText(port);
  // Stores what the port reports rather than the choices, so a refused string is not saved.
  store.Set("Settings", port.Settings());
  store.Set("CommPort", std::to_string(port.PortNumber()));
  loaded = false;
  visible = false;
  return true;
}

}  // namespace drivara2
