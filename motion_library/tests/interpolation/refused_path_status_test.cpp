// A group whose arc or helix is refused for its geometry: callers polling the
// motion status must see it stop, with the geometry error to report, and the
// group must take commands again once the error is cleared.
#include <gtest/gtest.h>

#include <utility>

#include "platform/clock.h"
#include "support/simulated_group.h"

namespace qmx::test {
namespace {

struct Refused {
  const char* name;
  bool lineFirst;  // a move still running out when the refused command is fetched
  IPO_COMMAND record;
};

// The card in lockstep runs only when told: each poll-sleep of a library wait
// runs one cycle of it, so the clear's wait is served.
void RunOneCycle(void* group, unsigned) {
  bool ran = false;
  static_cast<SimulatedGroup*>(group)->RunUntil([&] { return std::exchange(ran, true); }, 1);
}

class RefusedPathStatus : public ::testing::TestWithParam<CardKind> {
 protected:
  void TearDown() override { platform::SetClockHooks(nullptr); }
};

TEST_P(RefusedPathStatus, GroupReadsStoppedWithTheGeometryErrorUntilCleared) {
  const Refused cases[] = {
      {"arc end off the circle", false, ArcRecord({10, 10.01, 0, 0, 0, 0}, {10, 0, 0}, 1, QMX_PLANE_XY, 20.0)},
      {"arc centre on the start", true, ArcRecord({12, 10, 0, 0, 0, 0}, {2, 0, 0}, 1, QMX_PLANE_XY, 20.0)},
      {"helix starting on its axis", false, HelixRecord({0, 0, 4, 0, 0, 0}, {0, 0, 0}, 1, QMX_PLANE_XY, 2.0, 20.0)},
      {"helix without pitch", true, HelixRecord({2, 0, 4, 0, 0, 0}, {5, 0, 0}, 1, QMX_PLANE_XY, 0.0, 20.0)},
  };
  for (const Refused& c : cases) {
    SimulatedGroup g(5, {}, 100.0, GetParam());
    ASSERT_TRUE(g.opened()) << c.name;
    const platform::ClockHooks hooks{RunOneCycle, nullptr, &g};
    if (GetParam() == CardKind::kLockstep) platform::SetClockHooks(&hooks);
    const Axes start = c.lineFirst ? Axes{2, 0, 0, 0, 0, 0} : Axes{};
    if (c.lineFirst) {
      ASSERT_TRUE(g.Queue(LineRecord(start, 20.0))) << c.name;
    }
    ASSERT_TRUE(g.Queue(c.record)) << c.name;

    // The bound is far beyond the line's run-out; a group that never reads
    // stopped would hang a caller polling for it.
    EXPECT_TRUE(g.RunUntil([] { return QMX_GetMotionStatus(0) == QMX_STOPPED; }, 2000)) << c.name;
    EXPECT_EQ(QMX_GetErrorCode(0), 0xF401) << c.name;
    EXPECT_EQ(g.Position(), start) << c.name;

    ASSERT_EQ(QMX_ClearError(0), 0) << c.name;
    EXPECT_EQ(QMX_GetErrorCode(0), 0) << c.name;
    ASSERT_TRUE(g.Queue(LineRecord({1, 1, 0, 0, 0, 0}, 20.0))) << c.name;
    EXPECT_TRUE(g.RunUntil([] { return QMX_GetMotionStatus(0) == QMX_STOPPED; }, 2000)) << c.name;
    EXPECT_EQ(g.Position(), (Axes{1, 1, 0, 0, 0, 0})) << c.name << ": the group runs again after the clear";
    platform::SetClockHooks(nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Cards, RefusedPathStatus, ::testing::Values(CardKind::kIdeal, CardKind::kLockstep),
                         [](const auto& info) { return info.param == CardKind::kIdeal ? "Ideal" : "Lockstep"; });

}  // namespace
}  // namespace qmx::test
