#pragma once
// The I/O window "frmIOStatus": a top-level window without Close, Minimize
// or Maximize, showing an IoStatusForm's lamps and handing clicks on them to
// it. Hover texts are set as the pointer moves, as tool tips.
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

#include "movanta/io_status_form.h"

class QGroupBox;

namespace movanta::views {

// One lamp spot: the picture of the lamp on top of those shown.
class LampWidget final : public QWidget {
 public:
  LampWidget(QWidget* parent, std::function<void()> on_click, std::function<std::string()> hover_text);
  void ShowPicture(int picture);  // a LampPicture, or -1 for none

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  std::function<void()> on_click_;
  std::function<std::string()> hover_text_;
  int picture_ = -1;
};

class IoStatusWindow final : public QWidget {
 public:
  IoStatusWindow(QWidget* parent, IoStatusForm& form, std::function<void()> after_input);

  void Refresh();
  LampWidget* Lamp(IoSignal signal, int index) const {
    return lamps_[static_cast<std::size_t>(signal)][static_cast<std::size_t>(index)];
  }
  LampWidget* HomeLampWidget() const { return home_lamp_; }
  QGroupBox* Frame(IoFrame frame) const { return frames_[static_cast<std::size_t>(frame)]; }
  // Closing is the program's, at its end.
  void AllowClose() { closable_ = true; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QGroupBox* AddFrame(QWidget* parent, const char* caption, QRect twips, double points, bool outer);
  void AddLamps(QGroupBox* frame, IoSignal signal, std::initializer_list<int> x_twips, int y_twips, bool numbers);

  IoStatusForm& form_;
  std::function<void()> after_input_;
  std::array<std::array<LampWidget*, kAxes>, kIoSignalCount> lamps_{};
  std::array<QGroupBox*, 5> frames_{};
  LampWidget* home_lamp_ = nullptr;
  bool closable_ = false;
};

}  // namespace movanta::views
