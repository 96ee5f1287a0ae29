/*
 * Keeps a command's books: it fixes where the command starts, scales its feed, measures each
 * output cycle and closes the command on its targets or by refusal. The measuring routines compare
 * outputPosition with previousOutput, so they must run after the cycle's output is written.
 * Finishing makes the two equal, and a measurement later in the same cycle then reads 0. The path
 * speed found here is kept in plan.startSpeed, where a stop picks it up as the present speed.
 */
#include "command_steps.h"

#include <cmath>

#include "interpolation_helpers.h"
#include "kernel.h"
#include "profile_codes.h"
#include "queues.h"

namespace qmx {

bool PeekNextCommand(const GroupKernel& k, IpoCommand& next) { return PopCommand(k.group, next, false); }

void BeginPathCommand(GroupKernel& k) {
  k.commandStart = k.nominalPosition;
  k.segmentStart = k.nominalPosition;
  k.pathTravelled = 0.0;
}

void TakeNewPathCommand(GroupKernel& k) {
  k.plan.startFromRest = 0;
  k.plan.startSpeed = 0.0;
  k.plan.entryMode = kEntryAccelerate;
  k.relativeCommand = k.currentCommand.relative;
  k.commandFeed = k.currentCommand.speed;
  // The scaling is done in place, so a second call for the same command would apply the override
  // twice. With speed 200 and an override of 50, commandFeed keeps 200 while the planner reads
  // 100.
  k.currentCommand.speed = k.currentCommand.speed * k.feedOverride * 0.01;
  k.savedCommand = k.currentCommand;
}

void TakeNewAxisCommand(GroupKernel& k) {
  k.relativeCommand = k.currentCommand.relative;
  k.commandFeed = k.currentCommand.speed;
  k.currentCommand.speed = k.currentCommand.speed * k.ptpOverride * 0.01;
  k.savedCommand = k.currentCommand;
}

namespace {

using Coordinates = double (PositionSet::*)[6];
using CoordinateHook = void (*)(const GroupKernel&, const double[6], double[6]);

// The targets go into the coordinates the command runs in; the hook derives
// the other coordinates from them.
void FinishAtTarget(GroupKernel& k, Coordinates targets, Coordinates derived, CoordinateHook hook) {
  k.plan.previousCommand = k.plan.currentCommand;
  for (int axis = 0; axis < k.geometry.naxes; ++axis) {
    (k.nominalPosition.*targets)[axis] = k.plan.currentCommand.target[axis];
    (k.outputPosition.*targets)[axis] = k.plan.currentCommand.target[axis];
  }
  hook(k, k.nominalPosition.*targets, k.nominalPosition.*derived);
  hook(k, k.outputPosition.*targets, k.outputPosition.*derived);
  k.previousOutput = k.outputPosition;
  k.commandDone = 1;
  MarkCommandFinished(k);
}

}  // namespace

void FinishPathAtTarget(GroupKernel& k) { FinishAtTarget(k, &PositionSet::program, &PositionSet::machine, OutputHook); }

void FinishJogAtTarget(GroupKernel& k) {
  FinishAtTarget(k, &PositionSet::machine, &PositionSet::program, AxisInputHook);
}

std::int32_t RefuseCommand(GroupKernel& k, std::int32_t result) {
  // The line blend and the corner blend take their corner from this target, so it must not keep an
  // end point the group never reached.
  for (int axis = 0; axis < k.geometry.naxes; ++axis)
    k.plan.currentCommand.target[axis] = k.outputPosition.program[axis];
  k.commandDone = 1;
  k.outputPending = 0;
  return result;
}

void TakeSegmentStart(GroupKernel& k) {
  switch (k.segmentState) {
    case kBlendWait:
      k.plan.startSpeed = 0.0;
      // TakeOverFollowing tests this flag and clears it, so the following command's feed is scaled
      // once per blend.
      k.plan.startFromRest = 1;
      k.commandDone = 1;
      k.segmentStart = k.nominalPosition;
      break;
    case kAccStart:
    case kConstStart:
    case kDecStart:
      k.segmentStart = k.nominalPosition;
      break;
    default:
      break;
  }
}

void MeasureAxisSteps(GroupKernel& k, bool machine, double d[6]) {
  // The period is in milliseconds and speeds are per second: a step of 0.02 in a 4 ms cycle gives
  // 5.
  const double seconds = k.geometry.period * 0.001;
  const double* now = machine ? k.outputPosition.machine : k.outputPosition.program;
  const double* before = machine ? k.previousOutput.machine : k.previousOutput.program;
  const int n = k.geometry.naxes;
  for (int axis = 0; axis < n; ++axis) {
    d[axis] = now[axis] - before[axis];
    k.axisSpeed[axis].Store(d[axis] / seconds);
  }
  // TrackSpatialSpeed sums the first three entries whatever the axis count, so a group with two
  // axes needs a zero in the third.
  for (int axis = n < 0 ? 0 : n; axis < kAxes; ++axis) d[axis] = 0.0;
}

void TrackSpatialSpeed(GroupKernel& k) {
  double d[kAxes];
  MeasureAxisSteps(k, false, d);
  const double step = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  k.plan.startSpeed = step / (k.geometry.period * 0.001);
  k.pathTravelled += step;
}

void MarkCommandStarted(GroupKernel& k) { SetGroupStatusBits(k, 0, kStatusCommandFinished); }

void MarkCommandFinished(GroupKernel& k) { SetGroupStatusBits(k, kStatusCommandFinished, 0); }

}  // namespace qmx
