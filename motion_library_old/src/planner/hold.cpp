// Hold: the running move ramps down to rest along its own path and stays the
// executing command, so that a continue can finish it; a hold that coincides
// with the move's own last ramp down completes the move.
#include "arc.h"
#include "control_steps.h"
#include "line.h"
#include "point_to_point.h"

namespace pelmor::planner {
namespace {

constexpr std::uint8_t Byte(RunState s) { return static_cast<std::uint8_t>(s); }

void BecomeHeld(PLANNER_GROUP& g) {
  g.bRunState = Byte(RunState::Held);
  g.bMotionDone = kRaised;
}

// The ramp down the hold runs, set up once per hold from the stage the move
// ran in its last step. D is the family's deceleration time.
void SetUpPathRampDown(PLANNER_GROUP& g, double D) {
  PATH_PROFILE& p = g.Path;
  STAGE_PIECE& s = g.StagePiece;
  g.nSegmentStart = 0;
  g.nHoldEndsMove = 0;
  s.nRampDownType = p.nRampDownType;
  s.dfSpeed = 0.0;
  switch (g.nPlannerResult) {
    case kAnswerRampUp:
      g.nProfileStage = Stage::RampDownBegin;
      s.dfRampDownTime = p.dfRampDownTime;
      s.dfLength = p.dfStartSpeed * s.dfRampDownTime * 0.0005;
      break;
    case kAnswerCruise:
      // D may have changed since the move was planned (an abort with its own
      // deceleration time): mid-cruise the ramp runs from the cruise speed
      // over D, never longer than the planned final ramp, which alone is sure
      // to fit before the end; at the cruise's end it is that ramp itself.
      if (g.nProfileStage == Stage::CruiseDone) {
        g.nHoldEndsMove = 1;
        s.dfRampDownTime = p.dfRampDownTime;
        s.dfLength = p.dfRampDownLength;
      } else {
        s.dfRampDownTime = D < p.dfRampDownTime ? D : p.dfRampDownTime;
        s.dfLength = p.dfCruiseSpeed * s.dfRampDownTime * 0.0005;
      }
      g.nProfileStage = Stage::RampDownBegin;
      break;
    case kAnswerRampDown:
      if (g.nPathPhase == PathPhase::FirstRampDown) {
        // From the present speed to rest over the whole deceleration time:
        // what is left of the first ramp would break the promised deceleration.
        g.nProfileStage = Stage::RampDownBegin;
        s.dfRampDownTime = D;
        s.dfLength = p.dfStartSpeed * D * 0.0005;
      } else {
        g.nHoldEndsMove = 1;  // the move's own final ramp down goes on to its end, as planned
        s.dfRampDownTime = p.dfRampDownTime;
        s.dfLength = p.dfRampDownLength;
      }
      break;
    default:
      break;
  }
  g.nPlannerResult = kAnswerRampDown;
  if (g.nProfileStage == Stage::RampDownBegin) g.StageStart = g.NomPos;
}

enum class PathFamily { Line, Arc };

// One hold step of a line or an arc: the ramp down from where the group stood
// when the hold began, along the move's own path.
void HoldPath(PLANNER_GROUP& g, PathFamily family) {
  if (g.nProfileStage == Stage::BlendDone) g.nPlannerResult = kAnswerCruise;
  if (g.nSegmentStart == 1) {
    SetUpPathRampDown(g, g.dfDecTime);
    if (family == PathFamily::Arc && g.nProfileStage == Stage::RampDownBegin) {
      // An arc's stage starts are angles from the move's start.
      g.dfAngleDone = g.Arc.dfAngle;
      g.StageStart = g.MoveStart;
    }
  }
  const STAGE_PIECE& s = g.StagePiece;
  double t = 0.0;
  const double along = RampDownStep(g.Clock, g.nProfileStage, s.dfSpeed, s.dfLength, s.dfRampDownTime,
                                    s.nRampDownType, g.Geo.dfPeriod, t, g.Path.dfStageFraction);
  g.Path.dfStageElapsed = t;
  double offset[kAxes]{};
  if (family == PathFamily::Arc) {
    ArcPointAt(g, along / g.Arc.dfRadius, offset);
  } else {
    for (int i = 0; i < g.Geo.nAxes; ++i) offset[i] = along * g.Path.dfDir[i];
  }
  ApplyDisplacement(g, offset, 2);
  Hooks().coordToAxisHook(g, g.CurPos.dfCoord, g.CurPos.dfAxis);
  if (g.nProfileStage != Stage::RampDownDone) return;
  BecomeHeld(g);
  if (g.nHoldEndsMove == 1) {
    g.nHoldEndsMove = 0;
    g.nFetchNext = 1;
    g.Path.LastCommand = g.Path.ThisCommand;
    for (int i = 0; i < g.Geo.nAxes; ++i) g.CurPos.dfCoord[i] = g.Path.ThisCommand.dfTarget[i];
    Hooks().coordToAxisHook(g, g.CurPos.dfCoord, g.CurPos.dfAxis);
    Hooks().plannerEventHook(3);
  }
  g.PrevPos = g.CurPos;  // pulse coordinates still those of the last cycle
  Hooks().coordToAxisHook(g, g.NomPos.dfCoord, g.NomPos.dfAxis);
}

void SetUpAxisRampDown(PLANNER_GROUP& g, int k) {
  PATH_PROFILE& p = g.AxisProfile[k];
  STAGE_PIECE& s = g.AxisPiece[k];
  if (g.nAxisResult[k] == kAxisArrived) {
    ++g.nHoldAtEnd;
    return;
  }
  s.nRampDownType = p.nRampDownType;
  s.dfSpeed = 0.0;
  const double D = g.dfPtPDecTime[k];
  switch (g.nAxisResult[k]) {
    case kAnswerRampUp:
      g.nAxisStage[k] = Stage::RampDownBegin;
      s.dfRampDownTime = p.dfRampDownTime;
      s.dfLength = p.dfStartSpeed * s.dfRampDownTime * 0.0005;
      break;
    case kAnswerCruise:
      if (g.nAxisStage[k] == Stage::CruiseDone) ++g.nHoldAtEnd;
      g.nAxisStage[k] = Stage::RampDownBegin;
      s.dfRampDownTime = D;
      s.dfLength = p.dfRampDownLength;
      break;
    case kAnswerRampDown:
      if (g.nAxisPhase[k] == PathPhase::FirstRampDown) {
        g.nAxisStage[k] = Stage::RampDownBegin;
        s.dfRampDownTime = D;
        s.dfLength = p.dfStartSpeed * D * 0.0005;
      } else {
        ++g.nHoldAtEnd;
        s.dfRampDownTime = D;
        s.dfLength = p.dfRampDownLength;
      }
      break;
    default:
      break;
  }
  g.nAxisResult[k] = kAnswerRampDown;
  if (g.nAxisStage[k] == Stage::RampDownBegin) g.StageStart.dfAxis[k] = g.NomPos.dfAxis[k];
}

void HoldPtP(PLANNER_GROUP& g) {
  const int n = g.Geo.nAxes;
  if (g.nSegmentStart == 1) {
    g.nSegmentStart = 0;
    g.nHoldAtEnd = 0;
    for (int k = 0; k < n; ++k) SetUpAxisRampDown(g, k);
  }
  g.PrevPos = g.CurPos;
  for (int k = 0; k < n; ++k) {
    if (g.nAxisResult[k] == kAxisArrived) continue;
    const STAGE_PIECE& s = g.AxisPiece[k];
    PATH_PROFILE& p = g.AxisProfile[k];
    double t = 0.0;
    const double d = RampDownStep(g.AxisClock[k], g.nAxisStage[k], s.dfSpeed, s.dfLength, s.dfRampDownTime,
                                  s.nRampDownType, g.Geo.dfPeriod, t, p.dfStageFraction);
    p.dfStageElapsed = t;
    g.NomPos.dfAxis[k] = g.CurPos.dfAxis[k] = g.StageStart.dfAxis[k] + d * p.dfDir[k];
    Hooks().axisToCoordHook(g, g.CurPos.dfAxis, g.CurPos.dfCoord);
    if (g.nAxisStage[k] == Stage::RampDownDone) {
      g.nAxisResult[k] = kAxisArrived;
      g.PrevPos.dfAxis[k] = g.CurPos.dfAxis[k];
    }
  }
  for (int k = 0; k < n; ++k)
    if (g.nAxisResult[k] != kAxisArrived) return;
  BecomeHeld(g);
  if (g.nHoldAtEnd == n) {
    for (int k = 0; k < n; ++k) {
      g.AxisProfile[k].LastCommand = g.AxisProfile[k].ThisCommand;
      g.CurPos.dfAxis[k] = g.AxisProfile[k].ThisCommand.dfTarget[k];
    }
    Hooks().axisToCoordHook(g, g.CurPos.dfAxis, g.CurPos.dfCoord);
    g.nFetchNext = 1;
  }
  Hooks().axisToCoordHook(g, g.NomPos.dfAxis, g.NomPos.dfCoord);
  Hooks().plannerEventHook(3);
}

// The move has not run a step since its fetch or continue: nothing to ramp down.
bool NotUnderWay(const PLANNER_GROUP& g, std::uint16_t code) {
  if (g.nFetchNext == 1) return true;  // between commands: the last move has arrived
  if (code == QMX_CMD_PTP) {
    for (int k = 0; k < g.Geo.nAxes; ++k)
      if (g.nAxisPhase[k] != PathPhase::SetUp) return false;
    return true;
  }
  return g.nPathPhase == PathPhase::SetUp;
}

}  // namespace

HoldStep PlanHold(PLANNER_GROUP& g, std::uint16_t code) {
  const bool moves = code == QMX_CMD_PTP || code == QMX_CMD_LINE || code == QMX_CMD_ARC || code == QMX_CMD_JOG ||
                     code == QMX_CMD_HELIX;
  // A hold of a command without motion, between commands, or before the
  // continued move took a step, is complete at once: a finished profile is
  // never run again.
  if (!moves || NotUnderWay(g, code)) {
    BecomeHeld(g);
    return HoldStep::HeldAtOnce;
  }
  switch (code) {
    case QMX_CMD_PTP:
      HoldPtP(g);
      MeasurePtPCycleSpeeds(g);
      return HoldStep::Stepped;
    case QMX_CMD_LINE:
      HoldPath(g, PathFamily::Line);
      MeasureLineSpeed(g);
      return HoldStep::Stepped;
    case QMX_CMD_ARC:
      HoldPath(g, PathFamily::Arc);
      MeasureCycleSpeed(g);
      return HoldStep::Stepped;
    default:
      return HoldStep::NotHeldHere;
  }
}

}  // namespace pelmor::planner
