// Group-wide position readers take every axis from one cycle: read from
// another thread while the real-time card runs a circle, each point lies on it.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "QMXLPCI_50.h"
#include "library_state.h"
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

}  // namespace
}  // namespace qmx
