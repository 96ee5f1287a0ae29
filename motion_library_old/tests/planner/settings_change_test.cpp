// Changes made while the planner runs: ramp lengths of the running path,
// taken by the group step, and axis records the next reset loads.
#include <gtest/gtest.h>

#include "curve_run.h"
#include "planner/planner_state.h"

namespace pelmor::test {
namespace {

class RunningChanges : public CurveRun {
 protected:
  // Runs until the path's planner answers `answer` (a stage of the profile).
  void RunUntil(std::int32_t answer) {
    for (int n = 0; n < 2000; ++n) {
      ASSERT_TRUE(Advance(1));
      if (planner::Groups()[0].nPlannerResult == answer) return;
    }
    FAIL() << "never reached " << answer;
  }
};

TEST_F(RunningChanges, RampLengthsChangeOnlyInTheirStagesAndTheMoveStillEndsOnTarget) {
  const planner::PLANNER_GROUP& g = planner::Groups()[0];
  const double accTime = g.dfAccTime, decTime = g.dfDecTime;
  ASSERT_GT(QMX_LineX(10.0, 0), 0);
  RunUntil(planner::kAnswerRampUp);
  ASSERT_EQ(QMX_ChangeAccStep(10, 0), QMX_OK);  // ramping up: dropped
  ASSERT_EQ(QMX_ChangeDecStep(20, 0), QMX_OK);  // ramping up: taken
  ASSERT_TRUE(Advance(2));
  EXPECT_EQ(g.dfAccTime, accTime);
  const double period = g.Geo.dfPeriod;
  EXPECT_EQ(g.dfDecTime, 20 * period);
  RunUntil(planner::kAnswerCruise);
  ASSERT_EQ(QMX_ChangeAccTime(40 * period + 1.0, 0), QMX_OK);  // 40 cycles
  ASSERT_TRUE(Advance(2));
  EXPECT_EQ(g.nAccSteps, 40);
  EXPECT_EQ(g.dfAccTime, 40 * period);
  RunUntil(planner::kAnswerRampDown);
  ASSERT_EQ(QMX_ChangeDecStep(50, 0), QMX_OK);  // ramping down: dropped
  RunOut();
  ExpectOnTarget();
  EXPECT_EQ(g.dfDecTime, 20 * period);
  EXPECT_NE(decTime, g.dfDecTime);
}

TEST_F(RunningChanges, UpdatedAxisRecordsReachThePlannerAtItsReset) {
  ASSERT_GT(QMX_LineX(1.0, 0), 0);
  RunOut();
  EXPECT_EQ(Card().OutputCounter(0), 1000);
  MACH_PARAM m{};
  ASSERT_EQ(QMX_GetMachParam(&m, 0, 0), QMX_OK);
  m.dwPPR = 2000;
  ASSERT_EQ(QMX_SetMachParam(&m, 0, 0), QMX_OK);
  ASSERT_EQ(QMX_UpdateMachParam(), QMX_OK);
  EXPECT_EQ(planner::Groups()[0].Geo.dfScale[0], 2000.0);
  const std::int32_t before = Card().OutputCounter(0);
  ASSERT_GT(QMX_LineX(1.0, 0), 0);  // from the position the reset left
  RunOut();
  EXPECT_EQ(Card().OutputCounter(0) - before, 2000) << "the reset started the planner at 0";
}

}  // namespace
}  // namespace pelmor::test
