// Queued moves watched on every card cycle of the lockstep simulated card, as
// an outside caller sees them: the output point stays on the commanded path,
// every axis of the group takes its record in the same cycle (the FIFO stocks
// stay together), and "stopped" comes only once the card has output every count.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Pelmor.h"
#include "cycle_watch.h"
#include "default_axis.h"
#include "lockstep_fixture.h"

namespace pelmor::test {
namespace {

using cycle_watch::CycleWatch;
using cycle_watch::kWatchedAxes;
using cycle_watch::PathPiece;
using cycle_watch::Point;

constexpr double kPulsesPerUnit = 1024.0;
constexpr double kPathTolerance = 2.0;  // pulses, what a single arc meets

// A fresh open: four axes at 1024 pulses per unit, 6000 rpm, pitch 1, a 5 ms
// cycle; system maximum speed 100.
class CycleByCycle : public LockstepTest {
 protected:
  void SetUp() override {
    LockstepTest::SetUp();
    Install();
    MACH_PARAM m = MotionDefaultAxisRecord();
    m.wRPM = 6000;
    m.dwPPR = 1024;
    for (std::uint16_t ch = 0; ch < kWatchedAxes; ++ch) ASSERT_EQ(QMX_SetMachParam(&m, ch, 0), QMX_OK);
    ASSERT_EQ(Open(), QMX_OK);
    ASSERT_EQ(QMX_SetSysMaxSpeed(100.0), QMX_OK);
  }

  void SetRamps(int cycles) {
    ASSERT_GE(QMX_SetAccStep(cycles, 0), 0);
    ASSERT_GE(QMX_SetDecStep(cycles, 0), 0);
  }

  void Sample(CycleWatch& watch) {
    cycle_watch::Counts out{};
    std::array<int, kWatchedAxes> stock{};
    for (int a = 0; a < kWatchedAxes; ++a) {
      out[a] = Card().OutputCounter(a);
      stock[a] = Card().FifoStock(a);
    }
    watch.Sample(out, stock, QMX_GetMotionStatus(0));
  }

  // Runs cycle by cycle until "stopped", then a while on to see nothing
  // more leaves the card. False when the group never stopped.
  bool WatchUntilStopped(CycleWatch& watch) {
    for (int n = 0; n < 200000; ++n) {
      if (!Advance(1)) return false;
      Sample(watch);
      if (watch.Stopped()) {
        for (int k = 0; k < 25 && watch.Holds(); ++k) {
          if (!Advance(1)) return false;
          Sample(watch);
        }
        return true;
      }
    }
    return false;
  }

  std::string OffTarget(const Point& target) {
    std::string off;
    for (int a = 0; a < kWatchedAxes; ++a) {
      const std::int32_t at = Card().OutputCounter(a), want = cycle_watch::WholePulse(target[a], kPulsesPerUnit);
      if (at != want) off += " axis " + std::to_string(a) + " at " + std::to_string(at) + " not " + std::to_string(want);
    }
    return off;
  }
};

struct CircleCase {
  double radius;
  double feed;
  int circles;
};

// Circles of the group queued at once from the origin about (-r, 0): every
// ramp length, small and large radii, slow and fast feeds.
TEST_F(CycleByCycle, QueuedCirclesStayOnTheirCircleEveryCycle) {
  const CircleCase cases[] = {{5.0, 40.0, 20}, {0.5, 10.0, 20}, {5.0, 10.0, 2}, {0.5, 40.0, 20}};
  for (const CircleCase& c : cases) {
    ASSERT_DOUBLE_EQ(QMX_SetFeedSpeed(c.feed, 0), c.feed);
    for (int ramp = 1; ramp <= 40; ++ramp) {
      SetRamps(ramp);
      const std::string where = "radius " + std::to_string(c.radius) + " feed " + std::to_string(c.feed) + " ramp " +
                                std::to_string(ramp) + ", " + std::to_string(c.circles) + " circles";
      PathPiece circle;
      circle.kind = PathPiece::Kind::Arc;
      circle.cx = -c.radius;
      circle.radius = c.radius;
      CycleWatch watch(kPulsesPerUnit, kPathTolerance);
      watch.SetPath({circle});
      for (int k = 0; k < c.circles; ++k) ASSERT_GT(QMX_CircleXY(-c.radius, 0.0, 1, 0), 0) << where;
      ASSERT_TRUE(WatchUntilStopped(watch)) << where;
      ASSERT_TRUE(watch.Holds()) << where << ": " << watch.Faults();
      ASSERT_TRUE(OffTarget(Point{}).empty()) << where << OffTarget(Point{});
      ASSERT_EQ(QMX_GetErrorCode(0), 0) << where;
    }
  }
}

// Random batches of mixed moves, each watched on every cycle and ending
// exactly on its last target.
TEST_F(CycleByCycle, RandomMixedBatchesHoldEveryCycle) {
  constexpr int kBatches = 24;
  const int ramps[] = {1, 2, 6, 10, 17, 30};
  ASSERT_DOUBLE_EQ(QMX_SetFeedSpeed(40.0, 0), 40.0);
  ASSERT_GT(QMX_SetPtPSpeed(40.0, 0), 0.0);
  Point at{};
  for (const std::uint32_t seed : {11u, 12u, 13u}) {
    cycle_watch::MoveSource source(seed);
    for (int batch = 0; batch < kBatches; ++batch) {
      const bool blend = batch % 2 == 1;
      const int ramp = ramps[source.Pick(0, 5)];
      const std::string where = "seed " + std::to_string(seed) + " batch " + std::to_string(batch) + " ramp " +
                                std::to_string(ramp) + (blend ? " blending" : " not blending");
      SetRamps(ramp);
      ASSERT_GT(blend ? QMX_EnableBlend(0) : QMX_DisableBlend(0), 0) << where;
      std::string kinds;
      std::vector<PathPiece> pieces;
      const int count = source.Pick(4, 16);
      for (int k = 0; k < count; ++k) {
        const cycle_watch::RandomMove m = source.Next(at);
        kinds += std::string(" ") + m.Name();
        pieces.push_back(m.piece);
        std::int32_t r = 0;
        switch (m.kind) {
          case cycle_watch::RandomMove::Kind::Line: r = QMX_Line(m.to[0], m.to[1], m.to[2], m.to[3], 0.0, 0.0, 0); break;
          case cycle_watch::RandomMove::Kind::PointToPoint: r = QMX_PtP(m.to[0], m.to[1], m.to[2], m.to[3], 0.0, 0.0, 0); break;
          case cycle_watch::RandomMove::Kind::Arc: r = QMX_ArcXY(m.viaX, m.viaY, m.to[0], m.to[1], 0); break;
          case cycle_watch::RandomMove::Kind::Circle: r = QMX_CircleXY(m.cx, m.cy, static_cast<std::uint8_t>(m.direction), 0); break;
          case cycle_watch::RandomMove::Kind::Helix:
            r = QMX_HelicaXY_Z(m.cx, m.cy, m.to[2], m.pitch, static_cast<std::uint8_t>(m.direction), 0);
            break;
        }
        ASSERT_GT(r, 0) << where << ":" << kinds;
      }
      CycleWatch watch(kPulsesPerUnit, kPathTolerance);
      if (!blend) watch.SetPath(pieces);  // a blended corner leaves the pieces on purpose
      ASSERT_TRUE(WatchUntilStopped(watch)) << where << ":" << kinds;
      ASSERT_TRUE(watch.Holds()) << where << ":" << kinds << ": " << watch.Faults();
      ASSERT_EQ(QMX_GetErrorCode(0), 0) << where << ":" << kinds;
      ASSERT_TRUE(OffTarget(at).empty()) << where << ":" << kinds << OffTarget(at);
    }
  }
}

}  // namespace
}  // namespace pelmor::test
