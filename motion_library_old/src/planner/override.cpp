// Override re-planning: a running move changes speed at once. With room
// left it is set up again from where it stands to the same end point at the
// new speed; closer to its end than its stopping distance it starts its
// final ramp down now, timed to end on the end point.
#include <cmath>

#include "control_steps.h"
#include "library_state.h"
#include "line.h"
#include "path_family.h"
#include "point_to_point.h"

namespace pelmor::planner {
namespace {

void LoadFinalRamp(PATH_PROFILE& p, double r, double period) {
  p.dfRampDownLength = r;
  p.dfRampUpTime = 0.0;
  p.dfCruiseTime = 0.0;
  p.dfRampDownTime = StoppingTime(r, p.dfStartSpeed, period);
}

// The final ramp down starts now. A junction into a following jog, line or
// arc from here would leave slower than the move runs (a jump in speed), so
// with blending on too the move stops on its end, and the next one starts
// from there.
void StopPathNow(PLANNER_GROUP& g, double r) {
  LoadFinalRamp(g.Path, r, g.Geo.dfPeriod);
  g.nProfileStage = Stage::RampDownBegin;
  g.nPathPhase = PathPhase::FinalRampDown;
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

void ExecSpeedFromOverride(PLANNER_GROUP& g) {
  const std::uint16_t code = g.NextCommand.wCode;
  PathFamily family = PathFamily::Line;
  double percent = 0.0;
  if (code == QMX_CMD_PTP) {
    if (g.AxisProfile[0].bNewCommand != 0) return;
    percent = g.dfPtPOverrideUse;
  } else if (PathFamilyOf(code, family)) {
    if (g.Path.bNewCommand != 0) return;
    percent = family == PathFamily::Jog ? g.dfPtPOverrideUse : g.dfFeedOverrideUse;
  } else {
    return;
  }
  g.ExecCommand.dfSpeed = percent * g.dfRequestedSpeed * 0.01;
}

std::int32_t ReplanPathSpeed(PLANNER_GROUP& g) {
  PathFamily family = PathFamily::Line;
  if (!PathFamilyOf(g.NextCommand.wCode, family) || g.nFetchNext == 1) return 0;
  PATH_PROFILE& p = g.Path;
  const bool jog = family == PathFamily::Jog;
  const double speed = (jog ? g.dfPtPOverrideUse : g.dfFeedOverrideUse) * g.dfRequestedSpeed * 0.01;
  if (g.nPathPhase == PathPhase::SetUp) {
    ExecSpeedFromOverride(g);  // continued, and set up again at its next step
    return 0;
  }
  const Stage stage = g.nProfileStage;
  if (stage == Stage::BlendBegin || stage == Stage::BlendRun || stage == Stage::BlendDone) return 0;
  const double r = PathRemaining(g, family);
  if (r == 0.0) return 0;  // at rest on its end: left as it is
  const double s = PathDecTime(g, family) * p.dfStartSpeed * 0.0005;
  g.nSubCode = QMX_TARGET_ABSOLUTE;
  g.ExecCommand = p.ThisCommand;
  if (r <= s) {
    StopPathNow(g, r);
  } else {
    g.ExecCommand.dfSpeed = speed;
    double v = 0.0;
    if (jog) {
      double ratio = speed * 0.01;
      if (ratio > 1.0) ratio = 1.0;
      v = ratio * g.Geo.dfMaxSpeed[g.nDominantAxis];
    } else {
      double ratio = speed / g.Geo.dfMaxFeed;
      if (ratio > 1.0) ratio = 1.0;
      v = ratio * g.Geo.dfMaxFeed;
      g.dfAccTime = 2.0 * (g.nAccSteps / 2) * g.Geo.dfPeriod;
    }
    p.bStartMode = v <= p.dfStartSpeed ? kStartFast : kStartNormal;
    g.nPathPhase = PathPhase::SetUp;
  }
  KeepTakenOverCommand(g);
  return 0;
}

std::int32_t ReplanPtPSpeed(PLANNER_GROUP& g) {
  if (g.NextCommand.wCode != QMX_CMD_PTP || g.nFetchNext == 1) return 0;
  const int n = g.Geo.nAxes;
  bool settingUp = true;
  for (int k = 0; k < n; ++k) settingUp = settingUp && g.nAxisPhase[k] == PathPhase::SetUp;
  if (settingUp) {
    ExecSpeedFromOverride(g);
    return 0;
  }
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
