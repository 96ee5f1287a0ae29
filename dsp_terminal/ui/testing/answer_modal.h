#pragma once
// Answers the next modal dialog of a class of the program's own from inside
// its event loop (the classes carry no meta-object, so the dialog is found by
// its C++ type). Bounded: after five seconds without it, another modal
// widget in its place is closed and the watch ends, so nothing hangs.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

namespace comtera_ui::testing {

template <class Dialog>
void AnswerModal(std::function<void(Dialog&)> action) {
  auto* timer = new QTimer;
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  QObject::connect(timer, &QTimer::timeout, [timer, clock, action] {
    const auto finish = [timer] {
      timer->stop();
      timer->deleteLater();
    };
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* dialog = dynamic_cast<Dialog*>(modal)) {
      finish();
      action(*dialog);
    } else if (clock->elapsed() > 5000) {
      if (modal) modal->close();
      finish();
    }
  });
  timer->start(5);
}

}  // namespace comtera_ui::testing
