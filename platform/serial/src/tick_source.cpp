/*
 * Drives Fire() from a repeating QTimer and holds a process-wide default interval, which a caller
 * has to read and pass in for it to affect a timer.
 */
#include "platform/tick_source.h"

#include <QTimer>
#include <atomic>

namespace platform {
namespace {
std::atomic<int> g_default_interval_ms{1000};
}

TickSource::~TickSource() = default;

int DefaultTickIntervalMs() { return g_default_interval_ms.load(); }
void SetDefaultTickIntervalMs(int milliseconds) {
  // Negative values become 0, so -5 is stored as 0; a QTimer with interval 0 fires on each pass of
  // the event loop.
  g_default_interval_ms.store(milliseconds < 0 ? 0 : milliseconds);
}

QtTickSource::QtTickSource(int interval_ms) : timer_(new QTimer) {
  timer_->setInterval(interval_ms < 0 ? 0 : interval_ms);
  timer_->setTimerType(Qt::PreciseTimer);
  // The timer is also the connection's context, so deleting it drops the lambda and the this it
  // captured.
  QObject::connect(timer_, &QTimer::timeout, timer_, [this] { Fire(); });
}

QtTickSource::~QtTickSource() { delete timer_; }

void QtTickSource::Start() { timer_->start(); }
void QtTickSource::Stop() { timer_->stop(); }
bool QtTickSource::IsActive() const { return timer_->isActive(); }

}  // namespace platform
