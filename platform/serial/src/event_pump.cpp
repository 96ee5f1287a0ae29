/*
 * Runs Qt's event loop from within blocking code: once, until a condition holds, or for a span of
 * milliseconds, sleeping between events in the last two.
 */
#include "platform/event_pump.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include "platform/clock.h"

namespace platform {

void PumpEventsOnce() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void PumpEventsUntil(const std::function<bool()>& done) {
  // The condition is asked only after the loop has handled events, so whatever makes it true must
  // also wake the loop.
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  } while (!done());
}

std::uint32_t SystemTickCountMs() { return static_cast<std::uint32_t>(NowUs() / 1000u); }

void PumpEventsForMs(std::int32_t milliseconds) {
  const std::uint32_t start = SystemTickCountMs();
  if (milliseconds <= 0) {
    PumpEventsOnce();
    return;
  }
  const auto wanted = static_cast<std::uint32_t>(milliseconds);
  QTimer wake;  // ends the dispatcher's sleep when the time is up
  wake.setSingleShot(true);
  wake.setTimerType(Qt::PreciseTimer);
  std::uint32_t elapsed = 0;
  do {
    wake.start(static_cast<int>(wanted - elapsed));
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    // Unsigned subtraction survives the counter's wrap: from 4294967290 to 4 is 10 ms.
    elapsed = SystemTickCountMs() - start;
  } while (elapsed < wanted);
}

}  // namespace platform
