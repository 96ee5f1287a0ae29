// Events and window calls between threads.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "comtera/port_mutex.h"
#include "comtera/sync_event.h"
#include "comtera/window_calls.h"

namespace comtera {
namespace {

using namespace std::chrono_literals;

TEST(SyncEvents, AutoResetIsTakenByOneWaitManualStaysSet) {
  SyncHub hub;
  SyncEvent autos(hub, ResetKind::kAuto, true);
  SyncEvent manual(hub, ResetKind::kManual, true);
  EXPECT_TRUE(autos.Wait(0ms));
  EXPECT_FALSE(autos.Wait(0ms));
  EXPECT_TRUE(manual.Wait(0ms));
  EXPECT_TRUE(manual.Wait(0ms));
  manual.Reset();
  EXPECT_EQ(WaitAny(hub, {&autos, &manual}, 5ms), std::nullopt);
}

TEST(SyncEvents, WaitAnyWakesOnASetFromAnotherThreadAndNamesIt) {
  SyncHub hub;
  SyncEvent quit(hub, ResetKind::kManual, false);
  SyncEvent start(hub, ResetKind::kAuto, false);
  std::thread setter([&] {
    std::this_thread::sleep_for(10ms);
    start.Set();
  });
  EXPECT_EQ(WaitAny(hub, {&quit, &start}, 5s), std::optional<std::size_t>(1));
  setter.join();
  quit.Set();
  start.Set();
  EXPECT_EQ(WaitAny(hub, {&quit, &start}), std::optional<std::size_t>(0));  // the first in the list wins
}

TEST(WindowCalls, AWorkerWaitsUntilItsCallHasRunOnTheWindowThread) {
  WindowCalls calls;
  std::atomic<int> ran_on_window{0};
  const auto window = std::this_thread::get_id();
  std::thread worker([&] {
    for (int i = 0; i < 3; ++i)
      EXPECT_TRUE(calls.Call([&] { ran_on_window += std::this_thread::get_id() == window; }));
  });
  while (ran_on_window < 3) calls.DrainFor(10ms);
  worker.join();
  EXPECT_EQ(ran_on_window, 3);
}

TEST(WindowCalls, AfterQuitNoCallRunsAndNoneBlocks) {
  WindowCalls calls;
  std::atomic<bool> returned{false};
  bool ran = false;
  std::thread worker([&] {
    EXPECT_FALSE(calls.Call([&] { ran = true; }));  // waiting when Quit comes
    EXPECT_FALSE(calls.Call([&] { ran = true; }));  // made after Quit
    returned = true;
  });
  std::this_thread::sleep_for(20ms);
  calls.Quit();
  worker.join();
  calls.Drain();
  EXPECT_TRUE(returned);
  EXPECT_FALSE(ran);
}

// Waits (bounded) until `n` takers stand in line for `m`.
bool LineReaches(PortMutex& m, std::size_t n) {
  for (int i = 0; i < 100000 && m.waiting() < n; ++i) std::this_thread::yield();
  return m.waiting() == n;
}

// The reader gives the port back and asks for it again at once after every
// read; a taker already waiting must get it first.
TEST(PortMutexOrder, AWaitingTakerGoesBeforeTheHolderAskingAgain) {
  PortMutex m;
  std::vector<char> order;
  m.lock();
  std::thread typer([&] {
    ASSERT_TRUE(m.try_lock_for(20s));
    order.push_back('t');
    m.unlock();
  });
  ASSERT_TRUE(LineReaches(m, 1));
  m.unlock();
  // Not past the one in line: the port is free at once only when the typer
  // has already had its turn (it may be that quick).
  if (m.try_lock()) {
    EXPECT_EQ(order, (std::vector<char>{'t'}));
    m.unlock();
  }
  m.lock();
  order.push_back('r');
  m.unlock();
  typer.join();
  EXPECT_EQ(order, (std::vector<char>{'t', 'r'}));
}

TEST(PortMutexOrder, ATakerThatGivesUpLeavesTheLineToTheNext) {
  PortMutex m;
  m.lock();
  std::thread gives_up([&] { EXPECT_FALSE(m.try_lock_for(50ms)); });
  ASSERT_TRUE(LineReaches(m, 1));
  bool second_got_it = false;
  std::thread second([&] {
    second_got_it = m.try_lock_for(20s);
    if (second_got_it) m.unlock();
  });
  ASSERT_TRUE(LineReaches(m, 2));
  gives_up.join();  // it left the line while the port was still held
  EXPECT_EQ(m.waiting(), 1u);
  m.unlock();
  second.join();
  EXPECT_TRUE(second_got_it);
  EXPECT_TRUE(m.try_lock());
  m.unlock();
}

}  // namespace
}  // namespace comtera
