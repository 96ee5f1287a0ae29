#pragma once
// The simulated PCI bus with its installed cards, behind our kernel-driver
// interface. Tests create one, install it as the kernel driver and drive or
// inspect it here:
//
//   auto bus = marvek_sim::Bus::Create(config);   // TimeMode::Lockstep
//   platform::kdrv::InstallKernelDriver(bus);
//   ... open the card through the card driver ...
//   bus->Advance(100);                              // 100 cycles of card 0
//   bus->card(0).AxisPosition(0);
//
// In lockstep a bus also stands in for the clock: platform::SleepMs(n)
// advances it by n cycles and platform::NowUs() reads simulated time.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "marvek_sim/card.h"
#include "marvek_sim/config.h"
#include "platform/kernel_driver.h"

namespace marvek_sim {

class SimCard;

class Bus final : public platform::kdrv::KernelDriver, public std::enable_shared_from_this<Bus> {
 public:
  static std::shared_ptr<Bus> Create(const BusConfig& config);
  // A bus whose configuration could not be read: it cannot be opened.
  static std::shared_ptr<Bus> CreateUnusable(std::string reason);
  ~Bus() override;
  Bus(const Bus&) = delete;
  Bus& operator=(const Bus&) = delete;

  std::unique_ptr<platform::kdrv::DriverHandle> Open() override;

  const BusConfig& Config() const { return config_; }
  const std::string& UnusableReason() const { return unusable_reason_; }
  std::size_t CardCount() const { return cards_.size(); }
  Card& card(std::size_t index) { return *facades_[index]; }

  // Lockstep: runs all cards in time order until card 0 has run this many
  // cycles; after every event that interrupts a card it waits until that
  // card's interrupt thread has handled it and waits again. False when a
  // handler did not finish within the interrupt time-out (the rest is
  // skipped) or in real-time mode. Without cards it advances 1 ms per cycle.
  bool Advance(unsigned cycles);
  std::uint64_t NowUs() const { return now_ticks_.load() / 10; }
  std::uint64_t NowTicks() const { return now_ticks_.load(); }
  std::uint64_t Timeouts() const { return timeouts_.load(); }

  // Faults of the kernel driver: after this many more successful opens every
  // open fails (-1: never).
  void FailOpensAfter(int successful_opens);

  // Used by the kernel-driver handles.
  struct HandleApi;

 private:
  friend struct HandleApi;
  explicit Bus(const BusConfig& config);

  bool AdvanceLocked(unsigned cycles, const SimCard* own_card);
  std::optional<std::pair<std::uint64_t, SimCard*>> NextEvent();
  void ClockThread();
  void OnRegistrationChange(int delta);

  const BusConfig config_;
  std::string unusable_reason_;
  std::vector<std::unique_ptr<SimCard>> cards_;
  std::vector<std::unique_ptr<Card>> facades_;
  std::atomic<std::uint64_t> now_ticks_{0};
  std::atomic<std::uint64_t> timeouts_{0};

  struct Registration {
    std::uint32_t card_handle = 0;  // 0: free
    std::uint32_t owner = 0;        // driver handle that registered the card
    std::uint32_t interrupt_owner = 0;
  };
  std::mutex registry_mutex_;
  std::vector<Registration> registry_;
  std::uint32_t next_registration_ = 1;
  std::uint32_t next_handle_id_ = 1;
  int opens_left_ = -1;

  std::mutex step_mutex_;  // one thread runs events at a time

  std::mutex clock_mutex_;
  std::condition_variable clock_cv_;
  std::thread clock_thread_;
  bool clock_stop_ = false;
  int registrations_ = 0;  // guarded by clock_mutex_
};

}  // namespace marvek_sim
