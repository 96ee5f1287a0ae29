#pragma once
// The tuning host's small windows: the splash shown while the drive is
// probed, the progress window of the start-up load, the About box and the
// RS-232 settings dialog.
#include <QDialog>
#include <QWidget>

#include "drivara2_host/form_state.h"
#include "drivara2_host/rs232_settings.h"

class QComboBox;
class QLabel;
class QProgressBar;

namespace drivara2 {

class FrmSplash final : public QWidget {
 public:
  FrmSplash();
  void Sync(const FormState& form);
  QLabel* labDisplay() const { return labDisplay_; }

 private:
  QLabel* labDisplay_;
};

class FrmStatusBar final : public QWidget {
 public:
  FrmStatusBar();
  void Sync(const FormState& form);
  QProgressBar* ProgressBar1() const { return bar_; }

 private:
  QLabel* caption_;
  QProgressBar* bar_;
};

class FrmAbout final : public QDialog {
 public:
  explicit FrmAbout(QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The view of Rs232SettingsDialog: five drop-down lists in a "Properties"
// tab, OK and Cancel. OK applies through the model and closes only when the
// model unloads; Cancel and Esc hide it with the lists as they are.
class FrmRS232Settings final : public QDialog {
 public:
  FrmRS232Settings(Rs232SettingsDialog& model, QWidget* parent);
  // Shows the model's choices in the lists.
  void ShowChoices();
  QComboBox* cboPort() const { return port_; }
  QComboBox* cboSpeed() const { return speed_; }
  QComboBox* cboDataBits() const { return data_bits_; }
  QComboBox* cboParity() const { return parity_; }
  QComboBox* cboStopBits() const { return stop_bits_; }
  // Runs when OK is pressed; returns whether the dialog is to close.
  std::function<bool()> on_ok;
  void cmdOK_Click();

 private:
  Rs232SettingsDialog& model_;
  QComboBox* port_;
  QComboBox* speed_;
  QComboBox* data_bits_;
  QComboBox* parity_;
  QComboBox* stop_bits_;
};

}  // namespace drivara2
