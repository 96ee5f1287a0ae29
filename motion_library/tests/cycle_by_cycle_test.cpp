// Queued moves watched on every card cycle of the lockstep simulated card, as
// an outside caller sees them: the output point stays on the commanded path,
// every axis of the group takes its record in the same cycle (the FIFO stocks
// stay together), and "stopped" comes only once the card has output every count.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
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
using cycle_watch::Point;

constexpr double kPulsesPerUnit = 1024.0;
constexpr std::uint32_t kXyzu = 0xF;

// Four axes at 1024 pulses per unit, 6000 rpm, pitch 1, a 5 ms cycle; system
// maximum speed 100.
class CycleByCycle : public ::testing::Test {
 public:  // what the shared soak asks of a build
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

  bool Prepare(int ramp, bool blend) {
    return QMX_SetAccStep(ramp, 0) >= 0 && QMX_SetDecStep(ramp, 0) >= 0 &&
           (blend ? QMX_EnableBlend(0) : QMX_DisableBlend(0)) >= 0;
  }

  bool Queue(const cycle_watch::RandomMove& m) {
    using Kind = cycle_watch::RandomMove::Kind;
    switch (m.kind) {
      case Kind::Line:
        return QMX_Line(m.to[0], m.to[1], m.to[2], m.to[3], 0.0, 0.0, 0, kXyzu) >= 0;
      case Kind::PointToPoint:
        return QMX_PtP(m.to[0], m.to[1], m.to[2], m.to[3], 0.0, 0.0, 0, kXyzu) >= 0;
      case Kind::Arc:
        return QMX_ArcXY(m.viaX, m.viaY, m.to[0], m.to[1], 0) >= 0;
      case Kind::Circle:
        return QMX_CircleXY(m.cx, m.cy, m.direction, 0) >= 0;
      case Kind::Helix:
        return QMX_HelicaXY_Z(m.cx, m.cy, m.to[2], m.pitch, static_cast<std::int8_t>(m.direction), 0) >= 0;
    }
    return false;
  }

  std::int32_t ErrorCode() { return QMX_GetErrorCode(0); }

  std::string OffTarget(const Point& target) {
    std::string off;
    for (int a = 0; a < kWatchedAxes; ++a) {
      // This build's whole pulse of a length: near a whole number is that number.
      const std::int32_t at = lib_->Card().OutputCounter(a), want = PulsesOfProduct(target[a] * kPulsesPerUnit);
      if (at != want)
        off += " axis " + std::to_string(a) + " at " + std::to_string(at) + " not " + std::to_string(want);
    }
    return off;
  }

  std::unique_ptr<qmx_testing::SimulatedCardLibrary> lib_;
};

// The seeded soak the older build runs as well, watched on every cycle.
TEST_F(CycleByCycle, RandomMixedBatchesHoldEveryCycle) {
  ASSERT_GT(QMX_SetFeedSpeed(40.0, 0), 0.0);
  ASSERT_GT(QMX_SetPtPSpeed(40.0, 0), 0.0);
  const std::string failure = cycle_watch::RunSoak(*this, {11u, 12u, 13u}, 24, kPulsesPerUnit);
  EXPECT_TRUE(failure.empty()) << failure;
}

}  // namespace
}  // namespace qmx
