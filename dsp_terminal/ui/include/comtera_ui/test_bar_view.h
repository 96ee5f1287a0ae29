#pragma once
// The "Test Zepra" bar: a thin view over TestBarModel. Its 50 ms timer reads
// the status lines while the bar is shown; a run goes round by round on a
// zero-interval timer, so the window stays alive without a nested loop.
#include <QTimer>
#include <array>
#include <functional>

#include "comtera/test_bar.h"
#include "comtera_ui/resizable_dialog_bar.h"

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace platform::ui {
class MessageService;
}

namespace comtera_ui {

class TestBarView final : public QDockWidget {
 public:
  TestBarView(comtera::TestBarModel& model, platform::ui::MessageService& messages, QWidget* parent = nullptr);

  // The View menu's toggle.
  void ShowBar();
  void HideBar();
  // Closing the frame: the timer and any run stop.
  void Stop();
  bool Running() const { return model_.Running(); }
  // The buttons are usable (no download and no run of the bar's own).
  void SetCommandsEnabled(bool enabled);

  // The frame is disabled while a forward run goes and told when a run starts and ends.
  std::function<void(bool)> enable_main_window;
  std::function<void()> run_changed;

  QLineEdit* Steps() const { return steps_; }
  QLineEdit* Delay() const { return delay_; }
  QLineEdit* Position() const { return position_; }
  QLineEdit* Status(int axis) const { return status_[static_cast<std::size_t>(axis)]; }
  QRadioButton* AxisRadio(int axis) const { return axes_[static_cast<std::size_t>(axis)]; }
  QPushButton* Backward() const { return backward_; }
  QPushButton* Forward() const { return forward_; }
  QPushButton* ResetButton() const { return reset_; }
  QTimer& StatusTimer() { return status_timer_; }

 protected:
  void closeEvent(QCloseEvent* event) override;  // the bar's close box: as hiding it

 private:
  void Start(comtera::TestDirection direction);
  void RunRound();
  void Tick();
  void UpdateControls();

  comtera::TestBarModel& model_;
  platform::ui::MessageService& messages_;
  QLineEdit* steps_;
  QLineEdit* delay_;
  QLineEdit* position_;
  std::array<QLineEdit*, 4> status_{};
  std::array<QRadioButton*, 4> axes_{};
  QPushButton* backward_;
  QPushButton* forward_;
  QPushButton* reset_;
  QTimer status_timer_;
  QTimer run_timer_;
  bool commands_enabled_ = true;
  bool in_round_ = false;  // a box of this round is open
};

}  // namespace comtera_ui
