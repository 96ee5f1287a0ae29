#pragma once
// "Array parameters.": the decoding's data type, sampling and the five
// variables' kinds, factors and offsets.
#include <QDialog>
#include <array>

#include "comtera/graph/array_parameters_form.h"

class QComboBox;
class QLineEdit;

namespace platform::ui {
class MessageService;
}

namespace comtera::ui {

class ArrayParametersDialog : public QDialog {
  Q_OBJECT
 public:
  ArrayParametersDialog(ArrayParametersForm& form, platform::ui::MessageService& messages, QWidget* parent = nullptr);

  void accept() override;
  // "Apply"
  void ApplyPressed();
  QComboBox* KindBox(int k) { return kind_[static_cast<std::size_t>(k)]; }
  QLineEdit* FactorEdit(int k) { return factor_[static_cast<std::size_t>(k)]; }
  QLineEdit* SpaceEdit() { return space_; }
  QLineEdit* MultiplicityEdit() { return multiplicity_; }
  QComboBox* TypeBox() { return type_; }

 private:
  void ShowFields();
  // False (after the range message, the edit focused) when a field is refused.
  bool ReadFields();
  void KindChanged(int k);

  ArrayParametersForm& form_;
  platform::ui::MessageService& messages_;
  QComboBox* type_ = nullptr;
  QLineEdit* space_ = nullptr;
  QLineEdit* period_ = nullptr;
  QLineEdit* multiplicity_ = nullptr;
  std::array<QComboBox*, kVariableCount> kind_{};
  std::array<QLineEdit*, kVariableCount> factor_{};
  std::array<QLineEdit*, kVariableCount> offset_{};
  bool showing_ = false;
};

}  // namespace comtera::ui
