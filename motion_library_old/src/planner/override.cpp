// Override re-planning: a running move changes speed at once. With room
// left it is set up again from where it stands to the same end point at the
// new speed; closer to its end than its stopping distance it starts its
// final ramp down now, timed to end on the end point.
#include <cmath>

#include "control_steps.h"
#include "library_state.h"
#include "line.h"
#include "point_to_point.h"

namespace pelmor::planner {
namespace {


// A linear ramp from the present speed to rest over r, in whole, even cycles.
double StoppingTime(double r, double startSpeed, double period) {
  const double t = 2.0 * r / startSpeed * 1000.0;
  const std::int32_t n = static_cast<std::int32_t>(std::ceil(t / period));
  return 2.0 * (n / 2) * period;
}

void LoadFinalRamp(PATH_PROFILE& p, double r, double period) {
  p.dfRampDownLength = r;
  p.dfRampUpTime = 0.0;
  p.dfCruiseTime = 0.0;
  p.dfRampDownTime = StoppingTime(r, p.dfStartSpeed, period);
}

// What is left of the running line from where it stands: the travelled count
// is not used, since it also holds the steps of U-W.
double LineRemaining(const PLANNER_GROUP& g) {
  const double* target = g.Path.ThisCommand.dfTarget;
  if (g.nXyzMove != 1) return std::fabs(target[g.nDominantAxis] - g.NomPos.dfCoord[g.nDominantAxis]);
  double sum = 0.0;
  for (int i = 0; i < 3 && i < g.Geo.nAxes; ++i) {
    const double d = target[i] - g.NomPos.dfCoord[i];
    sum += d * d;
  }
  return std::sqrt(sum);
}

// 1 when the final ramp down starts now (without corner blends every stop does).
std::int32_t StopPathNow(PLANNER_GROUP& g, double r) {
  LoadFinalRamp(g.Path, r, g.Geo.dfPeriod);
  g.nProfileStage = Stage::RampDownBegin;
  g.nPathPhase = PathPhase::FinalRampDown;
  return 1;
}

void StopPtPAxisNow(PLANNER_GROUP& g, int k, double r) {
  LoadFinalRamp(g.AxisProfile[k], r, g.Geo.dfPeriod);
  g.nAxisStage[k] = Stage::RampDownBegin;
  g.nAxisPhase[k] = PathPhase::FinalRampDown;
}

// Re-plans one point-to-point axis at once from where it stands; false when
// its cruise speed comes out negative (the start speed alone carries it past).
bool ReplanPtPAxis(PLANNER_GROUP& g, int k) {
  PATH_PROFILE& p = g.AxisProfile[k];
  const double period = g.Geo.dfPeriod;
  g.MoveStart.dfAxis[k] = g.NomPos.dfAxis[k];
  p.LastCommand = p.ThisCommand;
  p.ThisCommand = g.ExecCommand;
  if (p.ThisCommand.dfSpeed >= 100.0) p.ThisCommand.dfSpeed = 100.0;
  const double ratio = p.ThisCommand.dfSpeed;
  p.dfRampUpTime = g.dfPtPAccTime[k];
  p.dfRampDownTime = g.dfPtPDecTime[k];
  const double d = p.ThisCommand.dfTarget[k] - g.MoveStart.dfAxis[k];
  p.dfDistance = d;
  const double a = std::fabs(d);
  const double r = a - p.dfStartSpeed * p.dfRampUpTime * 0.0005;
  p.dfMovingTime = std::ceil(r / (ratio * 0.01 * g.Geo.dfMaxSpeed[k]) * 1000.0 / period) * period;
  const double h = (p.dfRampDownTime + p.dfRampUpTime) * 0.5;
  if (h < p.dfMovingTime) {
    p.bHasCruise = 1;
  } else {
    p.dfMovingTime = h;
    p.bHasCruise = 0;
  }
  const double c = r / p.dfMovingTime * 1000.0;
  if (c < 0.0) return false;
  p.dfCruiseSpeed = c;
  p.dfCruiseTime = p.dfMovingTime - h;
  p.dfRampUpLength = (c + p.dfStartSpeed) * p.dfRampUpTime * 0.0005;
  p.dfCruiseLength = c * p.dfCruiseTime * 0.001;
  p.dfRampDownLength = a - p.dfRampUpLength - p.dfCruiseLength;
  return true;
}

}  // namespace

// What is left of the running arc: the angle still to turn, on its radius.
double ArcRemaining(const PLANNER_GROUP& g) {
  return std::fabs(std::fabs(g.Arc.dfTotalAngle) - std::fabs(g.Arc.dfAngle)) * g.Arc.dfRadius;
}

std::int32_t ReplanPathSpeed(PLANNER_GROUP& g) {
  // Lines and arcs are re-planned here; helices and jogs take the new
  // override from their next set-up.
  const std::uint16_t code = g.NextCommand.wCode;
  if ((code != QMX_CMD_LINE && code != QMX_CMD_ARC) || g.nFetchNext == 1) return 0;
  if (g.nPathPhase == PathPhase::SetUp) return 0;  // sets itself up with the new override anyway
  const Stage stage = g.nProfileStage;
  if (stage == Stage::BlendBegin || stage == Stage::BlendRun || stage == Stage::BlendDone) return 0;
  PATH_PROFILE& p = g.Path;
  const double r = code == QMX_CMD_LINE ? LineRemaining(g) : ArcRemaining(g);
  const double s = g.dfDecTime * p.dfStartSpeed * 0.0005;
  if (r == 0.0) return 0;  // at rest on its end: left as it is
  g.nSubCode = QMX_TARGET_ABSOLUTE;
  g.ExecCommand = p.ThisCommand;
  if (r <= s) {
    StopPathNow(g, r);
  } else {
    const double f = g.dfFeedOverrideUse * g.dfRequestedSpeed * 0.01;
    double ratio = f / g.Geo.dfMaxFeed;
    if (ratio > 1.0) ratio = 1.0;
    const double v = ratio * g.Geo.dfMaxFeed;
    g.ExecCommand.dfSpeed = f;
    g.dfAccTime = 2.0 * (g.nAccSteps / 2) * g.Geo.dfPeriod;
    p.bStartMode = v <= p.dfStartSpeed ? kStartFast : kStartNormal;
    g.nPathPhase = PathPhase::SetUp;
  }
  if (g.nBlendSpeedLoaded == 1) {
    p.bNewCommand = 0;
    g.nBlendSpeedLoaded = 0;
  }
  return 0;
}

std::int32_t ReplanPtPSpeed(PLANNER_GROUP& g) {
  if (g.NextCommand.wCode != QMX_CMD_PTP || g.nFetchNext == 1) return 0;
  const int n = g.Geo.nAxes;
  bool settingUp = true;
  for (int k = 0; k < n; ++k) settingUp = settingUp && g.nAxisPhase[k] == PathPhase::SetUp;
  if (settingUp) return 0;
  g.nSubCode = QMX_TARGET_ABSOLUTE;
  g.ExecCommand.wSubCode = QMX_TARGET_ABSOLUTE;
  double remaining[kAxes]{}, stopping[kAxes]{};
  bool someStopNow = false;
  for (int k = 0; k < n; ++k) {
    PATH_PROFILE& p = g.AxisProfile[k];
    const double end = p.ThisCommand.dfTarget[k];
    g.ExecCommand.dfTarget[k] = end;
    remaining[k] = std::fabs(end - g.NomPos.dfAxis[k]);
    stopping[k] = g.dfPtPDecTime[k] * p.dfStartSpeed * 0.0005;
    if (remaining[k] == 0.0) continue;  // arrived: stays at rest
    g.nAxisPhase[k] = PathPhase::SetUp;
    if (remaining[k] <= stopping[k]) {
      StopPtPAxisNow(g, k, remaining[k]);
      someStopNow = true;
    } else {
      const double ratio = g.dfPtPOverrideUse * g.dfRequestedSpeed * 0.01;
      double r = ratio * 0.01;
      if (r > 1.0) r = 1.0;
      g.ExecCommand.dfSpeed = ratio;
      p.bStartMode = r * g.Geo.dfMaxSpeed[k] <= p.dfStartSpeed ? kStartFast : kStartNormal;
    }
  }
  if (someStopNow) {
    // The far axes are re-planned one by one here; one the start speed alone
    // would carry past its end stops at its end point instead.
    for (int k = 0; k < n; ++k)
      if (stopping[k] < remaining[k] && !ReplanPtPAxis(g, k)) StopPtPAxisNow(g, k, remaining[k]);
  } else {
    // Every moving axis back to set-up: the whole move is planned again from here.
    for (int k = 0; k < n; ++k) g.nAxisPhase[k] = PathPhase::SetUp;
  }
  if (g.nBlendSpeedLoaded == 1) {
    for (PATH_PROFILE& p : g.AxisProfile) p.bNewCommand = 0;
    g.nBlendSpeedLoaded = 0;
  }
  return 0;
}

void ApplySetting(int group, PLANNER_GROUP& g, std::uint8_t kind) {
  const GroupSettings& s = L().group[group];
  const bool running = g.bRunState == static_cast<std::uint8_t>(RunState::Running);
  switch (static_cast<SettingKind>(kind)) {
    case SettingKind::FeedOverride:
      g.dfFeedOverrideUse = s.feedOverride.Load();
      if (running) ReplanPathSpeed(g);
      break;
    case SettingKind::PtPOverride:
      g.dfPtPOverrideUse = s.ptpOverride.Load();
      if (running) {
        if (g.NextCommand.wCode == QMX_CMD_JOG) ReplanPathSpeed(g);
        else ReplanPtPSpeed(g);
      }
      break;
    case SettingKind::SpindleAccSteps:
      g.nSpindleAccSteps = s.spindleAccSteps.Load();
      break;
    case SettingKind::SpindleDecSteps:
      g.nSpindleDecSteps = s.spindleDecSteps.Load();
      break;
    case SettingKind::SpindleAxis:
      g.Geo.nSpindleAxis = static_cast<std::int8_t>(s.spindleAxis.Load());
      break;
    default:
      break;
  }
}

}  // namespace pelmor::planner
