/*
 * Carries the steps path planners share, from taking a command over to ending it. Take-over copies
 * the command, at its overridden speed, into the executing slot. While the move runs, the
 * sequencer's answer becomes a distance along the path, and speed is measured from the change
 * between the previous and current positions. A move ends either exactly on its targets or where
 * the group stands, and both endings ask for the next fetch.
 */
#include "curve_move.h"

#include <cmath>

namespace pelmor::planner {

void TakeOverCommand(PLANNER_GROUP& g, QUEUED_COMMAND& command, double overridePercent) {
  g.dfRequestedSpeed = command.dfSpeed;
  // The scaled speed is written back into the caller's command, so a second take-over of it would
  // scale again: 2000 at 50 percent gives 1000, then 500.
  command.dfSpeed = overridePercent * g.dfRequestedSpeed * 0.01;
  g.nSubCode = command.wSubCode;
  g.Path.bNewCommand = 0;
  g.ExecCommand = command;
  Hooks().plannerEventHook(1);
}

void StartNewCommand(PLANNER_GROUP& g, double overridePercent) {
  g.Path.dfStartSpeed = 0.0;
  g.Path.bStartMode = kStartNormal;
  TakeOverCommand(g, g.NextCommand, overridePercent);
}

void StartStageFromNominal(PLANNER_GROUP& g) {
  switch (g.nProfileStage) {
    // A beginning blend falls through because it needs its start position recorded too.
    case Stage::BlendBegin:
      g.Path.dfStartSpeed = 0.0;
      g.nFetchNext = 1;
      g.Path.bNewCommand = 1;
      [[fallthrough]];
    case Stage::RampUpBegin:
    case Stage::CruiseBegin:
    case Stage::RampDownBegin:
      g.StageStart = g.NomPos;
      break;
    default:
      break;
  }
}

void MeasureCycleSpeed(PLANNER_GROUP& g, int offPath) {
  // The period is in milliseconds: path steps of 3 and 4 in a 2 ms cycle give a distance of 5 and
  // a speed of 2500 per second.
  const double ts = g.Geo.dfPeriod * 0.001;
  const int path = g.Geo.nAxes < 3 ? g.Geo.nAxes : 3;
  double s2 = 0.0;
  for (int i = 0; i < g.Geo.nAxes; ++i) {
    const double d = g.CurPos.dfCoord[i] - g.PrevPos.dfCoord[i];
    g.dfAxisSpeed[i] = d / ts;
    if (i < path && i != offPath) s2 += d * d;
  }
  const double s = std::sqrt(s2);
  g.Path.dfStartSpeed = s / ts;
  g.dfPathDone += s;
}

std::int32_t ArriveOnTarget(PLANNER_GROUP& g) {
  PATH_PROFILE& p = g.Path;
  p.LastCommand = p.ThisCommand;
  for (int i = 0; i < g.Geo.nAxes; ++i) g.NomPos.dfCoord[i] = p.ThisCommand.dfTarget[i];
  Hooks().coordToAxisHook(g, g.NomPos.dfCoord, g.NomPos.dfAxis);
  for (int i = 0; i < g.Geo.nAxes; ++i) g.CurPos.dfCoord[i] = g.NomPos.dfCoord[i];
  Hooks().coordToAxisHook(g, g.CurPos.dfCoord, g.CurPos.dfAxis);
  g.PrevPos = g.CurPos;  // pulse coordinates still those of the last cycle
  g.bMotionDone = kRaised;
  g.nFetchNext = 1;
  Hooks().plannerEventHook(3);
  // PrevPos already equals CurPos here, so the speeds become zero and the path done does not grow.
  MeasureCycleSpeed(g);
  return -1;
}

std::int32_t EndWhereStanding(PLANNER_GROUP& g, std::int32_t result) {
  for (int i = 0; i < g.Geo.nAxes; ++i) g.Path.ThisCommand.dfTarget[i] = g.CurPos.dfCoord[i];
  // Its targets were never reached: the next fetch must not correct the card onto them.
  ClearEndPoint(g);
  g.nFetchNext = 1;
  g.bSegmentActive = 0;
  return result;
}

double PathStageStep(PLANNER_GROUP& g, std::int32_t answer, bool& moved) {
  const STAGE_PIECE& s = g.StagePiece;
  PATH_PROFILE& p = g.Path;
  const double period = g.Geo.dfPeriod;
  double t = 0.0, along = 0.0;
  moved = true;
  switch (answer) {
    case kAnswerRampUp:
      along = RampUpStep(g.Clock, g.nProfileStage, s.dfSpeed, s.dfLength, s.dfRampUpTime, s.nRampUpType, period, t,
                         p.dfStageFraction);
      break;
    case kAnswerCruise:
      along = CruiseStep(g.Clock, g.nProfileStage, s.dfLength, s.dfCruiseTime, period, t, p.dfStageFraction);
      break;
    case kAnswerRampDown:
      along = RampDownStep(g.Clock, g.nProfileStage, s.dfSpeed, s.dfLength, s.dfRampDownTime, s.nRampDownType,
                           period, t, p.dfStageFraction);
      break;
    default:
      // The profile's elapsed stage time keeps its last value.
      moved = false;
      return 0.0;
  }
  p.dfStageElapsed = t;
  return along;
}

}  // namespace pelmor::planner
