/*
 * Carries the RS232 choices between a serial port, the form and the stored settings. Loading
 * splits the port's settings text into separate choices, and Ok joins them again with the same
 * entry order for parity. Ok switches the port first and stores the values after that has
 * succeeded, so a refused setting is not kept for later. Trouble at either stage is shown as a
 * warning.
 */
#include "halvesto/port_settings_form.h"

#include <QSettings>
#include <QString>
#include <memory>

#include "halvesto/output_files.h"
#include "platform/port_switch.h"

namespace halvesto {
namespace {

platform::ui::Message Warning(const std::string& text) {
  return {.text = text, .caption = "RS232 Settings", .icon = platform::ui::MessageIcon::Exclamation};
}

}  // namespace

// Defined here, where QSettings is a complete type, as the owning pointer needs in order to delete
// it.
QtSettingsWriter::QtSettingsWriter() = default;
QtSettingsWriter::~QtSettingsWriter() = default;

// The settings object is made at the first write, so a writer that is never used opens no store.
void QtSettingsWriter::Write(const std::string& key, const std::string& value) {
  if (!settings_) settings_ = std::make_unique<QSettings>("Halvesto", "Halvesto");
  settings_->setValue("Properties/" + QString::fromStdString(key), QString::fromStdString(value));
}

// No value means no failure, which includes the case where nothing was written.
std::optional<std::string> QtSettingsWriter::Saved() {
  if (!settings_) return std::nullopt;
  return check_.After(*settings_);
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
// The order is shared with the letters "eonms" in ChoicesForSettings: an index found there is used
// here. Reordering one list alone would select the wrong parity.
const std::vector<std::string>& PortSettingsForm::ParityEntries() {
  static const std::vector<std::string> entries = {"Even", "Odd", "None", "Mark", "Space"};
  return entries;
}
const std::vector<std::string>& PortSettingsForm::StopBitsEntries() {
  static const std::vector<std::string> entries = {"1", "1.5", "2"};
  return entries;
}

// A parity field starting with "n" is found at index 2, which is "None" in ParityEntries. An empty
// or unknown parity keeps parity_before.
PortChoices ChoicesForSettings(const std::string& settings, int port_number, int parity_before) {
  const platform::SettingsTextFields fields = platform::SplitSettingsText(settings);
  static const std::string kParityLetters = "eonms";
  const std::size_t parity = fields.parity.empty() ? std::string::npos : kParityLetters.find(fields.parity[0]);
  PortChoices c;
  c.speed = fields.speed;
  c.parity = parity == std::string::npos ? parity_before : static_cast<int>(parity);
  c.data_bits = fields.data_bits;
  c.stop_bits = fields.stop_bits;
  // The choice is a zero-based index, so port 2 becomes 1; Ok adds the 1 back.
  c.port = port_number - 1;
  return c;
}

void PortSettingsForm::LoadRS232Settings(const platform::SerialPort& port) {
  choices = ChoicesForSettings(port.Settings(), port.PortNumber(), choices.parity);
}

// Speed "9600", parity index 2, data bits "8" and stop bits "1" give "9600,N,8,1". An index
// outside the list, such as -1, leaves the parity field empty but keeps its commas.
std::string PortSettingsForm::ChosenSettings() const {
  const std::string parity = choices.parity >= 0 && choices.parity < static_cast<int>(ParityEntries().size())
                                 ? ParityEntries()[static_cast<std::size_t>(choices.parity)].substr(0, 1)
                                 : std::string();
  return TrimBlanks(choices.speed) + "," + parity + "," + TrimBlanks(choices.data_bits) + "," +
         TrimBlanks(choices.stop_bits);
}

// Returns false when the port refuses, with nothing written to the store. A failed save still
// returns true, because the port is already running with the new settings; the user just gets a
// warning.
bool PortSettingsForm::Ok(platform::SerialPort& port, SettingsWriter& store, platform::ui::MessageService& messages) {
  const std::string settings = ChosenSettings();
  // Port number and settings go on whole or not at all: a refusal puts the
  // previous port and settings back (and the port open again if it was).
  if (const platform::SerialError error = platform::SwitchPort(port, choices.port + 1, settings); error.failed()) {
    messages.Show(Warning(error.description));
    return false;
  }

  store.Write("Settings", settings);
  // Read back from the port, so the stored number is the one in use after the switch.
  store.Write("CommPort", std::to_string(port.PortNumber()));
  store.Write("Handshaking", "0");
  store.Write("Echo", "False");
  if (const std::optional<std::string> failed = store.Saved()) messages.Show(Warning(*failed));
  return true;
}

}  // namespace halvesto
