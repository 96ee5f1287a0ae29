// Helices on the simulated card: turns, the axis following the angle, the
// extra axes, the speed in the plane, refused plans.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "profile_codes.h"
#include "support/path_checks.h"
#include "support/simulated_group.h"

namespace qmx::test {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kPulse = 0.001;

// XY helix, direction 1, centre (10, 0) from the origin, Z target 6, pitch 2:
// three turns, setting off toward -Y, Z rising by 2 per turn, ending exactly
// on (0, 0, 6).
TEST(HelixMotion, ThreeTurnsRiseOnePitchPerTurn) {
  SimulatedGroup g;
  ASSERT_TRUE(g.Queue(HelixRecord({0, 0, 6, 0, 0, 0}, {10, 0, 0}, 1, QMX_PLANE_XY, 2.0, 40.0)));
  ASSERT_TRUE(g.RunToIdle());
  EXPECT_NEAR(g.kernel().helix.totalAngle, 6 * kPi, 1e-12);
  const std::vector<Step>& steps = g.recorder.steps;
  EXPECT_LT(steps[0].position[1], 0.0);
  const std::vector<double> turned = TurnedAngles(steps, {0, 0, 0}, {10, 0, 0}, {0, 0, 1});
  for (std::size_t i = 0; i < steps.size(); ++i) {
    ASSERT_NEAR(steps[i].position[2], 2.0 * turned[i] / (2 * kPi), 1e-9) << i;
    ASSERT_NEAR(std::hypot(steps[i].position[0] - 10, steps[i].position[1]), 10.0, kPulse) << i;
  }
  EXPECT_NEAR(turned[turned.size() - 2], 6 * kPi, 1e-6);
  EXPECT_EQ(g.Position(), (Axes{0, 0, 6, 0, 0, 0}));
  EXPECT_EQ(g.PulsesSent(2), 6000);
}

// The feed limits the speed along the circle in the plane; the three-axis
// speed (the path speed reported) is higher by the axial component.
TEST(HelixMotion, FeedLimitsTheSpeedInThePlane) {
  SimulatedGroup g;
  ASSERT_TRUE(g.Queue(HelixRecord({0, 0, 30, 0, 0, 0}, {5, 0, 0}, 0, QMX_PLANE_XY, 10.0, 20.0)));
  ASSERT_TRUE(g.RunToIdle());
  const std::vector<Step>& steps = g.recorder.steps;
  const double inPlane = PeakSpeed(Axes{}, steps, Along({0, 1}), 5.0);
  EXPECT_LE(inPlane, 20.0 * (1 + 1e-12));
  EXPECT_GT(inPlane, 19.9);
  const double axial = 20.0 / (2 * kPi * 5.0) * 10.0;  // pitch per turn at the in-plane speed
  EXPECT_NEAR(PeakSpeed(Axes{}, steps, Along({0, 1, 2}), 5.0), std::hypot(inPlane, axial), 0.05);
  ExpectSmoothTravel(Axes{}, steps, Along({0, 1}), 5.0, PeakAcceleration(steps[0].cruise, 300, 1, 300, 1), "helix");
}

// Helices of each plane, axis moving either way, with U along: the helix axis
// and U keep in proportion to the angle through every segment and end on
// their targets.
TEST(HelixMotion, AxisAndExtraAxisFollowTheAngleInEveryPlane) {
  struct Case {
    const char* name;
    std::uint16_t plane;
    int axis;
    std::array<double, 3> centre;
    std::array<double, 3> normal;  // turning sense of direction 1
    double pitch;                  // signed: toward the axis target
  } cases[] = {
      {"XY rising", QMX_PLANE_XY, 2, {4, 0, 0}, {0, 0, 1}, 1.5},
      {"XY falling", QMX_PLANE_XY, 2, {0, 4, 0}, {0, 0, 1}, -1.5},
      {"ZX", QMX_PLANE_ZX, 1, {0, 0, 3}, {0, 1, 0}, 2.0},
      {"YZ", QMX_PLANE_YZ, 0, {0, -3, 0}, {1, 0, 0}, -0.75},
  };
  for (const Case& c : cases) {
    SimulatedGroup g;
    Axes target{};
    target[c.axis] = c.pitch * 2.5;  // two and a half turns
    target[3] = -4.0;
    // After two and a half turns the plane point is opposite the start.
    for (int i = 0; i < 3; ++i)
      if (i != c.axis) target[i] = 2 * c.centre[i];
    ASSERT_TRUE(g.Queue(HelixRecord(target, c.centre, 1, c.plane, c.pitch, 25.0, {50, 30, 1, 0})));
    ASSERT_TRUE(g.RunToIdle()) << c.name;
    const std::vector<Step>& steps = g.recorder.steps;
    const std::vector<double> turned = TurnedAngles(steps, {0, 0, 0}, c.centre, c.normal);
    const double total = 5 * kPi;
    EXPECT_NEAR(g.kernel().helix.totalAngle, total, 1e-12) << c.name;
    for (std::size_t i = 0; i + 1 < steps.size(); ++i) {
      ASSERT_NEAR(steps[i].position[c.axis], c.pitch * turned[i] / (2 * kPi), 1e-9) << c.name << " step " << i;
      ASSERT_NEAR(steps[i].position[3], -4.0 * turned[i] / total, 1e-9) << c.name << " step " << i;
    }
    EXPECT_EQ(g.Position(), target) << c.name;
  }
}

// A start on the helix axis cannot be planned: geometry error, no motion. A
// helix without feed ends at once, like a line, without motion or error.
TEST(HelixMotion, RefusedHelices) {
  {
    SimulatedGroup g;
    ASSERT_TRUE(g.Queue(HelixRecord({0, 0, 4, 0, 0, 0}, {0, 0, 0}, 1, QMX_PLANE_XY, 2.0, 20.0)));
    g.RunUntil([&] { return !g.recorder.steps.empty(); });
    for (int i = 0; i < 10; ++i) QMX_SimulationRoutine();
    EXPECT_EQ(g.recorder.steps[0].result, 255);
    EXPECT_EQ(g.kernel().interpolationError.Load(), kGeometryError);
    EXPECT_EQ(g.Position(), Axes{});
  }
  {
    SimulatedGroup g;
    ASSERT_TRUE(g.Queue(HelixRecord({0, 0, 4, 0, 0, 0}, {3, 0, 0}, 1, QMX_PLANE_XY, 2.0, 0.0)));
    ASSERT_TRUE(g.Queue(LineRecord({1, 0, 0, 0, 0, 0}, 20.0)));
    ASSERT_TRUE(g.RunToIdle());
    EXPECT_EQ(g.kernel().interpolationError.Load(), 0);
    EXPECT_EQ(g.Position(), (Axes{1, 0, 0, 0, 0, 0}));
  }
  {  // no pitch to turn by: no angle, no plan
    SimulatedGroup g;
    ASSERT_TRUE(g.Queue(HelixRecord({0, 0, 4, 0, 0, 0}, {3, 0, 0}, 1, QMX_PLANE_XY, 0.0, 20.0)));
    g.RunUntil([&] { return !g.recorder.steps.empty(); });
    EXPECT_EQ(g.kernel().interpolationError.Load(), kGeometryError);
    EXPECT_EQ(g.Position(), Axes{});
  }
}

}  // namespace
}  // namespace qmx::test
