#pragma once
// Answers the next modal dialog of the test process (a message box, a file
// dialog, a window's own dialog) from inside its event loop. The dialog is
// found by its C++ type, so a class without a meta-object of its own is found
// too. Bounded: another box in its place is closed after five seconds, and
// the watch ends after five seconds without a dialog, so a test never hangs.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

namespace platform::ui::test_support {

template <class Dialog>
void AnswerNextModal(std::function<void(Dialog&)> action) {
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

}  // namespace platform::ui::test_support
