/*
 * Moves the axes in fixed proportion along a straight line in machine coordinates, timed by the
 * axis that needs longest. A plan is made when a command starts, or during the first blend step
 * while the previous jog is still moving. The other cycles take a segment or blend step from the
 * sequencer, apply its displacement from the segment's start and measure the step that was output.
 * The measured speed goes back into the plan, where the constant segment and a replan pick it up.
 */
#include "jog.h"

#include <cmath>

#include "command_steps.h"
#include "interpolation_helpers.h"
#include "path_sequencer.h"
#include "profile_codes.h"
#include "segment_generators.h"
#include "speed_fit.h"

namespace qmx {

int PlanJog(GroupKernel& k, const IpoCommand& command) {
  PathPlan& plan = k.plan;
  plan.previousCommand = plan.currentCommand;
  plan.currentCommand = command;
  IpoCommand& c = plan.currentCommand;
  // The ramps first: a blend into a jog that turns out empty still takes its
  // half time from the deceleration it replaces.
  const bool firstRampDecelerates = plan.entryMode == kEntryDecelerate || k.segmentState == kBlendWait;
  plan.accTime = RampTime(firstRampDecelerates ? k.decTime : k.accTime);
  plan.decTime = RampTime(k.decTime);
  double ratio = c.speed;
  if (!(ratio > 0.0)) return 1;

  const int naxes = k.geometry.naxes;
  const double* start = k.commandStart.machine;
  if (k.relativeCommand == 1)
    for (int axis = 0; axis < naxes; ++axis) c.target[axis] += start[axis];
  if (ratio > 100.0) ratio = 100.0;
  const double r = ratio * 0.01;

  double delta[kAxes]{};
  int lead = -1;
  double longest = 0.0;
  for (int axis = 0; axis < naxes; ++axis) {
    delta[axis] = c.target[axis] - start[axis];
    if (delta[axis] == 0.0) continue;
    const double time = std::fabs(delta[axis]) / (r * k.geometry.axisMaxSpeed[axis]);
    // The longest time decides, not the longest distance. At ratio 50, moves of 100 and 80 with
    // maximum speeds 200 and 100 take 1 and 1.6 seconds, so the second axis leads: length 80,
    // directions 1.25 and 1, cruise speed 50. On a tie the lower axis stays.
    if (lead < 0 || time > longest) {
      lead = axis;
      longest = time;
    }
  }
  if (lead < 0) return 2;

  const double length = std::fabs(delta[lead]);
  for (int axis = 0; axis < naxes; ++axis) plan.direction[axis] = delta[axis] / length;
  // The length keeps the lead axis's sign, while the directions are divided by its absolute value
  // and so already carry the signs of the moves.
  plan.length = delta[lead];
  if (!FitSpeedProfile(plan, length, r * k.geometry.axisMaxSpeed[lead], k.geometry.period)) return -1;
  // Set after the fit has succeeded, so that a queued jog without a plan leaves TrackJogSpeed
  // measuring the running jog's lead axis.
  k.leadAxis = lead;
  return 0;
}

void JogBlend(GroupKernel& k, double out[6]) {
  PathPlan& plan = k.plan;
  const int naxes = k.geometry.naxes;
  const double period = k.geometry.period;
  if (k.segmentState == kBlendWait) {
    k.jogNextEmpty = 0;
    // The running jog's target is the corner of the blend. It has to be saved before PlanJog,
    // which overwrites the current command and measures the next move from here.
    for (int axis = 0; axis < naxes; ++axis) k.commandStart.machine[axis] = plan.currentCommand.target[axis];
    IpoCommand next{};
    bool planned = false;
    if (PeekNextCommand(k, next)) {
      if (plan.startFromRest == 1) {
        k.blendTakeover = 1;
        // The feed is kept unscaled beside the scaled speed: a feed of 80 at override 50 plans at
        // 40. Clearing the start flag below keeps a command already taken over from being scaled
        // twice.
        k.commandFeed = next.speed;
        next.speed = next.speed * k.ptpOverride * 0.01;
        k.relativeCommand = next.relative;
        plan.startFromRest = 0;
        k.savedCommand = next;
      }
      planned = PlanJog(k, next) == 0;
    }
    if (!planned) {
      // The blend then ends where the running jog would have stopped, and so
      // does the command it leads into.
      k.jogNextEmpty = 1;
      for (int axis = 0; axis < naxes; ++axis) plan.currentCommand.target[axis] = k.commandStart.machine[axis];
    }
    k.blendHalfTime = WholeCycles(plan.accTime, period) * period / 2.0;
    plan.segmentClock = 0.0;
    k.segmentState = kBlending;
  }

  // The clock counts cycles, so the blend ends on its last one exactly.
  const double cycles = std::round(2.0 * k.blendHalfTime / period);
  double c = 1.0;
  if (cycles >= 1.0) {
    // The clock is rounded to a whole cycle before one is added, so rounding errors do not build
    // up over the blend.
    const double run = std::floor(plan.segmentClock / period + 0.5) + 1.0;
    plan.segmentClock = run * period;
    c = plan.segmentClock / (cycles * period);
  }
  plan.segmentFraction = c;
  const double* blendStart = k.segmentStart.machine;
  const double* corner = k.commandStart.machine;
  const bool toNext = k.jogNextEmpty == 0 && plan.equivalentTime > 0.0;
  for (int axis = 0; axis < naxes; ++axis) {
    const double b = blendStart[axis] - corner[axis];
    const double n = toNext ? plan.currentCommand.target[axis] - corner[axis] : 0.0;
    const double reach = toNext ? n / plan.equivalentTime * k.blendHalfTime : 0.0;
    // The curve starts at the speed that would reach the corner in one half time and ends at the
    // next jog's cruise speed, beyond the corner by reach. From 90 with the corner at 100 and a
    // reach of 6, b is -10: halfway gives 99.25 and the end gives 106. Without a next move it ends
    // on the corner.
    out[axis] = blendStart[axis] + c * ((reach + b) * c * c * (2.0 - c) - 2.0 * b);
  }
  if (c >= 1.0) k.segmentState = kBlendOver;
}

void TrackJogSpeed(GroupKernel& k) {
  double d[kAxes];
  MeasureAxisSteps(k, true, d);
  // The signed step is summed, which matches the signed plan length, while the start speed takes
  // its absolute value.
  k.pathTravelled += d[k.leadAxis];
  k.plan.startSpeed = std::fabs(d[k.leadAxis]) / (k.geometry.period * 0.001);
}

std::int32_t InterpolateJog(GroupKernel& k) {
  if (k.phase == kPhasePlan) {
    BeginPathCommand(k);
    if (k.plan.startFromRest == 1) {
      k.plan.startSpeed = 0.0;
      k.plan.entryMode = kEntryAccelerate;
      k.plan.startFromRest = 0;
      TakeNewAxisCommand(k);
    }
    const IpoCommand command = k.savedCommand;
    if (PlanJog(k, command) != 0) {
      k.commandDone = 1;
      return -1;
    }
    MarkCommandStarted(k);
  }

  const std::int32_t result = NextPathSegment(k, PathKind::kJog);
  TakeSegmentStart(k);

  double displacement[kAxes]{};
  if (result == kResultEnd) {
    // The last cycle puts the axes on the targets exactly and is output like
    // a line's, so that the jog never ends short of its last pulses.
    FinishJogAtTarget(k);
    TrackJogSpeed(k);
    return kResultEnd;
  }
  if (result == kResultJogBlend) {
    double blended[kAxes]{};
    JogBlend(k, blended);
    // JogBlend gives absolute positions, so the segment's start is subtracted to get the
    // displacement the common output step takes.
    for (int axis = 0; axis < k.geometry.naxes; ++axis)
      displacement[axis] = blended[axis] - k.segmentStart.machine[axis];
  } else {
    LineDisplacement(k, RunSegment(k, result, k.segment), displacement);
  }
  ApplyPathDisplacement(k, displacement, kMachineCoordinates);
  AxisInputHook(k, k.outputPosition.machine, k.outputPosition.program);
  TrackJogSpeed(k);
  return result;
}

}  // namespace qmx
