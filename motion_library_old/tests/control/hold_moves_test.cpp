// Hold, continue and overrides of arcs, helices and jogs on the lockstep
// card, in every stage of their profiles: the hold ramps down along the
// move's own path within its deceleration, an override changes the running
// move's speed at once, and every axis ends exactly on the move's target.
#include <gtest/gtest.h>

#include <cmath>

#include "control_fixture.h"
#include "library_state.h"
#include "planner/emission.h"

namespace pelmor::test {
namespace {

using planner::PathPhase;
using planner::PLANNER_GROUP;
using planner::Stage;

constexpr double kAxisMax = 1000.0 / 60.0;  // mm/s of the default axis record

enum class Kind { Arc, Helix, Jog };

const char* Name(Kind k) { return k == Kind::Arc ? "arc" : (k == Kind::Helix ? "helix" : "jog"); }

class HoldMoves : public ControlTest {
 protected:
  // Queues the kind's move from where the group stands, runs until it is
  // fetched and keeps its target in pulses.
  void Queue(Kind kind, double jogRatio = 100.0) {
    const double x = Counter(0) / kScale, z = Counter(2) / kScale, u = Counter(3) / kScale;
    std::uint16_t code = QMX_CMD_ARC;
    switch (kind) {
      case Kind::Arc:  // half a circle of radius 20 about (x + 20, 0)
        centre_ = x + 20.0;
        radius_ = 20.0;
        ASSERT_GT(QMX_ArcXY(x + 20.0, 20.0, x + 40.0, 0.0, 0), 0);
        break;
      case Kind::Helix:  // a turn and a half of radius 10 about (x + 10, 0), steep: pitch 40, with U
        centre_ = x + 10.0;
        radius_ = 10.0;
        code = QMX_CMD_HELIX;
        ASSERT_GT(QMX_HelicaXY_Z_UVW(x + 10.0, 0.0, z + 60.0, u + 5.0, 0.0, 0.0, 40.0, 1, 0), 0);
        break;
      case Kind::Jog:
        code = QMX_CMD_JOG;
        ASSERT_TRUE(RunUntil([] { return QMX_GetMotionStatus(0) == 1; })) << "a jog starts from a stopped group";
        ASSERT_GT(QMX_JogSpace(8.0, jogRatio, 0, 0), 0);
        break;
    }
    ASSERT_TRUE(RunUntil([&] { return G().nFetchNext == 0 && G().NextCommand.wCode == code; }));
    for (int a = 0; a < kCardAxes; ++a)
      target_[a] = static_cast<std::int32_t>(planner::WholeEndPoint(G().NextCommand.dfTarget[a] * kScale));
    from_ = Samples();
  }

  // Speed along the path at 100 %, mm/s.
  static double Speed(Kind k, double jogRatio = 100.0) { return k == Kind::Jog ? jogRatio * 0.01 * kAxisMax : 100.0; }

  // Largest change from one cycle to the next of the move's speed along its
  // path in the plane X-Y (a jog's: along X), pulses per cycle, since it was
  // fetched. A ramp of 30 cycles to v changes it by at most RampPeak(v).
  double LargestSpeedChange() const {
    double largest = 0.0, last = 0.0;
    for (std::size_t k = from_ + 1; k < Samples(); ++k) {
      const double dx = Sampled(k, 0) - Sampled(k - 1, 0), dy = Sampled(k, 1) - Sampled(k - 1, 1);
      const double speed = std::hypot(dx, dy);
      if (k > from_ + 1) largest = std::max(largest, std::fabs(speed - last));
      last = speed;
    }
    return largest;
  }

  void ExpectOnTarget() {
    for (int a = 0; a < kCardAxes; ++a) EXPECT_EQ(Counter(a), target_[a]) << "axis " << a;
  }

  // Held on the move's own path: a curve on its circle, a jog on its axis alone.
  void ExpectOnPath(Kind k) {
    if (k == Kind::Jog) {
      for (int a = 1; a < kCardAxes; ++a) EXPECT_EQ(Counter(a), target_[a]) << "axis " << a;
      return;
    }
    const double dx = Counter(0) / kScale - centre_, dy = Counter(1) / kScale - centreY_;
    EXPECT_NEAR(std::hypot(dx, dy), radius_, 0.002) << "on the circle";
  }

  bool HeldAtRest() {
    return RunUntil([&] {
      for (int a = 0; a < kCardAxes; ++a)
        if (Card().FifoStock(a) != 0) return false;
      return QMX_GetMotionStatus(0) == 2;
    });
  }

  // The override of the kind's family: the feed override for curves, the point-to-point one for jogs.
  static void SetOverride(Kind k, double percent) {
    if (k == Kind::Jog) ASSERT_DOUBLE_EQ(QMX_SetPtPOverSpeed(percent, 0), percent);
    else ASSERT_DOUBLE_EQ(QMX_SetOverSpeed(percent, 0), percent);
  }

  double centre_ = 0.0, centreY_ = 0.0, radius_ = 1.0;
  std::int32_t target_[kCardAxes]{};
  std::size_t from_ = 0;
};

struct StageCase {
  const char* stage;
  double slowTo;  // > 0: an override down to this percent first, in the cruise
  bool (*reached)(const PLANNER_GROUP&);
  bool holdEndsMove;
};

const StageCase kStages[] = {
    {"ramp up", 0.0, [](const PLANNER_GROUP& g) { return g.nPathPhase == PathPhase::RampUp && g.Clock.cycle >= 12; },
     false},
    {"cruise", 0.0, [](const PLANNER_GROUP& g) { return g.nPathPhase == PathPhase::Cruise && g.Clock.cycle >= 20; },
     false},
    {"last cruise cycle", 0.0, [](const PLANNER_GROUP& g) { return g.nProfileStage == Stage::CruiseDone; }, true},
    {"final ramp down", 0.0,
     [](const PLANNER_GROUP& g) { return g.nPathPhase == PathPhase::FinalRampDown && g.Clock.cycle >= 10; }, true},
    {"first ramp down after an override", 30.0,
     [](const PLANNER_GROUP& g) { return g.nPathPhase == PathPhase::FirstRampDown && g.Clock.cycle >= 8; }, false},
};

TEST_F(HoldMoves, HoldThenContinueInEveryStageEndsExactlyOnTarget) {
  for (Kind kind : {Kind::Arc, Kind::Helix, Kind::Jog}) {
    for (const StageCase& c : kStages) {
      SCOPED_TRACE(testing::Message() << Name(kind) << ", " << c.stage);
      Queue(kind);
      if (c.slowTo > 0.0) {
        ASSERT_TRUE(RunUntil([&] { return G().nPathPhase == PathPhase::Cruise && G().Clock.cycle >= 5; }));
        SetOverride(kind, c.slowTo);
      }
      ASSERT_TRUE(RunUntil([&] { return c.reached(G()); }));
      ASSERT_EQ(QMX_HoldMotion(0), QMX_OK);
      ASSERT_TRUE(HeldAtRest());
      ASSERT_TRUE(Advance(3));
      EXPECT_EQ(LargestStep(0, Samples() - 2), 0.0) << "at rest while held";
      EXPECT_EQ(G().nFetchNext, c.holdEndsMove ? 1 : 0) << "the hold completes the move";
      if (c.holdEndsMove) {
        // On the end point; the card takes its last fraction with the next command.
        for (int a = 0; a < kCardAxes; ++a) EXPECT_NEAR(Counter(a), target_[a], 1) << "axis " << a;
      } else {
        EXPECT_NE(Counter(kind == Kind::Helix ? 2 : 0), target_[kind == Kind::Helix ? 2 : 0]) << "short of the end";
        ExpectOnPath(kind);
      }
      EXPECT_EQ(QMX_ContiMotion(0), QMX_OK);
      ASSERT_TRUE(RunOut());
      ExpectOnTarget();
      EXPECT_LE(LargestSpeedChange(), RampPeak(Speed(kind)) + 3.0) << "within the deceleration";
      EXPECT_EQ(QMX_GetErrorCode(0), 0);
      if (c.slowTo > 0.0) SetOverride(kind, 100.0);
    }
  }
}

// A running curve or jog takes an override at once: up, down, and inside
// its stopping distance, where the final ramp starts over whole, even
// cycles; it ends exactly on target without a jump in its speed.
TEST_F(HoldMoves, AnOverrideReachesARunningMoveAndItEndsOnTarget) {
  struct Case {
    const char* when;
    double percent;
    bool insideStoppingDistance;
  };
  const Case cases[] = {{"up", 140.0, false}, {"down", 40.0, false}, {"inside the stopping distance", 150.0, true}};
  for (Kind kind : {Kind::Arc, Kind::Helix, Kind::Jog}) {
    // A jog at half its axis's speed has room to go faster.
    const double ratio = kind == Kind::Jog ? 50.0 : 100.0;
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << Name(kind) << ", " << c.when);
      Queue(kind, ratio);
      if (c.insideStoppingDistance) {
        ASSERT_TRUE(
            RunUntil([&] { return G().nPathPhase == PathPhase::FinalRampDown && G().Clock.cycle >= 5; }));
      } else {
        ASSERT_TRUE(RunUntil([&] { return G().nPathPhase == PathPhase::Cruise && G().Clock.cycle >= 3; }));
      }
      const double cruise = G().Path.dfCruiseSpeed;
      SetOverride(kind, c.percent);
      // A ramp over fewer cycles than the planned 30 may decelerate harder, in proportion.
      double bound = RampPeak(Speed(kind, ratio) * std::max(1.0, c.percent * 0.01)) + 3.0;
      if (c.insideStoppingDistance) {
        EXPECT_EQ(G().nPathPhase, PathPhase::FinalRampDown);
        EXPECT_DOUBLE_EQ(G().Path.dfRampUpTime, 0.0);
        const long cycles = std::lround(G().Path.dfRampDownTime / period_);
        EXPECT_EQ(cycles % 2, 0) << "whole, even cycles";
        ASSERT_GT(cycles, 0);
        bound = RampPeak(Speed(kind, ratio)) * 30.0 / static_cast<double>(cycles) + 3.0;
      } else {
        ASSERT_TRUE(RunUntil([&] { return G().nPathPhase == PathPhase::Cruise; }));
        EXPECT_NEAR(G().Path.dfCruiseSpeed, cruise * c.percent * 0.01, cruise * 0.02) << "at the new speed";
      }
      ASSERT_TRUE(RunOut());
      ExpectOnTarget();
      EXPECT_LE(LargestSpeedChange(), bound) << "no jump in the speed";
      SetOverride(kind, 100.0);
    }
  }
}


// With blending on, a hold while a corner blend (or a jog junction) runs,
// from its first step on, lets it finish first: the group is held on the
// move it entered, which a continue then finishes exactly on target. The
// same for a hold in the step right after the blend ended.
TEST_F(HoldMoves, AHoldDuringACornerBlendLetsTheBlendFinishFirst) {
  enum class Corner { LineLine, LineArc, LineShortArc, JogJog };
  const char* const names[] = {"two lines", "a line into an arc", "a line into an arc without constant speed",
                               "two jogs"};
  enum class When { AsItBegins, During, JustAfter };
  const char* const whenNames[] = {"as it begins", "during", "just after"};
  ASSERT_GE(QMX_EnableBlend(0), 0);
  // The group steps once per card cycle (not twice while its FIFO fills), so
  // every step of the blend can be caught.
  ASSERT_EQ(QMX_SetMaxPulseStockNo(1), 1);
  for (Corner corner : {Corner::LineLine, Corner::LineArc, Corner::LineShortArc, Corner::JogJog}) {
    for (When when : {When::AsItBegins, When::During, When::JustAfter}) {
      SCOPED_TRACE(testing::Message() << names[static_cast<int>(corner)] << ", " << whenNames[static_cast<int>(when)]);
      const double x = Counter(0) / kScale, y = Counter(1) / kScale;
      double end[kAxes]{};
      for (int a = 0; a < kAxes; ++a) end[a] = G().CurPos.dfAxis[a];
      switch (corner) {
        case Corner::LineLine:  // a right angle at (x + 40, y)
          ASSERT_GT(QMX_Line(x + 40.0, y, end[2], end[3], 0.0, 0.0, 0), 0);
          ASSERT_GT(QMX_Line(x + 40.0, y + 40.0, end[2], end[3], 0.0, 0.0, 0), 0);
          end[0] = x + 40.0;
          end[1] = y + 40.0;
          break;
        case Corner::LineArc:  // into half a circle about (x + 40, y)
          centre_ = x + 40.0;
          centreY_ = y;
          radius_ = 20.0;
          ASSERT_GT(QMX_Line(x + 20.0, y, end[2], end[3], 0.0, 0.0, 0), 0);
          ASSERT_GT(QMX_ArcXY(x + 40.0, y + 20.0, x + 60.0, y, 0), 0);
          end[0] = x + 60.0;
          break;
        case Corner::LineShortArc:  // a quarter circle of radius 5 about (x + 25, y): too short to cruise
          ASSERT_GT(QMX_Line(x + 20.0, y, end[2], end[3], 0.0, 0.0, 0), 0);
          ASSERT_GT(QMX_ArcXY(x + 25.0 - 5.0 * std::sqrt(0.5), y + 5.0 * std::sqrt(0.5), x + 25.0, y + 5.0, 0), 0);
          end[0] = x + 25.0;
          end[1] = y + 5.0;
          break;
        case Corner::JogJog:
          for (double to : {x + 2.0, x + 5.0}) {
            QUEUED_COMMAND jog{};
            jog.wCode = QMX_CMD_JOG;
            jog.dfSpeed = 50.0;
            jog.wSubCode = QMX_TARGET_ABSOLUTE;
            for (int a = 0; a < kAxes; ++a) jog.dfTarget[a] = end[a];
            jog.dfTarget[0] = to;
            ASSERT_EQ(QMX_EnqueueCommand(&jog, 0), QMX_OK);
          }
          L().planner[0].bStartReq.Store(kRaised);
          end[0] = x + 5.0;
          break;
      }
      from_ = Samples();
      ASSERT_TRUE(RunUntil([&] {
        const PLANNER_GROUP& g = G();
        switch (when) {
          case When::AsItBegins:  // its first step: the move it enters is not fetched yet
            return g.nProfileStage == Stage::BlendRun && g.nFetchNext == 1;
          case When::During:
            return g.nProfileStage == Stage::BlendRun && g.Clock.cycle >= 3;
          case When::JustAfter:
            return g.nProfileStage == Stage::BlendDone;
        }
        return false;
      }));
      ASSERT_EQ(QMX_HoldMotion(0), QMX_OK);
      ASSERT_TRUE(HeldAtRest());
      // The hold from the end of the blend ramps down on the entered move; on
      // an arc without constant speed that ramp is the arc's own last one, so
      // it ends the arc (set up again from its end, it would turn a whole circle).
      const bool endsMove = corner == Corner::LineShortArc;
      EXPECT_EQ(G().nFetchNext, endsMove ? 1 : 0) << "the entered move goes on after the hold";
      switch (corner) {
        case Corner::LineLine:
          EXPECT_NEAR(Counter(0), Pulses(x + 40.0), 1) << "held on the second line";
          EXPECT_GT(Counter(1), Pulses(y));
          EXPECT_LT(Counter(1), Pulses(y + 40.0));
          break;
        case Corner::LineArc:
          ExpectOnPath(Kind::Arc);
          EXPECT_GT(Counter(1), Pulses(y)) << "on the arc";
          break;
        case Corner::LineShortArc:
          EXPECT_NEAR(Counter(0), Pulses(end[0]), 1) << "held on the arc's end";
          EXPECT_NEAR(Counter(1), Pulses(end[1]), 1);
          break;
        case Corner::JogJog:
          EXPECT_GT(Counter(0), Pulses(x + 2.0)) << "held on the second jog";
          EXPECT_LT(Counter(0), Pulses(x + 5.0));
          break;
      }
      const std::size_t continued = Samples();
      EXPECT_EQ(QMX_ContiMotion(0), QMX_OK);
      ASSERT_TRUE(RunOut());
      for (int a = 0; a < kCardAxes; ++a)
        EXPECT_EQ(Counter(a), static_cast<std::int32_t>(planner::WholeEndPoint(end[a] * kScale))) << "axis " << a;
      if (endsMove) {
        for (std::size_t k = continued; k < Samples(); ++k)
          ASSERT_LE(std::abs(Sampled(k, 1) - Counter(1)), 1) << "at rest on the end once continued";
      }
      const double speed = corner == Corner::JogJog ? 0.5 * kAxisMax : 100.0;
      for (int a = 0; a < 2; ++a) EXPECT_LE(LargestStepChange(a, from_ + 1), 2.0 * RampPeak(speed) + 3.0) << a;
    }
  }
}


// With blending on and a jog next, a jog that an override finds inside its
// stopping distance ramps down onto its end rather than entering the
// junction at once, which would leave slower than it runs (a jump in its
// speed); the next jog then starts from there. Inside the stopping distance:
// far faster than a low override's cruise and close to the end.
TEST_F(HoldMoves, AJogInsideItsStoppingDistanceWithAJogNextStopsOnItsEnd) {
  ASSERT_GE(QMX_EnableBlend(0), 0);
  ASSERT_EQ(QMX_SetMaxPulseStockNo(1), 1);
  for (double to : {8.0, 12.0}) {
    QUEUED_COMMAND jog{};
    jog.wCode = QMX_CMD_JOG;
    jog.dfSpeed = 100.0;
    jog.wSubCode = QMX_TARGET_ABSOLUTE;
    jog.dfTarget[0] = to;
    ASSERT_EQ(QMX_EnqueueCommand(&jog, 0), QMX_OK);
  }
  L().planner[0].bStartReq.Store(kRaised);
  from_ = Samples();
  ASSERT_TRUE(RunUntil([&] { return G().nPathPhase == PathPhase::Cruise && G().NomPos.dfAxis[0] >= 6.5; }));
  SetOverride(Kind::Jog, 10.0);
  ASSERT_TRUE(RunUntil([&] { return G().nPathPhase == PathPhase::FirstRampDown && G().Clock.cycle >= 15; }));
  const double remaining = 8.0 - G().NomPos.dfAxis[0];
  ASSERT_LT(remaining, G().dfPtPDecTime[0] * G().Path.dfStartSpeed * 0.0005) << "inside the stopping distance";
  SetOverride(Kind::Jog, 150.0);
  EXPECT_EQ(G().nPathPhase, PathPhase::FinalRampDown) << "no junction from here";
  const long cycles = std::lround(G().Path.dfRampDownTime / period_);
  ASSERT_GT(cycles, 0);
  ASSERT_TRUE(RunUntil([&] { return G().NextCommand.dfTarget[0] == 12.0; }));
  EXPECT_EQ(Counter(0), Pulses(8.0)) << "the first jog ended on its end";
  ASSERT_TRUE(RunOut());
  EXPECT_EQ(Counter(0), Pulses(12.0));
  EXPECT_LE(LargestSpeedChange(), RampPeak(kAxisMax) * 30.0 / static_cast<double>(cycles) + 3.0) << "no jump";
  SetOverride(Kind::Jog, 100.0);
}

// An override set while a move is held applies to the rest of it.
TEST_F(HoldMoves, AnOverrideSetWhileHeldAppliesWhenTheMoveContinues) {
  for (Kind kind : {Kind::Arc, Kind::Helix, Kind::Jog}) {
    SCOPED_TRACE(Name(kind));
    Queue(kind, kind == Kind::Jog ? 50.0 : 100.0);
    ASSERT_TRUE(RunUntil([&] { return G().nPathPhase == PathPhase::Cruise && G().Clock.cycle >= 3; }));
    const double cruise = G().Path.dfCruiseSpeed;
    ASSERT_EQ(QMX_HoldMotion(0), QMX_OK);
    ASSERT_TRUE(HeldAtRest());
    SetOverride(kind, 50.0);
    EXPECT_EQ(QMX_ContiMotion(0), QMX_OK);
    ASSERT_TRUE(RunUntil([&] { return G().nPathPhase == PathPhase::RampUp; }));
    ASSERT_TRUE(RunUntil([&] { return G().nPathPhase == PathPhase::Cruise; }));
    EXPECT_NEAR(G().Path.dfCruiseSpeed, 0.5 * cruise, 0.02 * cruise);
    ASSERT_TRUE(RunOut());
    ExpectOnTarget();
    SetOverride(kind, 100.0);
  }
}

// A continuous jog ends on the last whole pulse inside the soft limit, margin
// applied, without the soft-limit error; held on its way and continued, it
// ends there too. Y is a reversed axis.
TEST_F(HoldMoves, AContinuousJogRampsDownToTheSoftLimit) {
  for (std::uint16_t axis : {0, 1}) {
    MACH_PARAM m{};
    ASSERT_EQ(QMX_GetMachParam(&m, axis, 0), QMX_OK);
    m.dfHighLimit = 12.0;
    m.dfHighLimitMargin = 0.5;
    m.dfLowimit = -3.0;
    m.dfLowLimitMargin = 0.2505;
    m.wDirection = axis == 1 ? 1 : 0;
    ASSERT_EQ(QMX_SetMachParam(&m, axis, 0), QMX_OK);
  }
  ASSERT_EQ(QMX_UpdateMachParam(), QMX_OK);
  struct Case {
    int slot, direction;
    bool holdOnTheWay;
    double end;  // mm: the last whole pulse inside
  };
  // High: 12 - 0.5 = 11.5 mm, pulse 11500 is on the limit; low: -3 + 0.2505 = -2.7495 mm.
  const Case cases[] = {{0, 1, false, 11.499}, {0, -1, true, -2.749}, {1, 1, true, 11.499}, {1, -1, false, -2.749}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "slot " << c.slot << ", direction " << c.direction);
    ASSERT_TRUE(RunUntil([] { return QMX_GetMotionStatus(0) == 1; }));
    ASSERT_GT(QMX_JogConti(c.direction, 100.0, static_cast<char>(c.slot), 0), 0);
    if (c.holdOnTheWay) {
      ASSERT_TRUE(RunUntil([&] { return G().nPathPhase == PathPhase::Cruise && G().Clock.cycle >= 10; }));
      ASSERT_EQ(QMX_HoldMotion(0), QMX_OK);
      ASSERT_TRUE(HeldAtRest());
      EXPECT_EQ(QMX_ContiMotion(0), QMX_OK);
    }
    ASSERT_TRUE(RunOut());
    EXPECT_EQ(QMX_GetErrorCode(0), 0) << "no soft-limit stop";
    double p[kAxes]{};
    ASSERT_EQ(QMX_GetCurPos(&p[0], &p[1], &p[2], &p[3], &p[4], &p[5], 0), QMX_OK);
    EXPECT_NEAR(p[c.slot], c.end, 1e-9);
    const std::int32_t pulses = static_cast<std::int32_t>(std::lround(c.end * kScale));
    EXPECT_EQ(Counter(c.slot), c.slot == 1 ? -pulses : pulses) << "a reversed axis counts the other way";
  }
}

}  // namespace
}  // namespace pelmor::test
