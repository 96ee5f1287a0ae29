#include "clock_hooks.h"

#include <cerrno>
#include <ctime>
#include <mutex>

#include "marvek_sim/bus.h"
#include "platform/clock.h"

namespace marvek_sim {
namespace {

// Never destroyed: a card left open at exit is closed by the card driver
// after this library's statics are gone, and the bus that only that card
// keeps comes down then and removes its hooks here.
struct Hooked {
  std::mutex mutex;
  std::weak_ptr<Bus> bus;
  const Bus* raw = nullptr;  // the weak pointer cannot name a bus being destroyed
};
Hooked& Hook() {
  static auto* hooked = new Hooked;
  return *hooked;
}

std::shared_ptr<Bus> CurrentBus() {
  Hooked& h = Hook();
  std::lock_guard lock(h.mutex);
  return h.bus.lock();
}

// A sleep advances the bus by one cycle of card 0 per millisecond asked.
void Sleep(void*, unsigned milliseconds) {
  if (auto bus = CurrentBus()) {
    bus->Advance(milliseconds);
    return;
  }
  timespec ts{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) == -1 && errno == EINTR) {
  }
}

std::uint64_t Now(void*) {
  if (auto bus = CurrentBus()) return bus->NowUs();
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000u;
}

const platform::ClockHooks kHooks{&Sleep, &Now, nullptr};

}  // namespace

void InstallClockHooks(const std::shared_ptr<Bus>& bus) {
  Hooked& h = Hook();
  std::lock_guard lock(h.mutex);
  h.bus = bus;
  h.raw = bus.get();
  platform::SetClockHooks(&kHooks);
}

void RemoveClockHooks(const Bus* bus) {
  Hooked& h = Hook();
  std::lock_guard lock(h.mutex);
  if (h.raw != bus) return;
  h.bus.reset();
  h.raw = nullptr;
  platform::SetClockHooks(nullptr);
}

}  // namespace marvek_sim
