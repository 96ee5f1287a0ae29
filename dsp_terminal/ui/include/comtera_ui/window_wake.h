#pragma once
// Wakes the window thread from a worker: a write to an eventfd that a socket
// notifier on the window thread watches. Nothing but the wake-up crosses
// threads here (what is to be run waits in the caller's own locked queue).
#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace comtera_ui {

class WindowWake {
 public:
  // `on_wake` runs on the thread that made this object.
  explicit WindowWake(std::function<void()> on_wake);
  ~WindowWake();
  WindowWake(const WindowWake&) = delete;
  WindowWake& operator=(const WindowWake&) = delete;

  // Any thread.
  void Wake();

 private:
  int fd_ = -1;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::function<void()> on_wake_;
};

}  // namespace comtera_ui
