/*
 * Runs a straight move in program coordinates, one control cycle per call. The first cycle fixes
 * the start, turns the target into a direction and a length, and plans one speed profile over that
 * length. Each stage step then yields a distance that is scaled by dfDir into offsets for the
 * axes, while blends supply positions of their own. Axis positions are mapped from the program
 * coordinates after each move, and the measured speed and path progress are updated last because
 * they compare the current position with the previous one.
 */
#include "line.h"

#include <cmath>

#include "blend.h"
#include "curve_move.h"

namespace pelmor::planner {
namespace {
constexpr double kStill = 1e-5;

int PathAxes(const PLANNER_GROUP& g) { return g.Geo.nAxes < 3 ? g.Geo.nAxes : 3; }

void MoveAlong(PLANNER_GROUP& g, double s) {
  double offset[kAxes]{};
  for (int i = 0; i < g.Geo.nAxes; ++i) offset[i] = s * g.Path.dfDir[i];
  ApplyDisplacement(g, offset, 2);
  Hooks().coordToAxisHook(g, g.CurPos.dfCoord, g.CurPos.dfAxis);
  MeasureLineSpeed(g);
}

std::int32_t Arrive(PLANNER_GROUP& g) {
  g.nFetchNext = 1;
  g.Path.LastCommand = g.Path.ThisCommand;
  // The exact targets replace the position the stages summed up to, so no rounding carries over
  // into the next move, which starts from NomPos.
  for (int i = 0; i < g.Geo.nAxes; ++i) g.NomPos.dfCoord[i] = g.Path.ThisCommand.dfTarget[i];
  Hooks().coordToAxisHook(g, g.NomPos.dfCoord, g.NomPos.dfAxis);
  for (int i = 0; i < g.Geo.nAxes; ++i) g.CurPos.dfCoord[i] = g.NomPos.dfCoord[i];
  Hooks().coordToAxisHook(g, g.CurPos.dfCoord, g.CurPos.dfAxis);
  g.PrevPos = g.CurPos;  // pulse coordinates still those of the last cycle
  g.bMotionDone = kRaised;
  Hooks().plannerEventHook(3);
  MeasureLineSpeed(g);
  return -1;
}
}  // namespace

LineSetUp SetUpLine(PLANNER_GROUP& g, const QUEUED_COMMAND& command) {
  PATH_PROFILE& p = g.Path;
  // A fast start or a start out of a blend ramps up over the deceleration time instead of the
  // acceleration time.
  const bool fastStart = p.bStartMode == kStartFast || g.nProfileStage == Stage::BlendBegin;
  p.dfRampUpTime = fastStart ? g.dfDecTime : g.dfAccTime;
  p.dfRampDownTime = g.dfDecTime;
  p.LastCommand = p.ThisCommand;
  p.ThisCommand = command;
  QUEUED_COMMAND& c = p.ThisCommand;
  if (c.dfSpeed == 0.0) return LineSetUp::NoSpeed;
  const int n = g.Geo.nAxes;
  if (g.nSubCode == QMX_TARGET_RELATIVE)
    for (int i = 0; i < n; ++i) c.dfTarget[i] = g.MoveStart.dfCoord[i] + c.dfTarget[i];
  if (c.dfSpeed > g.Geo.dfMaxFeed) c.dfSpeed = g.Geo.dfMaxFeed;
  double d[kAxes]{};
  bool moves = false;
  for (int i = 0; i < n; ++i) {
    d[i] = c.dfTarget[i] - g.MoveStart.dfCoord[i];
    if (!(d[i] > -kStill && d[i] < kStill)) moves = true;
  }
  if (!moves) return LineSetUp::NothingMoves;
  double l2 = 0.0;
  // Only the first three axes make up the path length; the others follow in proportion. Deltas 3,
  // 4, 0 and 10 give length 5 and directions 0.6, 0.8, 0 and 2, so the fourth axis advances 2 per
  // unit of path.
  for (int i = 0; i < PathAxes(g); ++i) l2 += d[i] * d[i];
  const double length = std::sqrt(l2);
  double longest = 0.0;
  for (int i = 3; i < n; ++i) {
    const double t = std::fabs(d[i]) / g.Geo.dfMaxSpeed[i] * 1000.0;
    if (t > longest) {
      longest = t;
      g.nDominantAxis = i;
    }
  }
  double speed = c.dfSpeed;
  if (length >= kStill) {
    g.nXyzMove = 1;
    p.dfDistance = length;
    for (int i = 0; i < n; ++i) p.dfDir[i] = d[i] / length;
  } else {
    g.nXyzMove = 0;
    // With the first three axes still, some later axis moves by at least kStill, so the lead
    // distance divided by below is not zero.
    const int lead = g.nDominantAxis;
    p.dfDistance = std::fabs(d[lead]);
    for (int i = 0; i < 3; ++i) p.dfDir[i] = 0.0;
    for (int i = 3; i < n; ++i) p.dfDir[i] = d[i] / p.dfDistance;
    double e2 = 0.0;
    for (int i = 3; i < n; ++i) e2 += d[i] * d[i];
    const double e = std::sqrt(e2);
    // The commanded speed applies to the combined travel of these axes, and the profile gets the
    // lead axis's share. Deltas 3 and 4 at speed 10 combine to 5, so a lead axis with delta 4 runs
    // at 8.
    speed = e > 0.0 ? std::fabs(d[lead]) * c.dfSpeed / e : g.Geo.dfMaxSpeed[lead];
  }
  PlanProfile(p, p.dfDistance, speed, g.Geo.dfPeriod);
  return LineSetUp::Planned;
}

void MeasureLineSpeed(PLANNER_GROUP& g) {
  const double ts = g.Geo.dfPeriod * 0.001;
  double m[kAxes]{};
  double sum = 0.0;
  for (int i = 0; i < g.Geo.nAxes; ++i) {
    m[i] = g.CurPos.dfCoord[i] - g.PrevPos.dfCoord[i];
    g.dfAxisSpeed[i] = m[i] / ts;
    sum += m[i] * m[i];
  }
  // The step must be in the profile's own unit: distance along the line, or the lead axis's travel
  // when the first three axes stand still.
  const double step = g.nXyzMove == 1 ? std::sqrt(sum) : std::fabs(m[g.nDominantAxis]);
  g.Path.dfStartSpeed = step / ts;
  g.dfPathDone += step;
}

std::int32_t PlanLineCycle(PLANNER_GROUP& g, QUEUED_COMMAND command) {
  PATH_PROFILE& p = g.Path;
  if (g.nPathPhase == PathPhase::SetUp) {
    g.MoveStart = g.NomPos;
    g.StageStart = g.NomPos;
    g.dfPathDone = 0.0;
    if (p.bNewCommand == 1) StartNewCommand(g, g.dfFeedOverrideUse);
    // Reread after StartNewCommand, so the set-up and the phase hook work on the executing command
    // and not on the argument passed in.
    command = g.ExecCommand;
    if (SetUpLine(g, command) != LineSetUp::Planned) {
      ClearEndPoint(g);  // a line without speed stays where it is; no correction jumps to its target
      g.nFetchNext = 1;
      return -1;
    }
    g.bMotionDone = 0;
  }
  std::int32_t answer = kAnswerAgain;
  while (answer == kAnswerAgain) answer = Hooks().linePhaseHook(g, command);
  StartStageFromNominal(g);
  const STAGE_PIECE& s = g.StagePiece;
  double t = 0.0;
  switch (answer) {
    case kAnswerRampUp:
      MoveAlong(g, RampUpStep(g.Clock, g.nProfileStage, s.dfSpeed, s.dfLength, s.dfRampUpTime, s.nRampUpType,
                              g.Geo.dfPeriod, t, p.dfStageFraction));
      break;
    case kAnswerCruise:
      MoveAlong(g, CruiseStep(g.Clock, g.nProfileStage, s.dfLength, s.dfCruiseTime, g.Geo.dfPeriod, t,
                              p.dfStageFraction));
      break;
    case kAnswerRampDown:
      MoveAlong(g, RampDownStep(g.Clock, g.nProfileStage, s.dfSpeed, s.dfLength, s.dfRampDownTime,
                                s.nRampDownType, g.Geo.dfPeriod, t, p.dfStageFraction));
      break;
    case kAnswerLineBlend:
    case kAnswerArcBlend: {
      double at[kAxes]{};
      if (answer == kAnswerLineBlend) BlendLineToLine(g, at);
      else BlendWithArc(g, at);
      double offset[kAxes]{};
      // Blends give absolute coordinates, so the stage start is subtracted to get the offset
      // ApplyDisplacement takes. They return without touching dfStageElapsed, which only the ramp
      // and cruise stages set.
      for (int i = 0; i < g.Geo.nAxes; ++i) offset[i] = at[i] - g.StageStart.dfCoord[i];
      ApplyDisplacement(g, offset, 2);
      Hooks().coordToAxisHook(g, g.CurPos.dfCoord, g.CurPos.dfAxis);
      MeasureLineSpeed(g);
      return answer;
    }
    case kAnswerArrived:
      return Arrive(g);
    default:
      MeasureLineSpeed(g);
      return answer;
  }
  p.dfStageElapsed = t;
  return answer;
}

}  // namespace pelmor::planner
