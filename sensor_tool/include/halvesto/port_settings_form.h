#pragma once
// The "RS232 Settings" form as plain data: its five lists, what they select
// for the port's settings text, the text OK builds, and what OK does to the
// port and the per-user store.
#include <string>
#include <vector>

#include "platform/serial_port.h"
#include "platform/ui/message_service.h"

namespace halvesto {

// The per-user store OK writes to (section "Properties"); never read back.
class SettingsWriter {
 public:
  virtual ~SettingsWriter() = default;
  virtual void Write(const std::string& key, const std::string& value) = 0;
};

// QSettings of the application "Halvesto".
class QtSettingsWriter final : public SettingsWriter {
 public:
  void Write(const std::string& key, const std::string& value) override;
};

struct PortChoices {
  int port = -1;          // entry of the port list
  std::string speed;      // texts of the boxes
  int parity = -1;        // entry of the parity list, -1 none
  std::string data_bits;
  std::string stop_bits;
  bool operator==(const PortChoices&) const = default;
};

// What the lists show for a settings text such as "9600,n,8,1.5": the speed
// from the front, parity, data bits and stop bits by their place from the
// end (a parity letter that is no entry's keeps `parity_before`).
PortChoices ChoicesForSettings(const std::string& settings, int port_number, int parity_before = -1);

class PortSettingsForm {
 public:
  static const std::vector<std::string>& PortEntries();  // "Com1", "Com2"
  static const std::vector<std::string>& SpeedEntries();
  static const std::vector<std::string>& DataBitsEntries();
  static const std::vector<std::string>& ParityEntries();
  static const std::vector<std::string>& StopBitsEntries();

  void LoadRS232Settings(const platform::SerialPort& port);

  // The settings text the choices give, e.g. "9600,E,8,1".
  std::string ChosenSettings() const;

  // Applies the choices: a text the line cannot take is shown and changes
  // nothing; a port change closes, switches and reopens an open port (a
  // failure is shown, the old number comes back and the port stays closed);
  // then the settings text and the four keys. True when the form is done.
  bool Ok(platform::SerialPort& port, SettingsWriter& store, platform::ui::MessageService& messages);

  PortChoices choices;
};

}  // namespace halvesto
