#pragma once
// The once-a-second timers that count exchange time-outs. Programs use a Qt
// timer of 1000 ms; tests shorten the interval or drive the ticks from a
// simulated clock, so that waits of 600 s or 3600 s run in milliseconds.
#include <functional>

class QTimer;

namespace platform {

class TickSource {
 public:
  virtual ~TickSource();
  // The first tick comes one interval after Start; Start on a running source
  // starts the interval again.
  virtual void Start() = 0;
  virtual void Stop() = 0;
  virtual bool IsActive() const = 0;
  void SetOnTick(std::function<void()> on_tick) { on_tick_ = std::move(on_tick); }

 protected:
  void Fire() {
    if (on_tick_) on_tick_();
  }

 private:
  std::function<void()> on_tick_;
};

// Interval of QtTickSource objects created without one: 1000 ms unless a test
// has shortened it.
int DefaultTickIntervalMs();
void SetDefaultTickIntervalMs(int milliseconds);

class QtTickSource final : public TickSource {
 public:
  explicit QtTickSource(int interval_ms = DefaultTickIntervalMs());
  ~QtTickSource() override;
  void Start() override;
  void Stop() override;
  bool IsActive() const override;

 private:
  QTimer* timer_;
};

}  // namespace platform
