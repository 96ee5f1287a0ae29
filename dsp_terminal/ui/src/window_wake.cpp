/*
 * Wakes a Qt event loop through an eventfd. Wake adds one to the counter, the notifier fires, and
 * the callback runs after a read has set the counter back to zero, so several wakes may end in one
 * call.
 */
#include "comtera_ui/window_wake.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace comtera_ui {

WindowWake::WindowWake(std::function<void()> on_wake)
    : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), on_wake_(std::move(on_wake)) {
  if (fd_ < 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t n = ::read(fd_, &count, sizeof count);
    on_wake_();
  });
}

WindowWake::~WindowWake() {
  // The notifier must go before the descriptor it watches is closed.
  notifier_.reset();
  if (fd_ >= 0) ::close(fd_);
}

void WindowWake::Wake() {
  if (fd_ < 0) return;
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = ::write(fd_, &one, sizeof one);
}

}  // namespace comtera_ui
