#pragma once
// "RS232 Settings": a tab "Properties" with the five lists, OK and Cancel;
// a thin view over PortSettingsForm.
#include <QWidget>
#include <functional>

#include "halvesto/port_settings_form.h"

class QComboBox;
class QPushButton;

namespace halvesto::views {

class PortSettingsWindow final : public QWidget {
 public:
  PortSettingsWindow(platform::SerialPort& port, SettingsWriter& store, platform::ui::MessageService& messages);

  // Fills the lists from the port and centres the window.
  void LoadSettings();
  // OK took the settings (the form unloads) / Cancel (the program ends).
  void OnAccepted(std::function<void()> f) { accepted_ = std::move(f); }
  void OnCancelled(std::function<void()> f) { cancelled_ = std::move(f); }

  QComboBox* PortList() const { return port_; }
  QComboBox* SpeedBox() const { return speed_; }
  QComboBox* ParityList() const { return parity_; }
  QComboBox* DataBitsBox() const { return data_bits_; }
  QComboBox* StopBitsBox() const { return stop_bits_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }
  PortSettingsForm& Form() { return form_; }

 private:
  void Show(const PortChoices& c);
  PortChoices Read() const;

  platform::SerialPort& port_ref_;
  SettingsWriter& store_;
  platform::ui::MessageService& messages_;
  PortSettingsForm form_;
  QComboBox* port_;
  QComboBox* speed_;
  QComboBox* parity_;
  QComboBox* data_bits_;
  QComboBox* stop_bits_;
  QPushButton* ok_;
  QPushButton* cancel_;
  std::function<void()> accepted_;
  std::function<void()> cancelled_;
};

}  // namespace halvesto::views
