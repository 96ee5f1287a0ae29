#pragma once
// A card opened through the kernel-driver interface the way the card driver
// does it, with register helpers and an optional interrupt thread that
// serves the card like the driver's handler: clear the request, re-enable
// the bridge, then serve sources while the source register reads non-zero.
// For the simulation's own tests and benchmark; opening faults throw.
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "marvek_sim/bus.h"
#include "marvek_sim/registers.h"
#include "platform/kernel_driver.h"

namespace marvek_sim::testing {

inline BusConfig LockstepConfig(int cards = 1) {
  BusConfig config;
  config.time_mode = TimeMode::Lockstep;
  config.interrupt_timeout_ms = 5000;
  config.cards.assign(static_cast<std::size_t>(cards), CardConfig{});
  return config;
}

class CardRig {
 public:
  using SourceHandler = std::function<void(std::uint16_t source)>;
  // Thread: every interrupt through IntWait. Inline: the handler is also
  // given to the kernel driver, which in lockstep serves the interrupts of
  // a step on the advancing thread, as the card driver does.
  enum class Delivery { Thread, Inline };

  explicit CardRig(const BusConfig& config, int card = 0);
  CardRig(std::shared_ptr<Bus> bus, int card);
  ~CardRig();

  Bus& bus() { return *bus_; }
  Card& card() { return bus_->card(static_cast<std::size_t>(card_)); }
  platform::kdrv::DriverHandle& handle() { return *handle_; }
  const platform::kdrv::CardResources& resources() const { return resources_; }
  std::uint32_t card_handle() const { return card_handle_; }

  std::uint16_t Read(std::uint32_t offset);
  void Write(std::uint32_t offset, std::uint16_t value);
  std::uint8_t ReadBridge(std::uint32_t offset);
  void WriteBridge(std::uint32_t offset, std::uint8_t value);
  std::uint32_t Read32(std::uint32_t low_offset);  // low word first

  // Starts the interrupt thread; handler is called once per pass with the
  // source register (it should read the conditions it serves).
  void StartInterrupts(SourceHandler handler, Delivery delivery = Delivery::Thread);
  void StopInterrupts();
  std::thread::id InterruptThreadId() const { return thread_id_.load(); }
  int passes() const { return passes_.load(); }

  // Convenience: reads the condition register of every pending source and
  // counts the sources served.
  std::uint16_t ServeAll(std::uint16_t source);
  int served(int source) const { return served_[source].load(); }

 private:
  void Open();
  void InterruptLoop();
  void Serve();
  static void ServeInline(void* rig);
  std::uint16_t Access(int item, std::uint32_t offset, unsigned width, bool write, std::uint16_t value);

  std::shared_ptr<Bus> bus_;
  int card_;
  std::unique_ptr<platform::kdrv::DriverHandle> handle_;
  platform::kdrv::CardResources resources_{};
  std::uint32_t card_handle_ = 0;
  platform::kdrv::InterruptDescription interrupt_{};
  platform::kdrv::Transfer ack_[2]{};
  std::thread thread_;
  std::atomic<std::thread::id> thread_id_{};
  SourceHandler handler_;
  std::atomic<int> passes_{0};
  std::atomic<int> served_[reg::kSourceCount]{};
};

}  // namespace marvek_sim::testing
