/*
 * Provides events that can be waited for singly or several at once. They share the mutex and
 * condition variable of their hub, so a Set wakes all waiters there and each looks at its own
 * events again.
 */
#include "comtera/sync_event.h"

namespace comtera {

void SyncEvent::Set() {
  {
    std::lock_guard lock(hub_.mutex_);
    set_ = true;
  }
  hub_.changed_.notify_all();
}

void SyncEvent::Reset() {
  std::lock_guard lock(hub_.mutex_);
  set_ = false;
}

bool SyncEvent::IsSet() const {
  std::lock_guard lock(hub_.mutex_);
  return set_;
}

// The caller must hold the hub's mutex; testing and clearing under one lock gives an auto-reset
// event to a single waiter.
bool SyncEvent::TakeLocked() {
  if (!set_) return false;
  if (kind_ == ResetKind::kAuto) set_ = false;
  return true;
}

bool SyncEvent::Wait(std::optional<std::chrono::milliseconds> timeout) {
  return WaitAny(hub_, {this}, timeout).has_value();
}

std::optional<std::size_t> WaitAny(SyncHub& hub, std::initializer_list<SyncEvent*> events,
                                   std::optional<std::chrono::milliseconds> timeout) {
  std::unique_lock lock(hub.mutex_);
  std::optional<std::size_t> hit;
  auto ready = [&] {
    std::size_t i = 0;
    // The first set event in list order wins, and those after it keep their state.
    for (SyncEvent* e : events) {
      if (e->TakeLocked()) {
        hit = i;
        return true;
      }
      ++i;
    }
    return false;
  };
  if (timeout) {
    hub.changed_.wait_for(lock, *timeout, ready);
  } else {
    hub.changed_.wait(lock, ready);
  }
  return hit;
}

}  // namespace comtera
