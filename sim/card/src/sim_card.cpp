#include "sim_card.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>

#include "address_map.h"
#include "fixed_point.h"
#include "monotonic_time.h"

namespace marvek_sim {
namespace {

using platform::kdrv::InterruptDescription;
using platform::kdrv::TransferCommand;

thread_local const SimCard* t_interrupt_card = nullptr;
// The card whose interrupt the advancing thread is serving inline.
thread_local const SimCard* t_inline_card = nullptr;

constexpr std::uint8_t kIntCsrLineEnables = reg::kIntCsrLocalEnable | reg::kIntCsrPciEnable;

}  // namespace

SimCard::State::State(const CardConfig& config, std::uint64_t timer_tick)
    : pulses(latch),
      encoders(latch),
      local(latch, timer_tick),
      loop(latch),
      adc(latch),
      remote(latch),
      stage(config) {}

SimCard::SimCard(int index, const CardConfig& config, const BusConfig& bus, const std::atomic<std::uint64_t>& now)
    : index_(index),
      config_(config),
      lockstep_(bus.time_mode == TimeMode::Lockstep),
      timeout_(bus.interrupt_timeout_ms),
      now_(now),
      state_(config, std::max<std::uint64_t>(1, bus.timer_tick_ns / 100)),
      advancer_spin_(lockstep_),
      waiter_spin_(lockstep_) {
  state_.trace.Resize(bus.trace_capacity);
  PowerOnChip();
  for (auto& line : state_.history) line.fill(0);
  for (int a = 0; a < 6; ++a) state_.history[a].fill(state_.stage.Position(a));
  cycle_ticks_ = state_.pulses.CycleTicks();
  next_cycle_ = now_.load() + cycle_ticks_;
  const InputLevels in = MapInputs(config_, state_.stage, state_.panel);
  state_.local.SetInputs(in.ldi, in.dfi);
}

// ---- Register access ------------------------------------------------------

// A register access moves no stage and presses no switch: the inputs stay
// as they are and only the interrupt line may follow.
std::uint16_t SimCard::Access(int space, std::uint32_t offset, unsigned width, bool write, std::uint16_t value) {
  std::unique_lock lock(mutex_);
  const std::uint16_t result = SpaceAccess(space, offset, width, write, value, false);
  UpdateLine();
  WakeWaiterUnlocked(lock);
  return result;
}

std::uint16_t SimCard::SpaceAccess(int space, std::uint32_t offset, unsigned width, bool write,
                                   std::uint16_t value, bool kernel) {
  std::uint16_t result = reg::kOpenBus;
  if (space == 1) {
    if (write) {
      for (unsigned i = 0; i < width && offset + i < bridge_.size(); ++i) {
        std::uint8_t byte = static_cast<std::uint8_t>(value >> (8 * i));
        if (offset + i == reg::kBridgeIntCsr) byte &= static_cast<std::uint8_t>(~reg::kIntCsrLocalActive);
        bridge_[offset + i] = byte;
      }
    } else {
      result = BridgeReadByte(offset);
      if (width == 2) result = static_cast<std::uint16_t>(result | (BridgeReadByte(offset + 1) << 8));
    }
  } else if (width == 2) {
    // The chip decodes 16-bit accesses at even offsets only.
    if ((offset & 1) == 0) {
      if (write)
        ChipWrite(offset, value);
      else
        result = ChipRead(offset);
    }
  } else {
    // A byte access reaches the word register: a read returns the addressed
    // half (with the side effects of the word read); a write stores the byte
    // in its half and 0 in the other.
    const std::uint32_t word = offset & ~1u;
    const bool high = (offset & 1) != 0;
    if (write)
      ChipWrite(word, static_cast<std::uint16_t>(high ? (value & 0xFF) << 8 : (value & 0xFF)));
    else
      result = static_cast<std::uint16_t>(high ? ChipRead(word) >> 8 : ChipRead(word) & 0xFF);
  }
  if (state_.trace.Enabled()) {
    TraceEntry entry;
    entry.time_ticks = now_.load(std::memory_order_relaxed);
    entry.space = space;
    entry.offset = offset;
    entry.value = write ? value : result;
    entry.width = width;
    entry.write = write;
    entry.kernel = kernel;
    state_.trace.Record(entry);
  }
  return result;
}

std::uint8_t SimCard::BridgeReadByte(std::uint32_t offset) const {
  if (offset >= bridge_.size()) return 0xFF;
  std::uint8_t byte = bridge_[offset];
  // Bit 2 of the interrupt control/status byte shows the card's request.
  if (offset == reg::kBridgeIntCsr && state_.latch.set) byte |= reg::kIntCsrLocalActive;
  return byte;
}

namespace {

// Which module answers at a chip offset; reads and writes decode alike.
enum class Module { Core, Pulses, Encoders, Remote, Adc, Local, Loop, Dac };

Module ModuleAt(std::uint32_t offset) {
  if (offset < 0x20) return Module::Core;
  if (offset < 0x40 || offset >= 0x1A0) return Module::Pulses;  // 0x1A0-0x1BF: erase, counters, dividers
  if (offset < 0xA0) return Module::Encoders;
  if (offset < 0xE0) return Module::Remote;
  if (offset < 0x100) return Module::Adc;
  if (offset < 0x120) return Module::Local;
  if (offset < 0x140) return Module::Loop;
  return Module::Dac;
}

}  // namespace

// Interrupt source: bit i while module i has a pending condition.
std::uint16_t SimCard::SourceRegister() const {
  const State& s = state_;
  std::uint16_t value = 0;
  if (s.pulses.Pending()) value |= 1u << reg::kSourceDda;
  for (int g = 0; g < 3; ++g)
    if (s.encoders.GroupPending(g)) value |= 1u << (reg::kSourceEnc012 + g);
  if (s.remote.Pending(0)) value |= 1u << reg::kSourceRio0;
  if (s.remote.Pending(1)) value |= 1u << reg::kSourceRio1;
  if (s.adc.Pending()) value |= 1u << reg::kSourceAdc;
  if (s.local.Pending()) value |= 1u << reg::kSourceLio;
  if (s.loop.Pending()) value |= 1u << reg::kSourcePcl;
  return value;
}

std::uint16_t SimCard::ChipRead(std::uint32_t offset) {
  State& s = state_;
  std::uint16_t value = reg::kOpenBus;
  switch (ModuleAt(offset)) {
    case Module::Core:  // 0x04, 0x06, 0x08 are write-only
      if (offset == reg::kResetAndSource) value = SourceRegister();
      break;
    case Module::Pulses: s.pulses.Read(offset, value); break;
    case Module::Encoders: s.encoders.Read(offset, value); break;
    case Module::Remote: s.remote.Read(offset, value); break;
    case Module::Adc: s.adc.Read(offset, value); break;
    case Module::Local: s.local.Read(offset, value); break;
    case Module::Loop: s.loop.Read(offset, value); break;
    case Module::Dac: break;  // write-only
  }
  return value;
}

void SimCard::ChipWrite(std::uint32_t offset, std::uint16_t value) {
  State& s = state_;
  switch (ModuleAt(offset)) {
    case Module::Core:
      switch (offset) {
        case reg::kResetAndSource: ResetModules(value); break;
        // The IRQ line select and the set-up register 0x06 are kept and have no
        // effect: the card always interrupts through the bridge's PCI line.
        case reg::kIrqSelect: irq_select_ = value; break;
        case reg::kCardSetup: card_setup_ = value; break;
        case reg::kRequestClear: s.latch.set = false; break;  // any value clears the request
        default: break;
      }
      break;
    case Module::Pulses: s.pulses.Write(offset, value); break;
    case Module::Encoders: s.encoders.Write(offset, value); break;
    case Module::Remote: s.remote.Write(offset, value); break;
    case Module::Adc: s.adc.Write(offset, value); break;
    case Module::Local: s.local.Write(offset, value, now_.load(std::memory_order_relaxed)); break;
    case Module::Loop: s.loop.Write(offset, value); break;
    case Module::Dac: s.dac.Write(offset, value); break;
  }
}

// Bit m-1 resets module m: 1 pulse generator, 2-4 encoder groups, 5-6 remote
// sets, 7 A/D, 8 local I/O, 9 position loop (the order of the source bits);
// they lose their running state (FIFOs, counters, latches, conditions) and
// keep their settings. Module 10 returns the whole chip to power-on.
void SimCard::ResetModules(std::uint16_t bits) {
  State& s = state_;
  if (bits & (1u << (reg::kResetAllModules - 1))) {
    PowerOnChip();
    return;
  }
  const std::uint64_t now = now_.load(std::memory_order_relaxed);
  if (bits & (1u << reg::kSourceDda)) s.pulses.ResetRunning();
  for (int g = 0; g < 3; ++g)
    if (bits & (1u << (reg::kSourceEnc012 + g))) s.encoders.ResetGroup(g);
  if (bits & (1u << reg::kSourceRio0)) s.remote.ResetRunning(0);
  if (bits & (1u << reg::kSourceRio1)) s.remote.ResetRunning(1);
  if (bits & (1u << reg::kSourceAdc)) s.adc.ResetRunning();
  if (bits & (1u << reg::kSourceLio)) s.local.ResetRunning(now);
  if (bits & (1u << reg::kSourcePcl)) s.loop.ResetRunning();
}

void SimCard::PowerOnChip() {
  State& s = state_;
  s.latch.set = false;
  s.pulses.PowerOn();
  s.encoders.PowerOn();
  s.local.PowerOn();
  s.loop.PowerOn();
  s.dac.PowerOn();
  s.adc.PowerOn();
  s.remote.PowerOn();
  irq_select_ = card_setup_ = 0;
  for (int ch = 0; ch < Encoders::kChannels; ++ch) Reseat(s, ch);
}

// ---- Stage and encoders ----------------------------------------------------

EncoderScale SimCard::Scale(const State& s, int ch) const {
  EncoderScale scale;
  if (ch >= 6) return scale;  // channels 6-8 take counts directly
  const AxisConfig& axis = s.stage.Axis(ch);
  scale.numerator = axis.encoder_numerator;
  scale.denominator = axis.encoder_denominator;
  scale.sign = axis.encoder_sign * (s.encoder_fault[ch] == EncoderFault::Reversed ? -1 : 1);
  scale.index_period = axis.index_period;
  scale.index_offset = axis.index_offset;
  return scale;
}

std::int64_t SimCard::EncoderInput(const State& s, int ch) const {
  if (ch >= 6) return s.aux_encoder[ch - 6] * kOnePulse;
  switch (s.encoder_fault[ch]) {
    case EncoderFault::Stall:
      return s.encoder_frozen[ch];
    case EncoderFault::Lag: {
      const unsigned lag = s.encoder_lag[ch] < kHistory ? s.encoder_lag[ch] : kHistory - 1;
      return s.history[ch][(s.history_head + kHistory - lag) % kHistory];
    }
    default:
      return s.stage.Position(ch);
  }
}

void SimCard::Reseat(State& s, int ch) { s.encoders.Place(ch, EncoderInput(s, ch), Scale(s, ch)); }

// ---- Time -----------------------------------------------------------------

std::uint64_t SimCard::NextEventTime() {
  std::lock_guard lock(mutex_);
  const std::uint64_t local = state_.local.NextEvent();
  return local < next_cycle_ ? local : next_cycle_;
}

bool SimCard::RunEventsAt(std::uint64_t t, std::uint64_t due_ns, bool serve_inline) {
  std::unique_lock lock(mutex_);
  advancer_serves_ = serve_inline && lockstep_ && kernel_.inline_handler != nullptr;
  State& s = state_;
  bool cycle = false;
  if (next_cycle_ <= t) {
    RunCycle();
    s.cycle_due_ns[s.cycles % Card::kDueHistory] = due_ns;
    // A new cycle length takes effect at the cycle boundary.
    cycle_ticks_ = s.pulses.CycleTicks();
    next_cycle_ += cycle_ticks_;
    cycle = true;
    if (s.stall_cycles > 0 && --s.stall_cycles == 0) {
      waiter_cv_.notify_all();
      quiet_cv_.notify_all();
    }
  }
  if (s.local.NextEvent() <= t && s.local.RunDue(t)) s.pulses.Halt();  // the watchdog tripped
  // Only a cycle moves the stage onto or off its switches and sensors.
  if (cycle) RefreshInputs();
  UpdateLine();
  WakeWaiterUnlocked(lock);
  return cycle;
}

void SimCard::RunCycle() {
  State& s = state_;
  // With its enable set, the emergency stop halts the engine.
  if (s.pulses.EmergencyStopEnabled() && s.panel.estop_pressed) s.pulses.Halt();
  std::int32_t out[PulseGenerator::kAxes];
  s.pulses.Cycle(out);

  AxisDrive drive[kAxesPerCard];
  for (int a = 0; a < kAxesPerCard; ++a) {
    drive[a].pulses = out[a];
    drive[a].servo_on = s.local.OutputOn(16 + a, s.panel.powered);
    drive[a].follows_loop = s.dac.LoopDrives(a);
    drive[a].dac_code = s.dac.Output(a);
  }
  s.stage.Cycle(drive, cycle_ticks_);
  s.history_head = (s.history_head + 1) % kHistory;
  for (int a = 0; a < kAxesPerCard; ++a) s.history[a][s.history_head] = s.stage.Position(a);

  std::int32_t before[6];
  for (int ch = 0; ch < 6; ++ch) before[ch] = s.encoders.Count(ch);
  for (int ch = 0; ch < Encoders::kChannels; ++ch) s.encoders.Follow(ch, EncoderInput(s, ch), Scale(s, ch));
  const unsigned marks = s.encoders.Settle();

  std::int64_t counted[6];
  for (int ch = 0; ch < 6; ++ch)
    counted[ch] = static_cast<std::int32_t>(static_cast<std::uint32_t>(s.encoders.Count(ch)) -
                                            static_cast<std::uint32_t>(before[ch]));
  s.loop.Cycle(out, counted);
  std::int32_t command[6];
  for (int a = 0; a < 6; ++a) command[a] = s.loop.Command(a);
  s.dac.Cycle(command, marks);
  s.adc.Cycle();
  s.remote.Cycle();
  ++s.cycles;
}

// ---- Interrupts -----------------------------------------------------------

void SimCard::RefreshInputs() {
  const InputLevels in = MapInputs(config_, state_.stage, state_.panel);
  state_.local.SetInputs(in.ldi, in.dfi);
}

void SimCard::AfterChange() {
  RefreshInputs();
  UpdateLine();
}

// The interrupt thread is woken after the card's lock is released, so that it
// does not wake only to wait for the lock.
void SimCard::WakeWaiterUnlocked(std::unique_lock<std::mutex>& lock) {
  const bool wake = waiter_due_;
  waiter_due_ = false;
  PublishHints();
  lock.unlock();
  if (wake) waiter_cv_.notify_all();
}

// The card's request reaches the PCI line while the bridge passes it: local
// interrupt enable (bit 0) and PCI interrupt enable (bit 6) both set.
bool SimCard::LineAsserted() const {
  return state_.latch.set && (bridge_[reg::kBridgeIntCsr] & kIntCsrLineEnables) == kIntCsrLineEnables &&
         !state_.never_interrupts;
}

// The kernel side reacts to the line going active: it runs the acknowledge
// program (which should mask the line at the bridge) and wakes the waiter.
// A line that stays active after its acknowledgement interrupts again only
// once it has dropped.
void SimCard::UpdateLine() {
  const bool asserted = LineAsserted();
  if (asserted && !line_ && kernel_.enabled) {
    Acknowledge();
    line_ = LineAsserted();
    return;
  }
  line_ = asserted;
}

void SimCard::Acknowledge() {
  for (std::uint32_t i = 0; i < kernel_.ack_count; ++i) {
    platform::kdrv::Transfer& t = kernel_.ack[i];
    const auto command = static_cast<std::uint32_t>(t.command);
    const bool memory = command >= 30;
    const bool write = (command % 10) >= 3;
    const unsigned width = (command % 10 == 1 || command % 10 == 4) ? 2 : 1;
    const auto view = memory ? address::View::Transfer : address::View::Port;
    const auto target = address::Decode(view, t.address, index_ + 1);
    // The program may touch only this card's spaces, each through the way it is mapped.
    if (!target || target->card != index_) continue;
    const Mapping mapping = target->space == 1 ? config_.bridge_space : config_.chip_space;
    if ((mapping == Mapping::Memory) != memory) continue;
    const std::uint16_t result =
        SpaceAccess(target->space, target->offset, width, write, static_cast<std::uint16_t>(t.data), true);
    if (!write) t.data = result;
  }
  ++kernel_.count;
  ++state_.delivered;
  if (kernel_.pending > 0) ++kernel_.lost;  // the waiter had not taken the last one yet
  kernel_.pending = 1;
  if (state_.stall_cycles == 0 && !advancer_serves_) waiter_due_ = true;
}

bool SimCard::IntEnable(InterruptDescription& d) {
  std::unique_lock lock(mutex_);
  if (kernel_.enabled || d.ack_count > kMaxAckCommands || (d.ack_count > 0 && d.ack_commands == nullptr))
    return false;
  kernel_ = KernelInterrupt{};
  kernel_.enabled = true;
  kernel_.options = d.options;
  kernel_.ack_count = d.ack_count;
  kernel_.inline_handler = d.inline_handler;
  kernel_.inline_context = d.inline_context;
  for (std::uint32_t i = 0; i < d.ack_count; ++i) kernel_.ack[i] = d.ack_commands[i];
  line_ = false;  // a line already active interrupts at once
  UpdateLine();
  quiet_cv_.notify_all();
  WakeWaiterUnlocked(lock);
  return true;
}

void SimCard::IntWait(InterruptDescription& d) {
  // In lockstep nothing waits on the wall clock, and a real-time waiter only
  // makes every hand-over dearer (its wake-ups go to another processor): the
  // interrupt thread of a lockstep card runs with normal scheduling.
  if (lockstep_ && t_interrupt_card != this) {
    sched_param normal{};
    (void)pthread_setschedparam(pthread_self(), SCHED_OTHER, &normal);
  }
  {
    std::lock_guard lock(mutex_);
    t_interrupt_card = this;
    kernel_.in_handler = false;
    PublishHints();
  }
  // Outside the lock: the advancing thread wakes to a free lock.
  quiet_cv_.notify_all();
  waiter_spin_.WatchFor(ready_hint_);
  std::unique_lock lock(mutex_);
  if (lockstep_)
    waiter_cv_.wait(lock, [&] { return InterruptReady(); });
  else
    WaitInRealTime(lock);
  d.count = kernel_.count;
  d.lost = kernel_.lost;
  if (kernel_.stop || !kernel_.enabled) {
    d.stopped = platform::kdrv::kIntStopped;
    t_interrupt_card = nullptr;
    return;
  }
  kernel_.pending = 0;
  kernel_.in_handler = true;
  PublishHints();
  d.stopped = platform::kdrv::kIntRunning;
  if ((kernel_.options & platform::kdrv::kIntCopyResults) && d.ack_commands != nullptr) {
    for (std::uint32_t i = 0; i < kernel_.ack_count && i < d.ack_count; ++i) d.ack_commands[i].data = kernel_.ack[i].data;
  }
}

void SimCard::ExpectEventAt(std::uint64_t t, std::uint64_t due_ns) {
  std::lock_guard lock(mutex_);
  if (t != next_cycle_ || due_ns == cycle_due_ns_) return;
  cycle_due_ns_ = due_ns;
  if (waiting_for_due_) waiter_cv_.notify_all();
}

// A woken thread starts late, by tens of microseconds on a virtual machine,
// and a cycle's callback would carry that on top of the clock thread's own
// lateness. So the interrupt thread, like the clock thread, sleeps until a
// little before a cycle is due and watches for its interrupt from there, for
// a bounded while; an interrupt at any other time wakes it as before.
void SimCard::WaitInRealTime(std::unique_lock<std::mutex>& lock) {
  // How long past its due time a cycle is still watched for before sleeping.
  constexpr std::uint64_t kWatchPastNs = 200'000;
  std::uint64_t watched = 0;
  while (!InterruptReady()) {
    const std::uint64_t due = cycle_due_ns_;
    const std::uint64_t now = MonotonicNs();
    const auto woken = [&] { return InterruptReady() || cycle_due_ns_ != due; };
    if (due == 0 || due == watched || due + kWatchPastNs < now) {
      waiting_for_due_ = true;
      waiter_cv_.wait(lock, woken);
      waiting_for_due_ = false;
      continue;
    }
    const std::uint64_t lead = waiter_lead_.Ns();
    if (due > now + lead) {
      const std::uint64_t wake = due - lead;
      if (!waiter_cv_.wait_until(lock, SteadyAtNs(wake), woken)) waiter_lead_.Observe(MonotonicNs() - wake);
      continue;
    }
    watched = due;
    lock.unlock();
    WatchClockUntilNs(due + kWatchPastNs, [&] { return ready_hint_.load(std::memory_order_acquire); });
    lock.lock();
  }
}

void SimCard::IntDisable() {
  std::unique_lock lock(mutex_);
  kernel_.enabled = false;
  kernel_.stop = true;
  kernel_.in_handler = false;
  PublishHints();
  waiter_cv_.notify_all();
  quiet_cv_.notify_all();
  // Like joining the interrupt thread: once this returns, no handler of the
  // closing driver runs. Unbounded as that join; the handler itself cannot
  // wait here.
  if (t_inline_card != this) quiet_cv_.wait(lock, [&] { return !inline_running_; });
}

bool SimCard::Quiescent() const {
  return !kernel_.enabled || state_.stall_cycles > 0 ||
         (kernel_.pending == 0 && !kernel_.in_handler && !inline_running_);
}

bool SimCard::InterruptReady() const {
  return kernel_.stop || !kernel_.enabled || (kernel_.pending > 0 && state_.stall_cycles == 0 && !advancer_serves_);
}

// The interrupt thread may still be in the handler of an interrupt raised
// outside this step: one handler at a time, as on the card's own thread.
bool SimCard::InlineServable() const {
  return advancer_serves_ && kernel_.enabled && !kernel_.stop && kernel_.pending > 0 && state_.stall_cycles == 0 &&
         !kernel_.in_handler && !inline_running_;
}

// Takes the pending interrupt as IntWait would and runs the driver's handler
// on this thread, outside the lock.
void SimCard::ServeInline(std::unique_lock<std::mutex>& lock) {
  const platform::kdrv::InlineInterruptHandler handler = kernel_.inline_handler;
  void* const context = kernel_.inline_context;
  kernel_.pending = 0;
  inline_running_ = true;
  PublishHints();
  lock.unlock();
  const SimCard* outer = t_inline_card;
  t_inline_card = this;
  handler(context);
  t_inline_card = outer;
  lock.lock();
  inline_running_ = false;
  PublishHints();
  quiet_cv_.notify_all();  // a closer may wait for the handler to end
}

bool SimCard::FinishStep(std::chrono::steady_clock::time_point deadline) {
  if (!advancer_serves_) return WaitQuiescent(deadline);
  std::unique_lock lock(mutex_);
  bool quiet = true;
  // What a handler raises (its bridge write re-enabling a line still
  // requested) is served in the same step, as the thread would.
  for (;;) {
    if (InlineServable()) {
      ServeInline(lock);
      continue;
    }
    if (Quiescent()) break;
    if (!quiet_cv_.wait_until(lock, deadline, [&] { return InlineServable() || Quiescent(); })) {
      quiet = false;
      break;
    }
  }
  advancer_serves_ = false;
  PublishHints();
  const bool wake = InterruptReady();  // left pending: back to the interrupt thread
  lock.unlock();
  if (wake) waiter_cv_.notify_all();
  return quiet;
}

void SimCard::PublishHints() {
  quiet_hint_.store(Quiescent(), std::memory_order_release);
  ready_hint_.store(InterruptReady(), std::memory_order_release);
}

bool SimCard::WaitQuiescent(std::chrono::steady_clock::time_point deadline) {
  advancer_spin_.WatchFor(quiet_hint_);
  std::unique_lock lock(mutex_);
  return quiet_cv_.wait_until(lock, deadline, [&] { return Quiescent(); });
}

bool SimCard::OnInterruptThread() const { return t_interrupt_card == this || t_inline_card == this; }

bool SimCard::ServingInline() { return t_inline_card != nullptr; }

}  // namespace marvek_sim
