#include "command_steps.h"

#include "interpolation_helpers.h"
#include "kernel.h"
#include "queues.h"

namespace qmx {

bool PeekNextCommand(const GroupKernel& k, IpoCommand& next) { return PopCommand(k.group, next, false); }

void TakeNewPathCommand(GroupKernel& k) {
  k.plan.startFromRest = 0;
  k.plan.startSpeed = 0.0;
  k.plan.entryMode = kEntryAccelerate;
  k.relativeCommand = k.currentCommand.relative;
  k.commandFeed = k.currentCommand.speed;
  k.currentCommand.speed = k.currentCommand.speed * k.feedOverride * 0.01;
  k.savedCommand = k.currentCommand;
}

void TakeNewAxisCommand(GroupKernel& k) {
  k.relativeCommand = k.currentCommand.relative;
  k.commandFeed = k.currentCommand.speed;
  k.currentCommand.speed = k.currentCommand.speed * k.ptpOverride * 0.01;
  k.savedCommand = k.currentCommand;
}

void FinishPathAtTarget(GroupKernel& k) {
  k.plan.previousCommand = k.plan.currentCommand;
  for (int axis = 0; axis < k.geometry.naxes; ++axis)
    k.nominalPosition.program[axis] = k.plan.currentCommand.target[axis];
  OutputHook(k, k.nominalPosition.program, k.nominalPosition.machine);
  for (int axis = 0; axis < k.geometry.naxes; ++axis)
    k.outputPosition.program[axis] = k.nominalPosition.program[axis];
  OutputHook(k, k.outputPosition.program, k.outputPosition.machine);
  k.previousOutput = k.outputPosition;
  k.commandDone = 1;
  MarkCommandFinished(k);
}

void FinishJogAtTarget(GroupKernel& k) {
  k.plan.previousCommand = k.plan.currentCommand;
  for (int axis = 0; axis < k.geometry.naxes; ++axis)
    k.nominalPosition.machine[axis] = k.plan.currentCommand.target[axis];
  AxisInputHook(k, k.nominalPosition.machine, k.nominalPosition.program);
  for (int axis = 0; axis < k.geometry.naxes; ++axis)
    k.outputPosition.machine[axis] = k.nominalPosition.machine[axis];
  AxisInputHook(k, k.outputPosition.machine, k.outputPosition.program);
  k.previousOutput = k.outputPosition;
  k.commandDone = 1;
  MarkCommandFinished(k);
}

void EndPlannedCommandHere(GroupKernel& k) {
  for (int axis = 0; axis < k.geometry.naxes; ++axis)
    k.plan.currentCommand.target[axis] = k.outputPosition.program[axis];
}

void MarkCommandStarted(GroupKernel& k) { SetGroupStatusBits(k, 0, kStatusCommandFinished); }

void MarkCommandFinished(GroupKernel& k) { SetGroupStatusBits(k, kStatusCommandFinished, 0); }

}  // namespace qmx
