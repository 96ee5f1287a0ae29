// Queued moves watched on every card cycle of the lockstep simulated card, as
// an outside caller sees them: the output point stays on the commanded path,
// every axis of the group takes its record in the same cycle (the FIFO stocks
// stay together), and "stopped" comes only once the card has output every count.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "QMXLPCI_50.h"
#include "conversions.h"
#include "cycle_watch.h"
#include "library_state.h"
#include "qmx_testing/sim_fixture.h"

namespace qmx {
namespace {

using cycle_watch::CycleWatch;
using cycle_watch::kWatchedAxes;
using cycle_watch::PathPiece;
using cycle_watch::Point;

constexpr double kPulsesPerUnit = 1024.0;
constexpr double kPathTolerance = 2.0;  // pulses
constexpr std::uint32_t kXyzu = 0xF;

// Four axes at 1024 pulses per unit, 6000 rpm, pitch 1, a 5 ms cycle; system
// maximum speed 100.
class CycleByCycle : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLibraryStateForTests();
    lib_ = std::make_unique<qmx_testing::SimulatedCardLibrary>();
    MACH_PARAM m = qmx_testing::TestAxisRecord();
    m.wRPM = 6000;
    m.dwPPR = 1024;
    ASSERT_EQ(QMX_SetSysMaxSpeed(100.0), QMX_OK);
    ASSERT_EQ(lib_->Open(m), QMX_OK);
  }
  void TearDown() override {
    lib_.reset();
    ResetLibraryStateForTests();
  }

  void Sample(CycleWatch& watch) {
    cycle_watch::Counts out{};
    std::array<int, kWatchedAxes> stock{};
    for (int a = 0; a < kWatchedAxes; ++a) {
      out[a] = lib_->Card().OutputCounter(a);
      stock[a] = lib_->Card().FifoStock(a);
    }
    watch.Sample(out, stock, QMX_GetMotionStatus(0));
  }

  // Runs cycle by cycle until "stopped", then a while on to see nothing
  // more leaves the card. False when the group never stopped.
  bool WatchUntilStopped(CycleWatch& watch) {
    for (int n = 0; n < 200000; ++n) {
      if (!lib_->Advance(1)) return false;
      Sample(watch);
      if (watch.Stopped()) {
        for (int k = 0; k < 25 && watch.Holds(); ++k) {
          if (!lib_->Advance(1)) return false;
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
      // This build's whole pulse of a length: near a whole number is that number.
      const std::int32_t at = lib_->Card().OutputCounter(a), want = PulsesOfProduct(target[a] * kPulsesPerUnit);
      if (at != want) off += " axis " + std::to_string(a) + " at " + std::to_string(at) + " not " + std::to_string(want);
    }
    return off;
  }

  std::unique_ptr<qmx_testing::SimulatedCardLibrary> lib_;
};

// The seeded soak the older build runs as well: random batches of mixed moves,
// each watched on every cycle and ending exactly on its last target.
TEST_F(CycleByCycle, RandomMixedBatchesHoldEveryCycle) {
  constexpr int kBatches = 24;
  const int ramps[] = {1, 2, 6, 10, 17, 30};
  ASSERT_GT(QMX_SetFeedSpeed(40.0, 0), 0.0);
  ASSERT_GT(QMX_SetPtPSpeed(40.0, 0), 0.0);
  Point at{};
  for (const std::uint32_t seed : {11u, 12u, 13u}) {
    cycle_watch::MoveSource source(seed);
    for (int batch = 0; batch < kBatches; ++batch) {
      const bool blend = batch % 2 == 1;
      const int ramp = ramps[source.Pick(0, 5)];
      const std::string where = "seed " + std::to_string(seed) + " batch " + std::to_string(batch) + " ramp " +
                                std::to_string(ramp) + (blend ? " blending" : " not blending");
      ASSERT_GE(QMX_SetAccStep(ramp, 0), 0) << where;
      ASSERT_GE(QMX_SetDecStep(ramp, 0), 0) << where;
      ASSERT_GE(blend ? QMX_EnableBlend(0) : QMX_DisableBlend(0), 0) << where;
      std::string kinds;
      std::vector<PathPiece> pieces;
      const int count = source.Pick(4, 16);
      for (int k = 0; k < count; ++k) {
        const cycle_watch::RandomMove m = source.Next(at);
        kinds += std::string(" ") + m.Name();
        pieces.push_back(m.piece);
        std::int32_t r = 0;
        switch (m.kind) {
          case cycle_watch::RandomMove::Kind::Line: r = QMX_Line(m.to[0], m.to[1], m.to[2], m.to[3], 0.0, 0.0, 0, kXyzu); break;
          case cycle_watch::RandomMove::Kind::PointToPoint:
            r = QMX_PtP(m.to[0], m.to[1], m.to[2], m.to[3], 0.0, 0.0, 0, kXyzu);
            break;
          case cycle_watch::RandomMove::Kind::Arc: r = QMX_ArcXY(m.viaX, m.viaY, m.to[0], m.to[1], 0); break;
          case cycle_watch::RandomMove::Kind::Circle: r = QMX_CircleXY(m.cx, m.cy, m.direction, 0); break;
          case cycle_watch::RandomMove::Kind::Helix:
            r = QMX_HelicaXY_Z(m.cx, m.cy, m.to[2], m.pitch, static_cast<std::int8_t>(m.direction), 0);
            break;
        }
        ASSERT_GE(r, 0) << where << ":" << kinds;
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
}  // namespace qmx
