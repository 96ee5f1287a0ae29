#pragma once
// The motion window "frmMotion": a borderless child of the main window,
// showing a MotionForm and handing the operator's input to it. Boxes show
// yellow (or red) text on dark green; losing the focus reaches the form
// through an event filter.
#include <QWidget>
#include <array>
#include <functional>

#include "movanta/motion_form.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;

namespace movanta::views {

class NumberEdit;

// A graphical press-and-release button. Whatever takes the mouse from it
// without a release (hidden, disabled, destroyed, the window deactivated, a
// grab taken by a modal box) reports a lost release.
class JogButtonWidget final : public QWidget {
 public:
  JogButtonWidget(QWidget* parent, bool positive);
  ~JogButtonWidget() override;
  std::function<void()> on_down;
  std::function<void()> on_up;
  std::function<void()> on_lost;
  std::function<void()> on_move;
  bool Pressed() const { return pressed_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void Lose();
  bool positive_;
  bool pressed_ = false;
};

// The Repeat check: face 1 (ticked) lies above face 0; a press reaches the
// face that shows.
class RepeatCheckWidget final : public QWidget {
 public:
  explicit RepeatCheckWidget(QWidget* parent);
  void SetFaces(const RepeatCheck& faces);
  std::function<void()> on_press;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  RepeatCheck faces_;
};

class MotionWindowView final : public QWidget {
 public:
  MotionWindowView(QWidget* parent, MotionForm& form, std::function<void()> after_input);
  ~MotionWindowView() override;

  void Refresh();
  // The form is gone: input is dropped from now on.
  void Detach();
  const MotionForm* Form() const { return form_; }

  NumberEdit* Edit(MotionBox box) const { return boxes_[static_cast<std::size_t>(box)]; }
  QComboBox* Combo(MotionList list) const { return lists_[static_cast<std::size_t>(list)]; }
  QRadioButton* OptionButton(ModeOption option) const { return options_[static_cast<std::size_t>(option)]; }
  JogButtonWidget* JogWidget(JogButton button) const { return jog_[static_cast<std::size_t>(button)]; }
  RepeatCheckWidget* Repeat() const { return repeat_; }
  QLabel* RelativeLabel() const { return relative_label_; }

 private:
  QGroupBox* BuildLineGroup();
  QGroupBox* BuildJogGroup();
  QGroupBox* BuildHomeGroup();
  QWidget* BuildCoordinateGroup();
  QGroupBox* BuildAccelerationGroup();
  NumberEdit* AddBox(QWidget* parent, MotionBox box);
  QComboBox* AddList(QWidget* parent, MotionList list);
  QRadioButton* AddOption(QWidget* parent, ModeOption option, const char* caption);
  void Input(const std::function<void(MotionForm&)>& action);

  MotionForm* form_;
  std::function<void()> after_input_;
  std::array<NumberEdit*, kMotionBoxCount> boxes_{};
  std::array<QComboBox*, kMotionListCount> lists_{};
  std::array<QRadioButton*, 3> options_{};
  std::array<JogButtonWidget*, 2> jog_{};
  RepeatCheckWidget* repeat_ = nullptr;
  QLabel* relative_label_ = nullptr;
  QLabel* coordinate_caption_ = nullptr;
  QGroupBox* acceleration_frame_ = nullptr;
};

}  // namespace movanta::views
