#pragma once
// The machine-parameter window: a borderless child of the main window,
// showing a ParameterForm and handing the operator's input to it.
#include <QWidget>
#include <array>
#include <functional>

#include "movanta/parameter_form.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabWidget;

namespace buttara {
class picCommand;
}

namespace movanta::views {

class CheckPictureWidget;
class NumberEdit;
class ApplyPictureWidget;

class ParameterWindow final : public QWidget {
 public:
  // after_input runs after every handler the window called (the main window
  // refreshes everything it shows).
  ParameterWindow(QWidget* parent, ParameterForm& form, std::function<void()> after_input);
  ~ParameterWindow() override;

  // Shows the form's state.
  void Refresh();
  // The form is gone: input is dropped from now on.
  void Detach();
  const ParameterForm* Form() const { return form_; }

  QTabWidget* Tabs() const { return tabs_; }
  NumberEdit* Edit(BoxKind kind, int axis) const;
  QComboBox* Combo(ListKind kind, int axis) const;
  buttara::picCommand* CopyButton() const { return copy_; }
  ApplyPictureWidget* Apply() const { return apply_; }

 private:
  struct AxisWidgets {
    std::array<QComboBox*, kListKinds> lists{};
    NumberEdit* high = nullptr;
    NumberEdit* low = nullptr;
    CheckPictureWidget* ab_swap = nullptr;
    QLabel* ab_swap_caption = nullptr;
    CheckPictureWidget* software_limit = nullptr;
    QGroupBox* limit_check_frame = nullptr;
    QRadioButton* direction = nullptr;
    QRadioButton* no_direction = nullptr;
  };

  QWidget* BuildAxisTab(int axis);
  void Input(const std::function<void(ParameterForm&)>& action);

  ParameterForm* form_;
  std::function<void()> after_input_;
  QTabWidget* tabs_ = nullptr;
  std::array<AxisWidgets, kAxes> axes_;
  NumberEdit* max_speed_ = nullptr;
  ApplyPictureWidget* apply_ = nullptr;
  buttara::picCommand* copy_ = nullptr;
};

// A number box: typed keys go through the form's filter first.
class NumberEdit final : public QWidget {
 public:
  NumberEdit(QWidget* parent, std::function<bool(char key, std::size_t length, std::size_t selected)> filter,
             std::function<void(const std::string&)> edited);
  QLineEdit* Line() const { return line_; }
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* line_;
  std::function<bool(char, std::size_t, std::size_t)> filter_;
};

class CheckPictureWidget final : public QWidget {
 public:
  explicit CheckPictureWidget(QWidget* parent);
  void SetFace(CheckFace face);
  std::function<void()> on_press;
  std::function<void()> on_click;
  std::function<void()> on_move;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;

 private:
  CheckFace face_ = CheckFace::Unchecked;
};

class ApplyPictureWidget final : public QWidget {
 public:
  explicit ApplyPictureWidget(QWidget* parent);
  void SetPressedLook(bool pressed);
  std::function<void()> on_down;
  std::function<void()> on_up;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  bool pressed_look_ = false;
};

}  // namespace movanta::views
