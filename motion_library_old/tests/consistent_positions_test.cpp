// Position reads from another thread while the real-time card runs a circle:
// the cycle updates its copies of the card counters axis by axis, and a read
// that meets it is read again, so each point read lies on the circle.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include "Pelmor.h"
#include "lockstep_fixture.h"
#include "motion_common/default_axis.h"

namespace pelmor::test {
namespace {

using ConsistentPositions = LockstepTest;

TEST_F(ConsistentPositions, PulsePointsReadDuringACircleLieOnIt) {
  InstallRealTime();
  MACH_PARAM m = MotionDefaultAxisRecord();
  m.wRPM = 6000;
  m.dwPPR = 1024;
  for (std::uint16_t ch = 0; ch < 4; ++ch) ASSERT_EQ(QMX_SetMachParam(&m, ch, 0), QMX_OK);
  ASSERT_EQ(Open(), QMX_OK);
  ASSERT_EQ(QMX_SetSysMaxSpeed(100.0), QMX_OK);
  ASSERT_DOUBLE_EQ(QMX_SetFeedSpeed(40.0, 0), 40.0);
  constexpr double kRadius = 5.0 * 1024;  // pulses, about (-r, 0)
  ASSERT_GT(QMX_CircleXY(-5.0, 0.0, 1, 0), 0);

  std::atomic<bool> done{false};
  double worst = 0.0;
  long points = 0;
  std::thread reader([&] {
    while (!done.load(std::memory_order_acquire)) {
      std::int32_t x = 0, y = 0, z = 0, u = 0, v = 0, w = 0;
      if (QMX_GetPulsePos(&x, &y, &z, &u, &v, &w, 0) != QMX_OK) continue;
      worst = std::max(worst, std::fabs(std::hypot(x + kRadius, y) - kRadius));
      ++points;
    }
  });
  // The circle runs its course on the card's own clock: it has ended when
  // the group reads stopped and the last count has left the card.
  bool stopped = false;
  for (std::uint64_t cycles = Card().Cycles(); !stopped && Card().Cycles() < cycles + 20000;) {
    stopped = QMX_GetMotionStatus(0) == 1 && Card().FifoStock(0) == 0 && Card().FifoStock(1) == 0;
    std::this_thread::yield();
  }
  done.store(true, std::memory_order_release);
  reader.join();
  ASSERT_TRUE(stopped);
  EXPECT_GT(points, 100);
  EXPECT_LE(worst, 2.0) << "pulses off the circle";
  EXPECT_EQ(QMX_GetErrorCode(0), 0);
}

}  // namespace
}  // namespace pelmor::test
