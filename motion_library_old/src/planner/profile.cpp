/*
 * Plans a speed profile and evaluates it one cycle at a time. PlanProfile turns a length, a speed
 * and ramp times into the times and lengths of up to three stages. The step functions take such
 * values with a StageClock, which is loaded when the stage stands at its begin value and then
 * counts the calls. They return the distance since their own stage began, not an increment. Clock,
 * stage and profile belong to the caller; nothing is kept between calls here.
 */
#include "profile.h"

#include <cmath>

namespace pelmor::planner {
namespace {
constexpr double kCycleSlack = 1e-9;  // in cycles

// Starts a stage on its first call; advances the clock; true at its last call.
bool Tick(StageClock& c, Stage& stage, Stage begin, double duration, double period) {
  // The loading call also counts as cycle 1: a duration of 6 at period 2 leaves the stage at run,
  // run, done. A duration of 0 goes straight to done.
  if (stage == begin) {
    c.cycles = WholeCycles(duration, period);
    c.span = c.cycles * period;
    c.cycle = 0;
    stage = static_cast<Stage>(static_cast<std::int32_t>(begin) + 1);
  }
  ++c.cycle;
  if (c.cycle >= c.cycles) {
    stage = static_cast<Stage>(static_cast<std::int32_t>(begin) + 2);
    return true;
  }
  return false;
}

// t and u of the clock; a stage of no cycles is complete at once.
void Progress(const StageClock& c, double period, double& t, double& u) {
  // With u at 1 and a span of 0, the evaluators deliver the whole stage length in this one call.
  if (c.cycles <= 0) {
    t = 0.0;
    u = 1.0;
    return;
  }
  const bool last = c.cycle >= c.cycles;
  t = last ? c.span : c.cycle * period;
  u = last ? 1.0 : static_cast<double>(c.cycle) / c.cycles;
}
}  // namespace

std::int32_t WholeCycles(double duration, double period) {
  // The negated comparisons make a NaN answer 0 as well.
  if (!(duration > 0.0) || !(period > 0.0)) return 0;
  const double x = duration / period;
  double q = std::floor(x);
  if (x - q > kCycleSlack) q += 1.0;
  return static_cast<std::int32_t>(q);
}

double RampTimeFromSteps(std::int32_t& steps, double period) {
  if (steps < 1) steps = 30;
  // The integer division drops an odd cycle: 31 steps at period 2 give 60 ms, and a single step
  // gives 0.
  const double ms = 2.0 * (steps / 2) * period;
  return ms < 0.0 ? 0.0 : ms;
}

void PlanProfile(PATH_PROFILE& p, double length, double speed, double period) {
  const double ta = p.dfRampUpTime, td = p.dfRampDownTime;
  const double ts = period * 0.001;
  const double vs = p.dfStartSpeed;
  // What is left once the start speed's share of the first ramp is taken off; it equals cruise
  // speed x (cruise time + half of both ramps).
  const double lr = length - vs * ta * 0.0005;
  p.dfDistance = length;
  p.dfStageFraction = 0.0;
  p.dfStageElapsed = 0.0;
  if (!(lr > 0.0)) {
    // The start speed alone would carry past the end during the first ramp:
    // ramp down from the start speed over what is left, at rest on the target.
    p.bHasCruise = 0;
    p.dfCruiseSpeed = vs;
    p.dfRampUpTime = 0.0;
    p.dfCruiseTime = 0.0;
    p.dfRampDownTime = vs > 0.0 ? WholeCycles(2.0 * length / vs * 1000.0, period) * period : 0.0;
    p.dfMovingTime = p.dfRampDownTime * 0.5;
    p.dfRampUpLength = 0.0;
    p.dfCruiseLength = 0.0;
    p.dfRampDownLength = length;
    return;
  }
  const double atSpeed = lr / speed / ts;
  double cycles = std::floor(atSpeed);
  if (atSpeed - cycles > kCycleSlack) cycles += 1.0;
  // Rounding up lowers the speed: 100 units at 30 units/s and period 10 take 334 cycles, so the
  // move cruises at about 29.94.
  p.dfMovingTime = cycles * period;
  const double ramps = (ta + td) / 2.0;
  if (ramps < p.dfMovingTime) {
    p.bHasCruise = 1;
  } else {
    p.dfMovingTime = ramps;
    p.bHasCruise = 0;
  }
  p.dfCruiseSpeed = lr / p.dfMovingTime * 1000.0;
  p.dfCruiseTime = p.dfMovingTime - ramps;
  p.dfRampUpLength = (vs + p.dfCruiseSpeed) * ta * 0.0005;
  p.dfCruiseLength = p.dfCruiseTime * p.dfCruiseSpeed * 0.001;
  // Taken as the remainder, so that the three lengths add up to the whole.
  p.dfRampDownLength = length - p.dfRampUpLength - p.dfCruiseLength;
}

double RampUpStep(StageClock& c, Stage& stage, double speed, double length, double duration, std::int32_t shape,
                  double period, double& elapsed, double& fraction) {
  Tick(c, stage, Stage::RampUpBegin, duration, period);
  double t = 0.0, u = 0.0;
  Progress(c, period, t, u);
  elapsed = t;
  fraction = u;
  const double d = length - speed * c.span * 0.001;
  // Both shapes start with slope 0 and end with slope 2, so the ramp leaves at speed + 2 x d /
  // span.
  const double f = ShapeCode(shape) == kShapeTrapezoid ? u * u : (2.0 - u) * u * u * u;
  return speed * t * 0.001 + d * f;
}

double CruiseStep(StageClock& c, Stage& stage, double length, double duration, double period, double& elapsed,
                  double& fraction) {
  Tick(c, stage, Stage::CruiseBegin, duration, period);
  double t = 0.0, u = 0.0;
  Progress(c, period, t, u);
  elapsed = t;
  fraction = u;
  return length * u;
}

double RampDownStep(StageClock& c, Stage& stage, double speed, double length, double duration, std::int32_t shape,
                    double period, double& elapsed, double& fraction) {
  Tick(c, stage, Stage::RampDownBegin, duration, period);
  double t = 0.0, u = 0.0;
  Progress(c, period, t, u);
  elapsed = t;
  fraction = u;
  const double d = length - speed * c.span * 0.001;
  // The mirrored curves start with slope 2 and end with slope 0: here `speed` is the speed at the
  // end of the ramp.
  const double g = ShapeCode(shape) == kShapeTrapezoid ? (2.0 - u) * u : 2.0 * u - (2.0 - u) * u * u * u;
  return speed * t * 0.001 + d * g;
}

}  // namespace pelmor::planner
