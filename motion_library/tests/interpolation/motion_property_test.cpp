// Random lines, arcs, circles, space arcs, helices, point-to-point moves and
// jogs, queued as raw records and run cycle by cycle: every command ends on its
// target exactly, sends every whole pulse, never exceeds its speed, changes its
// travel per cycle only as its ramps allow, and keeps to its geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <sstream>

#include "arc.h"
#include "conversions.h"
#include "support/path_checks.h"
#include "support/simulated_group.h"

namespace qmx::test {
namespace {

constexpr double kPi = std::numbers::pi;
// Doubles as the tolerance on the helix radius: a step may stand at most this far off the circle.
constexpr double kPulse = 0.001;  // 1000 pulses per unit
// Top speed of an axis in units per second. The ratios of point-to-point moves and jogs are
// percentages of it, so a ratio of 40 allows 40.
constexpr double kAxisMax = 100.0;

// Draws every value of a case from one seeded engine, so a failing seed can be run again alone.
// The order of draws is part of the case: adding, dropping or moving one changes all that follow
// in that seed. The standard fixes the engine's numbers but not the distributions' results, so
// another standard library may build other cases from the same seed.
class Random {
 public:
  explicit Random(std::uint64_t seed) : engine_(seed) {}
  double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(engine_); }
  // Both bounds can be drawn, unlike Uniform, whose upper bound is excluded.
  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(engine_); }
  bool Chance(double p) { return Uniform(0, 1) < p; }
  Ramps AnyRamps() {
    // A braced list is evaluated from left to right, which keeps the four draws in a fixed order.
    return {Int(1, 90), Int(1, 90), static_cast<std::uint8_t>(Int(0, 1)), static_cast<std::uint8_t>(Int(0, 1))};
  }

 private:
  std::mt19937_64 engine_;
};

// The same properties hold on the library's ideal card and on the simulated
// card in lockstep (whose cycle is the card's own, not whole milliseconds).
class MotionProperties : public ::testing::TestWithParam<CardKind> {
 protected:
  // The tests scale this count: arcs take twice as many seeds (50 and 12), mixed chains half as
  // many, rounded down (12 and 3).
  int Runs() const { return GetParam() == CardKind::kIdeal ? 25 : 6; }
};

// Holds the group for one seed. The ideal card switches to a 4.9152 ms cycle on about half the
// seeds, so the properties are also tried on a cycle that is no whole number of milliseconds.
struct RandomRun {
  RandomRun(std::uint64_t seed, Random& random, CardKind card) : group(5, AxisSetup{}, 100.0, card), seed(seed) {
    // The card is tested first, so the lockstep card draws nothing here. The same seed therefore
    // gives different moves on the two cards.
    if (card == CardKind::kIdeal && random.Chance(0.5)) group.UsePeriod(4.9152);
  }
  SimulatedGroup group;
  std::uint64_t seed;
};

// What every command shares: the end on the target, the pulses, the speeds.
void ExpectEndAndPulses(SimulatedGroup& g, const Axes& target, bool monotone) {
  EXPECT_EQ(g.kernel().interpolationError.Load(), 0);
  EXPECT_EQ(g.Position(), target);
  for (int axis = 0; axis < 6; ++axis) {
    const double pulses = target[axis] * g.pulsesPerUnit(axis);
    // An axis moving one way has sent exactly its whole pulses, cut toward zero: 12.3456 units at
    // 1000 per unit give 12345, and -12.3456 gives -12345. An axis that went out and back may stop
    // on either side of the fraction, so 12346 passes too.
    if (monotone) {
      EXPECT_EQ(g.PulsesSent(axis), static_cast<std::int32_t>(std::trunc(pulses))) << "axis " << axis;
    } else {
      EXPECT_LT(std::fabs(g.PulsesSent(axis) - pulses), 1.0) << "axis " << axis;
    }
    ExpectNoFractionLost(Axes{}, g.recorder.steps, axis, g.pulsesPerUnit(axis));
  }
}

// Checks one command's speed and acceleration along the given travel. The first step's cruise
// speed and ramp times stand for the whole move, so the recorder must hold the steps of a single
// command.
void ExpectPathProfile(SimulatedGroup& g, const Travel& travel, double speedCap, const Ramps& ramps) {
  const std::vector<Step>& steps = g.recorder.steps;
  // Guards steps[0]. A failed ASSERT leaves this helper but not the calling test.
  ASSERT_FALSE(steps.empty());
  const Step& first = steps[0];
  // The planned speed gets the tighter tolerance. The peak below is worked out from differences of
  // positions, which adds rounding.
  EXPECT_LE(first.cruise, speedCap * (1 + 1e-12));
  EXPECT_LE(PeakSpeed(Axes{}, steps, travel, g.period()), speedCap * (1 + 1e-9));
  ExpectSmoothTravel(Axes{}, steps, travel, g.period(),
                     PeakAcceleration(first.cruise, first.accTime, ramps.accShape, first.decTime, ramps.decShape),
                     "path");
}

// Gives a failure its seed and main record fields. Steps and shapes are those of the first axis,
// though a point-to-point record can carry different ramps for each.
std::string Describe(std::uint64_t seed, const IPO_COMMAND& c) {
  std::ostringstream text;
  text << "seed " << seed << " code " << std::hex << c.code << std::dec << " speed " << c.speed << " target";
  for (double t : c.target) text << ' ' << t;
  // Without the casts the 8-bit shapes would print as characters.
  text << " steps " << c.accSteps[0] << '/' << c.decSteps[0] << " shapes " << int(c.accShape[0]) << '/'
       << int(c.decShape[0]);
  return text.str();
}

TEST_P(MotionProperties, RandomLines) {
  for (std::uint64_t seed = 1; seed <= static_cast<std::uint64_t>(Runs()); ++seed) {
    Random random(seed);
    RandomRun run(seed, random, GetParam());
    ASSERT_TRUE(run.group.opened());
    Axes target{};
    for (double& t : target)
      if (random.Chance(0.6)) t = random.Uniform(-80, 80);
    // All six axes stay at zero with a chance of 0.4^6, about one seed in 244. Such a line would
    // have no travel to check.
    if (target == Axes{}) target[random.Int(0, 5)] = 5.0;
    // About a third of the draws lie above the group's limit of 100, so the cap on the commanded
    // speed is tried as well.
    const double feed = random.Uniform(2, 150);
    const Ramps ramps = random.AnyRamps();
    const IPO_COMMAND record = LineRecord(target, feed, ramps);
    SCOPED_TRACE(Describe(seed, record));
    ASSERT_TRUE(run.group.Queue(record));
    ASSERT_TRUE(run.group.RunToIdle());
    if (GetParam() == CardKind::kLockstep) {
      EXPECT_NE(run.group.period(), 5.0) << "the card's own cycle";
    }
    ExpectEndAndPulses(run.group, target, true);
    // The feed applies to the XYZ path if there is one, otherwise to the longest of the last three
    // axes. For (0, 0, 0, 10, -25, 5) the profile is checked along axis 4.
    int lead = 3;
    for (int axis = 4; axis < 6; ++axis)
      if (std::fabs(target[axis]) > std::fabs(target[lead])) lead = axis;
    const bool spatial = std::hypot(target[0], target[1], target[2]) >= 1e-7;
    ExpectPathProfile(run.group, spatial ? Along({0, 1, 2}) : Along({lead}), std::min(feed, 100.0), ramps);
  }
}

struct PlaneAxes {
  std::uint16_t code;
  int p, q, r;  // first and second plane coordinate, and the third axis
};
// Each row is in cyclic order, so a positive turn from p to q is counterclockwise about +r.
// Writing ZX as 0, 2 would reverse the sense of its arcs.
constexpr PlaneAxes kPlanes[] = {{QMX_PLANE_XY, 0, 1, 2}, {QMX_PLANE_ZX, 2, 0, 1}, {QMX_PLANE_YZ, 1, 2, 0}};

// A circle through the origin, where the moves start, in a random plane.
struct Circle {
  // Refers to an entry of kPlanes, which outlives every Circle.
  const PlaneAxes& plane;
  double radius;
  std::array<double, 3> centre;
  // 1 turns counterclockwise about the third axis, 0 clockwise.
  std::int32_t direction;
};

// Places the centre one radius away from the origin, which puts the origin on the circle. In XY,
// radius 10 and an angle of pi/2 give the centre (0, 10, 0).
Circle RandomCircle(Random& random, double largestRadius) {
  const PlaneAxes& plane = kPlanes[random.Int(0, 2)];
  const double radius = random.Uniform(1, largestRadius);
  const double toward = random.Uniform(0, 2 * kPi);
  std::array<double, 3> centre{};
  centre[plane.p] = radius * std::cos(toward);
  centre[plane.q] = radius * std::sin(toward);
  return {plane, radius, centre, random.Int(0, 1)};
}

// Arcs and full circles in the three planes, both ways round, with U along.
TEST_P(MotionProperties, RandomArcsAndCircles) {
  for (std::uint64_t seed = 101; seed <= 100 + 2 * static_cast<std::uint64_t>(Runs()); ++seed) {
    Random random(seed);
    RandomRun run(seed, random, GetParam());
    ASSERT_TRUE(run.group.opened());
    const auto [plane, radius, centre, direction] = RandomCircle(random, 40);
    const bool circle = random.Chance(0.25);
    Axes target{};
    // A full circle keeps its plane target at zero: an end equal to the start stands for one whole
    // turn.
    if (!circle) {
      // Staying 0.05 rad clear of zero and of a full turn keeps the end apart from the start, so
      // an arc can't be confused with a full circle.
      const double turn = random.Uniform(0.05, 2 * kPi - 0.05) * (direction == 1 ? 1 : -1);
      // The vector from the centre to the start, turned and added back to the centre. In XY with
      // the centre (10, 0) and a turn of +pi/2 it is (-10, 0), and the end becomes (10, -10).
      const double sp = -centre[plane.p];
      const double sq = -centre[plane.q];
      target[plane.p] = centre[plane.p] + sp * std::cos(turn) - sq * std::sin(turn);
      target[plane.q] = centre[plane.q] + sp * std::sin(turn) + sq * std::cos(turn);
    }
    if (random.Chance(0.5)) target[3] = random.Uniform(-20, 20);
    const double feed = random.Uniform(2, 150);
    const Ramps ramps = random.AnyRamps();
    const IPO_COMMAND record = ArcRecord(target, centre, direction, plane.code, feed, ramps);
    SCOPED_TRACE(Describe(seed, record));
    ASSERT_TRUE(run.group.Queue(record));
    ASSERT_TRUE(run.group.RunToIdle());
    ExpectEndAndPulses(run.group, target, false);
    // A closed circle must return every pulse it sent, which is stricter than the margin of less
    // than one pulse above.
    if (circle) {
      EXPECT_EQ(run.group.PulsesSent(plane.p), 0);
      EXPECT_EQ(run.group.PulsesSent(plane.q), 0);
    }
    ExpectPathProfile(run.group, Along({0, 1, 2}), std::min(feed, 100.0), ramps);
    std::array<double, 3> normal{};
    normal[plane.r] = 1.0;
    const std::vector<Step>& steps = run.group.recorder.steps;
    ExpectOnCircle(steps, {0, 0, 0}, centre, normal, kPulse);
    const std::vector<double> turned = TurnedAngles(steps, {0, 0, 0}, centre, normal);
    // U must keep pace with the angle: with a U target of 8 and a planned angle of 2 pi, it stands
    // at 4 after pi. The last step is left out because its exact position has been checked
    // already.
    const double total = run.group.kernel().arc.totalAngle;
    for (std::size_t i = 0; i + 1 < steps.size(); ++i)
      ASSERT_NEAR(steps[i].position[3], target[3] * std::fabs(turned[i]) / total, 1e-9) << "step " << i;
  }
}

// Space arcs through three random points pass through their via point.
TEST_P(MotionProperties, RandomSpaceArcs) {
  for (std::uint64_t seed = 201; seed <= 200 + static_cast<std::uint64_t>(Runs()); ++seed) {
    Random random(seed);
    RandomRun run(seed, random, GetParam());
    ASSERT_TRUE(run.group.opened());
    const double start[3] = {0, 0, 0};
    double via[3];
    double end[3];
    double centre[3];
    double normal[3];
    // Draws again until CircumCentre finds a circle and its normal is at least 1 long. The centre
    // and normal are usable only after this loop.
    do {
      for (int i = 0; i < 3; ++i) {
        via[i] = random.Uniform(-30, 30);
        end[i] = random.Uniform(-30, 30);
      }
    } while (CircumCentre(start, via, end, centre, normal) == 0 || std::hypot(normal[0], normal[1], normal[2]) < 1.0);
    const Axes target{end[0], end[1], end[2], 0, 0, 0};
    const double feed = random.Uniform(2, 150);
    const Ramps ramps = random.AnyRamps();
    IPO_COMMAND record =
        SpaceArcRecord(target, {centre[0], centre[1], centre[2]}, {via[0], via[1], via[2]}, 1, feed, ramps);
    // The 1 passed above merely fills the field. The real direction is found from the completed
    // record, so this comes after the record is built and before it is queued.
    record.direction = SpaceArcDirection(run.group.kernel(), record, start);
    SCOPED_TRACE(Describe(seed, record));
    ASSERT_TRUE(run.group.Queue(record));
    ASSERT_TRUE(run.group.RunToIdle());
    ExpectEndAndPulses(run.group, target, false);
    ExpectPathProfile(run.group, Along({0, 1, 2}), std::min(feed, 100.0), ramps);
    const std::vector<Step>& steps = run.group.recorder.steps;
    ExpectOnCircle(steps, {0, 0, 0}, {centre[0], centre[1], centre[2]}, {normal[0], normal[1], normal[2]}, kPulse);
    double nearest = 1e300;
    for (const Step& s : steps)
      nearest = std::min(nearest, std::hypot(s.position[0] - via[0], s.position[1] - via[1], s.position[2] - via[2]));
    // The via point falls between two cycles, so the nearer one is at most half a cycle's travel
    // away. At 100 units per second and 5 ms that is 0.25, plus one pulse.
    EXPECT_LE(nearest, 0.5 * std::min(feed, 100.0) * run.group.period() * 0.001 + kPulse);
  }
}

TEST_P(MotionProperties, RandomHelices) {
  for (std::uint64_t seed = 301; seed <= 300 + static_cast<std::uint64_t>(Runs()); ++seed) {
    Random random(seed);
    RandomRun run(seed, random, GetParam());
    ASSERT_TRUE(run.group.opened());
    const auto [plane, radius, centre, direction] = RandomCircle(random, 25);
    const double pitch = random.Uniform(0.5, 5) * (random.Chance(0.5) ? 1 : -1);
    // Travel takes the sign of the pitch, so the number of turns is positive, from 0.3 to 4. A
    // pitch of -2 and 2.25 turns give a travel of -4.5 and a plane end a quarter turn from the
    // start.
    const double travel = pitch * random.Uniform(0.3, 4);
    // The plane end point, as the helix export finds it: the start turned by
    // the angle of the turns' fraction.
    const double turn = std::fmod(travel / pitch, 1.0) * 2 * kPi * (direction == 1 ? 1 : -1);
    Axes target{};
    // The rotation used for arcs, multiplied out with the start at minus the centre.
    target[plane.p] = centre[plane.p] - centre[plane.p] * std::cos(turn) + centre[plane.q] * std::sin(turn);
    target[plane.q] = centre[plane.q] - centre[plane.p] * std::sin(turn) - centre[plane.q] * std::cos(turn);
    target[plane.r] = travel;
    if (random.Chance(0.5)) target[3] = random.Uniform(-20, 20);
    const double feed = random.Uniform(2, 150);
    const Ramps ramps = random.AnyRamps();
    const IPO_COMMAND record = HelixRecord(target, centre, direction, plane.code, pitch, feed, ramps);
    SCOPED_TRACE(Describe(seed, record));
    ASSERT_TRUE(run.group.Queue(record));
    ASSERT_TRUE(run.group.RunToIdle());
    ExpectEndAndPulses(run.group, target, false);
    // The plane axes swing back and forth, but the third axis moves one way, so its count can be
    // checked exactly.
    EXPECT_EQ(run.group.PulsesSent(plane.r), static_cast<std::int32_t>(std::trunc(travel * 1000)));
    // The feed is checked in the plane alone; travel along the helix axis is not counted in it.
    ExpectPathProfile(run.group, Along({plane.p, plane.q}), std::min(feed, 100.0), ramps);
    std::array<double, 3> normal{};
    normal[plane.r] = 1.0;
    const std::vector<Step>& steps = run.group.recorder.steps;
    const std::vector<double> turned = TurnedAngles(steps, {0, 0, 0}, centre, normal);
    const double total = run.group.kernel().helix.totalAngle;
    // The angle runs on past full turns: with a pitch of 2, the third axis must stand at 3 after 3
    // pi.
    for (std::size_t i = 0; i + 1 < steps.size(); ++i) {
      const Axes& p = steps[i].position;
      ASSERT_NEAR(std::hypot(p[plane.p] - centre[plane.p], p[plane.q] - centre[plane.q]), radius, kPulse) << i;
      ASSERT_NEAR(p[plane.r], pitch * std::fabs(turned[i]) / (2 * kPi), 1e-9) << "axis off the angle, step " << i;
      ASSERT_NEAR(p[3], target[3] * std::fabs(turned[i]) / total, 1e-9) << "U off the angle, step " << i;
    }
  }
}

TEST_P(MotionProperties, RandomPointToPointMoves) {
  for (std::uint64_t seed = 401; seed <= 400 + static_cast<std::uint64_t>(Runs()); ++seed) {
    Random random(seed);
    RandomRun run(seed, random, GetParam());
    ASSERT_TRUE(run.group.opened());
    Axes target{};
    for (double& t : target)
      if (random.Chance(0.6)) t = random.Uniform(-60, 60);
    if (target == Axes{}) target[random.Int(0, 5)] = -2.0;
    const double ratio = random.Uniform(5, 100);
    std::array<Ramps, 6> ramps;
    // Each axis gets ramps of its own, so the loop below checks each against its own cruise speed
    // and ramp times instead of one common path.
    for (Ramps& r : ramps) r = random.AnyRamps();
    const IPO_COMMAND record = PointToPointRecord(target, ratio, ramps);
    SCOPED_TRACE(Describe(seed, record));
    ASSERT_TRUE(run.group.Queue(record));
    ASSERT_TRUE(run.group.RunToIdle());
    ExpectEndAndPulses(run.group, target, true);
    const std::vector<Step>& steps = run.group.recorder.steps;
    for (int axis = 0; axis < 6; ++axis) {
      const Step& first = steps[0];
      const double cap = ratio * 0.01 * kAxisMax;
      EXPECT_LE(first.axisCruise[axis], cap * (1 + 1e-12));
      EXPECT_LE(PeakSpeed(Axes{}, steps, Along({axis}), run.group.period()), cap * (1 + 1e-9));
      ExpectSmoothTravel(Axes{}, steps, Along({axis}), run.group.period(),
                         PeakAcceleration(first.axisCruise[axis], first.axisAccTime[axis], ramps[axis].accShape,
                                          first.axisDecTime[axis], ramps[axis].decShape),
                         "axis");
    }
  }
}

TEST_P(MotionProperties, RandomJogs) {
  for (std::uint64_t seed = 501; seed <= 500 + static_cast<std::uint64_t>(Runs()); ++seed) {
    Random random(seed);
    RandomRun run(seed, random, GetParam());
    ASSERT_TRUE(run.group.opened());
    Axes target{};
    const int axes = random.Int(1, 3);
    // The same axis may be drawn twice, and the later value then replaces the earlier. One to
    // three axes move.
    for (int i = 0; i < axes; ++i) target[random.Int(0, 5)] = random.Uniform(-70, 70);
    const double ratio = random.Uniform(5, 100);
    const Ramps ramps = random.AnyRamps();
    const IPO_COMMAND record = JogRecord(target, ratio, ramps);
    SCOPED_TRACE(Describe(seed, record));
    ASSERT_TRUE(run.group.Queue(record));
    ASSERT_TRUE(run.group.RunToIdle());
    ExpectEndAndPulses(run.group, target, true);
    // The longest travel among all six axes sets the profile, with no preference for XYZ as there
    // is for lines. On a tie the lower axis leads. The other axes are held to the speed cap only.
    int lead = 0;
    for (int axis = 1; axis < 6; ++axis)
      if (std::fabs(target[axis]) > std::fabs(target[lead])) lead = axis;
    ExpectPathProfile(run.group, Along({lead}), ratio * 0.01 * kAxisMax, ramps);
    for (int axis = 0; axis < 6; ++axis)
      EXPECT_LE(PeakSpeed(Axes{}, run.group.recorder.steps, Along({axis}), run.group.period()),
                ratio * 0.01 * kAxisMax * (1 + 1e-9));
  }
}

// Commands of every kind one after another: each starts where the last one
// ended, and across the whole chain no pulse fraction is lost.
TEST_P(MotionProperties, MixedChainsEndOnTheLastTarget) {
  for (std::uint64_t seed = 601; seed <= 600 + static_cast<std::uint64_t>(Runs()) / 2; ++seed) {
    Random random(seed);
    RandomRun run(seed, random, GetParam());
    ASSERT_TRUE(run.group.opened());
    Axes at{};
    for (int n = 0; n < 6; ++n) {
      // Starting from the last target leaves the axes a command doesn't name where they are.
      Axes target = at;
      IPO_COMMAND record;
      switch (random.Int(0, 3)) {
        case 0:
          target[random.Int(0, 5)] = random.Uniform(-40, 40);
          record = LineRecord(target, random.Uniform(5, 120), random.AnyRamps());
          break;
        case 1: {  // a full circle from where the group stands
          // Shifting the centre along X alone makes the offset the radius, at least 1, with the
          // start on the circle.
          const std::array<double, 3> centre{at[0] + random.Uniform(1, 10), at[1], at[2]};
          record = ArcRecord(target, centre, random.Int(0, 1), QMX_PLANE_XY, random.Uniform(5, 120), random.AnyRamps());
          break;
        }
        case 2:
          target[random.Int(0, 5)] = random.Uniform(-40, 40);
          record = PointToPointRecord(target, random.Uniform(10, 100), random.AnyRamps());
          break;
        default:
          target[random.Int(0, 5)] += random.Uniform(-20, 20);
          record = JogRecord(target, random.Uniform(10, 100), random.AnyRamps());
          break;
      }
      ASSERT_TRUE(run.group.Queue(record));
      // Where the chain will stand once this command has run, not where the group is now: all six
      // are queued before the run below.
      at = target;
    }
    SCOPED_TRACE("seed " + std::to_string(seed));
    ASSERT_TRUE(run.group.RunToIdle());
    EXPECT_EQ(run.group.Position(), at);
    for (int axis = 0; axis < 6; ++axis) {
      // The margin stays below one pulse for the whole chain. If each command dropped its own
      // fraction, the error could grow past it over six commands.
      EXPECT_LT(std::fabs(run.group.PulsesSent(axis) - at[axis] * 1000), 1.0);
      ExpectNoFractionLost(Axes{}, run.group.recorder.steps, axis, 1000.0);
    }
  }
}

// Runs every property on both cards. The names must be unique and made of letters, digits or
// underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Cards, MotionProperties, ::testing::Values(CardKind::kIdeal, CardKind::kLockstep),
                         [](const auto& info) { return info.param == CardKind::kIdeal ? "IdealCard" : "LockstepCard"; });

}  // namespace
}  // namespace qmx::test
