#pragma once
// The clock the tool's waits run on: tick sources made for each wait's
// length. On the desk they are Qt timers (scaled down for runs against a fast
// simulated drive); tests hand in the lockstep link's virtual clock, on which
// a minute-long run passes in milliseconds.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/tick_source.h"

class QObject;

namespace halvesto {

using TickSourceFactory = std::function<std::unique_ptr<platform::TickSource>(std::uint32_t interval_ms)>;

// Qt timers; a wait of t ms lasts t x scale ms.
TickSourceFactory QtTicks(double scale = 1.0);

// One wait at a time: `done` runs once, `ms` after Start. Starting again
// replaces the pending wait; Cancel drops it. Never calls back after its end.
class OneShotWait {
 public:
  explicit OneShotWait(TickSourceFactory factory);
  ~OneShotWait();
  OneShotWait(const OneShotWait&) = delete;
  OneShotWait& operator=(const OneShotWait&) = delete;

  void Start(std::uint32_t ms, std::function<void()> done);
  void Cancel();
  bool Pending() const { return source_ != nullptr; }

 private:
  void Retire();

  TickSourceFactory factory_;
  std::unique_ptr<platform::TickSource> source_;
  // A source that fired is released later, never inside its own tick.
  std::vector<std::unique_ptr<platform::TickSource>> retired_;
  std::unique_ptr<QObject> context_;
  std::function<void()> done_;
};

}  // namespace halvesto
