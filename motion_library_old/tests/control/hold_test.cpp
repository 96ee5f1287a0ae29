// Hold and continue on the lockstep card: the group ramps down along its
// path within the move's deceleration, and the continue ends exactly on the
// target.
#include <gtest/gtest.h>

#include <cmath>

#include "control_fixture.h"
#include "library_state.h"

namespace pelmor::test {
namespace {

using planner::PathPhase;
using planner::Stage;

class Hold : public ControlTest {};

constexpr std::uint8_t kHeld = static_cast<std::uint8_t>(RunState::Held);

TEST_F(Hold, HoldThenContinueInEveryStageEndsExactlyOnTarget) {
  struct Case {
    const char* stage;
    std::function<bool(planner::PLANNER_GROUP&)> reached;
    bool holdEndsMove;
  };
  const Case cases[] = {
      {"ramp up", [](planner::PLANNER_GROUP& g) { return g.nPathPhase == PathPhase::RampUp && g.Clock.cycle >= 12; },
       false},
      {"cruise", [](planner::PLANNER_GROUP& g) { return g.nPathPhase == PathPhase::Cruise && g.Clock.cycle >= 20; },
       false},
      {"last cruise cycle",
       [](planner::PLANNER_GROUP& g) { return g.nProfileStage == Stage::CruiseDone; }, true},
      {"final ramp down",
       [](planner::PLANNER_GROUP& g) { return g.nPathPhase == PathPhase::FinalRampDown && g.Clock.cycle >= 10; },
       true},
  };
  double target = 0.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stage);
    target += 50.0;
    ASSERT_GT(QMX_Line(target, 0.0, 0.0, 0.0, 0.0, 0.0, 0), 0);
    ASSERT_TRUE(RunUntil([&] { return c.reached(G()); }));
    const std::size_t holdAt = Samples();
    ASSERT_EQ(QMX_HoldMotion(0), QMX_OK);
    EXPECT_EQ(L().planner[0].bRunStateOut.Load(), kHeld);
    ASSERT_TRUE(RunUntil([&] { return Card().FifoStock(0) == 0; }));
    ASSERT_TRUE(Advance(3));
    EXPECT_EQ(LargestStep(0, Samples() - 2), 0.0) << "at rest while held";
    EXPECT_EQ(G().nFetchNext, c.holdEndsMove ? 1 : 0);
    if (!c.holdEndsMove) {
      EXPECT_LT(Counter(0), Pulses(target)) << "stopped short of the target";
    }
    EXPECT_LE(LargestStepChange(0), RampPeak(100.0) + 3.0) << "within the ramp's deceleration";
    EXPECT_GT(Samples(), holdAt);
    EXPECT_EQ(QMX_ContiMotion(0), QMX_OK);
    ASSERT_TRUE(RunOut());
    EXPECT_EQ(Counter(0), Pulses(target));
    EXPECT_EQ(Counter(1), 0);
    EXPECT_LE(LargestStepChange(0), RampPeak(100.0) + 3.0);
  }
}

TEST_F(Hold, AHoldAfterALongerDecelerationWasPostedNeverRunsPastTheEnd) {
  ASSERT_GT(QMX_Line(50.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0), 0);
  ASSERT_TRUE(RunUntil([&] { return G().nPathPhase == PathPhase::Cruise && G().Clock.cycle >= 3; }));
  // Ten times the planned ramp: taken while cruising, for what follows.
  ASSERT_EQ(QMX_ChangeDecStep(300, 0), QMX_OK);
  ASSERT_TRUE(RunUntil([&] { return G().nPathPhase == PathPhase::Cruise && G().CurPos.dfCoord[0] >= 38.0; }));
  ASSERT_GT(G().dfDecTime, 200 * period_) << "the longer time is in force";
  ASSERT_EQ(QMX_HoldMotion(0), QMX_OK);
  ASSERT_TRUE(RunUntil([&] { return QMX_GetMotionStatus(0) == 2; }));
  EXPECT_LE(Counter(0), Pulses(50.0)) << "the hold ramps down within the move";
  EXPECT_LE(LargestStepChange(0), RampPeak(100.0) + 3.0);
  EXPECT_EQ(QMX_ContiMotion(0), QMX_OK);
  ASSERT_TRUE(RunOut());
  EXPECT_EQ(Counter(0), Pulses(50.0));
}

TEST_F(Hold, AnArcHeldInItsCruiseContinuesToItsEnd) {
  ASSERT_GT(QMX_ArcXY(20.0, 20.0, 40.0, 0.0, 0), 0);  // a half circle about (20, 0)
  ASSERT_TRUE(RunUntil([&] { return G().nPathPhase == PathPhase::Cruise && G().Clock.cycle >= 10; }));
  ASSERT_EQ(QMX_HoldMotion(0), QMX_OK);
  ASSERT_TRUE(RunUntil([&] { return Card().FifoStock(0) == 0 && Card().FifoStock(1) == 0; }));
  const double x = Counter(0) / kScale - 20.0, y = Counter(1) / kScale;
  EXPECT_NEAR(std::sqrt(x * x + y * y), 20.0, 0.002) << "stopped on the circle";
  EXPECT_LT(Counter(0), Pulses(40.0));
  EXPECT_EQ(QMX_ContiMotion(0), QMX_OK);
  ASSERT_TRUE(RunOut());
  EXPECT_EQ(Counter(0), Pulses(40.0));
  EXPECT_EQ(Counter(1), 0);
}

// Started faster than its new cruise (an override down), a move holds from
// its present speed over the whole deceleration time.
TEST_F(Hold, AHoldInTheFirstRampDownAfterAnOverrideKeepsTheDeceleration) {
  ASSERT_GT(QMX_Line(60.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0), 0);
  ASSERT_TRUE(RunUntil([&] { return G().nPathPhase == PathPhase::Cruise && G().Clock.cycle >= 5; }));
  EXPECT_DOUBLE_EQ(QMX_SetOverSpeed(30.0, 0), 30.0);
  ASSERT_TRUE(RunUntil([&] { return G().nPathPhase == PathPhase::FirstRampDown && G().Clock.cycle >= 8; }));
  ASSERT_EQ(QMX_HoldMotion(0), QMX_OK);
  EXPECT_EQ(L().planner[0].bRunStateOut.Load(), kHeld);
  EXPECT_LE(LargestStepChange(0), RampPeak(100.0) + 3.0);
  EXPECT_EQ(QMX_ContiMotion(0), QMX_OK);
  ASSERT_TRUE(RunOut());
  EXPECT_EQ(Counter(0), Pulses(60.0));
}

// Much faster than its new cruise and close to its end, a move's hold from
// its present speed over the whole deceleration time would pass the end:
// it stops on the end instead, and the hold completes the move.
TEST_F(Hold, AHoldThatWouldPassTheEndStopsOnIt) {
  ASSERT_GT(QMX_Line(40.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0), 0);
  ASSERT_TRUE(RunUntil([&] { return G().nPathPhase == PathPhase::Cruise && G().NomPos.dfCoord[0] >= 30.5; }));
  EXPECT_DOUBLE_EQ(QMX_SetOverSpeed(10.0, 0), 10.0);
  ASSERT_TRUE(RunUntil([&] { return G().nPathPhase == PathPhase::FirstRampDown && G().Clock.cycle >= 15; }));
  const double speed = G().Path.dfStartSpeed, remaining = 40.0 - G().NomPos.dfCoord[0];
  ASSERT_GT(speed * G().dfDecTime * 0.0005, remaining) << "the whole deceleration time would pass the end";
  ASSERT_EQ(QMX_HoldMotion(0), QMX_OK);
  ASSERT_TRUE(RunUntil([&] { return QMX_GetMotionStatus(0) == 2; }));
  EXPECT_EQ(G().nFetchNext, 1) << "the hold completed the move";
  double furthest = 0.0;
  for (std::size_t k = 0; k < Samples(); ++k) furthest = std::max(furthest, static_cast<double>(Sampled(k, 0)));
  EXPECT_LE(furthest, Pulses(40.0)) << "the end is never passed";
  EXPECT_EQ(QMX_ContiMotion(0), QMX_OK);
  ASSERT_TRUE(RunOut());
  EXPECT_EQ(Counter(0), Pulses(40.0));
  EXPECT_DOUBLE_EQ(QMX_SetOverSpeed(100.0, 0), 100.0);
}

TEST_F(Hold, APointToPointHoldKeepsAnArrivedAxisOnItsTarget) {
  ASSERT_GT(QMX_PtP(1.0, 6.0, 0.0, 0.0, 0.0, 0.0, 0), 0);
  ASSERT_TRUE(RunUntil([&] { return G().nAxisResult[0] == 0x30 && G().nAxisPhase[1] == PathPhase::Cruise; }));
  ASSERT_EQ(QMX_HoldMotion(0), QMX_OK);
  ASSERT_TRUE(RunUntil([&] { return Card().FifoStock(1) == 0; }));
  EXPECT_EQ(Counter(0), Pulses(1.0)) << "the arrived axis is not moved by the hold";
  EXPECT_LT(Counter(1), Pulses(6.0));
  EXPECT_EQ(G().nFetchNext, 0) << "the far axis had not begun its last ramp: the move goes on after the hold";
  EXPECT_EQ(QMX_ContiMotion(0), QMX_OK);
  ASSERT_TRUE(RunOut());
  EXPECT_EQ(Counter(0), Pulses(1.0));
  EXPECT_EQ(Counter(1), Pulses(6.0));
}

TEST_F(Hold, AHoldBetweenCommandsOrOfADwellIsCompleteAtOnce) {
  ASSERT_GT(QMX_DelayMotion(400, 0), 0);
  ASSERT_TRUE(RunUntil([&] { return QMX_GetMotionStatus(0) == 3; }));
  ASSERT_EQ(QMX_HoldMotion(0), QMX_OK);
  EXPECT_EQ(L().planner[0].bRunStateOut.Load(), kHeld);
  EXPECT_EQ(QMX_ContiMotion(0), QMX_OK);
  ASSERT_TRUE(RunOut());
  EXPECT_EQ(Counter(0), 0);
}

TEST_F(Hold, RefusalsOfHoldAndContinue) {
  EXPECT_EQ(QMX_HoldMotion(0), QMX_CANNOT_HOLD) << "a stopped group";
  EXPECT_EQ(QMX_ContiMotion(0), QMX_NOT_HELD) << "nothing held";
  ASSERT_GT(QMX_Line(30.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0), 0);
  ASSERT_TRUE(RunUntil([&] { return G().nPathPhase == PathPhase::Cruise; }));
  EXPECT_EQ(QMX_ContiMotion(0), QMX_NOT_HELD) << "a running group";
  EXPECT_EQ(QMX_HoldMotion(1), QMX_NO_GROUP);
  ASSERT_EQ(QMX_HoldMotion(0), QMX_OK);
  EXPECT_EQ(QMX_HoldMotion(0), QMX_CANNOT_HOLD) << "already held";
  ASSERT_TRUE(RunUntil([&] { return QMX_GetMotionStatus(0) == 2; })) << "held, every pulse out";
  EXPECT_EQ(QMX_AbortMotionEx(std::nan(""), 0), QMX_BAD_ARGUMENT);
  EXPECT_EQ(QMX_AbortMotionEx(50.0, 0), QMX_OK) << "held: a plain abort";
  ASSERT_TRUE(RunOut());
  EXPECT_LT(Counter(0), Pulses(30.0));
  EXPECT_EQ(QMX_GetMotionStatus(0), 1);
}

TEST_F(Hold, AbortMotionExHoldsThenDropsTheHeldCommand) {
  ASSERT_GT(QMX_Line(40.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0), 0);
  ASSERT_GT(QMX_Line(80.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0), 0);
  ASSERT_TRUE(RunUntil([&] { return G().nPathPhase == PathPhase::Cruise && G().Clock.cycle >= 3; }));
  ASSERT_EQ(QMX_AbortMotionEx(100.0, 0), QMX_OK);
  ASSERT_TRUE(RunOut());
  const std::int32_t stoppedAt = Counter(0);
  EXPECT_GT(stoppedAt, 0);
  EXPECT_LT(stoppedAt, Pulses(40.0)) << "neither line finished";
  // The hold ramps down over the given 100 ms, not the group's own 30 cycles,
  // from the cruise speed (no jump in the step at its start).
  const double rampCycles = std::floor(100.0 / period_);
  EXPECT_LE(LargestStepChange(0), RampPeak(100.0) * 30.0 / rampCycles + 3.0);
  EXPECT_GT(LargestStepChange(0), RampPeak(100.0) + 3.0);
  // The next command starts from where the group stopped.
  ASSERT_GT(QMX_Line(10.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0), 0);
  ASSERT_TRUE(RunOut());
  EXPECT_EQ(Counter(0), Pulses(10.0));
}

TEST_F(Hold, AbortMotionExRampsDownOverTheAskedTime) {
  ASSERT_GE(QMX_SetDecStep(10, 0), 0);  // the lines' own ramp down: 10 cycles
  const double cruiseStep = 100.0 * kScale * period_ * 0.001;
  struct Case {
    double length, ms;
    bool endsOnTarget;
  };
  const Case cases[] = {
      {100.0, 150.0, false},  // gentler than the line's own ramp, with room for it
      {12.0, 2000.0, true},   // longer than the way left: the ramp that ends on the end point
  };
  std::int32_t from = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ms);
    const std::int32_t target = from + Pulses(c.length);
    ASSERT_GT(QMX_Line(target / kScale, 0.0, 0.0, 0.0, 0.0, 0.0, 0), 0);
    ASSERT_TRUE(RunUntil([&] { return G().nPathPhase == PathPhase::Cruise && G().Clock.cycle >= 3; }));
    const std::size_t at = Samples();
    ASSERT_EQ(QMX_AbortMotionEx(c.ms, 0), QMX_OK);
    ASSERT_TRUE(RunOut());
    EXPECT_LE(Counter(0), target) << "never past the end";
    if (c.endsOnTarget) {
      EXPECT_EQ(Counter(0), target);
    } else {
      // The cycles of the ramp down: after the card's last cruising step
      // (it runs a few cycles behind the planner), slower, not yet at rest.
      int ramp = 0;
      bool cruised = false;
      for (std::size_t k = at; k < Samples(); ++k) {
        const double step = Sampled(k, 0) - Sampled(k - 1, 0);
        if (step >= cruiseStep - 1.0) {
          cruised = true;
          ramp = 0;
        } else if (cruised && step > 0.0) {
          ++ramp;
        }
      }
      const double asked = c.ms / period_;
      EXPECT_GE(ramp, asked - 2.0);
      EXPECT_LE(ramp, asked + 2.0);
      EXPECT_LT(Counter(0), target);
    }
    from = Counter(0);
  }
}

}  // namespace
}  // namespace pelmor::test
