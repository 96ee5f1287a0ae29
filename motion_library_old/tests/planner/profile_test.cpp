// Profile plan and stage evaluators: the worked figures, and every stage
// step against an independent long-double model of the ramp polynomials.
#include <gtest/gtest.h>

#include <cmath>

#include "planner/profile.h"

using namespace pelmor::planner;

namespace {
// Plans come first: Fresh gives a profile that holds only equal ramp times, PlanProfile fills in
// the rest in place, and the results are compared with figures worked by hand. The stage steps are
// then driven through whole stages: a new StageClock and a Begin stage go in by reference, and the
// step is called once per cycle until the stage reads Done. ModelRamp works out the same positions
// from the time alone, carrying nothing from call to call.
constexpr double kT = 5.0;  // ms

PATH_PROFILE Fresh(double rampMs) {
  PATH_PROFILE p{};
  p.dfRampUpTime = rampMs;
  p.dfRampDownTime = rampMs;
  return p;
}

struct PlanCase {
  double length;
  double speed;
  int hasCruise;
  double movingMs;
  double cruiseSpeed;
  double cruiseMs;
  double rampLength;
};

TEST(ProfilePlan, WorkedFigures) {
  // Moving time is length over speed, rounded up to whole 5 ms cycles, and the speed is then
  // worked out again: 100.2 at 100 takes 1002 ms, becomes 1005 ms, and the speed drops to about
  // 99.70. Cruise time is that less one ramp, 1005 - 150 = 855. A length of 10 needs only 100 ms,
  // less than a ramp, so the time is held at 150 and nothing cruises.
  const PlanCase cases[] = {
      {10.0, 100.0, 0, 150.0, 10.0 / 150.0 * 1000.0, 0.0, 10.0 / 150.0 * 1000.0 * 150.0 * 0.0005},
      {100.0, 100.0, 1, 1000.0, 100.0, 850.0, 7.5},
      {100.2, 100.0, 1, 1005.0, 100.2 / 1005.0 * 1000.0, 855.0, 100.2 / 1005.0 * 1000.0 * 150.0 * 0.0005},
  };
  for (const PlanCase& c : cases) {
    SCOPED_TRACE(c.length);
    PATH_PROFILE p = Fresh(150.0);
    PlanProfile(p, c.length, c.speed, kT);
    EXPECT_EQ(p.bHasCruise, c.hasCruise);
    EXPECT_NEAR(p.dfMovingTime, c.movingMs, 1e-9);
    EXPECT_NEAR(p.dfCruiseSpeed, c.cruiseSpeed, 1e-9);
    EXPECT_NEAR(p.dfCruiseTime, c.cruiseMs, 1e-9);
    EXPECT_NEAR(p.dfRampUpLength, c.rampLength, 1e-9);
    EXPECT_NEAR(p.dfRampUpLength + p.dfCruiseLength + p.dfRampDownLength, c.length, 1e-12);
  }
  PATH_PROFILE p = Fresh(150.0);
  PlanProfile(p, 100.2, 100.0, kT);
  EXPECT_NEAR(p.dfCruiseSpeed, 99.70, 0.005);
}

TEST(ProfilePlan, RampLengthsInCyclesBecomeTimes) {
  // An odd count loses one cycle in the time but not in the stored value: 31 stays 31 yet gives 30
  // * 5 = 150 ms, and 1 gives 0. Zero or a negative count is replaced through the reference by 30.
  struct {
    std::int32_t steps, stored;
    double ms;
  } cases[] = {{31, 31, 150.0}, {30, 30, 150.0}, {1, 1, 0.0}, {0, 30, 150.0}, {-4, 30, 150.0}, {2, 2, 10.0}};
  for (auto& c : cases) {
    std::int32_t steps = c.steps;
    EXPECT_DOUBLE_EQ(RampTimeFromSteps(steps, kT), c.ms) << c.steps;
    EXPECT_EQ(steps, c.stored);
  }
}

TEST(ProfilePlan, DurationsRoundUpToWholeCycles) {
  EXPECT_EQ(WholeCycles(150.0, kT), 30);
  EXPECT_EQ(WholeCycles(151.0, kT), 31);
  EXPECT_EQ(WholeCycles(0.0, kT), 0);
  // The product carries a rounding error, which must not push the quotient up to a 31st cycle.
  EXPECT_EQ(WholeCycles(30 * 4.9152, 4.9152), 30);
  EXPECT_EQ(WholeCycles(0.1 * 3, 0.1), 3);  // 0.30000000000000004 stays 3 cycles
}

TEST(ProfilePlan, StartSpeedBeyondTheLengthRampsDownToRestOnTheTarget) {
  PATH_PROFILE p = Fresh(150.0);
  p.dfStartSpeed = 200.0;  // covers 15 units in the first ramp alone
  PlanProfile(p, 5.0, 100.0, kT);
  EXPECT_EQ(p.bHasCruise, 0);
  // With no time left for the first ramp, the ramp down has to cover the whole length by itself.
  EXPECT_EQ(p.dfRampUpTime, 0.0);
  EXPECT_EQ(p.dfRampDownLength, 5.0);
  StageClock c;
  Stage st = Stage::RampDownBegin;
  double t = 0, u = 0, s = 0, last = 0;
  while (st != Stage::RampDownDone) {
    s = RampDownStep(c, st, 0.0, p.dfRampDownLength, p.dfRampDownTime, 1, kT, t, u);
    EXPECT_GE(s, last);  // never backwards
    last = s;
  }
  EXPECT_DOUBLE_EQ(s, 5.0);
}

// Independent model: position of a ramp over a whole-cycle span, long double.
long double ModelRamp(bool up, int shape, long double v, long double len, long double span, long double t) {
  const long double u = t / span;
  // The speed v alone covers v * span, and d is what the ramp adds: 20 for 150 ms covers 3 of a
  // length of 9, so d is 6. As f runs from 0 to 1, the position at t = span is exactly len.
  const long double d = len - v * span / 1000.0L;
  long double f;
  // Both shapes start with slope 0 and end with slope 2, so the speed rises from v to v + 2d /
  // span; ramping down runs the slopes the other way. Only shape 2 is quadratic.
  if (up) f = shape == 2 ? u * u : 2 * u * u * u - u * u * u * u;
  else f = shape == 2 ? 2 * u - u * u : 2 * u - 2 * u * u * u + u * u * u * u;
  return v * t / 1000.0L + d * f;
}

TEST(StageStep, MatchesTheModelAndEndsOnItsLastCycle) {
  struct {
    bool up;
    int shape;
    double speed, length, duration, period;
  } cases[] = {
      {true, 1, 0.0, 7.5, 150.0, 5.0},   {true, 2, 0.0, 7.5, 150.0, 5.0},  {true, 7, 20.0, 9.0, 150.0, 5.0},
      {false, 1, 0.0, 7.5, 150.0, 5.0},  {false, 2, 0.0, 7.5, 150.0, 5.0}, {false, 1, 30.0, 6.0, 151.0, 5.0},
      {true, 1, 0.0, 3.0, 30 * 4.9152, 4.9152}, {false, 2, 10.0, 4.0, 3.3, 1.2288},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.up << " " << c.shape << " " << c.duration);
    StageClock clock;
    Stage st = c.up ? Stage::RampUpBegin : Stage::RampDownBegin;
    const Stage done = c.up ? Stage::RampUpDone : Stage::RampDownDone;
    const int q = WholeCycles(c.duration, c.period);
    // The model needs the rounded span, not the duration asked for: 151 ms at 5 ms is 31 cycles,
    // so 155 ms.
    const long double span = static_cast<long double>(q) * c.period;
    int calls = 0;
    double s = 0, t = 0, u = 0;
    while (st != done) {
      ++calls;
      s = c.up ? RampUpStep(clock, st, c.speed, c.length, c.duration, c.shape, c.period, t, u)
               : RampDownStep(clock, st, c.speed, c.length, c.duration, c.shape, c.period, t, u);
      const long double model = ModelRamp(c.up, c.shape == 2 ? 2 : 1, c.speed, c.length, span,
                                          static_cast<long double>(calls) * c.period);
      ASSERT_NEAR(s, static_cast<double>(model), 1e-12 * (1 + c.length));
      // Also stops the loop if the stage never reaches done.
      ASSERT_LE(calls, q);
    }
    EXPECT_EQ(calls, q);
    EXPECT_EQ(s, c.length);  // exactly at u = 1
    EXPECT_EQ(u, 1.0);
  }
}

TEST(StageStep, CruiseCoversItsLengthInWholeCycles) {
  StageClock clock;
  Stage st = Stage::CruiseBegin;
  double t = 0, u = 0, s = 0;
  int calls = 0;
  while (st != Stage::CruiseDone) {
    s = CruiseStep(clock, st, 85.0, 850.0, kT, t, u);
    ++calls;
    // A step returns the position at the end of its cycle, so the first call already gives 85 /
    // 170 = 0.5.
    EXPECT_NEAR(s, 85.0 * calls / 170.0, 1e-12);
  }
  EXPECT_EQ(calls, 170);
  EXPECT_EQ(s, 85.0);
  EXPECT_EQ(t, 850.0);
}
}  // namespace
