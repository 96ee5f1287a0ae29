/*
 * Runs a point-to-point move in which each axis follows its own profile and may arrive at its own
 * time. The move is planned when all axes stand in set-up; after that each cycle asks the
 * sequencer for an axis's stage, steps it and measures the resulting speeds. Those speeds are the
 * start speeds of a later re-plan, so the measuring comes last.
 */
#include "point_to_point.h"

#include <cmath>

#include "path_sequencer.h"

namespace pelmor::planner {
namespace {

enum class PtPSetUp : std::int32_t { Planned = 0, NoSpeed = 1, NothingMoves = 2 };

PtPSetUp SetUpPtPProfiles(PLANNER_GROUP& g, const QUEUED_COMMAND& command) {
  // A percentage of each axis's top speed, capped at 100: 50 on an axis of 200 mm/s plans 100
  // mm/s.
  double ratio = command.dfSpeed;
  if (ratio == 0.0) return PtPSetUp::NoSpeed;
  if (ratio >= 100.0) ratio = 100.0;
  ratio *= 0.01;
  const int n = g.Geo.nAxes;
  for (int k = 0; k < n; ++k) {
    PATH_PROFILE& p = g.AxisProfile[k];
    p.LastCommand = p.ThisCommand;
    p.ThisCommand = command;
    // Profile k gets only its own target made absolute. A re-plan sets the sub code to absolute
    // first, so the start is not added twice.
    if (g.nSubCode == QMX_TARGET_RELATIVE) p.ThisCommand.dfTarget[k] = g.MoveStart.dfAxis[k] + command.dfTarget[k];
    // An axis faster than its new speed begins with a ramp down, which the sequencer times with
    // dfRampUpTime.
    p.dfRampUpTime = p.bStartMode == kStartFast ? g.dfPtPDecTime[k] : g.dfPtPAccTime[k];
    p.dfRampDownTime = g.dfPtPDecTime[k];
  }
  bool moves = false;
  for (int k = 0; k < n; ++k) {
    PATH_PROFILE& p = g.AxisProfile[k];
    const double d = p.ThisCommand.dfTarget[k] - g.MoveStart.dfAxis[k];
    for (double& v : p.dfDir) v = 0.0;
    p.dfDir[k] = d == 0.0 ? 0.0 : (d > 0.0 ? 1.0 : -1.0);
    moves = moves || d != 0.0;
  }
  if (!moves) return PtPSetUp::NothingMoves;
  for (int k = 0; k < n; ++k) {
    PATH_PROFILE& p = g.AxisProfile[k];
    const double d = p.ThisCommand.dfTarget[k] - g.MoveStart.dfAxis[k];
    PlanProfile(p, std::fabs(d), ratio * g.Geo.dfMaxSpeed[k], g.Geo.dfPeriod);
    // The profile is planned on the unsigned length; the sign is kept here and in dfDir.
    p.dfDistance = d;
  }
  return PtPSetUp::Planned;
}

// Distance covered since the stage began, without sign; the caller applies dfDir.
double AxisStep(PLANNER_GROUP& g, int k, std::int32_t answer) {
  const STAGE_PIECE& s = g.AxisPiece[k];
  PATH_PROFILE& p = g.AxisProfile[k];
  double t = 0.0, d = 0.0;
  const double period = g.Geo.dfPeriod;
  if (answer == kAnswerRampUp)
    d = RampUpStep(g.AxisClock[k], g.nAxisStage[k], s.dfSpeed, s.dfLength, s.dfRampUpTime, s.nRampUpType, period, t,
                   p.dfStageFraction);
  else if (answer == kAnswerCruise)
    d = CruiseStep(g.AxisClock[k], g.nAxisStage[k], s.dfLength, s.dfCruiseTime, period, t, p.dfStageFraction);
  else
    d = RampDownStep(g.AxisClock[k], g.nAxisStage[k], s.dfSpeed, s.dfLength, s.dfRampDownTime, s.nRampDownType,
                     period, t, p.dfStageFraction);
  p.dfStageElapsed = t;
  return d;
}

}  // namespace

void MeasurePtPCycleSpeeds(PLANNER_GROUP& g) {
  const double ts = g.Geo.dfPeriod * 0.001;
  for (int k = 0; k < g.Geo.nAxes; ++k) {
    const double d = g.CurPos.dfAxis[k] - g.PrevPos.dfAxis[k];
    // 0.2 mm in a 2 ms cycle gives 100 mm/s, unsigned here, while dfAxisSpeed keeps the sign.
    g.AxisProfile[k].dfStartSpeed = std::fabs(d / ts);
    g.dfAxisTravel[k] += d;
    g.dfAxisSpeed[k] = d / ts;
  }
}

std::int32_t PlanPtPCycle(PLANNER_GROUP& g, QUEUED_COMMAND command) {
  const int n = g.Geo.nAxes;
  bool planning = true;
  // An arrived axis is back in set-up too, so one axis still moving is enough to prevent a new
  // plan.
  for (int k = 0; k < n; ++k) planning = planning && g.nAxisPhase[k] == PathPhase::SetUp;
  if (planning) {
    g.MoveStart = g.NomPos;
    for (int k = 0; k < n; ++k) {
      g.dfAxisTravel[k] = 0.0;
      g.nAxisResult[k] = kAnswerRampUp;
    }
    // Axis 0's flag stands for all axes. A re-plan finds it cleared and so keeps the measured
    // start speeds, the start modes and ExecCommand.
    if (g.AxisProfile[0].bNewCommand == 1) {
      for (int k = 0; k < n; ++k) {
        g.AxisProfile[k].dfStartSpeed = 0.0;
        g.AxisProfile[k].bStartMode = kStartNormal;
        g.AxisProfile[k].bNewCommand = 0;
      }
      g.nSubCode = g.NextCommand.wSubCode;
      g.dfRequestedSpeed = g.NextCommand.dfSpeed;
      // The requested speed stays unscaled, so a later override applies to it afresh: 80 at 50
      // percent runs at 40.
      g.NextCommand.dfSpeed = g.dfPtPOverrideUse * g.dfRequestedSpeed * 0.01;
      g.ExecCommand = g.NextCommand;
      Hooks().plannerEventHook(1);
    }
    command = g.ExecCommand;
    if (SetUpPtPProfiles(g, command) != PtPSetUp::Planned) {
      g.nFetchNext = 1;
      return -1;
    }
    g.bMotionDone = 0;
  }
  g.PrevPos = g.CurPos;
  for (int k = 0; k < n; ++k) {
    // The sequencer would start an arrived axis's ramp up again, as its phase is set-up.
    if (g.nAxisResult[k] == kAxisArrived) continue;
    const PhaseRun run{g.AxisProfile[k], g.nAxisPhase[k], g.nAxisStage[k], g.AxisPiece[k]};
    do g.nAxisResult[k] = NextPhase(run);
    while (g.nAxisResult[k] == kAnswerAgain);
    const Stage st = g.nAxisStage[k];
    // Steps count from the start of their stage, so this is taken before AxisStep moves the axis.
    if (st == Stage::RampUpBegin || st == Stage::CruiseBegin || st == Stage::RampDownBegin)
      g.StageStart.dfAxis[k] = g.NomPos.dfAxis[k];
    const std::int32_t a = g.nAxisResult[k];
    if (a == kAnswerRampUp || a == kAnswerCruise || a == kAnswerRampDown) {
      const double d = AxisStep(g, k, a) * g.AxisProfile[k].dfDir[k];
      g.NomPos.dfAxis[k] = g.CurPos.dfAxis[k] = g.StageStart.dfAxis[k] + d;
      Hooks().axisToCoordHook(g, g.CurPos.dfAxis, g.CurPos.dfCoord);
    } else if (a == kAnswerArrived) {
      // Landing on the target itself drops rounding left by the steps. The previous position
      // follows, so this axis measures a speed of 0.
      const double end = g.AxisProfile[k].ThisCommand.dfTarget[k];
      g.NomPos.dfAxis[k] = g.NomPos.dfCoord[k] = end;
      g.CurPos.dfAxis[k] = end;
      g.CurPos.dfCoord[k] = end;
      g.PrevPos.dfAxis[k] = g.CurPos.dfAxis[k];
      g.PrevPos.dfCoord[k] = g.CurPos.dfCoord[k];
      g.PrevPos.dfPulse[k] = g.CurPos.dfPulse[k];
      g.nAxisResult[k] = kAxisArrived;
    }
  }
  bool arrived = true;
  for (int k = 0; k < n; ++k) arrived = arrived && g.nAxisResult[k] == kAxisArrived;
  if (arrived) {
    g.nFetchNext = 1;
    for (int k = 0; k < n; ++k) g.AxisProfile[k].LastCommand = g.AxisProfile[k].ThisCommand;
    g.bMotionDone = kRaised;
    Hooks().plannerEventHook(3);
  }
  MeasurePtPCycleSpeeds(g);
  // Axis 0's answer alone; nFetchNext tells that the whole move has ended.
  return g.nAxisResult[0];
}

}  // namespace pelmor::planner
