// The blend switches and the override exports on the library's own
// simulation: their checks, what they queue or post, and what they return.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "QMXLPCI_50.h"
#include "library_state.h"
#include "queues.h"
#include "support/simulated_group.h"

namespace qmx::test {
namespace {

TEST(BlendSwitches, RefuseBeforeTheLibraryIsReady) {
  ResetLibraryStateForTests();
  EXPECT_EQ(QMX_EnableBlend(0), QMX_NOT_READY);
  EXPECT_EQ(QMX_CheckBlend(0), QMX_NOT_READY);
  EXPECT_EQ(QMX_GetOverrideRate(0), -1.0);
  EXPECT_EQ(QMX_OverridePtPSpeed(50.0, 0), -1.0);
  EXPECT_EQ(State().groups[5].errorSlot.Load(), QMX_ERROR_NOT_INITIALISED);
}

class Exports : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(g.opened()); }
  SimulatedGroup g;  // system maximum speed 100, every axis 100 units/s
};

// The switch is a queued record of its code and nothing else; the check
// flag follows only records that were queued.
TEST_F(Exports, BlendSwitchesQueueTheirRecordAndTheCheckFollowsIt) {
  EXPECT_EQ(QMX_CheckBlend(0), 1);
  const double targetBefore = QMX_GetTargetPos(0, 0);
  const std::int32_t index = QMX_EnableBlend(0);
  ASSERT_GE(index, 0);
  EXPECT_EQ(QMX_CheckBlend(0), 0);
  IpoCommand queued{};
  ASSERT_TRUE(PopCommand(0, queued, false));
  EXPECT_EQ(queued.code, QMX_CMD_BLEND_ON);
  EXPECT_EQ(queued.index, index);
  EXPECT_EQ(queued.speed, 0.0);
  for (double t : queued.target) EXPECT_EQ(t, 0.0);
  EXPECT_EQ(QMX_GetTargetPos(0, 0), targetBefore);

  State().groups[0].resyncMask.Store(1);
  EXPECT_EQ(QMX_DisableBlend(0), QMX_RESYNC_PENDING);
  EXPECT_EQ(QMX_CheckBlend(0), 0) << "a refused switch leaves the flag";
  State().groups[0].resyncMask.Store(0);
  g.kernel().interpolationError.Store(kGeometryError);
  EXPECT_EQ(QMX_DisableBlend(0), QMX_FAILED);
  g.kernel().interpolationError.Store(0);
  EXPECT_GE(QMX_DisableBlend(0), 0);
  EXPECT_EQ(QMX_CheckBlend(0), 1);
  EXPECT_EQ(CommandCount(0), 2);
}

TEST_F(Exports, BlendSwitchesCheckTheGroup) {
  EXPECT_EQ(QMX_EnableBlend(7), QMX_NO_GROUP);
  EXPECT_EQ(QMX_DisableBlend(72), QMX_NO_GROUP);
  EXPECT_EQ(QMX_CheckBlend(7), QMX_NO_GROUP);
}

struct Asked {
  const char* name;
  double percent;
  double returned;
  double readBack;
};

class PathOverride : public ::testing::TestWithParam<Asked> {};

// Feed 50 of a system maximum of 100: no more than 200 % can be felt. A rate
// of 1 % or less is taken as 1 % once the cycle has it.
TEST_P(PathOverride, ReturnsTheRateAndReadsBackWhatTheCycleTook) {
  const Asked& a = GetParam();
  SimulatedGroup g;
  ASSERT_TRUE(g.opened());
  ASSERT_EQ(QMX_SetFeedSpeed(50.0, 0), 50.0);
  EXPECT_EQ(QMX_OverrideSpeed(a.percent, 0), a.returned);
  EXPECT_EQ(QMX_GetOverrideRate(0), a.readBack);
}

INSTANTIATE_TEST_SUITE_P(
    Rates, PathOverride,
    ::testing::Values(Asked{"ThreeHundredCappedAtTheSystemMaximum", 300.0, 200.0, 200.0},
                      Asked{"WithinTheMaximum", 150.0, 150.0, 150.0},
                      Asked{"HalfAPercentBecomesOne", 0.5, 0.5, 1.0}, Asked{"Zero", 0.0, -5.0, 100.0},
                      Asked{"Negative", -10.0, -5.0, 100.0},
                      Asked{"NotANumber", std::numeric_limits<double>::quiet_NaN(), -5.0, 100.0}),
    [](const auto& info) { return std::string(info.param.name); });

// The point-to-point rate is capped per axis: ratio 50 of axes whose
// maximum equals the system maximum allows 200 %.
TEST_F(Exports, PointToPointOverrideIsCappedByTheAxisCap) {
  ASSERT_EQ(QMX_SetPtPSpeed(50.0, 0), 50.0);
  EXPECT_EQ(QMX_OverridePtPSpeed(300.0, 0), 200.0);
  EXPECT_EQ(QMX_GetPtPOverrideRate(0), 200.0);
  EXPECT_EQ(QMX_OverridePtPSpeed(80.0, 0), 80.0);
  EXPECT_EQ(QMX_GetPtPOverrideRate(0), 80.0);
  EXPECT_EQ(g.kernel().ptpOverride, 80.0);
  EXPECT_EQ(QMX_GetOverrideRate(0), 100.0) << "the path rate is its own";
  EXPECT_EQ(QMX_OverridePtPSpeed(0.0, 0), -5.0);
}

TEST_F(Exports, SecondNamesAreTheSameFunctions) {
  EXPECT_EQ(QMX_SetOverSpeed(40.0, 0), 40.0);
  EXPECT_EQ(QMX_GetOverSpeed(0), 40.0);
  EXPECT_EQ(QMX_GetOverrideRate(0), 40.0);
  EXPECT_EQ(QMX_SetPtPOverSpeed(60.0, 0), 60.0);
  EXPECT_EQ(QMX_GetPtPOverSpeed(0), 60.0);
  EXPECT_EQ(QMX_GetPtPOverrideRate(0), 60.0);
  EXPECT_EQ(QMX_SetOverSpeed(50.0, 9), -6.0);
  EXPECT_EQ(QMX_GetPtPOverSpeed(9), -6.0);
}

}  // namespace
}  // namespace qmx::test
