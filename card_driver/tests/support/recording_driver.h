#pragma once
// A kernel driver for tests: scripted PCI cards, injected open failures, a log
// of every register access, and interrupts raised by the test.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/kernel_driver.h"

namespace ravo_test {

namespace kd = platform::kdrv;

enum class Mapping { Memory, Io };

inline constexpr std::uint32_t kVendor = 0x16A4;
inline constexpr std::uint32_t kFourAxisDevice = 0x4000;
inline constexpr std::uint32_t kSixAxisDevice = 0x6000;
inline constexpr unsigned kBridgeSpace = 1;
inline constexpr unsigned kChipSpace = 2;

struct ScriptedCard {
  std::uint32_t vendor = kVendor;
  std::uint32_t device = kFourAxisDevice;
  kd::PciSlot slot;
  kd::CardResources resources;
  std::uint32_t config[7] = {};  // BAR 0-5, then the expansion ROM
};

// A card laid out as the real ones: bridge registers behind BAR 1, chip
// registers behind BAR 2, one interrupt line. Addresses differ per bus.
ScriptedCard MarvekCard(std::uint32_t device, unsigned bus, Mapping mapping = Mapping::Memory);

struct RegisterAccess {
  int card = 0;  // position in the order the cards were added
  unsigned space = 0;
  std::uint32_t offset = 0;
  unsigned width = 2;
  std::uint16_t value = 0;
  bool write = false;
  bool acknowledge = false;  // run by the kernel side at an interrupt
  kd::TransferCommand command{};  // for transfers; ReadPortByte (0 width) for memory accesses
  bool transfer = false;
};

class RecordingDriver final : public kd::KernelDriver, public std::enable_shared_from_this<RecordingDriver> {
 public:
  // ---- scripting (before the card is opened)
  int AddCard(const ScriptedCard& card);  // returns its position
  void SetVersion(std::uint32_t version);
  void SetVersionOfOpen(int open_call, std::uint32_t version);  // 1-based Open() call
  void FailOpen(int open_call);                                 // 1-based Open() call returns nullptr
  void HoldCard(int card);            // another user holds the card: registration refused
  void FailIntEnable(bool fail);
  // Register values read from now on: the queued values once each, then `value`.
  void SetRegister(int card, unsigned space, std::uint32_t offset, std::uint16_t value);
  void QueueReads(int card, unsigned space, std::uint32_t offset, std::vector<std::uint16_t> values);

  // ---- observation
  std::vector<RegisterAccess> Log() const;
  void ClearLog();
  // Writes (offset, value) of the chip registers outside acknowledges, in order.
  std::vector<std::pair<std::uint32_t, std::uint16_t>> ChipWrites(int card = 0) const;
  std::vector<std::uint32_t> ChipReads(int card = 0) const;
  int OpenHandles() const;
  int OpenCalls() const;
  int RegisteredCards() const;
  // Register accesses that reached no registered card (after close, or stray).
  int AccessesWhileUnregistered() const;
  bool InterruptSharableAtRegistration(int card) const;
  std::set<std::thread::id> WaitingThreads(int card) const;
  int IntEnableCalls(int card) const;
  int IntDisableCalls(int card) const;
  std::vector<kd::Transfer> AcknowledgeProgram(int card) const;
  std::uint32_t InterruptOptions(int card) const;

  // ---- interrupts
  // Raises one interrupt and waits until the card's thread has handled it
  // (called IntWait again). False on time-out.
  bool RaiseInterrupt(int card = 0, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  void RaiseInterruptNoWait(int card = 0);
  // Wakes the waiting thread without an interrupt; waits until it waits again.
  bool WakeWithoutInterrupt(int card = 0, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Waits until the card's thread sits in IntWait.
  bool WaitUntilWaiting(int card = 0, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Waits until `count` interrupts of the card were handled since the driver was made.
  bool WaitHandled(int card, int count, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Called (outside the driver's lock) whenever a card is unregistered.
  void OnUnregister(std::function<void()> hook);

  std::unique_ptr<kd::DriverHandle> Open() override;

 private:
  class Handle;
  friend class Handle;

  struct Region {
    int card;
    unsigned space;
    bool io;
    std::uint64_t base;      // port, or user-mode mapped address
    std::uint64_t transfer;  // kernel transfer address of a memory region
    std::uint64_t bytes;
  };
  struct CardState {
    ScriptedCard script;
    std::uint32_t registration = 0;
    bool held = false;
    bool sharable_at_registration = false;
    // interrupts
    bool enabled = false;
    bool disabled = false;
    std::uint32_t options = 0;
    std::vector<kd::Transfer> acknowledge;
    int raised = 0;
    int delivered = 0;
    int handled = 0;  // interrupts whose handling ended (thread back in IntWait)
    int wakes = 0;
    int wait_entries = 0;
    bool waiting = false;
    int enable_calls = 0;
    int disable_calls = 0;
    std::set<std::thread::id> waiters;
  };

  const Region* FindRegion(std::uint64_t address, bool io, bool transfer_address) const;
  std::uint16_t ReadLocked(const Region& region, std::uint64_t address, unsigned width, bool ack,
                           kd::TransferCommand command, bool transfer);
  void WriteLocked(const Region& region, std::uint64_t address, unsigned width, std::uint16_t value, bool ack,
                   kd::TransferCommand command, bool transfer);
  int CardOfInterrupt(std::uint32_t interrupt_handle) const;
  int CardOfSlot(const kd::PciSlot& slot) const;
  void RunAcknowledgeLocked(CardState& card);

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<CardState> cards_;
  std::vector<Region> regions_;
  std::uint32_t version_ = 700;
  std::map<int, std::uint32_t> version_of_open_;
  std::set<int> failing_opens_;
  bool fail_int_enable_ = false;
  int open_calls_ = 0;
  int open_handles_ = 0;
  std::uint32_t next_registration_ = 100;
  int unregistered_accesses_ = 0;
  std::map<std::tuple<int, unsigned, std::uint32_t>, std::uint16_t> registers_;
  std::map<std::tuple<int, unsigned, std::uint32_t>, std::deque<std::uint16_t>> queued_;
  std::vector<RegisterAccess> log_;
  std::function<void()> on_unregister_;
};

}  // namespace ravo_test
