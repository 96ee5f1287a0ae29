// Spindle, dwell and command-index exports on the lockstep card.
#include <gtest/gtest.h>

#include <cmath>

#include "control_fixture.h"
#include "library_state.h"

namespace pelmor::test {
namespace {

// Calls the exports of one open group and checks return codes, the planner's group state and the
// card's output counters. Settings show in the group state right after the call, while queued
// commands return their index and move nothing until the test runs cycles with Advance, RunUntil
// or RunOut. Group state therefore tells how far the planner has come, and the counters tell which
// pulses have left the card.
class SpindleExports : public ControlTest {};

TEST_F(SpindleExports, SettingsAndTheirRefusals) {
  // 12 ms at 4.9152 ms is 2 cycles; 15 ms is 3, raised to 4; below 2 is 2.
  struct Case {
    double ms;
    std::int32_t result, steps;
  };
  // Case order matters: the three refused times expect the 2 steps that the 1.0 case left behind.
  // NaN has its own case because it compares false with any number, so a plain test for ms <= 0
  // would let it through.
  for (const Case c : {Case{12.0, QMX_OK, 2}, Case{15.0, QMX_OK, 4}, Case{1.0, QMX_OK, 2}, Case{0.0, QMX_BAD_ARGUMENT, 2},
                       Case{-3.0, QMX_BAD_ARGUMENT, 2}, Case{std::nan(""), QMX_BAD_ARGUMENT, 2}}) {
    SCOPED_TRACE(c.ms);
    EXPECT_EQ(QMX_SetSpindleAccTime(c.ms, 0), c.result);
    EXPECT_EQ(QMX_SetSpindleDecTime(c.ms, 0), c.result);
    EXPECT_EQ(G().nSpindleAccSteps, c.steps) << "taken over by the group step";
    EXPECT_EQ(G().nSpindleDecSteps, c.steps);
  }
  EXPECT_EQ(QMX_SetSpindleChannel(6, 0), QMX_NO_GROUP);
  EXPECT_EQ(QMX_SetSpindleChannel(2, 9), QMX_NO_GROUP);
  EXPECT_EQ(QMX_SetSpindleChannel(2, 0), QMX_OK);
  EXPECT_EQ(G().Geo.nSpindleAxis, 2);
  EXPECT_EQ(QMX_RunSpindle(2, 0), QMX_NO_GROUP) << "direction 2, even for a good group";
  EXPECT_EQ(QMX_SetSpindleSpeed(-1.0, 0), QMX_BAD_ARGUMENT);
  EXPECT_EQ(QMX_SetSpindleSpeed(std::nan(""), 0), QMX_BAD_ARGUMENT);
  // Spindle commands take their indexes from the motion commands' counter.
  ASSERT_EQ(QMX_Line(0.001, 0.0, 0.0, 0.0, 0.0, 0.0, 0), 1);
  EXPECT_EQ(QMX_SetSpindleSpeed(0.0, 0), 2) << "speed 0 is queued";
  EXPECT_EQ(QMX_StopSpindle(0), 3);
  ASSERT_TRUE(RunOut());
  ASSERT_EQ(QMX_CloseSystem(), QMX_OK);
  EXPECT_EQ(QMX_SetSpindleAccTime(12.0, 0), QMX_NOT_READY);
  EXPECT_EQ(QMX_RunSpindle(0, 0), QMX_NOT_READY);
}

TEST_F(SpindleExports, ASpindleTurnsItsAxisBothWaysAndStops) {
  ASSERT_EQ(QMX_SetSpindleChannel(3, 0), QMX_OK);
  ASSERT_EQ(QMX_SetSpindleAccTime(50.0, 0), QMX_OK);
  ASSERT_EQ(QMX_SetSpindleDecTime(50.0, 0), QMX_OK);
  for (const std::uint8_t direction : {0, 1}) {
    SCOPED_TRACE(static_cast<int>(direction));
    // The counter is not cleared between passes, so the second direction is measured from where
    // the first one stopped.
    const std::int32_t start = Counter(3);
    ASSERT_GT(QMX_SetSpindleSpeed(4.0, 0), 0);
    ASSERT_GT(QMX_RunSpindle(direction, 0), 0);
    ASSERT_TRUE(RunUntil([&] { return G().Spindle.dfElapsed >= G().Spindle.dfUpTime && G().nSpindleWait == 0; }));
    ASSERT_TRUE(Advance(100));
    const std::int32_t turned = Counter(3) - start;
    EXPECT_GT(std::abs(turned), 1000);
    EXPECT_EQ(turned > 0, direction == 0);
    EXPECT_EQ(Counter(0), 0) << "other axes stand";
    ASSERT_GT(QMX_StopSpindle(0), 0);
    // An idle spindle only means the planner makes no more pulses. Axis 3's FIFO must drain too,
    // or the count sampled next would still be moving.
    ASSERT_TRUE(RunUntil([&] { return G().Spindle.bIdle == 1 && Card().FifoStock(3) == 0; }));
    const std::int32_t stopped = Counter(3);
    ASSERT_TRUE(Advance(20));
    EXPECT_EQ(Counter(3), stopped) << "at rest after the ramp down";
    EXPECT_EQ(G().nCmdPulses[3], stopped) << "every count the spindle made reached the card";
    // Brings the commanded speed to 0, so that 4.0 in the next pass is a change; repeating the
    // commanded speed starts no ramp.
    ASSERT_GT(QMX_SetSpindleSpeed(0.0, 0), 0);
  }
}

TEST_F(SpindleExports, ALineRunsWhileTheSpindleTurns) {
  ASSERT_EQ(QMX_SetSpindleChannel(3, 0), QMX_OK);
  ASSERT_GT(QMX_SetSpindleSpeed(5.0, 0), 0);
  ASSERT_GT(QMX_RunSpindle(0, 0), 0);
  // Queued behind the spindle start, the line waits until the ramp up is over and then shares its
  // cycles with the turning axis.
  ASSERT_GT(QMX_Line(12.5, -3.25, 0.0, 0.0, 0.0, 0.0, 0), 0);
  // The spindle's records keep every FIFO of the group busy: wait on the planner and the counters.
  ASSERT_TRUE(RunUntil([&] {
    return G().nFetchNext == 1 && L().planner[0].bQueueEmpty.Load() == kRaised && Counter(0) == Pulses(12.5);
  }));
  EXPECT_EQ(Counter(0), Pulses(12.5));
  EXPECT_EQ(Counter(1), Pulses(-3.25));
  EXPECT_GT(Counter(3), 0) << "the spindle kept turning";
  ASSERT_GT(QMX_StopSpindle(0), 0);
  ASSERT_TRUE(RunUntil([&] { return G().Spindle.bIdle == 1 && Card().FifoStock(3) == 0; }));
}

// A dwell of n ms lasts ceil(n / period) cycles, reported as dwelling.
TEST_F(SpindleExports, ADwellLastsItsMillisecondsInWholeCycles) {
  // Parks axis 0 at a known count, so that leaving Pulses(1.0) later marks the end of the dwell.
  ASSERT_GT(QMX_Line(1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0), 0);
  ASSERT_TRUE(RunOut());
  ASSERT_GT(QMX_DelayMotion(100, 0), 0);
  ASSERT_GT(QMX_Line(2.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0), 0);
  ASSERT_TRUE(RunUntil([&] { return QMX_CheckDelay(0) == 1; }));
  const std::size_t from = Samples();
  ASSERT_TRUE(RunUntil([&] { return Counter(0) != Pulses(1.0); }));
  const int cycles = static_cast<int>(Samples() - from);
  // 21 cycles of dwell; the next line's first S-curve cycles send under a pulse each.
  const int expected = static_cast<int>(std::ceil(100.0 / period_));
  EXPECT_GE(cycles, expected);
  // With 100 / 4.9152 = 20.3 rounded up to 21, the limit is 25 cycles; 100 waits of 5 ms would
  // take about 102.
  EXPECT_LE(cycles, expected + 4) << "not n x the requested 5 ms / the card's 4.9152 ms cycles";
  ASSERT_TRUE(RunOut());
  EXPECT_EQ(Counter(0), Pulses(2.0));
}

TEST_F(SpindleExports, ResetCommandIndexStartsTheCountAgain) {
  ASSERT_EQ(QMX_Line(1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0), 1);
  ASSERT_EQ(QMX_Line(2.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0), 2);
  ASSERT_TRUE(RunOut());
  CUR_COMMAND shown{};
  ASSERT_EQ(QMX_GetCurCommand(&shown, 0), QMX_OK);
  EXPECT_EQ(shown.nCommandIndex, 2);
  EXPECT_EQ(QMX_ResetCommandIndex(0), QMX_OK);
  // The struct still holds 2 from the first read, so 0 must come from this call: the reset clears
  // the reported index as well as the next one to hand out.
  ASSERT_EQ(QMX_GetCurCommand(&shown, 0), QMX_OK);
  EXPECT_EQ(shown.nCommandIndex, 0);
  EXPECT_EQ(QMX_Line(3.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0), 1);
  EXPECT_EQ(QMX_ResetCommandIndex(72), QMX_NO_GROUP);
  ASSERT_TRUE(RunOut());
  ASSERT_EQ(QMX_CloseSystem(), QMX_OK);
  EXPECT_EQ(QMX_ResetCommandIndex(0), QMX_OK) << "no ready test";
}

}  // namespace
}  // namespace pelmor::test
