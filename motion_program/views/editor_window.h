#pragma once
// The editor frmEditor: a top-level window with a fixed border and no
// minimise or maximise button. A thin view over the program's EditorForm.
#include <QWidget>
#include <array>
#include <functional>

#include "movanta/editor_form.h"

class QComboBox;
class QLineEdit;
class QRadioButton;

namespace buttara {
class picCommand;
}

namespace movanta::views {

class NumberEdit;

class EditorWindow final : public QWidget {
 public:
  EditorWindow(EditorForm& form, std::function<void()> after_input);

  void Refresh();
  EditorForm* Form() const { return form_; }
  // The form is gone (Cancel): the window shows nothing more.
  void Detach() { form_ = nullptr; }

  QComboBox* KindList() const { return kind_; }
  QLineEdit* Box(EditorBox box) const;
  QRadioButton* Clockwise() const { return cw_; }
  QRadioButton* AntiClockwise() const { return ccw_; }
  buttara::picCommand* AddButton() const { return add_; }
  buttara::picCommand* CancelButton() const { return cancel_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  EditorForm* form_;
  std::function<void()> after_input_;
  QComboBox* kind_ = nullptr;
  std::array<NumberEdit*, kEditorBoxCount> boxes_{};
  QRadioButton* cw_ = nullptr;
  QRadioButton* ccw_ = nullptr;
  buttara::picCommand* add_ = nullptr;
  buttara::picCommand* cancel_ = nullptr;
};

}  // namespace movanta::views
