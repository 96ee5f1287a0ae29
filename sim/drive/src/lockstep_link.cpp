#include "kerv_sim/lockstep_link.h"

#include <QTimer>
#include <algorithm>
#include <optional>

namespace kerv_sim {

class LockstepDriveLink::VirtualTicks final : public platform::TickSource {
 public:
  VirtualTicks(LockstepDriveLink& link, std::uint32_t interval_ms)
      : link_(link), interval_ms_(interval_ms == 0 ? 1 : interval_ms) {
    link_.sources_.push_back(this);
  }
  ~VirtualTicks() override {
    auto& s = link_.sources_;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    link_.UpdateDriver();
  }
  void Start() override {
    due_ms_ = link_.now_ms_ + interval_ms_;
    active_ = true;
    link_.UpdateDriver();
  }
  void Stop() override {
    active_ = false;
    link_.UpdateDriver();
  }
  bool IsActive() const override { return active_; }

  std::uint64_t due() const { return due_ms_; }
  void FireIfDue(std::uint64_t now) {
    if (!active_ || due_ms_ > now) return;
    due_ms_ += interval_ms_;
    Fire();
  }

 private:
  LockstepDriveLink& link_;
  std::uint32_t interval_ms_;
  std::uint64_t due_ms_ = 0;
  bool active_ = false;
};

LockstepDriveLink::LockstepDriveLink(DriveConfig config)
    : engine_(std::move(config)), driver_(std::make_unique<QTimer>()) {
  port_.SetExistingPorts({1});
  port_.on_output = [this](std::string_view bytes) {
    engine_.Receive(bytes, now_ms_);
    Flush();
  };
  engine_.SetActivityListener([this] { Flush(); });
  driver_->setInterval(0);
  QObject::connect(driver_.get(), &QTimer::timeout, [this] { Step(); });
}

LockstepDriveLink::~LockstepDriveLink() {
  engine_.SetActivityListener(nullptr);
  port_.on_output = nullptr;
}

std::unique_ptr<platform::TickSource> LockstepDriveLink::MakeTickSource(std::uint32_t interval_ms) {
  return std::make_unique<VirtualTicks>(*this, interval_ms);
}

void LockstepDriveLink::Flush() {
  const std::string out = engine_.TakeOutput();
  if (!out.empty()) port_.InjectInput(out);
}

void LockstepDriveLink::UpdateDriver() {
  const bool any = std::any_of(sources_.begin(), sources_.end(),
                               [](const VirtualTicks* t) { return t->IsActive(); });
  if (any && !driver_->isActive()) driver_->start();
  if (!any && driver_->isActive()) driver_->stop();
}

void LockstepDriveLink::Step() {
  if (port_.NotificationPending()) return;  // the host still has input to take
  if (port_.NotificationsRaised() != notifications_seen_) {
    // Input was handled in this pass: let the host's wait check its flags
    // before time moves on, or a reply and a time-out would seem to coincide.
    notifications_seen_ = port_.NotificationsRaised();
    return;
  }
  std::optional<std::uint64_t> next = engine_.NextDeadline();
  for (const VirtualTicks* t : sources_)
    if (t->IsActive()) next = next ? std::min(*next, t->due()) : t->due();
  if (!next) return;
  now_ms_ = std::max(now_ms_, *next);
  engine_.Advance(now_ms_);
  Flush();
  // A tick handler may wait on the link itself (a busy dialog's timer that
  // runs an exchange): Qt does not re-enter a timer from its own handler, so
  // the driver is registered afresh before any handler runs.
  if (driver_->isActive()) driver_->start();
  // A tick handler may stop or destroy sources; walk a copy.
  const std::vector<VirtualTicks*> sources = sources_;
  for (VirtualTicks* t : sources)
    if (std::find(sources_.begin(), sources_.end(), t) != sources_.end()) t->FireIfDue(now_ms_);
}

}  // namespace kerv_sim
