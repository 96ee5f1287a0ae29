/*
 * Runs a straight line from the command's start to its target at the feed speed, in program
 * coordinates. The plan phase yields a length, a direction per axis and a speed profile; the
 * sequencer then names a ramp, a constant part, a blend step or the end. Ramp distances and blend
 * positions are both turned into displacements from the segment's start before output. The speed
 * measured last in the cycle is the start speed for whatever follows.
 */
#include "line.h"

#include <algorithm>
#include <cmath>

#include "blending.h"
#include "command_steps.h"
#include "interpolation_helpers.h"
#include "lookups.h"
#include "path_sequencer.h"
#include "profile_codes.h"
#include "segment_generators.h"
#include "speed_fit.h"

namespace qmx {
namespace {

// A plan made for a blend takes an acceleration between 2/3 and 1.5 times the
// previous deceleration, with acceleration and deceleration steps of equal
// parity, so that the blend's half times are whole cycles.
void BlendRampTimes(GroupKernel& k, PathPlan& plan, const IpoCommand& command, double period) {
  // These limits must be read before the plan's deceleration time is replaced below. With 96 and a
  // period of 8 they are 8 and 18 cycles: 5 acceleration steps are raised to 8, and against 9
  // deceleration steps the odd sum makes it 9.
  const std::int32_t lo = static_cast<std::int32_t>(WholeCycles(plan.decTime * 2.0 / 3.0, period));
  // The small addition keeps a quotient that rounding left just under a whole number from losing a
  // cycle.
  const std::int32_t hi = static_cast<std::int32_t>(std::floor(plan.decTime * 1.5 / period + 1e-9));
  std::int32_t a = std::max(command.accSteps[0], lo);
  if (a >= hi) a = hi;
  if ((a + command.decSteps[0]) % 2 != 0) a = a < hi ? a + 1 : a - 1;
  k.accTime = a * period;
  k.decTime = command.decSteps[0] * period;
  plan.accTime = RampTime(k.accTime);
  plan.decTime = RampTime(k.decTime);
}

}  // namespace

// The plan is passed in, but the path kind and lead axis are written to the group itself, where
// TrackPathSpeed reads them.
int PlanLine(GroupKernel& k, PathPlan& plan, const IpoCommand& command, double period) {
  plan.previousCommand = plan.currentCommand;
  plan.currentCommand = command;
  IpoCommand& c = plan.currentCommand;
  if (k.segmentState == kBlendWait) {
    BlendRampTimes(k, plan, c, period);
  } else {
    plan.accTime = RampTime(plan.entryMode == kEntryDecelerate ? k.decTime : k.accTime);
    plan.decTime = RampTime(k.decTime);
  }
  // No feed, and a feed below zero or not a number, which would otherwise run
  // the move in its ramp times whatever the speed limits.
  if (!(c.speed > 0.0)) return kPlanNoFeed;

  const int naxes = k.geometry.naxes;
  if (k.relativeCommand == 1)
    for (int axis = 0; axis < naxes; ++axis) c.target[axis] += k.commandStart.program[axis];
  if (c.speed > k.geometry.groupMaxSpeed) c.speed = k.geometry.groupMaxSpeed;

  double delta[kAxes]{};
  bool moves = false;
  for (int axis = 0; axis < naxes; ++axis) {
    delta[axis] = c.target[axis] - k.commandStart.program[axis];
    moves = moves || std::fabs(delta[axis]) >= kMinimumMove;
  }
  if (!moves) return kPlanNoMotion;

  const int spatial = naxes < 3 ? naxes : 3;
  double squares = 0.0;
  for (int axis = 0; axis < spatial; ++axis) squares += delta[axis] * delta[axis];
  double length = std::sqrt(squares);
  // The feed applies to the first three axes and the others keep pace. Moves of 30, 40, 0 and 25
  // give length 50 and directions 0.6, 0.8, 0 and 0.5.
  if (length >= kMinimumMove) {
    k.pathKind = 1;
  } else {
    k.pathKind = 0;
    length = 0.0;
    // Remainders below the minimum move are dropped, since dividing them by the length of another
    // axis would give X, Y and Z a share of a motion they do not take part in.
    for (int axis = 0; axis < spatial; ++axis) delta[axis] = 0.0;
    for (int axis = 3; axis < naxes; ++axis) {
      // The longest move among the mapped extra axes sets the length, so the feed becomes that
      // axis's speed and the others run slower or equal.
      if (!IsAxisMapped(k.group, axis) || !(std::fabs(delta[axis]) > length)) continue;
      length = std::fabs(delta[axis]);
      k.leadAxis = axis;
    }
    if (length == 0.0) return kPlanNoMotion;  // only unmapped axes would move
  }
  plan.length = length;
  for (int axis = 0; axis < naxes; ++axis) plan.direction[axis] = delta[axis] / length;
  c.speed = CapToPulseWord(k.geometry, plan.direction, c.speed);
  return FitSpeedProfile(plan, length, c.speed, period) ? 0 : kPlanStartTooFast;
}

std::int32_t InterpolateLine(GroupKernel& k) {
  const double period = k.geometry.period;
  if (k.phase == kPhasePlan) {
    BeginPathCommand(k);
    if (k.plan.startFromRest == 1) TakeNewPathCommand(k);
    const IpoCommand command = k.savedCommand;
    // A line without feed or motion ends here like one whose profile does not fit: it is marked
    // done, and nothing is output.
    if (PlanLine(k, k.plan, command, period) != 0) {
      k.commandDone = 1;
      return -1;
    }
    MarkCommandStarted(k);
  }

  const std::int32_t result = NextPathSegment(k, PathKind::kLine);
  TakeSegmentStart(k);

  if (result == kResultEnd) {
    FinishPathAtTarget(k);
  } else {
    double displacement[kAxes]{};
    if (result == kResultLineBlend || result == kResultCornerBlend) {
      double blended[kAxes]{};
      if (result == kResultLineBlend) {
        LineBlend(k, period, blended);
      } else {
        CornerBlend(k, blended);
      }
      for (int axis = 0; axis < k.geometry.naxes; ++axis)
        displacement[axis] = blended[axis] - k.segmentStart.program[axis];
    } else {
      LineDisplacement(k, RunSegment(k, result, k.segment), displacement);
    }
    ApplyPathDisplacement(k, displacement, kProgramCoordinates);
    OutputHook(k, k.outputPosition.program, k.outputPosition.machine);
  }
  TrackPathSpeed(k, period);
  return result;
}

void TrackPathSpeed(GroupKernel& k, double period) {
  double d[kAxes];
  MeasureAxisSteps(k, false, d);
  // With a spatial path the step is the distance covered by X, Y and Z together; otherwise it is
  // the signed step of the lead axis.
  const double step = k.pathKind == 1 ? std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) : d[k.leadAxis];
  // The period is in milliseconds and the speed per second: a step of 0.2 in 4 gives 50.
  k.plan.startSpeed = 1000.0 * std::fabs(step) / period;
  k.pathTravelled += step;
}

}  // namespace qmx
