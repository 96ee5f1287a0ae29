#pragma once
// The RS-232 settings dialog as plain data: its five lists, what they select,
// and what OK does to the port, the main window's status bar and the store.
#include <array>
#include <string>
#include <vector>

#include "drivara2_host/form_state.h"
#include "drivara2_host/settings_store.h"
#include "platform/serial_port.h"
#include "platform/ui/message_service.h"

namespace drivara2 {

struct Rs232Choices {
  int port = -1;  // selected entry of each list, -1 none
  int speed = -1;
  int data_bits = -1;
  int parity = -1;
  int stop_bits = -1;
  bool operator==(const Rs232Choices&) const = default;
};

// The main window's status bar text for the port as it stands: "COM 1
// Setting:9600,o,8,2", or " NOT OPENED" in place of the settings.
std::string StatusPanelText(const platform::SerialPort& port);

// What the lists select for a settings string and a port number: speed from
// the front, parity, data bits and stop bits by their place from the end.
Rs232Choices ChoicesForSettings(const std::string& settings, int port_number);

class Rs232SettingsDialog {
 public:
  static const std::vector<std::string>& PortEntries();      // "Com1".."Com6"
  static const std::vector<std::string>& SpeedEntries();
  static const std::vector<std::string>& DataBitsEntries();
  static const std::vector<std::string>& ParityEntries();
  static const std::vector<std::string>& StopBitsEntries();

  // Fills the lists (once per loading) and selects the port's settings.
  void LoadRS232Settings(const platform::SerialPort& port);

  // Applies the choices: port and settings as one, a closed port opened with
  // them; any refusal (a port that does not open, settings the line refuses)
  // puts the previous port and settings back, shows why and keeps the dialog
  // open (false). Then the status bar text and the store (a store that cannot
  // be written is said once). True when the dialog is to be unloaded.
  bool cmdOK_Click(platform::SerialPort& port, FormControl& status_panel, SettingsStore& store,
                   platform::ui::MessageService& messages);
  // Cancel and Esc only hide the dialog.
  void cmdCancel_Click() { visible = false; }

  // The settings string the choices give, e.g. "9600,O,8,2".
  std::string ChosenSettings() const;

  Rs232Choices choices;
  bool loaded = false;  // unloaded by OK; Cancel keeps it loaded
  bool visible = false;
};

}  // namespace drivara2
