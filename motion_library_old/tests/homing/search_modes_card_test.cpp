// Home modes 3-16 on the lockstep card's stage: each mode from before, on and
// beyond its sensor, in both find directions, with the limit sensor setting
// 0 and 1 (each direction sees both). Every run ends where the stage says,
// with the counter zeroed and status 1. Six runs of a few hundred cycles per
// mode, one test per mode, so each stays well under a second.
#include <gtest/gtest.h>

#include "homing_stage.h"

namespace pelmor::test {
namespace {

constexpr std::int64_t F = kFindStep, V = kLeaveStep, R = kRampDown, Lag = kLagCycles;
constexpr std::int64_t kMarkInside = kLimitPlus - 500;  // the last mark before the plus limit

// Where a search in plus ends, [lo, hi]; in minus it ends at the mirror.
struct ModeEnd {
  std::uint16_t mode;
  std::int64_t lo, hi;
  const char* what;
};

const ModeEnd kEnds[] = {
    {3, kHomeLow, kHomeLow + R + Lag * F, "sensor, ramp down"},
    {4, kHomeLow, kHomeLow + Lag * V, "back off, return at leave speed, stop at once on the sensor"},
    {5, 10500, 10500 + Lag * V, "slow to the leave speed on the sensor, stop at once on the index"},
    {6, 10500, 10500 + R + Lag * F, "keep the find speed on the sensor, ramp down after the index"},
    {7, 9500 - Lag * V, 9500, "back off at leave speed, stop at once on the index"},
    {8, 9500 - R - Lag * F, 9500, "back off at find speed, ramp down after the index"},
    {9, kLimitPlus, kLimitPlus + Lag * F, "stop at once on the limit ahead"},
    {10, kMarkInside - Lag * V, kMarkInside, "back off the limit at leave speed, stop at once on the index"},
    {11, kMarkInside - R - Lag * F, kMarkInside, "back off the limit at find speed, ramp down after the index"},
    {12, kHomeLow - Lag * V, kHomeLow - 1, "back off at leave speed, stop at once off the sensor"},
    {13, 10499, 10501, "as 6, then back by the travel past the mark"},
    {14, 9499, 9501, "as 8, then back by the travel past the mark"},
    {15, kMarkInside - 1, kMarkInside + 1, "as 11, then back by the travel past the mark"},
    {16, kLimitPlus - Lag * V, kLimitPlus - 1, "ramp down at the limit, back off, stop once both are off"},
};

class SearchModes : public HomingStageTest, public testing::WithParamInterface<ModeEnd> {};

TEST_P(SearchModes, EndWhereTheStageSaysFromEveryStartBothWays) {
  const ModeEnd& c = GetParam();
  const std::int64_t starts[] = {9000, 11000, 13000};  // before, on and beyond the sensor
  for (int s = 0; s < 3; ++s) {
    for (int d = 0; d < 2; ++d) {
      HomeAxis a;
      a.mode = c.mode;
      a.findDir = static_cast<std::uint16_t>(d);
      a.start = d == 0 ? starts[s] : Mirror(starts[s]);
      a.overTravel = static_cast<std::uint16_t>((s + d) % 2);
      const std::int64_t lo = d == 0 ? c.lo : Mirror(c.hi), hi = d == 0 ? c.hi : Mirror(c.lo);
      SCOPED_TRACE(testing::Message() << "mode " << c.mode << " (" << c.what << ") from " << a.start << " dir "
                                      << d << " limit setting " << a.overTravel);
      TearDown();
      SetUp();
      OpenStage({{a}});
      ASSERT_EQ(GoHome(0), QMX_OK);
      ASSERT_TRUE(RunToEnd());
      EXPECT_GE(Card().AxisPosition(0), lo);
      EXPECT_LE(Card().AxisPosition(0), hi);
      ExpectHomed(0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Modes3To16, SearchModes, testing::ValuesIn(kEnds),
                         [](const testing::TestParamInfo<ModeEnd>& i) { return "Mode" + std::to_string(i.param.mode); });

}  // namespace
}  // namespace pelmor::test
