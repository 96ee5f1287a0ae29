/*
 * Tests that sleep and time calls can be diverted to a fake clock, whose time moves only when
 * something sleeps on it, and that the real clock returns once the hooks are removed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/clock.h"

namespace {

struct FakeClock {
  std::atomic<std::uint64_t> us{0};
  std::atomic<unsigned> sleeps{0};
};

void FakeSleep(void* ctx, unsigned ms) {
  auto* c = static_cast<FakeClock*>(ctx);
  c->sleeps++;
  c->us += ms * 1000u;
}
std::uint64_t FakeNow(void* ctx) { return static_cast<FakeClock*>(ctx)->us.load(); }

TEST(Clock, HooksStandInForSleepAndNowAndCanBeRemoved) {
  FakeClock fake;
  platform::ClockHooks hooks{&FakeSleep, &FakeNow, &fake};
  platform::SetClockHooks(&hooks);
  platform::SleepMs(1);
  platform::SleepMs(3);
  EXPECT_EQ(fake.sleeps.load(), 2u);
  // 1 ms and 3 ms of fake sleep make 4000 us.
  EXPECT_EQ(platform::NowUs(), 4000u);
  // The hooks point at locals of this test, so they must be gone before it returns.
  platform::SetClockHooks(nullptr);

  const auto before = platform::NowUs();
  platform::SleepMs(2);
  EXPECT_GE(platform::NowUs() - before, 2000u);
  EXPECT_EQ(fake.sleeps.load(), 2u);
}

TEST(Clock, HooksCanBeSwappedWhileOtherThreadsSleep) {
  FakeClock fake;
  platform::ClockHooks hooks{&FakeSleep, &FakeNow, &fake};
  std::atomic<bool> stop{false};
  std::vector<std::thread> sleepers;
  for (int i = 0; i < 3; ++i)
    sleepers.emplace_back([&] {
      while (!stop) platform::SleepMs(0);
    });
  for (int i = 0; i < 200; ++i) platform::SetClockHooks(i % 2 ? &hooks : nullptr);
  stop = true;
  for (auto& t : sleepers) t.join();
  // The last round, i = 199, left the hooks installed.
  platform::SetClockHooks(nullptr);
  SUCCEED();
}

}  // namespace
