#pragma once
// The "Communication Settings." dialog and the "Advanced options" sheet:
// thin views over ComSettingsForm and OptionsForm. OK checks the form; a
// failed check shows its message, focuses the control with its text selected
// and keeps the dialog open.
#include <QDialog>
#include <map>

#include "comtera/settings_forms.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QTabWidget;

namespace platform::ui {
class MessageService;
}

namespace comtera_ui {

class ComSettingsDialog final : public QDialog {
 public:
  ComSettingsDialog(const comtera::ComSettingsForm& form, platform::ui::MessageService& messages,
                    QWidget* parent = nullptr);
  // What the controls hold now.
  comtera::ComSettingsForm Form() const;
  void accept() override;

  QComboBox* Port() const { return port_; }
  QComboBox* Baud() const { return baud_; }
  QCheckBox* ParityOn() const { return parity_on_; }
  QRadioButton* Even() const { return even_; }
  QRadioButton* Odd() const { return odd_; }
  QListWidget* StopBits() const { return stop_bits_; }
  QLineEdit* DataBits() const { return data_bits_; }
  QLineEdit* InputQueue() const { return input_queue_; }
  QLineEdit* OutputQueue() const { return output_queue_; }

 private:
  void ShowParity(bool on, int kind);
  platform::ui::MessageService& messages_;
  QComboBox* port_;
  QComboBox* baud_;
  QCheckBox* parity_on_;
  QRadioButton* even_;
  QRadioButton* odd_;
  QListWidget* stop_bits_;
  QLineEdit* data_bits_;
  QLineEdit* input_queue_;
  QLineEdit* output_queue_;
};

class OptionsSheet final : public QDialog {
 public:
  OptionsSheet(const comtera::OptionsForm& form, platform::ui::MessageService& messages, QWidget* parent = nullptr);
  comtera::OptionsForm Form() const { return form_; }
  void accept() override;

  QTabWidget* Tabs() const { return tabs_; }
  // The control of an id on its page (edits, checks and radios).
  QWidget* Control(int page, int id) const;

 private:
  QWidget* SymbolPage();
  QWidget* BinaryPage();
  QWidget* AdvancedPage();
  QWidget* ComPage();
  // The four end-of-line checks (0xa, 0xd, 0x0, ';') under ids first_id and on.
  QWidget* EndOfLineBox(int first_id, const comtera::EndOfLineSymbols& eol);
  comtera::EndOfLineSymbols CheckedEndOfLine(int page, int first_id) const;
  void Collect();

  platform::ui::MessageService& messages_;
  comtera::OptionsForm form_;
  QTabWidget* tabs_;
  std::map<std::pair<int, int>, QWidget*> controls_;
  int building_page_ = 0;
  QWidget* Keep(int id, QWidget* w);
};

// The sheet's pages in order.
enum OptionsPage { kSymbolPage = 0, kBinaryPage = 1, kAdvancedPage = 2, kComPage = 3 };

}  // namespace comtera_ui
