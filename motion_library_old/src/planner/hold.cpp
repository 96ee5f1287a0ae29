// Hold: the running move ramps down to rest along its own path and stays the
// executing command, so that a continue can finish it; a hold that coincides
// with the move's own last ramp down completes the move.
#include <cmath>

#include "arc.h"
#include "control_steps.h"
#include "curve_move.h"
#include "helix.h"
#include "jog.h"
#include "line.h"
#include "path_family.h"
#include "point_to_point.h"

namespace pelmor::planner {
namespace {

constexpr std::uint8_t Byte(RunState s) { return static_cast<std::uint8_t>(s); }

void BecomeHeld(PLANNER_GROUP& g) {
  g.bRunState = Byte(RunState::Held);
  g.bMotionDone = kRaised;
}

// A ramp the hold starts now, from `speed` to rest over `time` ms.
void LoadRamp(STAGE_PIECE& s, double speed, double time) {
  s.dfRampDownTime = time;
  s.dfLength = speed * time * 0.0005;
}

// A new ramp that would reach the move's end (`r` away), or pass it (a move
// that started much faster than it cruises), ends on it instead, from the
// present speed over whole, even cycles: the hold then completes the move.
// True when it does.
bool EndsOnTheEnd(STAGE_PIECE& s, double speed, double r, double tolerance, double period) {
  if (r - s.dfLength > tolerance) return false;
  s.dfLength = r;
  s.dfRampDownTime = StoppingTime(r, speed, period);
  return true;
}

// The ramp down the hold runs, set up once per hold from the stage the move
// ran in its last step.
void SetUpPathRampDown(PLANNER_GROUP& g, PathFamily family) {
  PATH_PROFILE& p = g.Path;
  STAGE_PIECE& s = g.StagePiece;
  const double D = PathDecTime(g, family);
  g.nSegmentStart = 0;
  g.nHoldEndsMove = 0;
  s.nRampDownType = p.nRampDownType;
  s.dfSpeed = 0.0;
  double from = p.dfStartSpeed;  // the speed a new ramp starts from
  switch (g.nPlannerResult) {
    case kAnswerRampUp:
      g.nProfileStage = Stage::RampDownBegin;
      LoadRamp(s, from, p.dfRampDownTime);
      break;
    case kAnswerCruise:
      // D may have changed since the move was planned (an abort with its own
      // deceleration time): mid-cruise the ramp runs from the cruise speed
      // over D, as asked; one that would not stop before the end is replaced
      // below by the ramp that ends on it. At the cruise's end it is the
      // planned final ramp itself.
      if (g.nProfileStage == Stage::CruiseDone) {
        g.nHoldEndsMove = 1;
        s.dfRampDownTime = p.dfRampDownTime;
        s.dfLength = p.dfRampDownLength;
      } else {
        from = p.dfCruiseSpeed;
        LoadRamp(s, from, D);
      }
      g.nProfileStage = Stage::RampDownBegin;
      break;
    case kAnswerRampDown:
      if (g.nPathPhase == PathPhase::FirstRampDown) {
        // From the present speed to rest over the whole deceleration time:
        // what is left of the first ramp would break the promised deceleration.
        g.nProfileStage = Stage::RampDownBegin;
        LoadRamp(s, from, D);
      } else {
        g.nHoldEndsMove = 1;  // the move's own final ramp down goes on to its end, as planned
        s.dfRampDownTime = p.dfRampDownTime;
        s.dfLength = p.dfRampDownLength;
      }
      break;
    default:  // nothing under way to ramp down: at rest where it stands
      g.nProfileStage = Stage::RampDownBegin;
      LoadRamp(s, 0.0, 0.0);
      break;
  }
  g.nPlannerResult = kAnswerRampDown;
  if (g.nProfileStage != Stage::RampDownBegin) return;
  if (g.nHoldEndsMove == 0 &&
      EndsOnTheEnd(s, from, PathRemaining(g, family), PathEndTolerance(g, family), g.Geo.dfPeriod))
    g.nHoldEndsMove = 1;
  // The ramp starts where the group stands; arcs and helices count their
  // stages as angles from the move's start.
  switch (family) {
    case PathFamily::Arc:
      g.dfAngleDone = g.Arc.dfAngle;
      g.StageStart = g.MoveStart;
      break;
    case PathFamily::Helix:
      g.dfAngleDone = g.Helix.dfAngle;
      g.StageStart = g.MoveStart;
      break;
    default:
      g.StageStart = g.NomPos;
      break;
  }
}

// The group `along` the move's path from the ramp's start. Jogs move in axis
// coordinates, the others in program coordinates.
void MoveAlongPath(PLANNER_GROUP& g, PathFamily family, double along) {
  double offset[kAxes]{};
  switch (family) {
    case PathFamily::Arc:
      ArcPointAt(g, along / g.Arc.dfRadius, offset);
      break;
    case PathFamily::Helix:
      HelixPointAt(g, along / g.Helix.dfRadius, offset);
      break;
    default:
      for (int i = 0; i < g.Geo.nAxes; ++i) offset[i] = along * g.Path.dfDir[i];
      break;
  }
  if (family == PathFamily::Jog) {
    ApplyDisplacement(g, offset, 1);
    Hooks().axisToCoordHook(g, g.CurPos.dfAxis, g.CurPos.dfCoord);
  } else {
    ApplyDisplacement(g, offset, 2);
    Hooks().coordToAxisHook(g, g.CurPos.dfCoord, g.CurPos.dfAxis);
  }
}

// Positions of the family's own coordinates mapped into the other ones.
void MapPosition(PLANNER_GROUP& g, PathFamily family, POSITION_SET& pos) {
  if (family == PathFamily::Jog) Hooks().axisToCoordHook(g, pos.dfAxis, pos.dfCoord);
  else Hooks().coordToAxisHook(g, pos.dfCoord, pos.dfAxis);
}

// One hold step of a path move: the ramp down from where the group stood
// when the hold began, along the move's own path.
void HoldPath(PLANNER_GROUP& g, PathFamily family) {
  if (g.nProfileStage == Stage::BlendDone) g.nPlannerResult = kAnswerCruise;  // a blend has just ended
  if (g.nSegmentStart == 1) SetUpPathRampDown(g, family);
  const STAGE_PIECE& s = g.StagePiece;
  double t = 0.0;
  const double along = RampDownStep(g.Clock, g.nProfileStage, s.dfSpeed, s.dfLength, s.dfRampDownTime,
                                    s.nRampDownType, g.Geo.dfPeriod, t, g.Path.dfStageFraction);
  g.Path.dfStageElapsed = t;
  MoveAlongPath(g, family, along);
  if (g.nProfileStage != Stage::RampDownDone) return;
  BecomeHeld(g);
  if (g.nHoldEndsMove == 1) {
    // The move is complete: on its targets exactly, the next command comes on continue.
    g.nHoldEndsMove = 0;
    g.nFetchNext = 1;
    g.Path.LastCommand = g.Path.ThisCommand;
    double* own = family == PathFamily::Jog ? g.CurPos.dfAxis : g.CurPos.dfCoord;
    for (int i = 0; i < g.Geo.nAxes; ++i) own[i] = g.Path.ThisCommand.dfTarget[i];
    MapPosition(g, family, g.CurPos);
    g.NomPos = g.CurPos;
    Hooks().plannerEventHook(3);
  }
  g.PrevPos = g.CurPos;  // pulse coordinates still those of the last cycle
  MapPosition(g, family, g.NomPos);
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
  bool endsMove = false;
  switch (g.nAxisResult[k]) {
    case kAnswerRampUp:
      g.nAxisStage[k] = Stage::RampDownBegin;
      LoadRamp(s, p.dfStartSpeed, p.dfRampDownTime);
      break;
    case kAnswerCruise:
      endsMove = g.nAxisStage[k] == Stage::CruiseDone;
      g.nAxisStage[k] = Stage::RampDownBegin;
      s.dfRampDownTime = D;
      s.dfLength = p.dfRampDownLength;
      break;
    case kAnswerRampDown:
      if (g.nAxisPhase[k] == PathPhase::FirstRampDown) {
        g.nAxisStage[k] = Stage::RampDownBegin;
        LoadRamp(s, p.dfStartSpeed, D);
      } else {
        endsMove = true;
        s.dfRampDownTime = D;
        s.dfLength = p.dfRampDownLength;
      }
      break;
    default:
      break;
  }
  g.nAxisResult[k] = kAnswerRampDown;
  if (g.nAxisStage[k] == Stage::RampDownBegin) {
    const double r = std::fabs(p.ThisCommand.dfTarget[k] - g.NomPos.dfAxis[k]);
    const double scale = std::fabs(g.Geo.dfScale[k]);
    if (!endsMove) endsMove = EndsOnTheEnd(s, p.dfStartSpeed, r, scale > 0.0 ? 1.0 / scale : 0.0, g.Geo.dfPeriod);
    g.StageStart.dfAxis[k] = g.NomPos.dfAxis[k];
  }
  if (endsMove) ++g.nHoldAtEnd;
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

// The family's speed measurement after a hold step.
void MeasureAfterHold(PLANNER_GROUP& g, PathFamily family) {
  switch (family) {
    case PathFamily::Line: MeasureLineSpeed(g); break;
    case PathFamily::Arc: MeasureCycleSpeed(g); break;
    case PathFamily::Helix: MeasureHelixSpeed(g); break;
    case PathFamily::Jog: MeasureJogCycleSpeed(g); break;
  }
}

}  // namespace

HoldStep PlanHold(PLANNER_GROUP& g, std::uint16_t code) {
  PathFamily family = PathFamily::Line;
  const bool path = PathFamilyOf(code, family);
  // A hold of a command without motion, between commands, or before the
  // continued move took a step, is complete at once: a finished profile is
  // never run again.
  if ((!path && code != QMX_CMD_PTP) || NotUnderWay(g, code)) {
    BecomeHeld(g);
    return HoldStep::HeldAtOnce;
  }
  if (path) {
    HoldPath(g, family);
    MeasureAfterHold(g, family);
  } else {
    HoldPtP(g);
    MeasurePtPCycleSpeeds(g);
  }
  return HoldStep::Stepped;
}

}  // namespace pelmor::planner
