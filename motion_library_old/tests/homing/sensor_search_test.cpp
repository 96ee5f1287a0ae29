// Searches of modes 3-16 on a one-axis stage: a home sensor, two limit
// switches and index marks at known places. Each search ends where the
// stage says it must, from before, on and beyond the sensor, both ways.
#include <gtest/gtest.h>

#include <cstdint>

#include "homing/sensor_search.h"
#include "one_axis_stage.h"

namespace pelmor::homing {
namespace {

using namespace test;

constexpr double kFind = 20.0, kLeave = 3.0;

struct Outcome {
  bool finished;
  std::int64_t pos;
  SearchState state;
};

Outcome Search(std::uint16_t mode, int dir, std::int64_t start) {
  static SensorSearch s;  // 16 kB of tables
  Stage stage{start};
  s.Reset(mode, static_cast<std::int8_t>(dir), kLeave);
  s.ramp.BuildTables(10, 10, kFind, kLeave);
  s.FirstPoll(stage.In().sensorOn);
  for (int cycle = 0; cycle < 20000 && !s.Finished(); ++cycle) {
    std::uint8_t actions = 0;
    const std::int32_t pulses = s.Cycle(stage.In(), actions);
    stage.Apply(pulses, actions);
  }
  return {s.Finished(), stage.pos, s.state};
}

TEST(SensorSearch, EveryModeEndsWhereTheStageSays) {
  // Where the search in +1 ends, [lo, hi]; the search in -1 ends at the mirror.
  struct Case {
    std::uint16_t mode;
    std::int64_t lo, hi;
    const char* what;
  } cases[] = {
      {3, kHomeLow, kHomeLow + 300, "sensor, ramp down"},
      {4, kHomeLow, kHomeLow + 2, "back off, return at leave speed, stop at once on the sensor"},
      {12, kHomeLow - 3, kHomeLow - 1, "back off at leave speed, stop at once off the sensor"},
      {5, 10500, 10520, "slow to the leave speed on the sensor, stop at once on the index"},
      {6, 10500, 10500 + 300, "keep the find speed on the sensor, ramp down after the index"},
      {13, 10500, 10500 + 300, "as 6"},
      {7, 9497, 9500, "back off at leave speed, stop at once on the index"},
      {8, 9500 - 300, 9500, "back off at find speed, ramp down after the index"},
      // From on the sensor the limit is seen a cycle later (state 0, then 1).
      {9, kLimitPlus, kLimitPlus + 40, "stop at once on the limit ahead"},
      {14, 9500 - 300, 9500, "as 8"},
      {10, 17497, 17500, "back off the limit at leave speed, stop at once on the index"},
      {15, 17500 - 300, 17500, "as 11"},
      {11, 17500 - 300, 17500, "back off the limit at find speed, ramp down after the index"},
      {16, kLimitPlus - 4, kLimitPlus - 1, "ramp down at the limit, back off, stop once both are off"},
  };
  for (const Case& c : cases) {
    for (std::int64_t start : {std::int64_t{6000}, std::int64_t{11000}, std::int64_t{14000}}) {
      for (int dir : {+1, -1}) {
        const Outcome o = Search(c.mode, dir, dir > 0 ? start : Mirror(start));
        const std::int64_t lo = dir > 0 ? c.lo : Mirror(c.hi), hi = dir > 0 ? c.hi : Mirror(c.lo);
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " (" << c.what << ") from " << start << " dir " << dir);
        ASSERT_TRUE(o.finished);
        EXPECT_GE(o.pos, lo);
        EXPECT_LE(o.pos, hi);
      }
    }
  }
}

TEST(SensorSearch, ALimitAgainstTheMotionFreezesTheAxis) {
  const Outcome o = Search(9, +1, kLimitMinus - 1000);
  EXPECT_FALSE(o.finished);
  EXPECT_EQ(o.state, SearchState::Frozen);
  EXPECT_EQ(o.pos, kLimitMinus - 1000) << "no pulses once frozen";
}

}  // namespace
}  // namespace pelmor::homing
