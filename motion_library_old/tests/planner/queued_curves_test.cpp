// Moves queued back to back on the lockstep simulated card: every sequence
// ends on the exact pulse of its last target, whatever mix of lines, arcs,
// circles, helices and point-to-point moves, with or without blending. Watched
// on every cycle as an outside caller sees them, the output point stays on the
// commanded path, every axis of the group takes its record in the same cycle
// (the FIFO stocks stay together), and "stopped" comes only once the card has
// output every count.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "Pelmor.h"
#include "cycle_watch.h"
#include "library_state.h"
#include "lockstep_fixture.h"
#include "motion_common/default_axis.h"

namespace pelmor::test {
namespace {

constexpr int kCardAxes = 4;
constexpr double kPulsesPerUnit = 1024.0;
using Point = std::array<double, kCardAxes>;  // X, Y, Z, U

// The whole pulse a target stands on: truncated toward zero once moved a
// hair away from zero, as the end-point correction does.
std::int32_t WholePulse(double units) {
  const double d = units * kPulsesPerUnit;
  return static_cast<std::int32_t>(std::trunc(d + std::copysign(1e-10, d)));
}

// Four axes at 1024 pulses per unit, 6000 rpm, pitch 1; system maximum speed 100.
class QueuedMoves : public LockstepTest {
 protected:
  void SetUp() override {
    LockstepTest::SetUp();
    Install();
    MACH_PARAM m = MotionDefaultAxisRecord();
    m.wRPM = 6000;
    m.dwPPR = 1024;
    for (std::uint16_t ch = 0; ch < kCardAxes; ++ch) ASSERT_EQ(QMX_SetMachParam(&m, ch, 0), QMX_OK);
    ASSERT_EQ(Open(), QMX_OK);
    ASSERT_EQ(QMX_SetSysMaxSpeed(100.0), QMX_OK);
  }

  void SetRamps(int cycles) {
    ASSERT_GE(QMX_SetAccStep(cycles, 0), 0);
    ASSERT_GE(QMX_SetDecStep(cycles, 0), 0);
  }

  bool Settled() {
    for (int a = 0; a < kCardAxes; ++a)
      if (Card().FifoStock(a) > 0) return false;
    return QMX_GetMotionStatus(0) == 1 && QueueIsEmpty(L().pulseQueue[0]) && QueueIsEmpty(L().commandQueue[0]);
  }

  // Runs until the group has stopped with every pulse out.
  bool RunOut() {
    for (int n = 0; n < 400000; ++n) {
      if (!Advance(1)) return false;
      if (n > 5 && Settled()) return true;
    }
    return false;
  }

  void Sample(cycle_watch::CycleWatch& watch) {
    cycle_watch::Counts out{};
    std::array<int, kCardAxes> stock{};
    for (int a = 0; a < kCardAxes; ++a) {
      out[a] = Card().OutputCounter(a);
      stock[a] = Card().FifoStock(a);
    }
    watch.Sample(out, stock, QMX_GetMotionStatus(0));
  }

 public:  // what the shared soak asks of a build
  // Runs cycle by cycle until "stopped", then a while on to see nothing
  // more leaves the card. False when the group never stopped.
  bool WatchUntilStopped(cycle_watch::CycleWatch& watch) {
    for (int n = 0; n < 200000; ++n) {
      if (!Advance(1)) return false;
      Sample(watch);
      if (!watch.Stopped()) continue;
      for (int k = 0; k < 25 && watch.Holds(); ++k) {
        if (!Advance(1)) return false;
        Sample(watch);
      }
      return true;
    }
    return false;
  }

  bool Prepare(int ramp, bool blend) {
    return QMX_SetAccStep(ramp, 0) >= 0 && QMX_SetDecStep(ramp, 0) >= 0 &&
           (blend ? QMX_EnableBlend(0) : QMX_DisableBlend(0)) > 0;
  }

  bool Queue(const cycle_watch::RandomMove& m) {
    using Kind = cycle_watch::RandomMove::Kind;
    switch (m.kind) {
      case Kind::Line: return QMX_Line(m.to[0], m.to[1], m.to[2], m.to[3], 0.0, 0.0, 0) > 0;
      case Kind::PointToPoint: return QMX_PtP(m.to[0], m.to[1], m.to[2], m.to[3], 0.0, 0.0, 0) > 0;
      case Kind::Arc: return QMX_ArcXY(m.viaX, m.viaY, m.to[0], m.to[1], 0) > 0;
      case Kind::Circle: return QMX_CircleXY(m.cx, m.cy, static_cast<std::uint8_t>(m.direction), 0) > 0;
      case Kind::Helix:
        return QMX_HelicaXY_Z(m.cx, m.cy, m.to[2], m.pitch, static_cast<std::uint8_t>(m.direction), 0) > 0;
    }
    return false;
  }

  std::int32_t ErrorCode() { return QMX_GetErrorCode(0); }

  std::string OffTarget(const Point& target) {
    std::string off;
    for (int a = 0; a < kCardAxes; ++a) {
      const std::int32_t at = Card().OutputCounter(a), want = WholePulse(target[a]);
      if (at != want) off += " axis " + std::to_string(a) + " at " + std::to_string(at) + " not " + std::to_string(want);
    }
    return off;
  }
};

TEST_F(QueuedMoves, QueuedCirclesEndOnTheirStartForEveryRampLength) {
  ASSERT_DOUBLE_EQ(QMX_SetFeedSpeed(40.0, 0), 40.0);
  for (const bool blend : {false, true}) {
    ASSERT_GT(blend ? QMX_EnableBlend(0) : QMX_DisableBlend(0), 0);
    for (int ramp = 1; ramp <= 40; ++ramp) {
      SetRamps(ramp);
      for (int k = 0; k < 20; ++k) ASSERT_GT(QMX_CircleXY(-5.0, 0.0, 1, 0), 0);
      ASSERT_TRUE(RunOut());
      const std::string where = "ramp " + std::to_string(ramp) + (blend ? ", blending" : "");
      EXPECT_EQ(Card().OutputCounter(0), 0) << where;
      EXPECT_EQ(Card().OutputCounter(1), 0) << where;
      EXPECT_EQ(QMX_GetErrorCode(0), 0) << where;
    }
  }
}

// Circles queued at once from the origin about (-r, 0), watched on every
// cycle: every ramp length, small and large radii, slow and fast feeds.
TEST_F(QueuedMoves, QueuedCirclesStayOnTheirCircleEveryCycle) {
  struct Case {
    double radius, feed;
    int circles;
  };
  const Case cases[] = {{5.0, 40.0, 20}, {0.5, 10.0, 20}, {5.0, 10.0, 2}, {0.5, 40.0, 20}};
  for (const Case& c : cases) {
    ASSERT_DOUBLE_EQ(QMX_SetFeedSpeed(c.feed, 0), c.feed);
    for (int ramp = 1; ramp <= 40; ++ramp) {
      SetRamps(ramp);
      const std::string where = "radius " + std::to_string(c.radius) + " feed " + std::to_string(c.feed) + " ramp " +
                                std::to_string(ramp) + ", " + std::to_string(c.circles) + " circles";
      cycle_watch::PathPiece circle;
      circle.kind = cycle_watch::PathPiece::Kind::Arc;
      circle.cx = -c.radius;
      circle.radius = c.radius;
      cycle_watch::CycleWatch watch(kPulsesPerUnit, 2.0);  // pulses: what a single arc meets
      watch.SetPath({circle});
      for (int k = 0; k < c.circles; ++k) ASSERT_GT(QMX_CircleXY(-c.radius, 0.0, 1, 0), 0) << where;
      ASSERT_TRUE(WatchUntilStopped(watch)) << where;
      ASSERT_TRUE(watch.Holds()) << where << ": " << watch.Faults();
      ASSERT_TRUE(OffTarget(Point{}).empty()) << where << OffTarget(Point{});
      ASSERT_EQ(QMX_GetErrorCode(0), 0) << where;
    }
  }
}

// Polled every cycle, "dwelling" comes only while a queued dwell runs, for
// about its length, never at the hand-over between two moves.
TEST_F(QueuedMoves, DwellingReadsOnlyWhileAQueuedDwellRuns) {
  ASSERT_DOUBLE_EQ(QMX_SetFeedSpeed(40.0, 0), 40.0);
  ASSERT_GT(QMX_SetPtPSpeed(40.0, 0), 0.0);
  SetRamps(6);
  constexpr std::int32_t kDwelling = 3;            // the motion status
  constexpr std::uint32_t kDwellsMs[] = {40, 25};  // 8 and 5 cycles of 5 ms
  ASSERT_GT(QMX_Line(2.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0), 0);
  ASSERT_GT(QMX_Line(2.0, 2.0, 0.0, 0.0, 0.0, 0.0, 0), 0);
  ASSERT_GT(QMX_PtP(0.0, 2.0, 1.0, 0.0, 0.0, 0.0, 0), 0);
  ASSERT_GT(QMX_CircleXY(0.0, 1.0, 0, 0), 0);
  ASSERT_GT(QMX_DelayMotion(kDwellsMs[0], 0), 0);
  ASSERT_GT(QMX_Line(0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0), 0);
  ASSERT_GT(QMX_DelayMotion(kDwellsMs[1], 0), 0);
  std::vector<int> dwellRuns;  // cycles of each unbroken run of "dwelling"
  bool dwelling = false;
  int n = 0;
  for (; n < 20000 && !(n > 5 && Settled()); ++n) {
    ASSERT_TRUE(Advance(1));
    const bool now = QMX_GetMotionStatus(0) == kDwelling;
    EXPECT_EQ(QMX_CheckDelay(0), now ? 1 : 0);
    if (now && !dwelling) dwellRuns.push_back(0);
    if (now) ++dwellRuns.back();
    dwelling = now;
  }
  ASSERT_LT(n, 20000) << "never stopped";
  ASSERT_EQ(dwellRuns.size(), std::size(kDwellsMs)) << "one run of dwelling per queued dwell";
  for (std::size_t k = 0; k < dwellRuns.size(); ++k)
    EXPECT_NEAR(dwellRuns[k], kDwellsMs[k] / 5.0, 2.0) << "dwell " << k;
  EXPECT_EQ(QMX_GetErrorCode(0), 0);
}

// The seeded soak the newer build runs as well, watched on every cycle.
TEST_F(QueuedMoves, RandomMixedBatchesHoldEveryCycle) {
  ASSERT_DOUBLE_EQ(QMX_SetFeedSpeed(40.0, 0), 40.0);
  ASSERT_GT(QMX_SetPtPSpeed(40.0, 0), 0.0);
  const std::string failure = cycle_watch::RunSoak(*this, {11u, 12u, 13u}, 24, kPulsesPerUnit);
  EXPECT_TRUE(failure.empty()) << failure;
}

// Random batches of mixed moves through the exports; a batch ends when the
// group stops, and must stand exactly on the last target.
class MoveSoak {
 public:
  explicit MoveSoak(std::uint32_t seed) : rng_(seed) {}

  double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }
  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  // A coordinate on a grid of 1/64 unit, within +-range.
  double Grid(double range) { return std::round(Uniform(-range, range) * 64.0) / 64.0; }

  // Queues one random move from `at`; `at` becomes its target. The export's answer.
  std::int32_t QueueOne(Point& at, std::string& what) {
    switch (Pick(0, 4)) {
      case 0: {
        const Point to{Grid(20), Grid(20), Grid(10), Grid(10)};
        what = "line";
        at = to;
        return QMX_Line(to[0], to[1], to[2], to[3], 0.0, 0.0, 0);
      }
      case 1: {
        const Point to{Grid(20), Grid(20), Grid(10), Grid(10)};
        what = "point-to-point";
        at = to;
        return QMX_PtP(to[0], to[1], to[2], to[3], 0.0, 0.0, 0);
      }
      case 2: {  // three points in XY: from `at` about a centre nearby
        const double r = Uniform(0.5, 5.0), start = Uniform(0.0, 6.28), sweep = Uniform(0.4, 5.8) * (Pick(0, 1) ? 1 : -1);
        const double cx = at[0] - r * std::cos(start), cy = at[1] - r * std::sin(start);
        const double vx = cx + r * std::cos(start + sweep / 2), vy = cy + r * std::sin(start + sweep / 2);
        const double ex = cx + r * std::cos(start + sweep), ey = cy + r * std::sin(start + sweep);
        what = "arc";
        at[0] = ex;
        at[1] = ey;
        return QMX_ArcXY(vx, vy, ex, ey, 0);
      }
      case 3: {
        const double cx = at[0] + Grid(4), cy = at[1] + Grid(4);
        what = "circle";
        if (std::hypot(at[0] - cx, at[1] - cy) < 0.25) return QueueOne(at, what);
        return QMX_CircleXY(cx, cy, static_cast<std::uint8_t>(Pick(0, 1)), 0);
      }
      default: {  // whole or half turns, so the end is known without the export's arithmetic
        const double cx = at[0] + Grid(3), cy = at[1] + Grid(3);
        if (std::hypot(at[0] - cx, at[1] - cy) < 0.25) return QueueOne(at, what);
        const double pitch = Pick(0, 1) ? 0.5 : 1.0;
        const int halves = Pick(1, 4);
        const double z = at[2] + (Pick(0, 1) ? 1 : -1) * halves * 0.5 * pitch;
        what = "helix";
        const std::int32_t r = QMX_HelicaXY_Z(cx, cy, z, pitch, static_cast<std::uint8_t>(Pick(0, 1)), 0);
        if (halves % 2 == 1) {
          at[0] = 2.0 * cx - at[0];
          at[1] = 2.0 * cy - at[1];
        }
        at[2] = z;
        return r;
      }
    }
  }

 private:
  std::mt19937 rng_;
};

TEST_F(QueuedMoves, RandomMixedBatchesEndExactlyOnTarget) {
  constexpr int kBatches = 40;
  const int ramps[] = {1, 2, 6, 10, 17, 30};
  ASSERT_DOUBLE_EQ(QMX_SetFeedSpeed(40.0, 0), 40.0);
  ASSERT_GT(QMX_SetPtPSpeed(40.0, 0), 0.0);
  Point at{};
  for (const std::uint32_t seed : {1u, 2u, 3u}) {
    MoveSoak soak(seed);
    for (int batch = 0; batch < kBatches; ++batch) {
      const bool blend = batch % 2 == 1;
      const int ramp = ramps[soak.Pick(0, 5)];
      SCOPED_TRACE("seed " + std::to_string(seed) + " batch " + std::to_string(batch) + " ramp " +
                   std::to_string(ramp) + (blend ? " blending" : " not blending"));
      SetRamps(ramp);
      ASSERT_GT(blend ? QMX_EnableBlend(0) : QMX_DisableBlend(0), 0);
      std::string kinds;
      const int count = soak.Pick(4, 12);
      for (int k = 0; k < count; ++k) {
        std::string what;
        const std::int32_t r = soak.QueueOne(at, what);
        ASSERT_GT(r, 0) << what;
        kinds += " " + what;
      }
      ASSERT_TRUE(RunOut()) << kinds;
      EXPECT_EQ(QMX_GetErrorCode(0), 0) << kinds;
      const std::string off = OffTarget(at);
      ASSERT_TRUE(off.empty()) << off << " after" << kinds;
    }
  }
}

}  // namespace
}  // namespace pelmor::test
