#include "platform/testing/bounded_pump.h"

#include <QObject>
#include <QTimer>

#include "platform/event_pump.h"

namespace platform::testing {

bool PumpUntil(const std::function<bool()>& done, int limit_ms) {
  if (done()) return true;
  bool expired = false;
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, [&] { expired = true; });
  limit.start(limit_ms);
  platform::PumpEventsUntil([&] { return expired || done(); });
  return done();
}

bool PumpPosted(int limit_ms) {
  bool came = false;
  QObject context;  // takes the call back with it should the limit pass first
  // A call posted now is queued behind what was posted before it.
  QMetaObject::invokeMethod(
      &context, [&came] { came = true; }, Qt::QueuedConnection);
  return PumpUntil([&came] { return came; }, limit_ms);
}

void PumpFor(int ms) { platform::PumpEventsForMs(ms); }

}  // namespace platform::testing
