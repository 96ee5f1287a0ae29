// The segment generators against textbook ramp kinematics, cycle by cycle.
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <memory>

#include "group_kernel.h"
#include "profile_codes.h"
#include "segment_generators.h"
#include "support/reference_kinematics.h"

namespace qmx {
namespace {

using test::Ramp;

struct RampCase {
  const char* name;
  bool accelerate;
  std::int32_t shape;
  double speed;  // start speed of an acceleration, end speed of a deceleration
  double distance;
  double duration;  // ms
  double period;    // ms
};

void PrintTo(const RampCase& c, std::ostream* os) { *os << c.name; }

class SegmentGenerators : public ::testing::TestWithParam<RampCase> {
 protected:
  std::unique_ptr<GroupKernel> k = std::make_unique<GroupKernel>();
};

double GroupStep(GroupKernel& k, const RampCase& c) {
  double out = 0.0;
  if (c.accelerate) {
    AccSegmentStep(k, out, c.speed, c.distance, c.duration, c.shape, c.period);
  } else {
    DecSegmentStep(k, out, c.speed, c.distance, c.duration, c.shape, c.period);
  }
  return out;
}

TEST_P(SegmentGenerators, FollowTheRampCycleByCycleAndEndOnTheDistance) {
  const RampCase& c = GetParam();
  const Ramp shape = c.shape == kTrapezoid ? Ramp::kTrapezoid : Ramp::kSCurve;
  const long double cycles = std::ceil(static_cast<long double>(c.duration) / c.period - 1e-9L);
  const long double T = cycles * c.period;
  long double v0 = c.speed;
  long double v1 = test::RampEndSpeed(c.speed, c.distance, T);
  if (!c.accelerate) std::swap(v0, v1);  // a deceleration ends at the given speed

  k->segmentState = c.accelerate ? kAccStart : kDecStart;
  const std::int32_t done = c.accelerate ? kAccDone : kDecDone;
  for (int n = 1; n <= cycles; ++n) {
    ASSERT_NE(k->segmentState, done) << "ended early, at cycle " << n;
    const double out = GroupStep(*k, c);
    const long double expected = test::RampDistance(shape, v0, v1, T, n * static_cast<long double>(c.period));
    EXPECT_NEAR(out, static_cast<double>(expected), 1e-9 * std::fabs(c.distance)) << "cycle " << n;
    EXPECT_NEAR(k->plan.segmentFraction, n / static_cast<double>(cycles), 1e-12);
  }
  EXPECT_EQ(k->segmentState, done);
  EXPECT_NEAR(GroupStep(*k, c), c.distance, 1e-12 * std::fabs(c.distance)) << "a done segment stays at its end";
}

INSTANTIATE_TEST_SUITE_P(
    Ramps, SegmentGenerators,
    ::testing::Values(RampCase{"TrapezoidFromRest", true, kTrapezoid, 0.0, 10.0, 100.0, 5.0},
                      RampCase{"SCurveFromRest", true, kSCurve, 0.0, 10.0, 100.0, 5.0},
                      RampCase{"TrapezoidFromSpeed", true, kTrapezoid, 40.0, 25.0, 300.0, 4.9152},
                      RampCase{"SCurveFromSpeed", true, kSCurve, 40.0, 25.0, 300.0, 4.9152},
                      RampCase{"SCurveSlowingAcceleration", true, kSCurve, 120.0, 10.0, 150.0, 1.0},
                      RampCase{"TrapezoidToRest", false, kTrapezoid, 0.0, 7.5, 294.912, 4.9152},
                      RampCase{"SCurveToRest", false, kSCurve, 0.0, 7.5, 294.912, 4.9152},
                      RampCase{"SCurveToSpeed", false, kSCurve, 12.0, 30.0, 500.0, 2.0},
                      RampCase{"TrapezoidToSpeedNegativeTravel", false, kTrapezoid, -5.0, -3.0, 200.0, 5.0},
                      RampCase{"SCurveManyCycles", true, kSCurve, 0.0, 1000.0, 20000.0, 1.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SegmentGenerator, TakesTheDurationUpToWholeCycles) {
  struct Case {
    double duration;
    double period;
    int calls;
  } cases[] = {
      {2.0, 4.9152, 1},           // shorter than one cycle
      {10 * 4.9152, 4.9152, 10},  // exactly ten cycles
      {10.2 * 4.9152, 4.9152, 11},
      {300.0, 5.0, 60},
      {300.0, 4.9152, 62},
  };
  for (const Case& c : cases) {
    auto k = std::make_unique<GroupKernel>();
    k->segmentState = kConstStart;
    int calls = 0;
    double out = 0.0;
    while (k->segmentState != kConstDone && calls < 1000) {
      ConstSegmentStep(*k, out, 0.0, 3.0, c.duration, c.period);
      ++calls;
    }
    EXPECT_EQ(calls, c.calls) << c.duration << " ms at " << c.period << " ms";
    EXPECT_DOUBLE_EQ(out, 3.0);
  }
}

// A segment without time completes at once with its whole distance.
TEST(SegmentGenerator, SegmentWithoutTimeCompletesAtOnce) {
  for (const double duration : {0.0, -4.0, std::nan("")}) {
    auto k = std::make_unique<GroupKernel>();
    double out = 0.0;
    k->segmentState = kAccStart;
    AccSegmentStep(*k, out, 0.0, 2.5, duration, kSCurve, 5.0);
    EXPECT_EQ(k->segmentState, kAccDone);
    EXPECT_EQ(out, 2.5);
    k->segmentState = kDecStart;
    DecSegmentStep(*k, out, 0.0, 1.5, duration, kTrapezoid, 5.0);
    EXPECT_EQ(k->segmentState, kDecDone);
    EXPECT_EQ(out, 1.5);
    for (int axis : {0, 5}) {
      k->axisSegmentState[axis] = kConstStart;
      k->geometry.period = 5.0;
      AxisConstSegmentStep(*k, out, 0.0, 0.5, duration, axis);
      EXPECT_EQ(k->axisSegmentState[axis], kConstDone);
      EXPECT_EQ(out, 0.5);
    }
  }
}

// The clock is not summed: after hundreds of thousands of cycles the segment
// still ends on the cycle that reaches its duration, neither before nor after.
TEST(SegmentGenerator, LongSegmentEndsOnItsLastCycle) {
  auto k = std::make_unique<GroupKernel>();
  const double period = 4.9152;
  const int cycles = 300000;
  k->segmentState = kConstStart;
  double out = 0.0;
  int calls = 0;
  while (k->segmentState != kConstDone && calls <= cycles) {
    ConstSegmentStep(*k, out, 0.0, 1.0e4, cycles * period, period);
    ++calls;
  }
  EXPECT_EQ(calls, cycles);
  EXPECT_EQ(out, 1.0e4);
}

// With the same arguments both shapes end at the same distance and speed; at
// half time the S-curve has covered 0.1875 of the speed-change distance and
// the trapezoid 0.25.
TEST(SegmentGenerator, ShapesShareTheirEndsButNotTheirMiddles) {
  const double period = 5.0;
  const double va = 20.0;
  const double s = 10.0;
  const double duration = 100.0;
  const double change = s - va * duration / 1000.0;
  double middle[2]{};
  double last[2]{};
  double beforeLast[2]{};
  for (const std::int32_t shape : {kTrapezoid, kSCurve}) {
    auto k = std::make_unique<GroupKernel>();
    k->segmentState = kAccStart;
    for (int n = 1; n <= 20; ++n) {
      double out = 0.0;
      AccSegmentStep(*k, out, va, s, duration, shape, period);
      if (n == 10) middle[shape] = out;
      if (n == 19) beforeLast[shape] = out;
      if (n == 20) last[shape] = out;
    }
  }
  EXPECT_NEAR(middle[kTrapezoid] - va * 0.05, 0.25 * change, 1e-12);
  EXPECT_NEAR(middle[kSCurve] - va * 0.05, 0.1875 * change, 1e-12);
  EXPECT_NEAR(last[kTrapezoid], last[kSCurve], 1e-12);
  // The end speeds agree to the order of one cycle's acceleration change.
  const double endSpeed = 2000.0 * s / duration - va;
  for (const std::int32_t shape : {kTrapezoid, kSCurve})
    EXPECT_NEAR((last[shape] - beforeLast[shape]) / period * 1000.0, endSpeed, (endSpeed - va) * period / duration);
}

// The S-curve's acceleration, from the second difference of its positions on a
// fine clock, is zero at both ends and 1.5 times the mean at the middle.
TEST(SegmentGenerator, SCurveAccelerationVanishesAtTheEndsAndPeaksAtOneAndAHalfTimesTheMean) {
  const double period = 0.1;
  const int cycles = 2000;
  const double duration = cycles * period;
  const double s = 50.0;
  auto k = std::make_unique<GroupKernel>();
  k->segmentState = kAccStart;
  std::vector<double> x{0.0};
  for (int n = 0; n < cycles; ++n) {
    double out = 0.0;
    AccSegmentStep(*k, out, 0.0, s, duration, kSCurve, period);
    x.push_back(out);
  }
  const double dt = period / 1000.0;
  const auto acceleration = [&](int n) { return (x[n + 1] - 2 * x[n] + x[n - 1]) / (dt * dt); };
  const double mean = (2000.0 * s / duration) / (duration / 1000.0);
  EXPECT_NEAR(acceleration(1) / mean, 0.0, 5e-3);
  EXPECT_NEAR(acceleration(cycles - 1) / mean, 0.0, 5e-3);
  EXPECT_NEAR(acceleration(cycles / 2) / mean, 1.5, 1e-4);
  for (int n = 1; n < cycles; ++n) EXPECT_LE(acceleration(n), 1.5 * mean * (1 + 1e-6)) << n;
}

// A deceleration to rest from 2000 s / T covers exactly s.
TEST(SegmentGenerator, DecelerationToRestCoversItsDistance) {
  for (const std::int32_t shape : {kTrapezoid, kSCurve}) {
    auto k = std::make_unique<GroupKernel>();
    k->segmentState = kDecStart;
    double out = 0.0;
    double previous = 0.0;
    while (k->segmentState != kDecDone) {
      previous = out;
      DecSegmentStep(*k, out, 0.0, 4.0, 250.0, shape, 5.0);
    }
    EXPECT_NEAR(out, 4.0, 1e-15);
    EXPECT_LT(out - previous, 4.0 / 50 * 0.1) << "the last cycle creeps in";
  }
}

// The per-axis generators run the same ramps with the period of the group's geometry.
TEST(SegmentGenerator, AxisGeneratorsMatchTheGroupGenerators) {
  using Generators = std::pair<void (*)(GroupKernel&, double&, double, double, double, std::int32_t, double),
                               void (*)(GroupKernel&, double&, double, double, double, std::int32_t, int)>;
  const struct {
    Generators step;
    std::int32_t start;
    std::int32_t done;
  } ramps[] = {{{AccSegmentStep, AxisAccSegmentStep}, kAccStart, kAccDone},
               {{DecSegmentStep, AxisDecSegmentStep}, kDecStart, kDecDone}};
  auto k = std::make_unique<GroupKernel>();
  k->geometry.period = 4.9152;
  const int axis = 3;
  for (const auto& ramp : ramps) {
    for (const std::int32_t shape : {kTrapezoid, kSCurve}) {
      k->segmentState = ramp.start;
      k->axisSegmentState[axis] = ramp.start;
      while (k->segmentState != ramp.done) {
        double group = 0.0;
        double single = 0.0;
        ramp.step.first(*k, group, 12.0, 9.0, 300.0, shape, 4.9152);
        ramp.step.second(*k, single, 12.0, 9.0, 300.0, shape, axis);
        EXPECT_EQ(group, single);
        EXPECT_EQ(k->axisSegmentState[axis], k->segmentState);
      }
    }
  }
}

// A record may carry a shape code of no meaning; the ramp then runs as the
// default S-curve instead of standing still and jumping at its end.
TEST(SegmentGenerator, UnknownShapeRunsAsSCurve) {
  auto a = std::make_unique<GroupKernel>();
  auto b = std::make_unique<GroupKernel>();
  a->segmentState = b->segmentState = kAccStart;
  while (a->segmentState != kAccDone) {
    double unknown = -1.0;
    double sCurve = -1.0;
    AccSegmentStep(*a, unknown, 0.0, 5.0, 100.0, 2, 5.0);
    AccSegmentStep(*b, sCurve, 0.0, 5.0, 100.0, kSCurve, 5.0);
    EXPECT_EQ(unknown, sCurve);
  }
}

}  // namespace
}  // namespace qmx
