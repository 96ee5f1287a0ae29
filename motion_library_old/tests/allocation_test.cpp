// The cycle allocates nothing: every operator new of the process is counted
// while 10,000 card cycles run with records flowing, requests served and
// limit polls made, and while the planner runs lines, arcs, circles,
// point-to-point moves, helices and arcs in space, and while a homing run goes.
#include <gtest/gtest.h>

#include "Pelmor.h"
#include "library_state.h"
#include "lockstep_fixture.h"
#include "planner/planner_state.h"
#include "platform/allocation_count.h"
#include "scripted_group.h"
#include "waits.h"

namespace pelmor::test {
namespace {

using platform::testing::AllocationCount;
using Allocation = LockstepTest;

TEST_F(Allocation, TenThousandCyclesAllocateNothing) {
  Install();
  ASSERT_EQ(Open(1.0), QMX_OK);
  L().limitCheckMode.Store(static_cast<std::uint8_t>(LimitCheck::IntoSwitch));
  ScriptedRecords script;
  for (int i = 0; i < 20000; ++i) script.records.push_back(Pulses(i % 7 - 3, 2, -1));
  InstallScript(&script);
  ASSERT_TRUE(Advance(10));
  {
    AllocationCount count;
    for (int n = 0; n < 10; ++n) {
      L().maxPulseSpeed[0].Store(30000 + n);
      L().hwRequestCode.Store(static_cast<std::uint8_t>(HwRequest::MaxPulseSpeed));
      L().hwRequest.Raise();  // served by the next service step
      ASSERT_TRUE(Advance(1000));
    }
    EXPECT_EQ(count.Allocations(), 0);
  }
  EXPECT_GT(script.next, 9000u) << "records flowed";
  EXPECT_EQ(L().maxPulseSpeedUse[0], 30009);
  InstallScript(nullptr);
}

TEST_F(Allocation, PlannedMovesAllocateNothing) {
  Install();
  ASSERT_EQ(QMX_SetSysMaxSpeed(150.0), QMX_OK);  // before the open, which caps the point-to-point ratio by it
  ASSERT_EQ(Open(), QMX_OK);
  ASSERT_GT(QMX_SetFeedSpeed(50.0, 0), 0.0);
  // Queued before counting: queueing waits on the caller's side.
  ASSERT_EQ(QMX_Line(1.0, 2.0, 0.5, 0.0, 0.0, 0.0, 0), 1);
  ASSERT_EQ(QMX_ArcXY(2.0, 3.0, 3.0, 2.0, 0), 2);
  ASSERT_EQ(QMX_CircleXY(2.0, 2.0, 0, 0), 3);
  ASSERT_EQ(QMX_PtP(0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0), 4);
  ASSERT_EQ(QMX_HelicaXY_Z(1.0, 0.0, 2.0, 1.5, 1, 0), 5);
  ASSERT_EQ(QMX_ArcXYZ(1.0, 1.0, 2.5, 2.0, 0.0, 3.0, 0), 6);
  ASSERT_EQ(QMX_ArcThetaXY(0.0, 0.0, 90.0, 0), 7);
  {
    AllocationCount count;
    ASSERT_TRUE(Advance(5000));
    EXPECT_EQ(count.Allocations(), 0);
  }
  EXPECT_EQ(L().planner[0].bQueueEmpty.Load(), kRaised) << "every move ran";
}

TEST_F(Allocation, HoldsOverridesAndTheSpindleAllocateNothing) {
  Install();
  ASSERT_EQ(QMX_SetSysMaxSpeed(150.0), QMX_OK);
  ASSERT_EQ(Open(), QMX_OK);
  ASSERT_GT(QMX_SetFeedSpeed(100.0, 0), 0.0);
  ASSERT_EQ(QMX_SetSpindleChannel(3, 0), QMX_OK);
  ASSERT_GT(QMX_SetSpindleSpeed(5.0, 0), 0);
  ASSERT_GT(QMX_RunSpindle(1, 0), 0);
  ASSERT_GT(QMX_Line(40.0, 10.0, 0.0, 0.0, 0.0, 0.0, 0), 0);
  ASSERT_GT(QMX_DelayMotion(50, 0), 0);
  ASSERT_GT(QMX_PtP(40.0, 12.0, 0.0, 0.0, 0.0, 0.0, 0), 0);
  ASSERT_GT(QMX_StopSpindle(0), 0);
  {
    AllocationCount count;
    ASSERT_TRUE(Advance(80));
    EXPECT_EQ(QMX_HoldMotion(0), QMX_OK);
    ASSERT_TRUE(Advance(20));
    EXPECT_EQ(QMX_ContiMotion(0), QMX_OK);
    ASSERT_TRUE(Advance(20));
    EXPECT_DOUBLE_EQ(QMX_SetOverSpeed(130.0, 0), 130.0);
    EXPECT_DOUBLE_EQ(QMX_SetPtPOverSpeed(60.0, 0), 60.0);
    ASSERT_TRUE(Advance(3000));
    EXPECT_EQ(count.Allocations(), 0);
  }
  EXPECT_EQ(L().planner[0].bQueueEmpty.Load(), kRaised) << "every command ran";
}

// Holds of a corner blend, a helix and a jog, continues and overrides of them.
TEST_F(Allocation, HoldsAndOverridesOfBlendsHelicesAndJogsAllocateNothing) {
  Install();
  ASSERT_EQ(QMX_SetSysMaxSpeed(150.0), QMX_OK);
  ASSERT_EQ(Open(), QMX_OK);
  ASSERT_GT(QMX_SetFeedSpeed(100.0, 0), 0.0);
  ASSERT_GE(QMX_EnableBlend(0), 0);
  ASSERT_GT(QMX_Line(20.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0), 0);
  ASSERT_GT(QMX_Line(20.0, 20.0, 0.0, 0.0, 0.0, 0.0, 0), 0);
  ASSERT_GT(QMX_HelicaXY_Z(30.0, 20.0, 20.0, 10.0, 1, 0), 0);
  const planner::PLANNER_GROUP& g = planner::Groups()[0];
  const auto until = [this](auto&& done) {
    for (int n = 0; n < 3000 && !done(); ++n) ASSERT_TRUE(Advance(1));
  };
  {
    AllocationCount count;
    until([&] { return g.nProfileStage == planner::Stage::BlendRun; });
    EXPECT_EQ(QMX_HoldMotion(0), QMX_OK);
    EXPECT_EQ(QMX_ContiMotion(0), QMX_OK);
    until([&] { return g.NextCommand.wCode == QMX_CMD_HELIX && g.nPathPhase == planner::PathPhase::Cruise; });
    EXPECT_DOUBLE_EQ(QMX_SetOverSpeed(60.0, 0), 60.0);
    ASSERT_TRUE(Advance(20));
    EXPECT_EQ(QMX_HoldMotion(0), QMX_OK);
    EXPECT_EQ(QMX_ContiMotion(0), QMX_OK);
    until([] { return QMX_GetMotionStatus(0) == 1; });
    EXPECT_GT(QMX_JogSpace(-8.0, 50.0, 0, 0), 0);
    ASSERT_TRUE(Advance(40));
    EXPECT_DOUBLE_EQ(QMX_SetPtPOverSpeed(150.0, 0), 150.0);
    ASSERT_TRUE(Advance(20));
    EXPECT_EQ(QMX_HoldMotion(0), QMX_OK);
    EXPECT_EQ(QMX_ContiMotion(0), QMX_OK);
    until([] { return QMX_GetMotionStatus(0) == 1; });
    EXPECT_EQ(count.Allocations(), 0);
  }
  // Two whole turns end above the helix's start; the jog goes back 8.
  EXPECT_EQ(Card().OutputCounter(0), 12000) << "every move ran to its end";
  EXPECT_EQ(Card().OutputCounter(1), 20000);
  EXPECT_EQ(Card().OutputCounter(2), 20000);
}

TEST_F(Allocation, AHomingRunAllocatesNothing) {
  Install();
  ASSERT_EQ(Open(5.0), QMX_OK);
  // Channel 0 homes on the first index mark ahead, then zeroes its counters.
  L().axisParams[0].HomeConfig.wType = 2;
  L().axisParams[0].HomeConfig.wPhase0Dir = 0;
  ASSERT_EQ(QMX_GoHome(4.0, 1, 1, 1, 1, 1, 0, 255, 255, 255, 255, 255, 0), QMX_OK);
  {
    AllocationCount count;
    for (int n = 0; n < 2000 && QMX_GetGoHomeStatus() != 1; ++n) ASSERT_TRUE(Advance(1));
    EXPECT_EQ(count.Allocations(), 0);
  }
  EXPECT_EQ(QMX_GetGoHomeStatus(), 1);
  EXPECT_EQ(Card().OutputCounter(0), 0);
}

}  // namespace
}  // namespace pelmor::test
