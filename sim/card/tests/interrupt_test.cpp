// Interrupt delivery: request latch, bridge, acknowledge program, interrupt
// thread, lockstep hand-over and the clock hook.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "card_rig.h"
#include "platform/clock.h"

namespace marvek_sim {
namespace {

using testing::CardRig;
using testing::LockstepConfig;

// Checks how an interrupt raised by the simulated card reaches a handler and when control comes
// back to whoever caused it. A test attaches a handler through CardRig, starts the engine with its
// cycle interrupt and advances the bus; the handler runs on the card's interrupt thread or, with
// inline delivery, on the advancing thread. In lockstep Advance waits for the handlers, which is
// what makes exact counts possible. Handlers share state with the test body through atomics or a
// mutex, and most finish with ServeAll, which serves the pending sources.
constexpr std::uint16_t kCycle4_9152ms = 0x5005;
// The encoder tests start the engine with 0x00BF; this value adds 0x4000, and with it each cycle
// raises an interrupt.
constexpr std::uint16_t kEngineWithCycleInterrupt = 0x40BF;

// Sets the cycle length before the engine starts. Tests with a handler attach it first, so that
// the first cycle's interrupt is already served.
void RunCycleInterrupts(CardRig& rig) {
  rig.Write(reg::kCycle, kCycle4_9152ms);
  rig.Write(reg::kDdaControl, kEngineWithCycleInterrupt);
}

TEST(Interrupts, RequestLatchShowsAtTheBridgeAndClearsOnRegister08) {
  CardRig rig(LockstepConfig());
  RunCycleInterrupts(rig);
  // No handler is attached, so the request stays up until the test clears it by hand.
  rig.bus().Advance(2);
  EXPECT_EQ(rig.ReadBridge(reg::kBridgeIntCsr) & reg::kIntCsrLocalActive, reg::kIntCsrLocalActive);
  rig.Write(reg::kRequestClear, 0);
  EXPECT_EQ(rig.ReadBridge(reg::kBridgeIntCsr) & reg::kIntCsrLocalActive, 0);
  EXPECT_EQ(rig.Read(reg::kResetAndSource), 1u << reg::kSourceDda) << "the condition is still pending";
  // 0xFB is 0xFF without 0x04: the other bits take the write, while the request bit goes on
  // showing the latch, which was cleared above.
  rig.WriteBridge(reg::kBridgeIntCsr, 0xFF);
  EXPECT_EQ(rig.ReadBridge(reg::kBridgeIntCsr), 0xFB) << "the request bit cannot be written";
}

TEST(Interrupts, LockstepAdvanceReturnsAfterEveryCallbackOnOneThread) {
  CardRig rig(LockstepConfig());
  std::mutex mutex;
  std::set<std::thread::id> threads;
  int cycles = 0;
  rig.StartInterrupts([&](std::uint16_t source) {
    if (source & 1) {
      std::lock_guard lock(mutex);
      threads.insert(std::this_thread::get_id());
      cycles += (rig.Read(reg::kDdaCondition) & 0x40) ? 1 : 0;
    }
    rig.ServeAll(source);
  });
  RunCycleInterrupts(rig);
  // The first cycle is left out of the measurement; the counter is reset and the delivered total
  // noted after it.
  ASSERT_TRUE(rig.bus().Advance(1));
  {
    std::lock_guard lock(mutex);
    cycles = 0;
  }
  const std::uint64_t delivered = rig.card().InterruptsDelivered();
  ASSERT_TRUE(rig.bus().Advance(100));
  // The lock is taken only after Advance has returned. Holding it during the call would block the
  // handler, and Advance waits for the handler.
  std::lock_guard lock(mutex);
  EXPECT_EQ(cycles, 100);
  EXPECT_EQ(rig.card().InterruptsDelivered() - delivered, 100u);
  ASSERT_EQ(threads.size(), 1u);
  EXPECT_NE(*threads.begin(), std::this_thread::get_id());
}

// With inline delivery the advancing thread serves each step's interrupt
// itself. One raised between steps (an input change) still goes to the
// interrupt thread, and a step that comes while that handler runs waits for
// it: never two handlers at once.
TEST(Interrupts, InlineDeliveryServesStepsOnTheAdvancingThreadOneHandlerAtATime) {
  CardRig rig(LockstepConfig());
  const std::thread::id advancing = std::this_thread::get_id();
  // Counts the handlers running at this moment; a handler that raises it above 1 has met another
  // one.
  std::atomic<int> inside{0};
  std::atomic<bool> overlapped{false};
  std::atomic<bool> held{false};
  // The input handler stays inside until the card reaches this cycle. It must be set before the
  // input changes, or the handler would not hold.
  std::atomic<std::uint64_t> hold_until_cycle{0};
  std::atomic<std::thread::id> input_thread{};
  std::atomic<int> cycles_advancing{0}, cycles_elsewhere{0};
  rig.StartInterrupts(
      [&](std::uint16_t source) {
        if (++inside > 1) overlapped = true;
        if (source & (1u << reg::kSourceLio)) {
          input_thread = std::this_thread::get_id();
          held = true;
          // Holds until the advancing thread has run a cycle, and a while after.
          for (long i = 0; i < 100'000'000 && rig.card().Cycles() < hold_until_cycle; ++i) std::this_thread::yield();
          for (int i = 0; i < 2000; ++i) std::this_thread::yield();
        } else if (source & (1u << reg::kSourceDda)) {
          ++(std::this_thread::get_id() == advancing ? cycles_advancing : cycles_elsewhere);
        }
        rig.ServeAll(source);
        --inside;
      },
      CardRig::Delivery::Inline);
  RunCycleInterrupts(rig);
  // Each input has two bits, one per edge, so input 6 uses bits 12 and 13.
  rig.Write(reg::kDfiInterrupt, static_cast<std::uint16_t>(3u << (2 * 6)));  // DFI 6, both edges
  ASSERT_TRUE(rig.bus().Advance(2));
  EXPECT_EQ(cycles_advancing.load(), 2);
  EXPECT_EQ(cycles_elsewhere.load(), 0);

  hold_until_cycle = rig.card().Cycles() + 1;
  // The change runs on a thread of its own because in lockstep it returns only once its interrupt
  // is handled, and that handler is waiting for this thread to run a cycle.
  std::thread changer([&] { rig.card().SetGeneralInputs(~0u, ~0x40u); });
  // Waits until the handler is really inside, so that the next Advance meets it running. The
  // bounded loop turns a missing interrupt into a failure instead of a hang.
  for (long i = 0; i < 100'000'000 && !held; ++i) std::this_thread::yield();
  ASSERT_TRUE(held) << "the input change did not interrupt";
  ASSERT_TRUE(rig.bus().Advance(3));
  changer.join();
  EXPECT_FALSE(overlapped);
  EXPECT_EQ(rig.served(reg::kSourceLio), 1);
  EXPECT_NE(input_thread.load(), advancing) << "served by the interrupt thread";

  // The input handler is done by now, so steps must be served on the advancing thread again.
  cycles_advancing = cycles_elsewhere = 0;
  ASSERT_TRUE(rig.bus().Advance(3));
  EXPECT_EQ(cycles_advancing.load(), 3);
  EXPECT_EQ(cycles_elsewhere.load(), 0);
}

TEST(Interrupts, AcknowledgeProgramMasksTheBridgeForEitherMapping) {
  for (Mapping mapping : {Mapping::Memory, Mapping::Io}) {
    SCOPED_TRACE(static_cast<int>(mapping));
    BusConfig config = LockstepConfig();
    config.cards[0].bridge_space = mapping;
    CardRig rig(config);
    std::atomic<int> csr_in_handler{-1};
    rig.StartInterrupts([&](std::uint16_t source) { rig.ServeAll(source); });
    // Tracing starts after the handler is attached and before the engine runs, so it records the
    // one interrupt and not the attaching.
    rig.card().EnableTrace(64);
    RunCycleInterrupts(rig);
    ASSERT_TRUE(rig.bus().Advance(1));
    int kernel_reads = 0, kernel_writes = 0;
    for (const TraceEntry& e : rig.card().Trace()) {
      // Accesses made by the handler itself are passed over; only those of the acknowledge program
      // are checked.
      if (!e.kernel) continue;
      EXPECT_EQ(e.space, 1);
      EXPECT_EQ(e.offset, reg::kBridgeIntCsr);
      if (e.write) {
        ++kernel_writes;
        EXPECT_EQ(e.value & 0x40, 0) << "the write masks the PCI interrupt";
      } else {
        ++kernel_reads;
      }
    }
    // One interrupt costs one read and one write of the bridge register. The write leaves 0x40
    // clear, which keeps the interrupt masked until the handler sets it again.
    EXPECT_EQ(kernel_reads, 1);
    EXPECT_EQ(kernel_writes, 1);
    EXPECT_EQ(rig.ReadBridge(reg::kBridgeIntCsr) & 0x41, 0x41) << "the handler enabled it again";
  }
}

TEST(Interrupts, SourcesRaisedWhileTheHandlerRunsAreServed) {
  CardRig rig(LockstepConfig());
  rig.Write(reg::kDfiInterrupt, 3);  // DFI 0, both edges
  std::atomic<bool> toggled{false};
  rig.StartInterrupts([&](std::uint16_t source) {
    // The exchange lets only the first cycle handler change input 0. The call must return although
    // it is made inside a handler, and its interrupt must be served once without costing one of
    // the three cycle interrupts.
    if ((source & 1) && !toggled.exchange(true)) rig.card().SetGeneralInputs(~0u, ~1u);
    rig.ServeAll(source);
  });
  RunCycleInterrupts(rig);
  ASSERT_TRUE(rig.bus().Advance(3));
  EXPECT_EQ(rig.served(reg::kSourceLio), 1);
  EXPECT_EQ(rig.served(reg::kSourceDda), 3);
}

TEST(Interrupts, InLockstepAControlChangeReturnsOnceItsInterruptIsHandled) {
  BusConfig config = LockstepConfig();
  config.cards[0].axes[0].limit_plus = 100;
  CardRig rig(config);
  rig.StartInterrupts([&](std::uint16_t source) { rig.ServeAll(source); });
  rig.Write(reg::kLdiInterrupt, 3);  // LDI 0, both edges
  // Reaching 100 operates the limit switch and stepping back to 99 releases it, one edge each. No
  // Advance is called: PushAxis itself returns only after the handler has run.
  rig.card().PushAxis(0, 100);
  EXPECT_EQ(rig.served(reg::kSourceLio), 1);
  rig.card().PushAxis(0, -1);
  EXPECT_EQ(rig.served(reg::kSourceLio), 2);
}

TEST(Interrupts, InjectedInterruptFaults) {
  {
    CardRig rig(LockstepConfig());
    rig.StartInterrupts([&](std::uint16_t source) { rig.ServeAll(source); });
    rig.card().SetNeverInterrupts(true);
    RunCycleInterrupts(rig);
    // The cycles still run and Advance still succeeds; only the interrupts are missing.
    ASSERT_TRUE(rig.bus().Advance(10));
    EXPECT_EQ(rig.served(reg::kSourceDda), 0);
  }
  {
    // A stalled interrupt thread lets the FIFO that its handler keeps filled run dry.
    CardRig rig(LockstepConfig());
    // Each run tops the FIFO up to three commands, one per cycle, so it can bridge a short delay
    // but not a stall of ten cycles.
    rig.StartInterrupts([&](std::uint16_t source) {
      rig.ServeAll(source);
      while (((rig.Read(reg::FifoStock(0)) & 0x7F)) < 3) rig.Write(reg::PulseCommand(0), 10);
    });
    RunCycleInterrupts(rig);
    ASSERT_TRUE(rig.bus().Advance(5));
    EXPECT_EQ(rig.card().FifoUnderruns(0), 0u);
    rig.card().StallInterruptThread(10);
    ASSERT_TRUE(rig.bus().Advance(10));
    // The FIFO stays empty for several cycles, yet running dry counts as one underrun.
    EXPECT_EQ(rig.card().FifoUnderruns(0), 1u);
    // Five interrupts before the stall and a single one for the ten held cycles make 6; five more
    // cycles then make 11.
    EXPECT_EQ(rig.served(reg::kSourceDda), 6) << "the ten held interrupts come as one";
    ASSERT_TRUE(rig.bus().Advance(5));
    EXPECT_EQ(rig.served(reg::kSourceDda), 11);
  }
}

TEST(Interrupts, AdvanceGivesUpOnAHandlerThatNeverReturns) {
  BusConfig config = LockstepConfig();
  config.interrupt_timeout_ms = 100;
  CardRig rig(config);
  std::mutex mutex;
  std::condition_variable cv;
  bool release = false;
  rig.StartInterrupts([&](std::uint16_t source) {
    // The sources are served first, so what Advance waits for is only the handler's return.
    rig.ServeAll(source);
    std::unique_lock lock(mutex);
    cv.wait(lock, [&] { return release; });
  });
  RunCycleInterrupts(rig);
  const auto start = std::chrono::steady_clock::now();
  // Advance gives up after the 100 ms set above and counts one timeout, although five cycles were
  // asked for. The time is taken from steady_clock because the platform clock follows the bus in
  // lockstep.
  EXPECT_FALSE(rig.bus().Advance(5));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(rig.bus().Timeouts(), 1u);
  {
    // The handler must be let go before the test ends, or the interrupt thread would stay in the
    // wait for ever.
    std::lock_guard lock(mutex);
    release = true;
  }
  cv.notify_all();
}

TEST(Interrupts, SleepHookAdvancesLockstepEvenFromInsideAHandler) {
  CardRig rig(LockstepConfig());
  std::atomic<int> sleeps_in_handler{0};
  rig.StartInterrupts([&](std::uint16_t source) {
    // Only the first three runs sleep. Each sleep advances the bus and so raises a further
    // interrupt, and without a limit this would feed itself.
    if ((source & 1) && sleeps_in_handler < 3) {
      ++sleeps_in_handler;
      platform::SleepMs(1);  // must neither deadlock nor wait for this thread
    }
    rig.ServeAll(source);
  });
  RunCycleInterrupts(rig);
  ASSERT_TRUE(rig.bus().Advance(1));
  // Noted after the advance, because the sleeps inside the handler moved the card as well.
  const std::uint64_t cycles = rig.card().Cycles();
  const std::uint64_t us = platform::NowUs();
  EXPECT_EQ(us, rig.bus().NowUs());
  // In lockstep each millisecond asked for runs one whole cycle, so SleepMs(10) moves the clock by
  // 49.152 ms, not by 10.
  platform::SleepMs(10);
  EXPECT_EQ(rig.card().Cycles(), cycles + 10);
  EXPECT_EQ(platform::NowUs(), us + 49152);  // ten cycles of 4915.2 us
  EXPECT_EQ(sleeps_in_handler.load(), 3);
}

TEST(Interrupts, TwoCardsInterruptOnTheirOwnThreads) {
  auto bus = Bus::Create(LockstepConfig(2));
  CardRig first(bus, 0), second(bus, 1);
  for (CardRig* rig : {&first, &second}) {
    rig->StartInterrupts([rig](std::uint16_t source) { rig->ServeAll(source); });
    RunCycleInterrupts(*rig);
  }
  ASSERT_TRUE(bus->Advance(20));
  EXPECT_EQ(first.served(reg::kSourceDda), 20);
  // Card 1's twentieth cycle falls on the same instant, after card 0's.
  EXPECT_EQ(second.served(reg::kSourceDda), 19);
  // Card 0 goes on to its cycle 21, and on the way card 1's twentieth is run.
  ASSERT_TRUE(bus->Advance(1));
  EXPECT_EQ(second.served(reg::kSourceDda), 20);
  EXPECT_NE(first.InterruptThreadId(), second.InterruptThreadId());
}

TEST(Interrupts, DisablingWhileAHandlerRunsEndsTheThreadAfterIt) {
  CardRig rig(LockstepConfig());
  std::atomic<bool> inside{false};
  std::atomic<bool> finished{false};
  rig.StartInterrupts([&](std::uint16_t source) {
    inside = true;
    // Keeps the handler running long enough for StopInterrupts to be called in the middle of it.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    rig.ServeAll(source);
    finished = true;
  });
  RunCycleInterrupts(rig);
  // Advance waits for the handler, so it runs on another thread and leaves this one free to stop
  // the interrupts.
  std::thread advancer([&] { rig.bus().Advance(1); });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!inside && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  EXPECT_TRUE(inside) << "no interrupt came";
  // Must not return before the running handler has ended, which is why finished is checked
  // straight after it.
  rig.StopInterrupts();
  EXPECT_TRUE(finished);
  advancer.join();
  platform::kdrv::InterruptDescription d;
  d.interrupt_handle = rig.resources().items[2].interrupt_handle;
  // Waiting on a disabled interrupt comes back with the stopped mark instead of blocking; an
  // interrupt thread needs this to leave its loop.
  rig.handle().IntWait(d);
  EXPECT_EQ(d.stopped, platform::kdrv::kIntStopped);
}

TEST(RealTime, CyclesFollowTheClock) {
  // Left at its default time mode, the bus runs its cycles by itself, with no Advance.
  BusConfig config;
  config.speed = 2.0;
  CardRig rig(config);
  rig.StartInterrupts([&](std::uint16_t source) { rig.ServeAll(source); });
  RunCycleInterrupts(rig);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // Cycles go on while the test checks, so the count is copied once and both bounds look at the
  // same number.
  const int served = rig.served(reg::kSourceDda);
  // 300 ms at double speed is about 122 cycles of 4.9152 ms; the bounds only
  // catch a clock that does not run or runs at the wrong rate.
  EXPECT_GT(served, 60);
  EXPECT_LT(served, 250);
  EXPECT_FALSE(rig.bus().Advance(1)) << "real time cannot be advanced";
}

}  // namespace
}  // namespace marvek_sim
