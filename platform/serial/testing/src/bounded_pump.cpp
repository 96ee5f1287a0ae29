#include "platform/testing/bounded_pump.h"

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

void PumpFor(int ms) { platform::PumpEventsForMs(ms); }

}  // namespace platform::testing
