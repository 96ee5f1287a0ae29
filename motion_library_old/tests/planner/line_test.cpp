// Lines on the lockstep simulated card: the card ends exactly on the target,
// and the along-path speed changes per cycle stay within the ramp's peak
// acceleration.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "Pelmor.h"
#include "library_state.h"
#include "lockstep_fixture.h"
#include "motion_common/default_axis.h"
#include "settings.h"

namespace pelmor::test {
namespace {

// Runs line and point-to-point commands on the simulated card and judges them by its output
// counters. A test calls Mark, queues a move and calls RunOut, which adds one sample per cycle to
// counts_; the step helpers then measure that trace. PlannerSoftLimit reuses all this on a machine
// whose X axis has a limit.
constexpr double kScale = 1000.0;  // pulses per mm of the default axis record
constexpr int kAxesOnCard = 4;

class PlannerLines : public LockstepTest {
 protected:
  void SetUp() override {
    LockstepTest::SetUp();
    Install();
    ASSERT_EQ(Open(), QMX_OK);
    ASSERT_EQ(QMX_SetSysMaxSpeed(150.0), QMX_OK);
    ASSERT_DOUBLE_EQ(QMX_SetFeedSpeed(100.0, 0), 100.0);
    period_ = L().interpPeriod.Load();
  }

  // An empty command queue is required as well as a stopped planner, so a gap between two queued
  // moves is not taken for the end. The FIFO and pulse queue must be empty too, since pulses can
  // still be waiting there after planning is done.
  bool Settled() {
    const PlannerGroup& p = L().planner[0];
    for (int a = 0; a < kAxesOnCard; ++a)
      if (Card().FifoStock(a) > 0) return false;
    return QueueIsEmpty(L().pulseQueue[0]) &&
           p.bRunStateOut.Load() == static_cast<std::uint8_t>(RunState::Stopped) && p.bQueueEmpty.Load() == kRaised &&
           L().systemStateOut.Load() == static_cast<std::uint8_t>(SystemState::Idle);
  }

  // The card counters before a command is queued (queueing itself runs cycles).
  void Mark() {
    counts_.clear();
    Sample();
  }
  void Sample() {
    std::vector<std::int32_t> c(kAxesOnCard);
    for (int a = 0; a < kAxesOnCard; ++a) c[a] = Card().OutputCounter(a);
    counts_.push_back(c);
  }
  // Runs until the group has stopped; keeps each cycle's card counters.
  void RunOut() {
    // Samples are added to whatever counts_ already holds, so a test that measures steps has to
    // call Mark first. A failed ASSERT leaves only this helper, not the calling test.
    for (int n = 0; n < 20000; ++n) {
      ASSERT_TRUE(Advance(1));
      Sample();
      // The first six cycles are not accepted as the end, because a group that has yet to start
      // looks the same as one that has finished.
      if (n > 5 && Settled()) return;
    }
    FAIL() << "the group did not stop";
  }

  // Largest change of the along-path step (X, Y, Z) between cycles, pulses.
  double LargestPathStepChange() const {
    // Starting from 0 makes the first step count as a change from rest. Steps of 5 and then 12
    // pulses give a largest change of 7.
    double largest = 0.0, last = 0.0;
    for (std::size_t k = 1; k < counts_.size(); ++k) {
      double s2 = 0.0;
      for (int a = 0; a < 3; ++a) {
        const double d = counts_[k][a] - counts_[k - 1][a];
        s2 += d * d;
      }
      const double step = std::sqrt(s2);
      largest = std::max(largest, std::fabs(step - last));
      last = step;
    }
    return largest;
  }

  double LargestPathStep() const {
    double largest = 0.0;
    for (std::size_t k = 1; k < counts_.size(); ++k) {
      double s2 = 0.0;
      for (int a = 0; a < 3; ++a) {
        const double d = counts_[k][a] - counts_[k - 1][a];
        s2 += d * d;
      }
      largest = std::max(largest, std::sqrt(s2));
    }
    return largest;
  }

  // Largest per-axis step and change of step between cycles, pulses.
  void AxisSteps(int a, double& largestStep, double& largestChange) const {
    // The step keeps its sign, unlike the path length above, so a reversal from +3 to -3 counts as
    // a change of 6.
    largestStep = largestChange = 0.0;
    double last = 0.0;
    for (std::size_t k = 1; k < counts_.size(); ++k) {
      const double step = counts_[k][a] - counts_[k - 1][a];
      largestStep = std::max(largestStep, std::fabs(step));
      largestChange = std::max(largestChange, std::fabs(step - last));
      last = step;
    }
  }

  // Milliseconds, hence the factor 0.001 wherever a speed in mm/s becomes a distance per cycle.
  double period_ = 0.0;
  std::vector<std::vector<std::int32_t>> counts_;
};

TEST_F(PlannerLines, RandomLinesEndExactlyOnTargetWithinTheRampsAcceleration) {
  std::mt19937 rng(23);
  std::uniform_real_distribution<double> coord(-20.0, 20.0);
  for (char shape : {'S', 'T'}) {
    SCOPED_TRACE(shape);
    ASSERT_EQ(QMX_SetAccType(shape, 0), QMX_OK);
    ASSERT_EQ(QMX_SetDecType(shape, 0), QMX_OK);
    for (int k = 0; k < 4; ++k) {
      // Targets are absolute, so each line starts where the one before it ended. The braces
      // evaluate left to right, which keeps the order of the random draws fixed.
      const double t[4] = {coord(rng) + 0.0004567, coord(rng), coord(rng), coord(rng) * 0.1};
      Mark();
      ASSERT_GT(QMX_Line(t[0], t[1], t[2], t[3], 0.0, 0.0, 0), 0);
      RunOut();
      for (int a = 0; a < kAxesOnCard; ++a)
        EXPECT_EQ(Card().OutputCounter(a), static_cast<std::int32_t>(std::trunc(t[a] * kScale)))
            << a << " " << t[a] << " ref " << L().cycle[0].refPosOffset[a].Load();
      // Ramps of 30 cycles (the default length); peak acceleration 1.5x (S) or 1x
      // (trapezoid) of the mean, in pulses per cycle squared, plus rounding.
      const double ramp = 30 * period_;
      // With a 5 ms period the feed is 500 pulses per cycle, so the mean is 500 / 30 = 16.7 and
      // the S peak is 25.
      const double mean = 100.0 * kScale * period_ * 0.001 / (ramp / period_);
      const double peak = (shape == 'S' ? 1.5 : 1.0) * mean;
      EXPECT_LE(LargestPathStepChange(), peak + 3.0);
      // Cutting to whole pulses can shift a step by less than one pulse per axis, at most about
      // 1.73 over three axes, which the 2.0 covers.
      EXPECT_LE(LargestPathStep(), 100.0 * kScale * period_ * 0.001 + 2.0);
    }
  }
}

TEST_F(PlannerLines, SingleAxisAndIncrementalTargets) {
  ASSERT_EQ(QMX_LineX(2.5, 0), 1);
  ASSERT_EQ(QMX_LineU(-1.25, 0), 2);
  RunOut();
  EXPECT_EQ(Card().OutputCounter(0), 2500);
  EXPECT_EQ(Card().OutputCounter(3), -1250);
  ASSERT_EQ(QMX_SetIncrease(0), QMX_OK);
  ASSERT_EQ(QMX_LineZ(5.0, 0), 3);
  // No RunOut separates the two Z lines, so the second has to add to the queued end of the first:
  // 5 + 5 = 10 mm.
  ASSERT_EQ(QMX_LineZ(5.0, 0), 4);
  RunOut();
  EXPECT_EQ(Card().OutputCounter(0), 2500);
  EXPECT_EQ(Card().OutputCounter(2), 10000);
}

TEST_F(PlannerLines, CommandsThatMoveNothingEndWithoutError) {
  ASSERT_EQ(QMX_Line(0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0), 1);
  QUEUED_COMMAND unknown{};
  unknown.wCode = 0x8123;
  unknown.dfSpeed = 1.0;
  // The raw call returns a status, not an index, and takes no index either: the next line still
  // gets 2.
  ASSERT_EQ(QMX_EnqueueCommand(&unknown, 0), QMX_OK);
  ASSERT_EQ(QMX_LineY(1.0, 0), 2);
  RunOut();
  EXPECT_EQ(Card().OutputCounter(1), 1000) << "the unknown code is skipped, the next line runs";
  EXPECT_EQ(L().planner[0].bErrorFlag.Load(), 0);
}

TEST_F(PlannerLines, QueueingChecksComeFirst) {
  EXPECT_EQ(QMX_Line(1, 0, 0, 0, 0, 0, 72), QMX_NO_GROUP);
  EXPECT_EQ(QMX_Line(NAN, 0, 0, 0, 0, 0, 0), QMX_BAD_ARGUMENT);
  EXPECT_EQ(QMX_LineUVW(0, INFINITY, 0, 0), QMX_BAD_ARGUMENT);
  // A feed of 0 is accepted when set; it is the line queued afterwards that is refused.
  ASSERT_DOUBLE_EQ(QMX_SetFeedSpeed(0.0, 0), 0.0);
  EXPECT_EQ(QMX_LineX(1.0, 0), QMX_BAD_SPEED);
  ASSERT_EQ(QMX_SetUnit(2, 0), 2);  // inch
  ASSERT_GT(QMX_SetFeedSpeed(1.0, 0), 0.0);
  // Index 1 shows that none of the refused calls above used up a number. One inch is 25.4 mm, so
  // 25400 pulses.
  ASSERT_EQ(QMX_LineX(1.0, 0), 1);
  RunOut();
  EXPECT_EQ(Card().OutputCounter(0), 25400);
}

TEST_F(PlannerLines, PointToPointAxesEachRunTheirOwnProfileToTheTarget) {
  ASSERT_DOUBLE_EQ(SetPtPSpeed(100.0, 0), 100.0);
  // This is below the 100 mm/s asked for, so the axis maximum sets the bound: 16.7 mm/s is about
  // 83 pulses in a 5 ms cycle.
  const double axisMax = 1000.0 / 60.0;  // mm/s of the default axis record
  const double stepMax = axisMax * kScale * period_ * 0.001;
  std::mt19937 rng(2323);
  std::uniform_real_distribution<double> coord(-5.0, 5.0);
  for (int k = 0; k < 4; ++k) {
    const double t[4] = {coord(rng), coord(rng) * 0.2, coord(rng), 0.0};
    Mark();
    ASSERT_GT(QMX_PtP(t[0], t[1], t[2], t[3], 0.0, 0.0, 0), 0);
    RunOut();
    for (int a = 0; a < kAxesOnCard; ++a) {
      EXPECT_EQ(Card().OutputCounter(a), static_cast<std::int32_t>(std::trunc(t[a] * kScale))) << a;
      double step = 0.0, change = 0.0;
      AxisSteps(a, step, change);
      EXPECT_LE(step, stepMax + 2.0) << a;
      // The larger ramp factor, 1.5, is used; at 5 ms the bound is about 4.2 + 3 pulses.
      EXPECT_LE(change, 1.5 * stepMax / 30.0 + 3.0) << a;
    }
  }
  EXPECT_EQ(QMX_PtPX(1.0, 72), QMX_NO_GROUP);
  EXPECT_EQ(QMX_PtPY(NAN, 0), QMX_BAD_ARGUMENT);
  ASSERT_GT(QMX_PtPW(0.0, 0), 0) << "nothing to move: queued, ends at once";
  RunOut();
}

// A machine whose X axis has its soft high limit at 2 mm.
class PlannerSoftLimit : public PlannerLines {
 protected:
  // Goes straight to LockstepTest::SetUp, because PlannerLines::SetUp would open the library
  // before the limits are set.
  void SetUp() override {
    LockstepTest::SetUp();
    Install();
    MACH_PARAM m = MotionDefaultAxisRecord();
    m.dfHighLimit = 2.5;
    // The margin is taken off the high limit: 2.5 - 0.5 = 2 mm, or 2000 pulses.
    m.dfHighLimitMargin = 0.5;
    m.dfLowimit = -100.0;
    ASSERT_EQ(QMX_SetMachParam(&m, 0, 0), QMX_OK);
    ASSERT_EQ(Open(), QMX_OK);
    ASSERT_EQ(QMX_SetSysMaxSpeed(150.0), QMX_OK);
    ASSERT_DOUBLE_EQ(QMX_SetFeedSpeed(50.0, 0), 50.0);
    period_ = L().interpPeriod.Load();
  }
};

TEST_F(PlannerSoftLimit, StopsAtTheLastCycleInsideAndFlushesTheQueue) {
  ASSERT_EQ(QMX_LineX(5.0, 0), 1);
  ASSERT_EQ(QMX_LineY(5.0, 0), 2);
  for (int n = 0; n < 2000 && L().planner[0].bErrorFlag.Load() != kRaised; ++n) ASSERT_TRUE(Advance(1));
  // Gives pulses already on their way time to leave the card, and a line that was not flushed time
  // to show on Y.
  for (int n = 0; n < 50; ++n) ASSERT_TRUE(Advance(1));
  EXPECT_EQ(L().planner[0].bErrorCodeOut.Load(), 0x80);
  const std::int32_t x = Card().OutputCounter(0);
  EXPECT_LT(x, 2000) << "a position on the limit is outside";
  // At 50 mm/s and 5 ms a cycle is 250 pulses, so the stop must lie above 2000 - 375 = 1625.
  EXPECT_GT(x, 2000 - 1.5 * 50.0 * kScale * period_ * 0.001) << "the last cycle inside";
  EXPECT_EQ(Card().OutputCounter(1), 0) << "the queued line was flushed";
  EXPECT_EQ(QMX_LineY(1.0, 0), QMX_FAILED) << "a group in error queues nothing";
}

}  // namespace
}  // namespace pelmor::test
