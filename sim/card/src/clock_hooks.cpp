#include "clock_hooks.h"

#include <cerrno>
#include <ctime>
#include <mutex>

#include "marvek_sim/bus.h"
#include "platform/clock.h"

namespace marvek_sim {
namespace {

std::mutex& HookMutex() {
  static std::mutex m;
  return m;
}
std::weak_ptr<Bus>& HookedBus() {
  static std::weak_ptr<Bus> bus;
  return bus;
}
const Bus*& HookedRaw() {
  static const Bus* raw = nullptr;
  return raw;
}

std::shared_ptr<Bus> CurrentBus() {
  std::lock_guard lock(HookMutex());
  return HookedBus().lock();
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
  std::lock_guard lock(HookMutex());
  HookedBus() = bus;
  HookedRaw() = bus.get();
  platform::SetClockHooks(&kHooks);
}

void RemoveClockHooks(const Bus* bus) {
  std::lock_guard lock(HookMutex());
  if (HookedRaw() != bus) return;
  HookedBus().reset();
  HookedRaw() = nullptr;
  platform::SetClockHooks(nullptr);
}

}  // namespace marvek_sim
