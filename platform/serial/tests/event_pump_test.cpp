/*
 * Checks the event-pumping waits and the tick source against the real clock. The fixture makes
 * sure a Qt application exists before each test, because timers and queued calls depend on it.
 * Each test then starts a timer or queues a call, pumps, and judges the wait by what ran meanwhile
 * or how long it took.
 */
#include "platform/event_pump.h"

#include <gtest/gtest.h>

#include <QMetaObject>
#include <QObject>
#include <QTimer>
#include <chrono>

#include "platform/testing/qt_app.h"
#include "platform/tick_source.h"

namespace platform {
namespace {

class EventPump : public ::testing::Test {
 protected:
  void SetUp() override { platform::testing::EnsureQtApplication(); }
};

TEST_F(EventPump, WaitingSleepsBetweenEventsInsteadOfSpinning) {
  bool fired = false;
  int passes = 0;
  QTimer::singleShot(60, [&] { fired = true; });
  PumpEventsUntil([&] {
    ++passes;
    return fired;
  });
  EXPECT_TRUE(fired);
  // The condition is evaluated on each pass, so a loop that spun through the 60 ms would count far
  // more than ten.
  EXPECT_LT(passes, 10);
}

TEST_F(EventPump, ZeroOrNegativeDelayStillProcessesPendingEventsOnce) {
  for (int ms : {0, -5}) {
    bool ran = false;
    QObject context;
    QMetaObject::invokeMethod(&context, [&] { ran = true; }, Qt::QueuedConnection);
    PumpEventsForMs(ms);
    EXPECT_TRUE(ran) << ms;
  }
}

TEST_F(EventPump, DelayLastsAtLeastItsTimeAndKeepsTimersRunning) {
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(5);
  const auto start = std::chrono::steady_clock::now();
  PumpEventsForMs(40);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_GE(elapsed, std::chrono::milliseconds(39));
  EXPECT_GE(ticks, 2);
}

TEST_F(EventPump, TickSourceFiresOneIntervalAfterStartAndFollowsTheDefault) {
  const int saved = DefaultTickIntervalMs();
  EXPECT_EQ(saved, 1000);
  SetDefaultTickIntervalMs(20);
  QtTickSource ticks;
  SetDefaultTickIntervalMs(saved);
  int count = 0;
  ticks.SetOnTick([&] { ++count; });
  const auto start = std::chrono::steady_clock::now();
  ticks.Start();
  EXPECT_TRUE(ticks.IsActive());
  PumpEventsUntil([&] { return count >= 3; });
  // Three ticks of 20 ms make 60 ms, less 5 ms of slack; a first tick fired right at the start
  // would bring the third at about 40 ms.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(55));
  ticks.Stop();
  EXPECT_FALSE(ticks.IsActive());
}

}  // namespace
}  // namespace platform
