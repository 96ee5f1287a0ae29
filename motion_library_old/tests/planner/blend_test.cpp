// Jogs, corner blends and jog junctions on the lockstep card: exactly on
// target, axis speeds within the ratio's share of their maximum, blended
// corners cut without stopping and never passed, a move with nothing to move
// ending at rest on the corner, and the per-cycle change of the step within
// the sum of the two ramps' peaks while a blend runs.
#include <gtest/gtest.h>

#include <cmath>

#include "curve_run.h"
#include "planner/planner_state.h"

namespace pelmor::test {
namespace {

constexpr double kFeed = 20.0;                   // mm/s
constexpr double kAxisMax = 1000.0 / 60.0;       // mm/s of the default axis record
constexpr double kCycle = 0.005;                 // s
constexpr double kCruiseStep = kFeed * kPulsesPerMm * kCycle;  // pulses per cycle

// Peak per-cycle change of a step reaching `step` over a ramp of 30 cycles.
double Peak(double step, char shape) { return (shape == 'S' ? 1.5 : 1.0) * step / 30.0; }

class Blends : public CurveRun {
 protected:
  void Shapes(char shape) {
    ASSERT_EQ(QMX_SetAccType(shape, 0), QMX_OK);
    ASSERT_EQ(QMX_SetDecType(shape, 0), QMX_OK);
  }

  // Steps over the given axes, one per cycle of the trace.
  std::vector<double> Steps(std::initializer_list<int> axes) const {
    std::vector<double> s;
    for (std::size_t k = 1; k < trace_.size(); ++k) {
      double s2 = 0.0;
      for (int a : axes) s2 += (trace_[k][a] - trace_[k - 1][a]) * (trace_[k][a] - trace_[k - 1][a]);
      s.push_back(std::sqrt(s2));
    }
    return s;
  }

  // Smallest step between the first and the last time the step reached `level`.
  double SmallestStepWhileMoving(std::initializer_list<int> axes, double level) const {
    const std::vector<double> s = Steps(axes);
    std::size_t first = s.size(), last = 0;
    for (std::size_t k = 0; k < s.size(); ++k)
      if (s[k] >= level) {
        first = std::min(first, k);
        last = k;
      }
    double smallest = 1e9;
    for (std::size_t k = first; k <= last && k < s.size(); ++k) smallest = std::min(smallest, s[k]);
    return smallest;
  }

  static QUEUED_COMMAND Jog(int slot, double target, double ratio) {
    QUEUED_COMMAND c{};
    c.wCode = QMX_CMD_JOG;
    c.dfSpeed = ratio;
    c.wSubCode = QMX_TARGET_ABSOLUTE;
    c.dfTarget[slot] = target;
    return c;
  }

  void RunRaw(std::initializer_list<QUEUED_COMMAND> records) {
    Mark();
    for (QUEUED_COMMAND c : records) ASSERT_EQ(QMX_EnqueueCommand(&c, 0), QMX_OK);
    L().planner[0].bStartReq.Store(kRaised);
    RunOut();
  }
};

TEST_F(Blends, JogsEndOnTargetWithinTheirShareOfTheAxisSpeed) {
  struct {
    int slot;
    double distance, ratio;
    char shape;
  } cases[] = {{0, 3.0, 50.0, 'S'}, {1, -2.25, 100.0, 'T'}, {3, 0.4567, 20.0, 'S'}, {2, 1.0, 5.0, 'T'}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "slot " << c.slot << " ratio " << c.ratio);
    Shapes(c.shape);
    Mark();
    ASSERT_GT(QMX_JogSpace(c.distance, c.ratio, static_cast<char>(c.slot), 0), 0);
    RunOut();
    ExpectOnTarget();
    const double stepMax = c.ratio * 0.01 * kAxisMax * kPulsesPerMm * kCycle;
    for (int a = 0; a < kCardAxes; ++a) {
      double largest = 0.0;
      for (double s : Steps({a})) largest = std::max(largest, s);
      // The other axes stay where they are (a carried fraction may show once).
      EXPECT_LE(largest, a == c.slot ? stepMax + 2.0 : 1.0) << a;
    }
    EXPECT_LE(LargestStepChange({c.slot}), Peak(stepMax, c.shape) + 3.0);
  }
  EXPECT_EQ(QMX_JogSpace(1.0, 100.5, 0, 0), QMX_BAD_ARGUMENT);
  EXPECT_EQ(QMX_JogSpace(1.0, 0.0, 0, 0), QMX_BAD_ARGUMENT);
  EXPECT_EQ(QMX_JogSpace(1.0, 50.0, 6, 0), QMX_BAD_ARGUMENT);
  EXPECT_EQ(QMX_JogSpace(NAN, 50.0, 0, 0), QMX_BAD_ARGUMENT);
  EXPECT_EQ(QMX_JogConti(2, 50.0, 0, 0), QMX_BAD_ARGUMENT);
  EXPECT_EQ(QMX_JogSpace(1.0, 50.0, 0, 72), QMX_NO_GROUP);
  ASSERT_GT(QMX_LineX(8.0, 0), 0);
  EXPECT_EQ(QMX_JogSpace(1.0, 50.0, 0, 0), QMX_NOT_STOPPED);
  RunOut();
}

TEST_F(Blends, JogJunctionRunsOnWithoutStopping) {
  ASSERT_GE(QMX_EnableBlend(0), 0);
  for (char shape : {'S', 'T'}) {
    SCOPED_TRACE(shape);
    Shapes(shape);
    ASSERT_GT(QMX_LineX(0.0, 0), 0);  // the shapes go into the profile with a path command
    RunOut();
    const double stepMax = 0.5 * kAxisMax * kPulsesPerMm * kCycle;
    RunRaw({Jog(0, 2.0, 50.0), Jog(0, 5.0, 50.0), Jog(0, 4.0, 50.0)});
    EXPECT_EQ(Card().OutputCounter(0), 4000);
    EXPECT_GT(SmallestStepWhileMoving({0}, stepMax - 2.0), 0.0) << "no stop between the first two jogs";
    EXPECT_LE(LargestStepChange({0}), 2.0 * Peak(2.0 * stepMax, shape) + 3.0) << "within the two ramps' peaks";
    double furthest = 0.0;
    for (const Counts& p : trace_) furthest = std::max(furthest, p[0]);
    EXPECT_LE(furthest, 5000.0 + 2.0) << "the second jog's end is not passed";
  }
}

TEST_F(Blends, JunctionIntoAJogWithNothingToMoveStopsOnTheEndPoint) {
  ASSERT_GE(QMX_EnableBlend(0), 0);
  for (double first : {3.0, 0.2}) {  // with and without a constant-speed stage
    SCOPED_TRACE(first);
    const double x = Card().OutputCounter(0) / kPulsesPerMm + first, y = Card().OutputCounter(1) / kPulsesPerMm;
    QUEUED_COMMAND onY = Jog(0, x, 50.0);
    onY.dfTarget[1] = y + 0.5;  // no junction from the empty jog: it arrived
    RunRaw({Jog(0, x, 50.0), Jog(0, x, 50.0), onY});
    EXPECT_EQ(Card().OutputCounter(0), static_cast<std::int32_t>(std::lround(x * kPulsesPerMm)));
    EXPECT_EQ(Card().OutputCounter(1), static_cast<std::int32_t>(std::lround((y + 0.5) * kPulsesPerMm)));
    double furthest = -1e9;
    for (const Counts& p : trace_) furthest = std::max(furthest, p[0]);
    EXPECT_LE(furthest, x * kPulsesPerMm + 0.5) << "never past the end point";
  }
}

TEST_F(Blends, LineCornersAreCutWithoutStoppingAndNeverPassed) {
  ASSERT_GE(QMX_EnableBlend(0), 0);
  for (char shape : {'S', 'T'}) {
    SCOPED_TRACE(shape);
    Shapes(shape);
    Mark();
    ASSERT_GT(QMX_Line(5.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0), 0);
    ASSERT_GT(QMX_Line(5.0, 5.0, 0.0, 0.0, 0.0, 0.0, 0), 0);
    ASSERT_GT(QMX_Line(0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0), 0);  // a 135 degree corner back to the start
    RunOut();
    ExpectOnTarget();
    EXPECT_GT(SmallestStepWhileMoving({0, 1, 2}, kCruiseStep - 2.0), 0.2 * kCruiseStep) << "no stop at the corners";
    EXPECT_LE(LargestStepChange({0, 1, 2}), 2.0 * Peak(kCruiseStep, shape) * std::sqrt(2.0) + 3.0);
    bool cut = false;
    for (const Counts& p : trace_) {
      EXPECT_LE(p[0], 5000.0);
      EXPECT_LE(p[1], 5000.0);
      cut = cut || (p[0] < 4990.0 && p[1] > 10.0 && p[1] < 4990.0 && p[0] > p[1] + 10.0);
    }
    EXPECT_TRUE(cut) << "the first corner is cut";
  }
}

TEST_F(Blends, ZeroLengthFollowerStopsExactlyAtTheCorner) {
  ASSERT_GE(QMX_EnableBlend(0), 0);
  for (double length : {4.0, 0.3}) {  // the ending line with and without a constant-speed stage
    SCOPED_TRACE(length);
    const double x0 = L().group[0].targetPos[0];
    Mark();
    ASSERT_GT(QMX_LineX(x0 + length, 0), 0);
    ASSERT_GT(QMX_LineX(x0 + length, 0), 0);  // nothing to move
    ASSERT_GT(QMX_DelayMotion(10, 0), 0);  // no blend into a dwell
    ASSERT_GT(QMX_LineY(L().group[0].targetPos[1] + 0.5, 0), 0);
    RunOut();
    ExpectOnTarget();
    double furthest = -1e9;
    for (const Counts& p : trace_) furthest = std::max(furthest, p[0]);
    EXPECT_LE(furthest, (x0 + length) * kPulsesPerMm + 0.5) << "never past the corner";
  }
}

TEST_F(Blends, FollowersThatCannotRunEndTheBlendAtRestOnTheCorner) {
  ASSERT_GE(QMX_EnableBlend(0), 0);
  struct {
    const char* what;
    std::uint16_t code;
    double speed, radiusOff;
    bool error;
  } cases[] = {
      {"a line without speed", QMX_CMD_LINE, 0.0, 0.0, false},
      {"an arc without speed", QMX_CMD_ARC, 0.0, 0.0, false},
      {"an arc whose radii disagree", QMX_CMD_ARC, 10.0, 0.5, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const double x0 = Card().OutputCounter(0) / kPulsesPerMm, y0 = Card().OutputCounter(1) / kPulsesPerMm;
    QUEUED_COMMAND line{};
    line.wCode = QMX_CMD_LINE;
    line.dfSpeed = kFeed;
    line.wSubCode = QMX_TARGET_ABSOLUTE;
    line.dfTarget[0] = x0 + 3.0;
    line.dfTarget[1] = y0;
    QUEUED_COMMAND next = line;
    next.wCode = c.code;
    next.dfSpeed = c.speed;
    next.dfTarget[0] = x0 + 4.0;  // a quarter circle about (x0 + 3, y0 + 1), one radius half off
    next.dfTarget[1] = y0 + 1.0 + c.radiusOff;
    next.dfCentre[0] = x0 + 3.0;
    next.dfCentre[1] = y0 + 1.0;
    next.nDirection = 1;
    next.wPlane = QMX_PLANE_XY;
    if (!c.error) {
      RunRaw({line, next});
    } else {  // a group in error stays running and plans nothing: run long enough instead
      Mark();
      for (QUEUED_COMMAND r : {line, next}) ASSERT_EQ(QMX_EnqueueCommand(&r, 0), QMX_OK);
      L().planner[0].bStartReq.Store(kRaised);
      for (int n = 0; n < 600; ++n) {
        ASSERT_TRUE(Advance(1));
        trace_.push_back(Now());
      }
    }
    EXPECT_EQ(Card().OutputCounter(0), static_cast<std::int32_t>(std::lround((x0 + 3.0) * kPulsesPerMm)));
    EXPECT_EQ(Card().OutputCounter(1), static_cast<std::int32_t>(std::lround(y0 * kPulsesPerMm)));
    double furthest = -1e9;
    for (const Counts& p : trace_) furthest = std::max(furthest, p[0]);
    EXPECT_LE(furthest, (x0 + 3.0) * kPulsesPerMm + 0.5) << "never past the corner";
    EXPECT_EQ(L().planner[0].bErrorCodeOut.Load(), c.error ? 0x90 : 0);
    for (double v : planner::Groups()[0].CurPos.dfCoord) EXPECT_TRUE(std::isfinite(v));
    ASSERT_EQ(QMX_ClearError(0), QMX_OK);
  }
}

TEST_F(Blends, ThreeLinesWithAMiddleOneWithoutCruise) {
  ASSERT_GE(QMX_EnableBlend(0), 0);
  Mark();
  ASSERT_GT(QMX_Line(4.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0), 0);
  ASSERT_GT(QMX_Line(4.3, 0.3, 0.0, 0.0, 0.0, 0.0, 0), 0);  // too short to reach its speed
  ASSERT_GT(QMX_Line(4.3, 4.3, 0.0, 0.0, 0.0, 0.0, 0), 0);
  RunOut();
  ExpectOnTarget();
  EXPECT_GT(SmallestStepWhileMoving({0, 1, 2}, kCruiseStep - 2.0), 0.0);
  EXPECT_LE(LargestStepChange({0, 1, 2}), 2.0 * Peak(kCruiseStep, 'S') * std::sqrt(2.0) + 3.0);
}

TEST_F(Blends, BlendsWithArcsRunOnToTheEnd) {
  ASSERT_GE(QMX_EnableBlend(0), 0);
  Mark();
  ASSERT_GT(QMX_LineX(3.0, 0), 0);
  ASSERT_GT(QMX_ArcXY(4.0, 1.0, 3.0, 2.0, 0), 0);   // a half circle about (3, 1)
  ASSERT_GT(QMX_ArcXY(2.0, 3.0, 3.0, 4.0, 0), 0);   // and one back about (3, 3)
  ASSERT_GT(QMX_LineY(8.0, 0), 0);
  RunOut();
  ExpectOnTarget();
  EXPECT_GT(SmallestStepWhileMoving({0, 1, 2}, kCruiseStep - 2.0), 0.2 * kCruiseStep) << "no stop between segments";
  EXPECT_LE(LargestStepChange({0, 1, 2}), 2.0 * Peak(kCruiseStep, 'S') + 3.0);
  for (double v : planner::Groups()[0].CurPos.dfCoord) EXPECT_TRUE(std::isfinite(v));
  // A line of less than a unit after an arc: no blend, the arc stops at its end.
  Mark();
  ASSERT_GT(QMX_ArcXY(4.0, 9.0, 3.0, 10.0, 0), 0);
  ASSERT_GT(QMX_LineY(10.5, 0), 0);
  RunOut();
  ExpectOnTarget();
  const std::vector<double> s = Steps({0, 1});
  bool stopped = false;
  for (std::size_t k = 10; k + 10 < s.size(); ++k) stopped = stopped || s[k] == 0.0;
  EXPECT_TRUE(stopped) << "the arc ends at rest before the short line";
}

}  // namespace
}  // namespace pelmor::test
