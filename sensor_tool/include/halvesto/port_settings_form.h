#pragma once
// The "RS232 Settings" form as plain data: its five lists, what they select
// for the port's settings text, the text OK builds, and what OK does to the
// port and the per-user store.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/serial_port.h"
#include "platform/settings_write_check.h"
#include "platform/ui/message_service.h"

class QSettings;

namespace halvesto {

// The per-user store OK writes to (section "Properties"); never read back.
class SettingsWriter {
 public:
  virtual ~SettingsWriter() = default;
  virtual void Write(const std::string& key, const std::string& value) = 0;
  // After the writes: what to say when they could not be saved (said the
  // first time only, until a save succeeds again).
  virtual std::optional<std::string> Saved() { return std::nullopt; }
};

// QSettings of the application "Halvesto" ("Halvesto.conf"), its status
// looked at after the writes.
class QtSettingsWriter final : public SettingsWriter {
 public:
  QtSettingsWriter();
  ~QtSettingsWriter() override;
  void Write(const std::string& key, const std::string& value) override;
  std::optional<std::string> Saved() override;

 private:
  std::unique_ptr<QSettings> settings_;
  platform::SettingsWriteCheck check_;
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

  // Applies the choices: port number and settings text go on together, and
  // any refusal (a text the line cannot take, a port that does not open) is
  // shown and puts the previous port and settings back as they were (open if
  // it was); then the four keys, a store that could not be saved said once.
  // True when the form is done.
  bool Ok(platform::SerialPort& port, SettingsWriter& store, platform::ui::MessageService& messages);

  PortChoices choices;
};

}  // namespace halvesto
