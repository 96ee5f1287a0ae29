// Two threads feed one group on the real-time card: incremental lines from
// both, pulse jogs from one. Every record runs: the indices are all distinct
// and the group ends on the sum of every move. Meant for ThreadSanitizer.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "Pelmor.h"
#include "library_state.h"
#include "lockstep_fixture.h"
#include "platform/clock.h"

namespace pelmor::test {
namespace {

using TwoProducers = LockstepTest;

TEST_F(TwoProducers, EveryRecordQueuedFromTwoThreadsRuns) {
  constexpr int kLines = 60;  // per thread, one pulse each
  constexpr int kJogs = 20;
  constexpr std::int32_t kJogPulses = 3;
  InstallRealTime();
  ASSERT_EQ(Open(1.0), QMX_OK);
  ASSERT_EQ(QMX_SetSysMaxSpeed(100.0), QMX_OK);
  ASSERT_GT(QMX_SetFeedSpeed(50.0, 0), 0.0);
  ASSERT_GE(QMX_SetAccStep(2, 0), 0);
  ASSERT_GE(QMX_SetDecStep(2, 0), 0);
  ASSERT_EQ(QMX_SetIncrease(0), QMX_OK);

  std::vector<std::int32_t> indices[2];
  std::atomic<std::int32_t> jogged{0};
  std::atomic<int> refused{0};
  auto lines = [&](int who) {
    for (int n = 0; n < kLines; ++n) {
      const std::int32_t r = QMX_LineX(0.001, 0);
      if (r > 0) indices[who].push_back(r);
      else refused.fetch_add(1);
    }
  };
  std::thread first([&] { lines(0); });
  std::thread second([&] {
    for (int n = 0; n < kLines; ++n) {
      const std::int32_t r = QMX_LineX(0.001, 0);
      if (r > 0) indices[1].push_back(r);
      else refused.fetch_add(1);
      if (n % 3 == 0 && jogged.load() < kJogs * kJogPulses && QMX_JogPulse(kJogPulses, 0, 0) == QMX_OK)
        jogged.fetch_add(kJogPulses);
    }
    // Jogs from a group that has run dry.
    for (int n = 0; n < 2000 && jogged.load() < kJogs * kJogPulses; ++n) {
      if (QMX_JogPulse(kJogPulses, 0, 0) == QMX_OK) jogged.fetch_add(kJogPulses);
      else platform::SleepMs(1);
    }
  });
  first.join();
  second.join();
  EXPECT_EQ(refused.load(), 0);
  EXPECT_EQ(jogged.load(), kJogs * kJogPulses);

  std::vector<std::int32_t> all(indices[0]);
  all.insert(all.end(), indices[1].begin(), indices[1].end());
  std::sort(all.begin(), all.end());
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "every index once";
  ASSERT_EQ(all.size(), 2u * kLines);

  bool stopped = false;
  for (int n = 0; n < 10000 && !stopped; ++n) {
    stopped = QMX_GetMotionStatus(0) == 1 && Card().FifoStock(0) == 0;
    if (!stopped) platform::SleepMs(1);
  }
  ASSERT_TRUE(stopped);
  EXPECT_EQ(Card().OutputCounter(0), 2 * kLines + jogged.load()) << "every line and jog ran";
  // The library's copy of the card counter follows the card a cycle later.
  std::int32_t x = 0, y, z, u, v, w;
  for (int n = 0; n < 1000; ++n) {
    ASSERT_EQ(QMX_GetPulsePos(&x, &y, &z, &u, &v, &w, 0), QMX_OK);
    if (x == 2 * kLines + jogged.load()) break;
    platform::SleepMs(1);
  }
  EXPECT_EQ(x, 2 * kLines + jogged.load());
}

}  // namespace
}  // namespace pelmor::test
