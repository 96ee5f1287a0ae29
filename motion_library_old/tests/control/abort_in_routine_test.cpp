// An abort called from a user routine runs on the cycle's own thread: it must
// serve its waits inline and never sleep, or the cycle it is part of stalls.
#include <gtest/gtest.h>

#include <atomic>

#include "control_fixture.h"
#include "library_state.h"
#include "platform/clock.h"

namespace pelmor::test {
namespace {

using planner::PathPhase;

// What the routine saw; written on the cycle's thread, read after it ran.
struct RoutineRecord {
  std::atomic<bool> armed{false};
  std::atomic<bool> inRoutine{false};
  std::atomic<int> ran{0};
  std::atomic<int> sleepsInRoutine{0};
  std::atomic<std::int32_t> result{-100};
  std::atomic<std::uint64_t> startUs{0}, endUs{0};
};
RoutineRecord g_record;
marvek_sim::Bus* g_bus = nullptr;

// The card's lockstep clock, with every sleep made inside the routine counted.
void CountingSleep(void*, unsigned ms) {
  if (g_record.inRoutine.load()) ++g_record.sleepsInRoutine;
  g_bus->Advance(ms);
}
std::uint64_t BusNow(void*) { return g_bus->NowUs(); }
const platform::ClockHooks kCountingHooks{&CountingSleep, &BusNow, nullptr};

void AbortingRoutine() {
  if (!g_record.armed.exchange(false)) return;
  g_record.inRoutine = true;
  g_record.startUs = platform::NowUs();
  g_record.result = QMX_AbortMotion(0);
  g_record.endUs = platform::NowUs();
  g_record.inRoutine = false;
  ++g_record.ran;
}

class AbortInRoutine : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    g_bus = bus_.get();
    platform::SetClockHooks(&kCountingHooks);
    ASSERT_EQ(QMX_SetCycleInterruptRoutine(&AbortingRoutine), QMX_OK);
  }
  // Closing still polls through the counting clock; the bus takes its hooks
  // down with it.
  void TearDown() override {
    g_record.armed = false;
    ControlTest::TearDown();
    platform::SetClockHooks(nullptr);
    g_bus = nullptr;
  }
};

TEST_F(AbortInRoutine, StopsAMovingGroupWithinTheCycleWithoutSleeping) {
  g_record.ran = 0;
  g_record.sleepsInRoutine = 0;
  ASSERT_GT(QMX_Line(50.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0), 0);
  ASSERT_TRUE(RunUntil([&] { return G().nPathPhase == PathPhase::Cruise && G().Clock.cycle >= 5; }));
  ASSERT_NE(QMX_GetMotionStatus(0), 1) << "moving";

  g_record.armed = true;
  ASSERT_TRUE(Advance(1));
  ASSERT_EQ(g_record.ran.load(), 1);
  EXPECT_EQ(g_record.result.load(), QMX_OK);
  EXPECT_EQ(g_record.sleepsInRoutine.load(), 0) << "the cycle's thread slept inside the routine";
  EXPECT_EQ(g_record.endUs.load(), g_record.startUs.load()) << "returned within the cycle that called it";

  // The group stops short of the line's end and stays there.
  ASSERT_TRUE(RunUntil([&] { return QMX_GetMotionStatus(0) == 1; }, 50));
  const std::int32_t stoppedAt = Counter(0);
  EXPECT_GT(stoppedAt, 0);
  EXPECT_LT(stoppedAt, Pulses(50.0));
  ASSERT_TRUE(Advance(20));
  EXPECT_EQ(Counter(0), stoppedAt);
  EXPECT_EQ(Counter(1), 0);

  // The caller's next move starts from where the group stopped.
  ASSERT_GT(QMX_Line(10.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0), 0);
  ASSERT_TRUE(RunOut());
  EXPECT_EQ(Counter(0), Pulses(10.0));
  EXPECT_EQ(g_record.ran.load(), 1);
}

}  // namespace
}  // namespace pelmor::test
