#include "halvesto/port_settings_form.h"

#include <QSettings>
#include <QString>

#include "halvesto/output_files.h"
#include "platform/serial_settings.h"

namespace halvesto {
namespace {

platform::ui::Message Warning(const std::string& text) {
  return {.text = text, .caption = "RS232 Settings", .icon = platform::ui::MessageIcon::Exclamation};
}

// 1-based character `position` of the text, empty outside it.
std::string CharAt(const std::string& text, long position) {
  if (position < 1 || position > static_cast<long>(text.size())) return {};
  return text.substr(static_cast<std::size_t>(position - 1), 1);
}

}  // namespace

void QtSettingsWriter::Write(const std::string& key, const std::string& value) {
  QSettings settings("Halvesto", "Halvesto");
  settings.setValue("Properties/" + QString::fromStdString(key), QString::fromStdString(value));
}

const std::vector<std::string>& PortSettingsForm::PortEntries() {
  static const std::vector<std::string> entries = {"Com1", "Com2"};
  return entries;
}
const std::vector<std::string>& PortSettingsForm::SpeedEntries() {
  static const std::vector<std::string> entries = {"4800", "9600", "14400", "19200", "28800", "38400", "56000"};
  return entries;
}
const std::vector<std::string>& PortSettingsForm::DataBitsEntries() {
  static const std::vector<std::string> entries = {"7", "8"};
  return entries;
}
const std::vector<std::string>& PortSettingsForm::ParityEntries() {
  static const std::vector<std::string> entries = {"Even", "Odd", "None", "Mark", "Space"};
  return entries;
}
const std::vector<std::string>& PortSettingsForm::StopBitsEntries() {
  static const std::vector<std::string> entries = {"1", "1.5", "2"};
  return entries;
}

PortChoices ChoicesForSettings(const std::string& settings, int port_number, int parity_before) {
  const long length = static_cast<long>(settings.size());
  const long g = settings.find('.') != std::string::npos ? 2 : 0;
  PortChoices c;
  const long speed_length = length - g - 6;
  c.speed = speed_length > 0 ? settings.substr(0, static_cast<std::size_t>(speed_length)) : std::string();
  static const std::string kParityLetters = "eonms";
  const std::string letter = CharAt(settings, length - g - 4);
  const std::size_t parity = letter.empty() ? std::string::npos : kParityLetters.find(letter[0]);
  c.parity = parity == std::string::npos ? parity_before : static_cast<int>(parity);
  c.data_bits = CharAt(settings, length - g - 2);
  const long stop_length = g == 2 ? 3 : 1;
  c.stop_bits = length >= stop_length ? settings.substr(static_cast<std::size_t>(length - stop_length)) : settings;
  c.port = port_number - 1;
  return c;
}

void PortSettingsForm::LoadRS232Settings(const platform::SerialPort& port) {
  choices = ChoicesForSettings(port.Settings(), port.PortNumber(), choices.parity);
}

std::string PortSettingsForm::ChosenSettings() const {
  const std::string parity = choices.parity >= 0 && choices.parity < static_cast<int>(ParityEntries().size())
                                 ? ParityEntries()[static_cast<std::size_t>(choices.parity)].substr(0, 1)
                                 : std::string();
  return TrimBlanks(choices.speed) + "," + parity + "," + TrimBlanks(choices.data_bits) + "," +
         TrimBlanks(choices.stop_bits);
}

bool PortSettingsForm::Ok(platform::SerialPort& port, SettingsWriter& store, platform::ui::MessageService& messages) {
  const std::string settings = ChosenSettings();
  std::string refused;
  if (!platform::ParseSerialSettings(settings, &refused)) {
    messages.Show(Warning(refused));
    return false;
  }

  const int chosen_port = choices.port + 1;
  if (chosen_port != port.PortNumber()) {
    const int old_port = port.PortNumber();
    const bool was_open = port.IsOpen();
    port.Close();
    platform::SerialError error = port.SetPortNumber(chosen_port);
    if (!error.failed() && was_open) error = port.Open();
    if (error.failed()) {
      messages.Show(Warning(error.description));
      port.SetPortNumber(old_port);
      return false;
    }
  }
  if (const platform::SerialError error = port.SetSettings(settings); error.failed()) {
    messages.Show(Warning(error.description));
    return false;
  }

  store.Write("Settings", settings);
  store.Write("CommPort", std::to_string(port.PortNumber()));
  store.Write("Handshaking", "0");
  store.Write("Echo", "False");
  return true;
}

}  // namespace halvesto
