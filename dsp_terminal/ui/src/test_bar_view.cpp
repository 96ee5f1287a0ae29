/*
 * Provides a dockable panel that starts stepping runs on a model and shows its position and four
 * status values. One timer polls the status every 50 ms, while a second one drives a run round by
 * round from the event loop, so the interface stays alive during a run. Start disables either the
 * main window or the bar, and the end of the run or Stop enables it again. Both timers hold back
 * while a modal box is open, because such a box runs the event loop itself.
 */
#include "comtera_ui/test_bar_view.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/ui/message_service.h"

namespace comtera_ui {

TestBarView::TestBarView(comtera::TestBarModel& model, platform::ui::MessageService& messages, QWidget* parent)
    : QDockWidget("Test Zepra", parent), model_(model), messages_(messages) {
  setObjectName("TestBar");
  setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);

  auto* move = new QGridLayout;
  move->addWidget(new QLabel("Number of steps"), 0, 0);
  steps_ = new QLineEdit("0");
  move->addWidget(steps_, 0, 1);
  move->addWidget(new QLabel("Delay"), 1, 0);
  delay_ = new QLineEdit("0");
  move->addWidget(delay_, 1, 1);
  layout->addLayout(move);

  auto* axes = new QGroupBox;
  auto* ag = new QGridLayout(axes);
  const char* names[4] = {"X", "Y", "Z", "W"};
  for (int i = 0; i < 4; ++i) {
    axes_[static_cast<std::size_t>(i)] = new QRadioButton(names[i]);
    ag->addWidget(axes_[static_cast<std::size_t>(i)], 0, i);
    // The clicked signal comes from the user only; setChecked does not emit it, so checking X from
    // code leaves the model's axis alone.
    connect(axes_[static_cast<std::size_t>(i)], &QRadioButton::clicked, this, [this, i] {
      model_.SelectAxis(static_cast<comtera::TestAxis>(i));
      UpdateControls();
    });
  }
  axes_[0]->setChecked(true);
  layout->addWidget(axes);

  auto* buttons = new QGridLayout;
  backward_ = new QPushButton("<");
  forward_ = new QPushButton(">");
  reset_ = new QPushButton("Reset");
  buttons->addWidget(backward_, 0, 0);
  buttons->addWidget(forward_, 0, 1);
  buttons->addWidget(reset_, 1, 0, 1, 2);
  layout->addLayout(buttons);
  connect(backward_, &QPushButton::clicked, this, [this] { Start(comtera::TestDirection::kBackward); });
  connect(forward_, &QPushButton::clicked, this, [this] { Start(comtera::TestDirection::kForward); });
  connect(reset_, &QPushButton::clicked, this, [this] { model_.Reset(); });

  auto* pos = new QGridLayout;
  pos->addWidget(new QLabel("POSITION"), 0, 0);
  position_ = new QLineEdit("0");
  position_->setReadOnly(true);
  pos->addWidget(position_, 0, 1);
  layout->addLayout(pos);

  auto* state = new QGroupBox;
  auto* sg = new QGridLayout(state);
  for (int i = 0; i < 4; ++i) {
    sg->addWidget(new QLabel(names[i]), 0, i, Qt::AlignHCenter);
    auto* e = new QLineEdit("0");
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignCenter);
    e->setMaximumWidth(36);
    status_[static_cast<std::size_t>(i)] = e;
    sg->addWidget(e, 1, i);
  }
  layout->addWidget(state);
  layout->addStretch();
  setWidget(body);

  status_timer_.setInterval(50);
  connect(&status_timer_, &QTimer::timeout, this, [this] { Tick(); });
  // A zero interval fires on each pass of the event loop, which gives one model round per pass
  // with other events handled in between.
  run_timer_.setInterval(0);
  connect(&run_timer_, &QTimer::timeout, this, [this] { RunRound(); });
}

// Puts the inputs and the axis button back to their defaults before the model is shown and its
// values are read.
void TestBarView::ShowBar() {
  show();
  steps_->setText("0");
  delay_->setText("0");
  axes_[0]->setChecked(true);
  model_.Show();
  UpdateControls();
  status_timer_.stop();
  status_timer_.start();
}

void TestBarView::HideBar() {
  hide();
  Stop();
}

void TestBarView::closeEvent(QCloseEvent* event) {
  // A run is not cut off half-way; it holds the bar (or the frame) until it ends.
  if (model_.Running()) {
    event->ignore();
    return;
  }
  QDockWidget::closeEvent(event);
  Stop();
  if (run_changed) run_changed();
}

// Can be called with no run going on; then only the status timer stops. Otherwise both the bar and
// the main window are enabled, whichever of them the run had disabled.
void TestBarView::Stop() {
  status_timer_.stop();
  if (run_timer_.isActive() || model_.Running()) {
    run_timer_.stop();
    model_.StopRun();
    setEnabled(true);
    if (enable_main_window) enable_main_window(true);
    if (run_changed) run_changed();
  }
}

// Remembers the caller's wish apart from the running state, so UpdateControls can apply it again
// when a run ends.
void TestBarView::SetCommandsEnabled(bool enabled) {
  commands_enabled_ = enabled;
  for (QWidget* w : {static_cast<QWidget*>(backward_), static_cast<QWidget*>(forward_), static_cast<QWidget*>(reset_)})
    w->setEnabled(enabled && !model_.Running());
}

void TestBarView::Start(comtera::TestDirection direction) {
  if (model_.Running() || !commands_enabled_) return;
  int steps = 0, delay = 0;
  // A result here names the offending field; the values in steps and delay are used only when
  // there is none.
  if (const auto bad = model_.CheckInput(steps_->text().toStdString(), delay_->text().toStdString(), &steps, &delay)) {
    messages_.Show({comtera::kTestInputText, "Error", platform::ui::MessageIcon::Exclamation,
                    platform::ui::MessageButtons::Ok});
    QLineEdit* edit = *bad == comtera::control::kSteps ? steps_ : delay_;
    edit->setFocus();
    edit->selectAll();
    return;
  }
  // ">" holds the main window, "<" only the bar.
  if (direction == comtera::TestDirection::kForward) {
    if (enable_main_window) enable_main_window(false);
  } else {
    setEnabled(false);
  }
  // The model is running before run_changed is called, so a listener that asks it sees the new
  // state. The timer comes last, and the first round follows from the event loop.
  model_.BeginRun(direction, steps, delay);
  if (run_changed) run_changed();
  run_timer_.start();
}

void TestBarView::RunRound() {
  // A box runs the event loop: the run waits until it is closed rather than
  // start another round (and another box) inside it.
  if (in_round_ || model_.BoxOpen() || QApplication::activeModalWidget() != nullptr) return;
  // Round may open a box whose event loop fires this timer again; the flag makes that nested call
  // return at once.
  in_round_ = true;
  const bool more = model_.Round();
  in_round_ = false;
  // Stop has already enabled the windows and reported the change, so nothing is left to do.
  if (!run_timer_.isActive()) return;  // stopped while the box was open
  if (more) {
    position_->setText(QString::number(model_.Position()));
    return;
  }
  run_timer_.stop();
  // Undoes what Start did for this direction: forward held the main window, backward only the bar.
  if (model_.RunDirection() == comtera::TestDirection::kForward) {
    if (enable_main_window) enable_main_window(true);
  } else {
    setEnabled(true);
  }
  UpdateControls();
  if (run_changed) run_changed();
}

void TestBarView::Tick() {
  // Nothing is read while any box is open (the ticks would pile up boxes).
  if (QApplication::activeModalWidget() != nullptr) return;
  model_.Tick();
  UpdateControls();
}

void TestBarView::UpdateControls() {
  position_->setText(QString::number(model_.Position()));
  for (int i = 0; i < 4; ++i)
    status_[static_cast<std::size_t>(i)]->setText(QString::number(model_.Status()[static_cast<std::size_t>(i)]));
  // Applies the stored wish again, since the buttons also depend on whether the model is running.
  SetCommandsEnabled(commands_enabled_);
}

}  // namespace comtera_ui
