// Group-wide position readers take every axis from one cycle: read from
// another thread while the real-time card runs a circle, each point lies on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include "QMXLPCI_50.h"
#include "library_state.h"
#include "pass_through_card.h"
#include "qmx_testing/sim_fixture.h"

namespace qmx {
namespace {

TEST(ConsistentReadings, PointsReadDuringACircleLieOnIt) {
  ResetLibraryStateForTests();
  {
    qmx_testing::SimulatedCardLibrary lib(qmx_testing::CardClock::kRealTime);
    ASSERT_EQ(lib.Open(), 0);
    ASSERT_GT(QMX_SetFeedSpeed(40.0, 0), 0.0);
    constexpr double kRadius = 5.0;  // 5000 pulses
    ASSERT_GE(QMX_CircleXY(kRadius, 0.0, 1, 0), 0);

    std::atomic<bool> done{false};
    double worstReference = 0.0;
    double worstPulses = 0.0;
    int points = 0;
    std::thread reader([&] {
      while (!done.load(std::memory_order_acquire)) {
        double x = 0.0, y = 0.0;
        if (QMX_GetCurRefPos(&x, &y, nullptr, nullptr, nullptr, nullptr, 0) != 0) continue;
        worstReference = std::max(worstReference, std::fabs(std::hypot(x - kRadius, y) - kRadius));
        std::int32_t px = 0, py = 0;
        if (QMX_GetPulsePos(&px, &py, nullptr, nullptr, nullptr, nullptr, 0) != 0) continue;
        // While the output drains it is read from the card channel by channel;
        // only the published readings are bound to one cycle.
        if (QMX_GetMotionStatus(0) == QMX_STOPPED)
          worstPulses = std::max(worstPulses, std::fabs(std::hypot(px - 5000.0, py) - 5000.0));
        ++points;
      }
    });
    const bool stopped = lib.RunUntilStopped(0, 20000);
    done.store(true, std::memory_order_release);
    reader.join();
    ASSERT_TRUE(stopped);
    EXPECT_GT(points, 100);
    EXPECT_LE(worstReference, 1.5e-3) << "more than a pulse off the circle";
    EXPECT_LE(worstPulses, 1.5);
    EXPECT_EQ(QMX_GetErrorCode(0), 0);
  }
  ResetLibraryStateForTests();
}

// The card driver, with a card cycle put between the reads of X and Y when
// the reading thread asks for one.
class CycleBetweenReads final : public test::PassThroughCard {
 public:
  CycleBetweenReads(qmx_testing::SimulatedCardLibrary& lib, bool waitForInterrupt)
      : PassThroughCard(motion_common::DriverCards()), lib_(lib), waitForInterrupt_(waitForInterrupt) {}

  // Only the thread that set it sees its request.
  static thread_local bool forceHere;

  int DdaGetOutputPulse(std::uint16_t axis, int* count, std::uint16_t card) override {
    if (forceHere && axis == 1) {
      forceHere = false;
      const std::uint32_t interrupts = State().cycleCounter.Load();
      ok_ = lib_.Advance(1) && ok_;
      // The cycle's interrupt may run before the reads go on, or after them.
      for (int n = 0; waitForInterrupt_ && State().cycleCounter.Load() == interrupts && n < 1000; ++n)
        ok_ = lib_.Advance(1) && ok_;
      ++forced_;
    }
    return PassThroughCard::DdaGetOutputPulse(axis, count, card);
  }
  bool Ok() const { return ok_; }
  int Forced() const { return forced_; }

 private:
  qmx_testing::SimulatedCardLibrary& lib_;
  const bool waitForInterrupt_;
  bool ok_ = true;  // reader thread only
  int forced_ = 0;
};
thread_local bool CycleBetweenReads::forceHere = false;

// QMX_GetPulsePos on a line of (10, -5, 2) at feed 20 on the real-time card,
// with a card cycle run between the reads of X and Y of every call: each
// point lies on the line.
TEST(ConsistentReadings, PulsePointReadAcrossACardCycleLiesOnTheLine) {
  for (const bool waitForInterrupt : {true, false}) {
    SCOPED_TRACE(waitForInterrupt ? "the cycle's interrupt runs between the reads" : "the interrupt may come later");
    ResetLibraryStateForTests();
    {
      qmx_testing::SimulatedCardLibrary lib(qmx_testing::CardClock::kRealTime);
      CycleBetweenReads card(lib, waitForInterrupt);
      ASSERT_EQ(lib.Open(), 0);
      State().driverOverride.Store(&card);
      ASSERT_GT(QMX_SetFeedSpeed(20.0, 0), 0.0);
      // One record on the card at a time: the next ones wait in the pulse
      // queue, and the point is read from the card's live counters.
      ASSERT_EQ(QMX_SetMaxPulseStockNum(1), 1);
      ASSERT_GE(QMX_Line(10.0, -5.0, 2.0, 0.0, 0.0, 0.0, 0, 0x7), 0);
      ASSERT_TRUE(lib.RunUntil([] { return QMX_GetMotionStatus(0) == QMX_MOVING; }));
      double worst = 0.0;
      int points = 0;
      std::thread reader([&] {
        // 1000 pulses per unit: the line's direction (10, -5, 2) / |.|.
        const double length = std::sqrt(100.0 + 25.0 + 4.0);
        const double d[3] = {10.0 / length, -5.0 / length, 2.0 / length};
        // Until 30 reads met a card cycle, or the line has ended.
        while (card.Forced() < 30 && QMX_GetMotionStatus(0) != QMX_STOPPED) {
          std::int32_t p[3]{};
          CycleBetweenReads::forceHere = true;
          if (QMX_GetPulsePos(&p[0], &p[1], &p[2], nullptr, nullptr, nullptr, 0) != 0) continue;
          CycleBetweenReads::forceHere = false;
          const double along = p[0] * d[0] + p[1] * d[1] + p[2] * d[2];
          double off2 = 0.0;
          for (int a = 0; a < 3; ++a) off2 += (p[a] - along * d[a]) * (p[a] - along * d[a]);
          worst = std::max(worst, std::sqrt(off2));
          ++points;
        }
      });
      reader.join();
      const bool stopped = lib.RunUntilStopped(0, 20000);
      // The card lives no longer than this block: once an interrupt has
      // begun after the override is gone, none uses it any more.
      State().driverOverride.Store(nullptr);
      const std::uint32_t interrupts = State().cycleCounter.Load();
      ASSERT_TRUE(lib.RunUntil([&] { return State().cycleCounter.Load() > interrupts + 1; }, 1000));
      ASSERT_TRUE(stopped);
      EXPECT_TRUE(card.Ok());
      EXPECT_EQ(card.Forced(), 30);
      EXPECT_GE(points, 30);
      EXPECT_LE(worst, 1.5) << "pulses off the line";
      EXPECT_EQ(QMX_GetErrorCode(0), 0);
    }
    ResetLibraryStateForTests();
  }
}

}  // namespace
}  // namespace qmx
