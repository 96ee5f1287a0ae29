// The blend curves on their own: where they start and end, how fast they
// move and how hard they accelerate there, checked by finite differences.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "blend_curves.h"

namespace qmx {
namespace {

// Central differences; the curves are polynomials, defined beyond [0, 1].
double Slope(const std::function<double(double)>& f, double h) {
  const double e = 1e-5;
  return (f(h + e) - f(h - e)) / (2 * e);
}

double Curvature(const std::function<double(double)>& f, double h) {
  const double e = 1e-4;
  return (f(h + e) - 2 * f(h) + f(h - e)) / (e * e);
}

struct BlendTimes {
  const char* name;
  double leaveHalf;  // ms
  double joinHalf;   // ms
  double joinTime;   // ms, the following line's equivalent time
};

class LineBlendCurve : public ::testing::TestWithParam<BlendTimes> {};

// out = C + F1 d + F2 e over h = t / (leaveHalf + joinHalf): F1 carries the
// blend start (d from the corner), F2 the following line (e, its whole move).
TEST_P(LineBlendCurve, MeetsItsEndConditions) {
  const BlendTimes& b = GetParam();
  const auto f1 = [&](double h) { return LeaveWeight(h, b.leaveHalf, b.joinHalf); };
  const auto f2 = [&](double h) { return JoinWeight(h, b.leaveHalf, b.joinHalf, b.joinTime); };
  const double total = b.leaveHalf + b.joinHalf;

  EXPECT_DOUBLE_EQ(f1(0), 1.0);
  EXPECT_DOUBLE_EQ(f2(0), 0.0);
  EXPECT_DOUBLE_EQ(f1(1), 0.0);
  EXPECT_NEAR(f2(1), b.joinHalf / b.joinTime, 1e-15);

  // Per ms: the blend leaves at the first line's speed (|d| is what that line
  // covers in leaveHalf at its speed) and arrives at the second one's (e / D).
  EXPECT_NEAR(Slope(f1, 0) / total, -1.0 / b.leaveHalf, 1e-9);
  EXPECT_NEAR(Slope(f2, 0) / total, 0.0, 1e-9);
  EXPECT_NEAR(Slope(f1, 1) / total, 0.0, 1e-9);
  EXPECT_NEAR(Slope(f2, 1) / total, 1.0 / b.joinTime, 1e-9);

  // No acceleration at either end, so the ramps it replaces join without a jerk.
  for (double h : {0.0, 1.0}) {
    EXPECT_NEAR(Curvature(f1, h), 0.0, 1e-5) << "F1 at " << h;
    EXPECT_NEAR(Curvature(f2, h), 0.0, 1e-5) << "F2 at " << h;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Times, LineBlendCurve,
    ::testing::Values(BlendTimes{"EqualRamps", 150.0, 150.0, 2000.0},
                      BlendTimes{"LongerAcceleration", 150.0, 225.0, 1000.0},
                      BlendTimes{"ShorterAcceleration", 200.0, 140.0, 500.0},
                      BlendTimes{"FollowingLineWithoutConstantPart", 147.456, 147.456, 294.912}),
    [](const auto& info) { return std::string(info.param.name); });

// With equal ramps the blend is the first line's S-curve deceleration and the
// second line's S-curve acceleration run at the same time.
TEST(LineBlendCurve, EqualRampsAddTheTwoSCurves) {
  const double half = 150.0;
  const double joinTime = 1200.0;
  for (double h = 0.0; h <= 1.0; h += 0.0625) {
    const double decelerated = 2 * h - 2 * h * h * h + h * h * h * h;  // of the deceleration distance
    const double accelerated = h * h * h * (2 - h);                    // of the acceleration distance
    EXPECT_NEAR(LeaveWeight(h, half, half), 1.0 - decelerated, 1e-15) << h;
    EXPECT_NEAR(JoinWeight(h, half, half, joinTime), accelerated * half / joinTime, 1e-15) << h;
  }
}

// A blend into a line without motion, or out of a line without deceleration,
// has nothing to weigh: the weights are 0, not a division by zero.
TEST(LineBlendCurve, ZeroTimesGiveZeroWeights) {
  for (double h : {0.0, 0.5, 1.0}) {
    EXPECT_EQ(JoinWeight(h, 150.0, 150.0, 0.0), 0.0);
    EXPECT_EQ(LeaveWeight(h, 0.0, 150.0), 0.0);
  }
}

TEST(CornerBlendCurve, BezierEndsOnItsEndPointsAlongItsHelpLines) {
  struct Points {
    double p0, p1, p2, p3;
  };
  for (const Points& p : {Points{0, 1, 2, 3}, Points{-4.5, 2.25, 7.0, 1.0}, Points{10, 10, -3, 0.5}}) {
    const auto curve = [&](double t) { return Bezier(t, p.p0, p.p1, p.p2, p.p3); };
    EXPECT_DOUBLE_EQ(curve(0), p.p0);
    EXPECT_DOUBLE_EQ(curve(1), p.p3);
    EXPECT_NEAR(Slope(curve, 0), 3 * (p.p1 - p.p0), 1e-8);
    EXPECT_NEAR(Slope(curve, 1), 3 * (p.p3 - p.p2), 1e-8);
  }
}

}  // namespace
}  // namespace qmx
