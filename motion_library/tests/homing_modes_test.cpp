// Every home mode on the lockstep simulated card, from before, on and beyond
// the home sensor, in both find directions. Where each run must end is worked
// out from the stage: sensor edges, limit switches and index marks, the
// speeds and the FIFO threshold.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>

#include "homing_stage.h"

namespace qmx::test {
namespace {

using G = StageGeometry;

// Speeds of HomeAxis's defaults in pulses per cycle, and the stage's FIFO threshold.
constexpr double kFind = 19.6608;
constexpr double kLeave = 2.4576;
constexpr int kThreshold = 8;
constexpr int kRampCycles = 11;  // 50 ms in 4.9152 ms cycles, rounded up
constexpr std::int64_t kOffset = 250;

// Distance travelled after the trigger by a channel that decelerates from
// find speed: the FIFO's T entries, one or two cycles of seeing it, and the
// deceleration ramp.
constexpr std::int64_t kRunOut = static_cast<std::int64_t>((kThreshold + 2) * kFind + (kRampCycles + 1) * kFind / 2) + 4;
// Distance after the trigger of a channel stopped at once (its FIFO erased).
constexpr std::int64_t StopAtOnce(double speed) { return static_cast<std::int64_t>(2 * speed) + 4; }

enum class Start { Before, OnSensor, Beyond };

struct Band {
  std::int64_t low, high;
};
Band Between(std::int64_t a, std::int64_t b) { return {std::min(a, b), std::max(a, b)}; }
Band Around(std::int64_t a, std::int64_t tolerance) { return {a - tolerance, a + tolerance}; }

std::int64_t StartPosition(Start start, int f) {
  switch (start) {
    case Start::Before: return f > 0 ? 6000 : 16000;
    case Start::OnSensor: return 11000;
    default: return f > 0 ? 16000 : 6000;
  }
}

// Where a run of `mode` must end before the home offset, found from the stage.
Band ExpectedEnd(int mode, int f, int l, std::int64_t start, int skip) {
  const std::int64_t entry = G::EntryEdge(f);
  const std::int64_t limit = G::LimitAhead(f);
  switch (mode) {
    case 0: return Around(G::MarkBeyond(G::ExitEdge(l), l), 4);
    case 1: return Between(G::ExitEdge(l), G::ExitEdge(l) + l * StopAtOnce(kLeave));
    case 2: return Around(G::MarkBeyond(start, f), 4);
    case 3: return Between(entry, entry + f * kRunOut);
    case 4: return Between(entry, entry + f * StopAtOnce(kLeave));
    case 5: {
      const std::int64_t mark = G::MarkBeyond(entry, f, skip);
      return Between(mark, mark + f * StopAtOnce(kLeave));
    }
    case 6: {
      const std::int64_t mark = G::MarkBeyond(entry, f, skip);
      return Between(mark, mark + f * kRunOut);
    }
    case 7: {
      const std::int64_t mark = G::MarkBeyond(entry, -f, skip);
      return Between(mark, mark - f * StopAtOnce(kLeave));
    }
    case 8: {
      const std::int64_t mark = G::MarkBeyond(entry, -f, skip);
      return Between(mark, mark - f * kRunOut);
    }
    case 9: return Between(limit, limit + f * StopAtOnce(kFind));
    case 10: {
      const std::int64_t mark = G::MarkBeyond(limit, -f, skip);
      return Between(mark, mark - f * StopAtOnce(kLeave));
    }
    case 11: {
      const std::int64_t mark = G::MarkBeyond(limit, -f, skip);
      return Between(mark, mark - f * kRunOut);
    }
    case 12: return Between(entry, entry - f * StopAtOnce(kLeave));
    case 13: return Around(G::MarkBeyond(entry, f, skip), 4);
    case 14: return Around(G::MarkBeyond(entry, -f, skip), 4);
    case 15: return Around(G::MarkBeyond(limit, -f, skip), 4);
    default: return Between(limit, limit - f * StopAtOnce(kLeave));  // 16
  }
}

using ModeCase = std::tuple<int, int, Start>;

class HomeModeTest : public HomingStageTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(HomeModeTest, EndsWhereTheStageSays) {
  const auto [mode, f, start] = GetParam();
  const HomeAxis axis = ModeAxis(static_cast<std::uint16_t>(mode), f, StartPosition(start, f));
  ASSERT_EQ(Open({axis}, kThreshold), 0);

  ASSERT_EQ(QMX_Home(0, 255, 255, 255, 255, 255, 0), 0);
  ASSERT_EQ(RunHoming(), 1);

  Band band = ExpectedEnd(mode, f, -f, axis.start, 0);
  band.low += kOffset;
  band.high += kOffset;
  const std::int64_t end = Position(0);
  EXPECT_GE(end, band.low);
  EXPECT_LE(end, band.high);

  // The origin: card counters, reference and group position all read 0, and
  // the axis stands.
  EXPECT_EQ(lib->Card().OutputCounter(0), 0);
  EXPECT_EQ(lib->Card().EncoderCount(0), 0);
  double x = 1.0, reference = 1.0;
  ASSERT_EQ(QMX_GetCurPos(&x, nullptr, nullptr, nullptr, nullptr, nullptr, 0), 0);
  ASSERT_EQ(QMX_GetCurRefPos(&reference, nullptr, nullptr, nullptr, nullptr, nullptr, 0), 0);
  EXPECT_EQ(x, 0.0);
  EXPECT_EQ(reference, 0.0);
  EXPECT_EQ(QMX_GetTargetPos(0, 0), 0.0);
  ASSERT_TRUE(Advance(50));
  EXPECT_EQ(Position(0), end);
  EXPECT_EQ(QMX_GetGoHomeStatus(), 1);
  EXPECT_EQ(QMX_GetMotionStatus(0), QMX_STOPPED);
}

std::string CaseName(const ::testing::TestParamInfo<ModeCase>& info) {
  const auto [mode, f, start] = info.param;
  const char* where = start == Start::Before ? "Before" : start == Start::OnSensor ? "OnSensor" : "Beyond";
  return "Mode" + std::to_string(mode) + (f > 0 ? "Plus" : "Minus") + where;
}

// Modes 0-2 watch no limit switch: from beyond the sensor they would never
// come back, so they start before it or on it.
INSTANTIATE_TEST_SUITE_P(SensorModes, HomeModeTest,
                         ::testing::Combine(::testing::Values(0, 1, 2), ::testing::Values(+1, -1),
                                            ::testing::Values(Start::Before, Start::OnSensor)),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(AllSides, HomeModeTest,
                         ::testing::Combine(::testing::Range(3, 17), ::testing::Values(+1, -1),
                                            ::testing::Values(Start::Before, Start::OnSensor, Start::Beyond)),
                         CaseName);

}  // namespace
}  // namespace qmx::test
