#pragma once
// One simulated card: its chip modules, its PCI bridge, the kernel side of
// its interrupt, and the stage it drives. One mutex guards all of it and is
// never held while the card driver's handler runs.
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "adc.h"
#include "dac.h"
#include "encoders.h"
#include "handover_spin.h"
#include "input_map.h"
#include "local_io.h"
#include "marvek_sim/card.h"
#include "marvek_sim/config.h"
#include "marvek_sim/registers.h"
#include "platform/kernel_driver.h"
#include "position_loop.h"
#include "pulse_generator.h"
#include "remote_io.h"
#include "request_latch.h"
#include "stage.h"
#include "trace_ring.h"
#include "wake_lead.h"

namespace marvek_sim {

class SimCard {
 public:
  static constexpr int kMaxAckCommands = 8;
  static constexpr int kHistory = 256;  // cycles an encoder can lag behind

  // Everything the lock guards, for the control API.
  struct State {
    explicit State(const CardConfig& config, std::uint64_t timer_tick);
    RequestLatch latch;
    PulseGenerator pulses;
    Encoders encoders;
    LocalIo local;
    PositionLoop loop;
    Dac dac;
    Adc adc;
    RemoteIo remote;
    Stage stage;
    PanelState panel;
    std::array<std::int64_t, 3> aux_encoder{};  // counts of channels 6-8
    std::array<EncoderFault, 6> encoder_fault{};
    std::array<unsigned, 6> encoder_lag{};
    std::array<std::int64_t, 6> encoder_frozen{};
    std::array<std::array<std::int64_t, kHistory>, 6> history{};
    int history_head = 0;
    std::uint64_t cycles = 0;
    std::uint64_t delivered = 0;
    std::array<std::uint64_t, Card::kDueHistory> cycle_due_ns{};  // by cycle number modulo the size
    bool never_interrupts = false;
    unsigned stall_cycles = 0;
    ResourceFault resource_fault = ResourceFault::None;
    bool in_use_elsewhere = false;
    TraceRing trace;
  };

  SimCard(int index, const CardConfig& config, const BusConfig& bus, const std::atomic<std::uint64_t>& now);

  // Set while some handle holds the card's registration; register accesses
  // of users reach the card only then.
  std::atomic<bool> registered{false};

  int Index() const { return index_; }
  const CardConfig& Config() const { return config_; }
  std::uint32_t InterruptHandle() const { return 0x100u + static_cast<std::uint32_t>(index_); }

  // One register access of a user (the bus checked registration and mapping).
  std::uint16_t Access(int space, std::uint32_t offset, unsigned width, bool write, std::uint16_t value);

  std::uint64_t NextEventTime();
  // Runs what falls due at t; true when a pulse-generator cycle ran. With
  // serve_inline (lockstep, on the advancing thread) the interrupts this
  // raises are kept for FinishStep to serve through the driver's inline
  // handler, when it gave one, instead of waking the interrupt thread.
  bool RunEventsAt(std::uint64_t t, std::uint64_t due_ns, bool serve_inline = false);
  // Lockstep, after RunEventsAt on the same thread: serves what is kept
  // inline, then waits as WaitQuiescent. False on time-out.
  bool FinishStep(std::chrono::steady_clock::time_point deadline);

  // Real time: the clock thread means to run this card's event at t when
  // the monotonic clock reads due_ns. The interrupt thread uses it to be
  // awake when a cycle falls due.
  void ExpectEventAt(std::uint64_t t, std::uint64_t due_ns);

  bool IntEnable(platform::kdrv::InterruptDescription& description);
  void IntWait(platform::kdrv::InterruptDescription& description);
  // Returns once no inline handler runs (unless called from that handler).
  void IntDisable();
  // Lockstep: waits until the interrupt thread has handled every delivered
  // interrupt and waits again (or interrupts are off). False on time-out.
  bool WaitQuiescent(std::chrono::steady_clock::time_point deadline);
  // Whether the calling thread is serving this card's interrupts: its
  // interrupt thread, or the advancing thread inside the inline handler.
  bool OnInterruptThread() const;
  // Whether the calling thread is inside an inline handler of any card; it
  // is then the thread that is advancing the bus.
  static bool ServingInline();

  // Control API: Inspect reads, Change mutates and then lets inputs and the
  // interrupt line follow.
  template <class F>
  decltype(auto) Inspect(F&& f) const {
    std::lock_guard lock(mutex_);
    return f(static_cast<const State&>(state_));
  }
  // In lockstep a change that interrupts the card returns once the card's
  // interrupt thread has handled it (unless made on that thread).
  template <class F>
  void Change(F&& f) {
    {
      std::lock_guard lock(mutex_);
      f(state_);
      AfterChange();
      waiter_due_ = false;
      PublishHints();
      waiter_cv_.notify_all();  // a stall may have ended
      quiet_cv_.notify_all();
    }
    if (lockstep_ && !OnInterruptThread()) WaitQuiescent(std::chrono::steady_clock::now() + timeout_);
  }
  // Encoder input of a channel 0-5 as the encoder sees it (faults applied).
  std::int64_t EncoderInput(const State& s, int ch) const;
  EncoderScale Scale(const State& s, int ch) const;
  // Re-seats encoder channel ch on its input without counting.
  void Reseat(State& s, int ch);

 private:
  struct KernelInterrupt {
    bool enabled = false;
    bool stop = false;
    bool in_handler = false;
    std::uint32_t options = 0;
    platform::kdrv::InlineInterruptHandler inline_handler = nullptr;
    void* inline_context = nullptr;
    std::array<platform::kdrv::Transfer, kMaxAckCommands> ack{};
    std::uint32_t ack_count = 0;
    std::uint32_t pending = 0;
    std::uint32_t count = 0;
    std::uint32_t lost = 0;
  };

  std::uint16_t SourceRegister() const;
  std::uint16_t ChipRead(std::uint32_t offset);
  void ChipWrite(std::uint32_t offset, std::uint16_t value);
  std::uint8_t BridgeReadByte(std::uint32_t offset) const;
  std::uint16_t SpaceAccess(int space, std::uint32_t offset, unsigned width, bool write, std::uint16_t value,
                            bool kernel);
  void ResetModules(std::uint16_t bits);
  void PowerOnChip();
  void RunCycle();
  // The inputs follow the stage and the panel: after a cycle and after a change.
  void RefreshInputs();
  void AfterChange();
  void WakeWaiterUnlocked(std::unique_lock<std::mutex>& lock);
  bool InterruptReady() const;
  void WaitInRealTime(std::unique_lock<std::mutex>& lock);
  // Copies the two wait conditions into their hints (under the lock).
  void PublishHints();
  bool LineAsserted() const;
  void UpdateLine();
  void Acknowledge();
  bool Quiescent() const;
  bool InlineServable() const;
  void ServeInline(std::unique_lock<std::mutex>& lock);

  const int index_;
  const CardConfig config_;
  const bool lockstep_;
  const std::chrono::milliseconds timeout_;
  const std::atomic<std::uint64_t>& now_;
  mutable std::mutex mutex_;
  std::condition_variable waiter_cv_;
  std::condition_variable quiet_cv_;
  State state_;
  std::array<std::uint8_t, reg::kBridgeSpaceBytes> bridge_{};
  std::uint16_t irq_select_ = 0;
  std::uint16_t card_setup_ = 0;
  std::uint64_t next_cycle_ = 0;
  std::uint64_t cycle_ticks_ = 0;
  bool line_ = false;
  bool waiter_due_ = false;  // an interrupt was delivered: wake the waiter once the lock is free
  // Lockstep: between RunEventsAt and FinishStep the advancing thread serves
  // what is delivered inline, and the interrupt thread leaves it. Written by
  // the advancing thread only (under the lock).
  bool advancer_serves_ = false;
  bool inline_running_ = false;  // the inline handler is running on the advancing thread
  // Lockstep hand-over: what the two waits wait for, readable without the lock.
  std::atomic<bool> quiet_hint_{true};
  std::atomic<bool> ready_hint_{false};
  HandoverSpin advancer_spin_;
  HandoverSpin waiter_spin_;
  // Real time (under the lock): when the clock thread means to run the next
  // cycle (0 while unknown), and whether the interrupt thread waits to learn it.
  std::uint64_t cycle_due_ns_ = 0;
  bool waiting_for_due_ = false;
  WakeLead waiter_lead_;
  KernelInterrupt kernel_;
};

}  // namespace marvek_sim
