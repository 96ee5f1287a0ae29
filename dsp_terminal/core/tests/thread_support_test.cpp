// Events and window calls between threads.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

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

}  // namespace
}  // namespace comtera
