// A pulse record whose push found the pulse queue full is pushed again
// unchanged once there is room: no pulse is lost, the card ends on target.
#include <gtest/gtest.h>

#include "curve_run.h"
#include "planner/planner.h"
#include "planner/planner_state.h"

namespace pelmor::test {
namespace {

using PushRetry = CurveRun;

TEST_F(PushRetry, AFailedPushIsPushedAgainUnchanged) {
  ASSERT_GT(QMX_LineX(20.0, 0), 0);
  ASSERT_TRUE(Advance(40));  // well under way (the planner keeps the card's FIFO ahead)
  // Between card cycles the test is the only one on the queues: it fills the
  // pulse queue as a stalled output step would leave it.
  QueueRecord& q = L().pulseQueue[0];
  PulseRecord idle{};
  while (QueueInsert(q, &idle) == kQueueDone) {
  }
  const planner::PLANNER_GROUP& g = planner::Groups()[0];
  planner::PlanGroupCycle(0, 0);
  ASSERT_EQ(g.wPushStatus, kQueueFull);
  const PulseRecord failed = g.Out;
  ASSERT_NE(failed.pulses[0], 0) << "the cycle moved";
  planner::PlanGroupCycle(0, 0);  // still full: nothing is planned, the record is kept
  EXPECT_EQ(g.wPushStatus, kQueueFull);
  PulseRecord taken{};
  ASSERT_EQ(QueueRemove(q, &taken), kQueueDone);
  planner::PlanGroupCycle(0, 0);
  EXPECT_EQ(g.wPushStatus, kQueueDone);
  EXPECT_EQ(L().planner[0].lastPushed.Load()[0], failed.pulses[0]) << "the same pulses went out";
  RunOut();
  ExpectOnTarget();
}

}  // namespace
}  // namespace pelmor::test
