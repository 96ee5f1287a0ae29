// Arcs and circles on the lockstep simulated card: through the via point,
// every cycle within one pulse of the circle, exactly on the end point.
#include <gtest/gtest.h>

#include <cmath>

#include "Pelmor.h"
#include "library_state.h"
#include "curve_run.h"

namespace pelmor::test {
namespace {

class PlannerArcs : public CurveRun {
 protected:
  // Runs until the group stops; the largest distance of any cycle's card
  // position from the circle about (cx, cy) of radius r, and the Y extremes.
  void RunOnCircle(double cx, double cy, double r) {
    worst_ = 0.0;
    lowY_ = highY_ = Card().OutputCounter(1);
    for (int n = 0; n < 20000; ++n) {
      ASSERT_TRUE(Advance(1));
      const double x = Card().OutputCounter(0), y = Card().OutputCounter(1);
      worst_ = std::max(worst_, std::fabs(std::hypot(x - cx, y - cy) - r));
      lowY_ = std::min(lowY_, y);
      highY_ = std::max(highY_, y);
      const PlannerGroup& p = L().planner[0];
      if (n > 5 && Card().FifoStock(0) == 0 && Card().FifoStock(1) == 0 && QueueIsEmpty(L().pulseQueue[0]) &&
          p.bRunStateOut.Load() == static_cast<std::uint8_t>(RunState::Stopped) &&
          L().systemStateOut.Load() == static_cast<std::uint8_t>(SystemState::Idle))
        return;
    }
    FAIL() << "the group did not stop";
  }

  double worst_ = 0.0, lowY_ = 0.0, highY_ = 0.0;
};

TEST_F(PlannerArcs, ThreePointArcsPassTheirViaPointAndEndOnTarget) {
  ASSERT_EQ(QMX_ArcXY(1.0, 1.0, 2.0, 0.0, 0), 1);
  RunOnCircle(1000.0, 0.0, 1000.0);
  EXPECT_EQ(Card().OutputCounter(0), 2000);
  EXPECT_EQ(Card().OutputCounter(1), 0);
  EXPECT_LE(worst_, 1.5);
  EXPECT_NEAR(highY_, 1000.0, 1.0) << "through the via point (1, 1)";
  EXPECT_GE(lowY_, 0.0);

  ASSERT_EQ(QMX_ArcXY(1.0, -1.0, 0.0, 0.0, 0), 2);
  RunOnCircle(1000.0, 0.0, 1000.0);
  EXPECT_EQ(Card().OutputCounter(0), 0);
  EXPECT_EQ(Card().OutputCounter(1), 0);
  EXPECT_LE(worst_, 1.5);
  EXPECT_NEAR(lowY_, -1000.0, 1.0) << "through the via point (1, -1)";
}

TEST_F(PlannerArcs, FullCircleReturnsToItsStart) {
  for (std::uint8_t direction : {1, 0}) {
    ASSERT_GT(QMX_CircleXY(1.0, 0.0, direction, 0), 0);
    RunOnCircle(1000.0, 0.0, 1000.0);
    EXPECT_EQ(Card().OutputCounter(0), 0);
    EXPECT_EQ(Card().OutputCounter(1), 0);
    EXPECT_LE(worst_, 1.5);
    EXPECT_NEAR(highY_, 1000.0, 1.0);
    EXPECT_NEAR(lowY_, -1000.0, 1.0);
  }
  EXPECT_EQ(QMX_CircleXY(1.0, 0.0, 2, 0), QMX_BAD_ARGUMENT);
  EXPECT_EQ(QMX_CircleXY(NAN, 0.0, 1, 0), QMX_BAD_ARGUMENT);
}

TEST_F(PlannerArcs, CollinearPointsAreRefusedAndStamped) {
  EXPECT_EQ(QMX_ArcXY(1.0, 0.0, 2.0, 0.0, 0), QMX_BAD_ARGUMENT);
  EXPECT_EQ(L().group[0].errorStamp.Load(), 0xF104);
  EXPECT_EQ(L().group[0].nextCommandIndex, 0) << "nothing queued";
}

TEST_F(PlannerArcs, InconsistentRawRecordStopsWithGeometryError) {
  QUEUED_COMMAND raw{};
  raw.wCode = QMX_CMD_ARC;
  raw.dfSpeed = 10.0;
  raw.dfTarget[0] = 5.0;  // radius 5 from the centre, the start's is 1
  raw.dfCentre[0] = 1.0;
  raw.nDirection = 1;
  raw.wPlane = QMX_PLANE_XY;
  ASSERT_EQ(QMX_EnqueueCommand(&raw, 0), QMX_OK);
  L().planner[0].bStartReq.Store(kRaised);
  for (int n = 0; n < 50; ++n) ASSERT_TRUE(Advance(1));
  EXPECT_EQ(L().planner[0].bErrorCodeOut.Load(), 0x90);
  EXPECT_EQ(Card().OutputCounter(0), 0);
}

}  // namespace
}  // namespace pelmor::test
