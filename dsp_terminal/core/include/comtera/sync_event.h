#pragma once
// The events the threads coordinate with: manual- or auto-reset, set and
// reset by anyone, waited for singly or any of several, with a time-out.
// Events that are waited for together share one SyncHub.
#include <chrono>
#include <condition_variable>
#include <initializer_list>
#include <mutex>
#include <optional>

namespace comtera {

class SyncHub {
 private:
  friend class SyncEvent;
  friend std::optional<std::size_t> WaitAny(SyncHub&, std::initializer_list<class SyncEvent*>,
                                            std::optional<std::chrono::milliseconds>);
  std::mutex mutex_;
  std::condition_variable changed_;
};

enum class ResetKind { kManual, kAuto };

class SyncEvent {
 public:
  SyncEvent(SyncHub& hub, ResetKind kind, bool initially_set)
      : hub_(hub), kind_(kind), set_(initially_set) {}

  void Set();
  void Reset();
  bool IsSet() const;
  // True when the event was set within the time-out (nothing: no limit). An
  // auto-reset event is reset by the wait that sees it.
  bool Wait(std::optional<std::chrono::milliseconds> timeout = std::nullopt);

 private:
  friend std::optional<std::size_t> WaitAny(SyncHub&, std::initializer_list<SyncEvent*>,
                                            std::optional<std::chrono::milliseconds>);
  bool TakeLocked();  // with the hub's mutex held

  SyncHub& hub_;
  const ResetKind kind_;
  bool set_;
};

// Waits until one of the events is set; returns the index of the first set
// one in the list (taking it, if auto-reset), or nothing on time-out.
std::optional<std::size_t> WaitAny(SyncHub& hub, std::initializer_list<SyncEvent*> events,
                                   std::optional<std::chrono::milliseconds> timeout = std::nullopt);

}  // namespace comtera
