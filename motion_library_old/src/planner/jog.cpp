/*
 * Runs one coordinated move in axis coordinates, one control cycle per call. The first cycle takes
 * the nominal position as the start and builds a single speed profile for the slowest axis. From
 * then on the phase hook names the stage to step, and its distance along the profile becomes an
 * offset for each axis through dfDir. Program coordinates are derived from the axis positions
 * afterwards. A cycle that steps or arrives ends with a speed measurement, which a hold uses as
 * the speed to ramp down from.
 */
#include "jog.h"

#include <cmath>

#include "blend.h"
#include "curve_move.h"

namespace pelmor::planner {

void MeasureJogCycleSpeed(PLANNER_GROUP& g) {
  const double ts = g.Geo.dfPeriod * 0.001;
  double lead = 0.0;
  for (int k = 0; k < g.Geo.nAxes; ++k) {
    const double d = g.CurPos.dfAxis[k] - g.PrevPos.dfAxis[k];
    g.dfAxisSpeed[k] = d / ts;
    if (k == g.nDominantAxis) lead = d;
  }
  // Progress keeps the sign of the lead axis's travel, while the start speed below is a magnitude.
  g.dfPathDone += lead;
  g.Path.dfStartSpeed = std::fabs(lead / ts);
}

namespace {

void MoveTo(PLANNER_GROUP& g, const double* offset) {
  ApplyDisplacement(g, offset, 1);
  Hooks().axisToCoordHook(g, g.CurPos.dfAxis, g.CurPos.dfCoord);
}

std::int32_t Arrive(PLANNER_GROUP& g) {
  PATH_PROFILE& p = g.Path;
  p.LastCommand = p.ThisCommand;
  for (int k = 0; k < g.Geo.nAxes; ++k) g.NomPos.dfAxis[k] = p.ThisCommand.dfTarget[k];
  Hooks().axisToCoordHook(g, g.NomPos.dfAxis, g.NomPos.dfCoord);
  for (int k = 0; k < g.Geo.nAxes; ++k) g.CurPos.dfAxis[k] = g.NomPos.dfAxis[k];
  Hooks().axisToCoordHook(g, g.CurPos.dfAxis, g.CurPos.dfCoord);
  g.PrevPos = g.CurPos;  // pulse coordinates still those of the last cycle
  g.bMotionDone = kRaised;
  g.nFetchNext = 1;
  Hooks().plannerEventHook(3);
  // PrevPos already equals CurPos here, so this reports zero speed and adds nothing to dfPathDone.
  MeasureJogCycleSpeed(g);
  return -1;
}
}  // namespace

JogSetUp SetUpJogProfile(PLANNER_GROUP& g, const QUEUED_COMMAND& command) {
  PATH_PROFILE& p = g.Path;
  p.LastCommand = p.ThisCommand;
  p.ThisCommand = command;
  QUEUED_COMMAND& c = p.ThisCommand;
  if (c.dfSpeed == 0.0) return JogSetUp::NoSpeed;
  const int n = g.Geo.nAxes;
  if (g.nSubCode == QMX_TARGET_RELATIVE)
    for (int k = 0; k < n; ++k) c.dfTarget[k] = g.MoveStart.dfAxis[k] + command.dfTarget[k];
  if (c.dfSpeed >= 100.0) c.dfSpeed = 100.0;
  const double r = c.dfSpeed * 0.01;
  double d[kAxes]{}, longest = 0.0;
  bool moves = false;
  for (int k = 0; k < n; ++k) {
    d[k] = c.dfTarget[k] - g.MoveStart.dfAxis[k];
    moves = moves || d[k] != 0.0;
    // Time in ms at the axis's share of its maximum speed. At dfSpeed 50, distances 30 and 40 with
    // maxima 100 and 200 need 600 and 400 ms, so the first axis leads and dfDir becomes 1 and
    // 1.33.
    const double t = std::fabs(d[k]) / (r * g.Geo.dfMaxSpeed[k]) * 1000.0;
    if (t > longest) {
      longest = t;
      g.nDominantAxis = k;
    }
  }
  if (!moves) return JogSetUp::NothingMoves;
  const int lead = g.nDominantAxis;
  const double a = std::fabs(d[lead]);
  for (int k = 0; k < n; ++k) p.dfDir[k] = d[k] / a;
  p.dfDistance = d[lead];
  const bool fastStart = p.bStartMode == kStartFast || g.nProfileStage == Stage::BlendBegin;
  p.dfRampUpTime = fastStart ? g.dfPtPDecTime[lead] : g.dfPtPAccTime[lead];
  p.dfRampDownTime = g.dfPtPDecTime[lead];
  PlanProfile(p, a, r * g.Geo.dfMaxSpeed[lead], g.Geo.dfPeriod);
  return p.dfCruiseSpeed < 0.0 ? JogSetUp::NegativeCruise : JogSetUp::Planned;
}

std::int32_t PlanJogCycle(PLANNER_GROUP& g, QUEUED_COMMAND command) {
  PATH_PROFILE& p = g.Path;
  if (g.nPathPhase == PathPhase::SetUp) {
    g.MoveStart = g.NomPos;
    g.dfPathDone = 0.0;
    if (p.bNewCommand == 1) StartNewCommand(g, g.dfPtPOverrideUse);
    command = g.ExecCommand;
    if (SetUpJogProfile(g, command) != JogSetUp::Planned) {
      ClearEndPoint(g);  // nothing ran: no correction onto its targets
      g.nFetchNext = 1;
      return -1;
    }
    g.bMotionDone = 0;
  }
  std::int32_t answer = kAnswerAgain;
  while (answer == kAnswerAgain) answer = Hooks().jogPhaseHook(g, command);
  StartStageFromNominal(g);
  if (answer == kAnswerArrived) return Arrive(g);
  double offset[kAxes]{};
  if (answer == kAnswerJogJunction) {
    // The junction yields absolute axis positions, but MoveTo takes offsets from the stage start.
    double positions[kAxes]{};
    JogJunctionStep(g, positions);
    for (int k = 0; k < g.Geo.nAxes; ++k) offset[k] = positions[k] - g.StageStart.dfAxis[k];
    MoveTo(g, offset);
  } else {
    bool moved = false;
    const double s = PathStageStep(g, answer, moved);
    if (moved) {
      for (int k = 0; k < g.Geo.nAxes; ++k) offset[k] = s * p.dfDir[k];
      MoveTo(g, offset);
    }
  }
  MeasureJogCycleSpeed(g);
  return answer;
}

}  // namespace pelmor::planner
