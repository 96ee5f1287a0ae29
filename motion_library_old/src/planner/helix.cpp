#include "helix.h"

#include <cmath>

#include "curve_move.h"
#include "vectors.h"

namespace pelmor::planner {
namespace {
constexpr double kTwoPi = 6.283185307179586;
constexpr double kPerTurn = 0.15915494309189535;  // 1 / (2 pi)

// The linear axis of a plane code, or -1 for a code that names no plane.
int LinearAxisOf(std::uint16_t plane) {
  switch (plane) {
    case QMX_PLANE_XY: return 2;
    case QMX_PLANE_ZX: return 1;
    case QMX_PLANE_YZ: return 0;
    default: return -1;
  }
}
}  // namespace

std::int32_t SetUpHelix(PLANNER_GROUP& g, const QUEUED_COMMAND& command) {
  PATH_PROFILE& p = g.Path;
  HELIX_GEOMETRY& h = g.Helix;
  p.dfRampUpTime = p.bStartMode == kStartFast ? g.dfDecTime : g.dfAccTime;
  p.dfRampDownTime = g.dfDecTime;
  p.LastCommand = p.ThisCommand;
  p.ThisCommand = command;
  QUEUED_COMMAND& c = p.ThisCommand;
  if (c.dfSpeed == 0.0) return 1;
  const int n = g.Geo.nAxes;
  if (g.nSubCode == QMX_TARGET_RELATIVE)
    for (int i = 0; i < n; ++i) c.dfTarget[i] += g.MoveStart.dfCoord[i];
  if (c.dfSpeed > g.Geo.dfMaxFeed) c.dfSpeed = g.Geo.dfMaxFeed;
  if (!(c.dfSpeed > 0.0)) return 1;
  for (int i = 0; i < n; ++i) h.dfDelta[i] = c.dfTarget[i] - g.MoveStart.dfCoord[i];
  // Raw records may name no plane, or have no pitch or no linear travel: the
  // turn angle would be unbounded or zero, so such a helix does not run.
  const int linear = LinearAxisOf(c.geometry.helix.wHelixPlane);
  const double pitch = c.geometry.helix.dfHelixPitch;
  if (linear < 0 || linear >= n || !(std::fabs(pitch) > 0.0) || !std::isfinite(pitch)) return -1;
  h.nLinearAxis = linear;
  for (double& v : h.dfAxisVector) v = 0.0;
  h.dfAxisVector[linear] = c.geometry.helix.nHelixDir == 1 ? 1.0 : -1.0;
  double r[3]{};
  for (int i = 0; i < 3 && i < n; ++i) {
    h.dfCentre[i] = c.dfCentre[i];
    r[i] = c.dfCentre[i] - g.MoveStart.dfCoord[i];
  }
  r[linear] = 0.0;
  h.dfRadius = std::sqrt(Dot(r, r));
  if (!(h.dfRadius >= g.dfStepLength)) return -1;
  UnitVector(h.dfRadial, r);
  double t[3];
  Cross(t, h.dfRadial, h.dfAxisVector);
  UnitVector(h.dfTangent, t);
  h.dfTotalAngle = std::fabs(h.dfDelta[linear]) * kTwoPi / std::fabs(pitch);
  if (!(h.dfTotalAngle > 0.0)) return -1;
  h.dfPitch = pitch;
  p.dfDistance = h.dfTotalAngle * h.dfRadius;
  for (int i = 0; i < 3; ++i) p.dfDir[i] = h.dfCentre[i];
  for (int i = 3; i < n; ++i) p.dfDir[i] = h.dfDelta[i] / h.dfTotalAngle;
  PlanProfile(p, std::fabs(p.dfDistance), c.dfSpeed, g.Geo.dfPeriod);
  return 0;
}

void HelixPointAt(PLANNER_GROUP& g, double stageAngle, double out[6]) {
  HELIX_GEOMETRY& h = g.Helix;
  h.dfAngle = g.dfAngleDone + stageAngle;
  const double sn = std::sin(h.dfAngle), cs = 1.0 - std::cos(h.dfAngle);
  for (int i = 0; i < 3 && i < g.Geo.nAxes; ++i) out[i] = (sn * h.dfTangent[i] + cs * h.dfRadial[i]) * h.dfRadius;
  out[h.nLinearAxis] = h.dfPitch * h.dfAngle * kPerTurn;
  for (int i = 3; i < g.Geo.nAxes; ++i) out[i] = h.dfAngle * g.Path.dfDir[i];
}

void MeasureHelixSpeed(PLANNER_GROUP& g) {
  // The profile runs along the circle, so its speed is the speed in the
  // plane: with the linear axis counted in, a re-plan would start faster
  // than the helix runs.
  MeasureCycleSpeed(g, g.Helix.nLinearAxis);
}

std::int32_t PlanHelixCycle(PLANNER_GROUP& g, QUEUED_COMMAND command) {
  PATH_PROFILE& p = g.Path;
  if (g.nPathPhase == PathPhase::SetUp) {
    g.MoveStart = g.NomPos;
    g.StageStart = g.NomPos;
    g.dfPathDone = 0.0;
    g.Helix.dfAngle = 0.0;
    g.dfAngleDone = 0.0;
    if (p.bNewCommand == 1) StartNewCommand(g, g.dfFeedOverrideUse);
    command = g.ExecCommand;
    const std::int32_t r = SetUpHelix(g, command);
    if (r == 1) return EndWhereStanding(g, 1);
    if (r != 0) return EndWhereStanding(g, kHelixFailed);
    g.bMotionDone = 0;
  }
  std::int32_t answer = kAnswerAgain;
  while (answer == kAnswerAgain) answer = Hooks().helixPhaseHook(g, command);
  // Every stage starts from the helix start; the angle reached carries the progress.
  if (g.nProfileStage == Stage::RampUpBegin) {
    g.StageStart = g.MoveStart;
  } else if (g.nProfileStage == Stage::CruiseBegin || g.nProfileStage == Stage::RampDownBegin) {
    g.StageStart = g.MoveStart;
    g.dfAngleDone = g.Helix.dfAngle;
  }
  if (answer == kAnswerArrived) return ArriveOnTarget(g);
  bool moved = false;
  const double along = PathStageStep(g, answer, moved);
  if (moved) {
    double d[kAxes]{};
    HelixPointAt(g, along / g.Helix.dfRadius, d);
    ApplyDisplacement(g, d, 2);
    Hooks().coordToAxisHook(g, g.CurPos.dfCoord, g.CurPos.dfAxis);
  }
  MeasureHelixSpeed(g);
  return answer;
}

}  // namespace pelmor::planner
