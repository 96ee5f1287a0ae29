/*
 * Runs one delayed callback at a time on a tick source made by a factory. Starting or cancelling
 * retires the current source, whose deletion waits for the event loop because its own handler may
 * be running.
 */
#include "halvesto/wait_clock.h"

#include <QObject>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace halvesto {

TickSourceFactory QtTicks(double scale) {
  return [scale](std::uint32_t interval_ms) -> std::unique_ptr<platform::TickSource> {
    const double scaled = std::max(0.0, std::round(interval_ms * scale));
    // The cap keeps the cast within the range of int.
    return std::make_unique<platform::QtTickSource>(static_cast<int>(std::min(scaled, 2e9)));
  };
}

OneShotWait::OneShotWait(TickSourceFactory factory)
    : factory_(std::move(factory)), context_(std::make_unique<QObject>()) {}

OneShotWait::~OneShotWait() = default;

void OneShotWait::Start(std::uint32_t ms, std::function<void()> done) {
  Retire();
  done_ = std::move(done);
  source_ = factory_(ms);
  source_->SetOnTick([this] {
    Retire();
    // The callback is moved out first, so it may call Start again without its successor being
    // overwritten.
    std::function<void()> done = std::move(done_);
    done_ = nullptr;
    if (done) done();
  });
  source_->Start();
}

void OneShotWait::Cancel() {
  Retire();
  done_ = nullptr;
}

void OneShotWait::Retire() {
  if (!source_) return;
  source_->Stop();  // a stopped source never ticks; its handler may be running now
  retired_.push_back(std::move(source_));
  // Tied to context_, so a pending clean-up is dropped when that object is destroyed.
  QTimer::singleShot(0, context_.get(), [this] { retired_.clear(); });
}

}  // namespace halvesto
