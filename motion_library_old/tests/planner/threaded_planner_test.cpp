// Callers queueing every kind of path move on two groups, posting ramp
// changes and reading positions, while the card's interrupt thread plans.
// Meant for ThreadSanitizer; every group still ends on its last target.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "Pelmor.h"
#include "library_state.h"
#include "lockstep_fixture.h"
#include "settings.h"

namespace pelmor::test {
namespace {

using ThreadedPlanner = LockstepTest;

// Each caller thread queues three closed rounds of moves on its own group, mixing in ramp changes
// and position reads, while the test's main thread advances the card cycles and another thread
// keeps reading. Every round ends with a line to the origin, so the final check needs only zero
// counts, whatever the timing between threads was. The results of the queueing calls are not
// looked at here. Cycles must go on after the callers are joined, because moves may still be
// waiting then.
void QueueMoves(std::uint16_t group) {
  for (int n = 0; n < 3; ++n) {
    QMX_Line(1.0, 0.5, 0.0, 0.0, 0.0, 0.0, group);
    QMX_ArcXY(1.5, 1.0, 1.0, 1.5, group);
    QMX_HelicaXY_Z(0.5, 1.5, 0.5, 0.25, 1, group);
    QMX_ArcXYZ(0.5, 2.0, 0.75, 0.0, 1.5, 1.0, group);
    QMX_ChangeAccStep(20 + 2 * n, group);
    QMX_ChangeDecStep(24, group);
    QMX_ArcThetaXY(0.5, 1.5, 45.0, group);
    QMX_Line(0.0, 0.0, 0.0, 0.0, 0.0, 0.0, group);
    double p[6];
    QMX_GetCurPos(&p[0], &p[1], &p[2], &p[3], &p[4], &p[5], group);
  }
}

TEST_F(ThreadedPlanner, CallersQueueOnTwoGroupsWhileTheCyclePlans) {
  Install({marvek_sim::CardModel::FourAxis, marvek_sim::CardModel::FourAxis});
  ASSERT_EQ(QMX_SetGroupContent(0, 0, 0, 1, 2, 3, -1, -1), QMX_OK);
  ASSERT_EQ(QMX_SetGroupContent(1, 1, 0, 1, 2, 3, -1, -1), QMX_OK);
  ASSERT_EQ(Open(5.0, 2), QMX_OK);
  ASSERT_EQ(QMX_SetSysMaxSpeed(150.0), QMX_OK);
  for (std::uint16_t g : {0, 1}) {
    ASSERT_GT(QMX_SetFeedSpeed(40.0, g), 0.0);
    ASSERT_GE(QMX_EnableBlend(g), 0);
  }
  std::atomic<bool> done{false};
  std::vector<std::thread> callers;
  for (std::uint16_t g : {0, 1}) callers.emplace_back([g] { QueueMoves(g); });
  // Reads group 1's position and group 0's feed speed without pause, so both groups are read while
  // they are being queued and planned.
  callers.emplace_back([&] {
    while (!done.load()) {
      double p[6];
      QMX_GetCurPos(&p[0], &p[1], &p[2], &p[3], &p[4], &p[5], 1);
      QMX_GetCurFeedSpeed(0);
    }
  });
  for (int n = 0; n < 20000; ++n) {
    ASSERT_TRUE(Advance(1));
    // The first 100 cycles do not count, since a group that has been given nothing yet also reads
    // as stopped.
    if (n > 100 && GetMotionStatus(0) == 1 && GetMotionStatus(1) == 1 && L().queueCount[0].load() == 0 &&
        L().queueCount[1].load() == 0)
      break;
  }
  done = true;
  for (auto& t : callers) t.join();
  // The loop above may have ended in a gap between two queued moves; with the callers joined
  // nothing new can arrive, so this runs out what is left.
  for (int n = 0; n < 20000 && !(GetMotionStatus(0) == 1 && GetMotionStatus(1) == 1); ++n) ASSERT_TRUE(Advance(1));
  for (int card : {0, 1}) {
    EXPECT_EQ(L().planner[card].bErrorCodeOut.Load(), 0);
    EXPECT_EQ(Card(card).OutputCounter(0), 0) << "back at the start";
    EXPECT_EQ(Card(card).OutputCounter(1), 0);
  }
}

}  // namespace
}  // namespace pelmor::test
