// Position changes outside a queued command (origin, position here, pulse jog)
// are applied by the cycle between two cycles, never from the caller's thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "QMXLPCI_50.h"
#include "library_state.h"
#include "qmx_testing/sim_fixture.h"

namespace qmx {
namespace {

using qmx_testing::CardClock;
using qmx_testing::SimulatedCardLibrary;

class PositionRequests : public ::testing::Test {
 protected:
  void SetUp() override { ResetLibraryStateForTests(); }
  void TearDown() override {
    lib_.reset();
    ResetLibraryStateForTests();
  }
  SimulatedCardLibrary& Start(CardClock clock) {
    lib_ = std::make_unique<SimulatedCardLibrary>(clock);
    EXPECT_EQ(lib_->Open(), 0);
    EXPECT_GT(QMX_SetFeedSpeed(20.0, 0), 0.0);
    return *lib_;
  }
  static double CurX() {
    double x = 0.0;
    EXPECT_EQ(QMX_GetCurPos(&x, nullptr, nullptr, nullptr, nullptr, nullptr, 0), 0);
    return x;
  }
  std::unique_ptr<SimulatedCardLibrary> lib_;
};

// The same redefinition at the same cycle of a line gives the same end, every time.
TEST_F(PositionRequests, OriginRedefinedAtTheSameCycleEndsAtTheSamePlace) {
  std::int32_t ends[2]{};
  double targets[2]{};
  for (int run = 0; run < 2; ++run) {
    SetUp();
    SimulatedCardLibrary& lib = Start(CardClock::kLockstep);
    ASSERT_GE(QMX_LineX(10.0, 0), 0);
    ASSERT_TRUE(lib.Advance(20));
    ASSERT_EQ(QMX_DefineOrigin(0, 0), 0);
    ASSERT_TRUE(lib.RunUntilStopped());
    EXPECT_EQ(QMX_GetErrorCode(0), 0);
    ends[run] = lib.Card().OutputCounter(0);
    targets[run] = QMX_GetTargetPos(0, 0);
    TearDown();
  }
  EXPECT_EQ(ends[0], ends[1]);
  EXPECT_EQ(targets[0], targets[1]);
  EXPECT_EQ(targets[0], 0.0) << "the redefinition set the group target to 0";
  EXPECT_GT(ends[0], 0);
}

// Each export that changes positions, while the card's own clock runs the cycle
// on its interrupt thread (ThreadSanitizer watches the kernel's positions).
TEST_F(PositionRequests, EveryPositionChangeIsTakenByTheRunningCycle) {
  SimulatedCardLibrary& lib = Start(CardClock::kRealTime);
  ASSERT_GE(QMX_LineX(2.0, 0), 0);
  ASSERT_TRUE(lib.Advance(10));
  EXPECT_EQ(QMX_DefineOrigin(0, 0), 0) << "while the line runs";
  ASSERT_TRUE(lib.RunUntilStopped());
  EXPECT_EQ(QMX_GetErrorCode(0), 0);
  EXPECT_EQ(QMX_GetTargetPos(0, 0), 0.0);

  ASSERT_EQ(QMX_DefineOrigin(1, 0), 0) << "while the group stands";
  ASSERT_EQ(QMX_JogPulse(30, 1, 0), 0);
  ASSERT_TRUE(lib.RunUntilStopped());
  EXPECT_DOUBLE_EQ(QMX_GetTargetPos(0, 1), 0.030);
  EXPECT_EQ(lib.Card().OutputCounter(1), 30);

  ASSERT_EQ(QMX_DefinePosHere(0, 0x2), 0);
  double y = 0.0;
  ASSERT_EQ(QMX_GetCurPos(nullptr, &y, nullptr, nullptr, nullptr, nullptr, 0), 0);
  EXPECT_DOUBLE_EQ(y, lib.Card().EncoderCount(1) / 1000.0);
  ASSERT_GE(QMX_LineY(0.0, 0), 0);
  ASSERT_TRUE(lib.RunUntilStopped());
  EXPECT_EQ(lib.Card().EncoderCount(1), 0);
}

std::atomic<bool> g_holdCycle{false};
std::atomic<bool> g_cycleHeld{false};

void HoldingRoutine() {
  while (g_holdCycle.load(std::memory_order_acquire)) {
    g_cycleHeld.store(true, std::memory_order_release);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

// A change the cycle does not take within the wait limit is withdrawn: -3, and
// it never takes effect later.
TEST_F(PositionRequests, ChangeNotTakenInTimeIsWithdrawn) {
  SimulatedCardLibrary& lib = Start(CardClock::kRealTime);
  ASSERT_GE(QMX_LineX(0.5, 0), 0);
  ASSERT_TRUE(lib.RunUntilStopped());
  g_cycleHeld = false;
  g_holdCycle = true;
  QMX_SetCycleInterruptRoutine(HoldingRoutine);
  while (!g_cycleHeld.load(std::memory_order_acquire)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(QMX_DefineOrigin(0, 0), QMX_TIMEOUT);
  EXPECT_EQ(QMX_JogPulse(10, 0, 0), QMX_TIMEOUT);
  g_holdCycle = false;
  QMX_SetCycleInterruptRoutine(nullptr);
  ASSERT_TRUE(lib.Advance(20));
  ASSERT_TRUE(lib.RunUntilStopped());
  EXPECT_EQ(QMX_GetTargetPos(0, 0), 0.5);
  EXPECT_EQ(lib.Card().OutputCounter(0), 500);
  EXPECT_DOUBLE_EQ(CurX(), 0.5);
}

}  // namespace
}  // namespace qmx
