// The group step: requests, the fetch, the segment planner of the running
// command, soft limits, pulse emission and what the step publishes.
#include <cmath>
#include <cstring>

#include "cycle.h"
#include "group_step.h"
#include "library_state.h"
#include "arc.h"
#include "helix.h"
#include "jog.h"
#include "control_steps.h"
#include "path_family.h"
#include "line.h"
#include "emission.h"
#include "machine_scale.h"
#include "planner.h"
#include "posted_changes.h"
#include "planner_state.h"
#include "point_to_point.h"

namespace pelmor::planner {

void FreeGroups();
void InstallDefaultHooks();

namespace {

// The axis records the planner reads at every reset, kept from the open.
MACH_PARAM g_machine[kAxisRecords];

constexpr std::uint8_t Byte(RunState s) { return static_cast<std::uint8_t>(s); }

bool IsMotion(std::uint16_t code) {
  return code == QMX_CMD_JOG || code == QMX_CMD_PTP || code == QMX_CMD_LINE || code == QMX_CMD_ARC ||
         code == QMX_CMD_HELIX;
}

void LoadGeometry(int group, PLANNER_GROUP& g) {
  Library& l = L();
  GROUP_GEOMETRY& geo = g.Geo;
  geo.nAxes = kAxes;
  geo.nSpindleAxis = 5;
  geo.dfPeriod = l.interpPeriod.Load();
  for (int i = 0; i < kAxes; ++i) {
    const MACH_PARAM& m = g_machine[SlotRecord(l.groupTable[group], i)];
    const double scale = PulsesPerUnit(m);
    geo.dfScale[i] = scale;
    geo.dfMaxSpeed[i] = m.wRPM * m.dfPitch / (m.dfGearRatio * 60.0);
    geo.dfMaxStep[i] = geo.dfPeriod * 0.001 * geo.dfMaxSpeed[i] * scale;
    double high = (m.dfHighLimit - m.dfHighLimitMargin) * scale;
    double low = (m.dfLowimit + m.dfLowLimitMargin) * scale;
    if (m.wDirection != 0) std::swap(high, low);
    geo.dfSoftHigh[i] = high;
    geo.dfSoftLow[i] = low;
  }
  geo.dfMaxFeed = geo.dfMaxFeed2 = l.sysMaxSpeed.Load();
  g.dfStepLength = StepLength(g_machine, l.groupTable[group]);
}

bool EndPointRecorded(const PLANNER_GROUP& g) {
  for (int i = 0; i < kAxes; ++i)
    if (g.dfEndPoint[i] != kNoEndPoint) return true;
  return false;
}

void ResetGroup(int group, PLANNER_GROUP& g) {
  LoadGeometry(group, g);
  g.CurPos = g.PrevPos = g.NomPos = g.StageStart = g.MoveStart = POSITION_SET{};
  PlannerGroup& p = L().planner[group];
  for (auto* b : {&p.bResetReq, &p.bStartReq, &p.bHoldReq, &p.bContiReq, &p.bAbortReq, &p.bAbortHeldReq,
                  &p.bErrorClearReq})
    b->Store(0);
  p.setting.Clear();
  g.bErrorCode = 0;
  g.bRunState = Byte(RunState::Stopped);
  g.bSegmentActive = 0;
  g.bMotionDone = kRaised;
  g.nPathPhase = PathPhase::SetUp;
  for (PathPhase& phase : g.nAxisPhase) phase = PathPhase::SetUp;
  g.nFetchNext = 1;
  g.nWaitCycles = 0;
  g.nInPosArmed = 0;
  g.wPushStatus = 0;
  for (int i = 0; i < kAxes; ++i) {
    g.nCmdPulses[i] = 0;
    g.dfResidual[i] = 0.0;
    g.dfAxisSpeed[i] = 0.0;
  }
  g.Out = PulseRecord{};
  ClearEndPoint(g);
  ResetSpindle(g);
  g.dfDwellCount = 0.0;
  g.nHoldEndsMove = 0;
  p.bErrorCodeOut.Store(0);
  p.bErrorFlag.Store(0);
  p.bQueueEmpty.Store(kRaised);
  p.bMotionDone.Store(kRaised);
  p.bRunStateOut.Store(Byte(RunState::Stopped));
}

void LoadDefaults(int group, PLANNER_GROUP& g) {
  const GroupSettings& s = L().group[group];
  g.bTakeProfile = 1;
  g.nAccSteps = g.nDecSteps = 30;
  g.nBlend = 0;
  g.nInPosCheck = 0;
  g.wInPosCheckTime = 50;
  g.dfFeedOverrideUse = 100.0;
  g.dfPtPOverrideUse = 100.0;
  g.nSpindleAccSteps = g.nSpindleDecSteps = 30;
  for (int k = 0; k < kAxes; ++k) {
    g.AxisProfile[k].nRampUpType = ShapeCode(s.ptpAccType[k]);
    g.AxisProfile[k].nRampDownType = ShapeCode(s.ptpDecType[k]);
  }
  g.nAccType = ShapeCode(s.accType);
  g.nDecType = ShapeCode(s.decType);
  g.Path.nRampUpType = g.nAccType;
  g.Path.nRampDownType = g.nDecType;
}

// Takes the per-axis settings of a fetched point-to-point command over.
void TakeAxisProfiles(PLANNER_GROUP& g) {
  QUEUED_COMMAND& c = g.NextCommand;
  for (int k = 0; k < kAxes; ++k) {
    g.dfPtPAccTime[k] = RampTimeFromSteps(c.nAccSteps[k], g.Geo.dfPeriod);
    g.dfPtPDecTime[k] = RampTimeFromSteps(c.nDecSteps[k], g.Geo.dfPeriod);
    c.bAccType[k] = static_cast<std::uint8_t>(ShapeCode(c.bAccType[k]));
    c.bDecType[k] = static_cast<std::uint8_t>(ShapeCode(c.bDecType[k]));
    g.AxisProfile[k].nRampUpType = c.bAccType[k];
    g.AxisProfile[k].nRampDownType = c.bDecType[k];
  }
}

// Takes the acceleration settings of a fetched path command over.
void TakeProfile(PLANNER_GROUP& g) {
  QUEUED_COMMAND& c = g.NextCommand;
  const double period = g.Geo.dfPeriod;
  g.dfAccTime = RampTimeFromSteps(c.nAccSteps[0], period);
  g.dfDecTime = RampTimeFromSteps(c.nDecSteps[0], period);
  g.nAccSteps = c.nAccSteps[0];
  g.nDecSteps = c.nDecSteps[0];
  c.bAccType[0] = static_cast<std::uint8_t>(ShapeCode(c.bAccType[0]));
  c.bDecType[0] = static_cast<std::uint8_t>(ShapeCode(c.bDecType[0]));
  g.nAccType = g.Path.nRampUpType = c.bAccType[0];
  g.nDecType = g.Path.nRampDownType = c.bDecType[0];
}

// Positions rebuilt from the pulses the output step reports. The group then
// stands on whole pulses: a fraction still carried would be counted on top of
// them and take the next move a pulse past its end.
void Resynchronise(int group, PLANNER_GROUP& g) {
  const CycleGroup& c = L().cycle[group];
  for (int i = 0; i < kAxes; ++i) {
    g.nCmdPulses[i] = c.refPosOffset[i].Load();
    g.PrevPos.dfPulse[i] = g.nCmdPulses[i];
    g.dfResidual[i] = 0.0;
  }
  PulsesToUnits(g, g.PrevPos.dfPulse, g.PrevPos.dfAxis);
  Hooks().axisToCoordHook(g, g.PrevPos.dfAxis, g.PrevPos.dfCoord);
  g.CurPos = g.PrevPos;
  g.NomPos = g.CurPos;
}

bool PulsePosMoved(int group, const PLANNER_GROUP& g) {
  const CycleGroup& c = L().cycle[group];
  for (int i = 0; i < kAxes; ++i)
    if (g.nCmdPulses[i] != c.refPosOffset[i].Load()) return true;
  return false;
}

// The end point of the last command, as a correction of whole pulses; the
// fraction below one pulse stays in the residual. The correction is taken
// against every pulse the planner has emitted, and rides on the group's
// record of this cycle through the pulse queue: a count sent straight to the
// card would give the corrected axes one FIFO record more than the others,
// and every later record of theirs would leave the card a cycle early.
void CorrectEndPoint(PLANNER_GROUP& g) {
  double end[kAxes]{};
  UnitsToPulses(g, g.dfEndPoint, end);
  std::int32_t corrections[kAxes]{};
  const bool spindle = SpindleTurning(g);
  for (int i = 0; i < kAxes; ++i) {
    if (spindle && i == g.Geo.nSpindleAxis) continue;  // the spindle's count is its own
    // The card ends on the end point truncated toward zero, from whichever side it came.
    const double whole = WholeEndPoint(end[i]);
    corrections[i] = static_cast<std::int32_t>(whole - g.nCmdPulses[i]);
    g.dfResidual[i] = end[i] - whole;
    if (corrections[i] == 0) continue;
    g.Out.pulses[i] += corrections[i];
    g.Out.corrected = static_cast<std::uint8_t>(g.Out.corrected | (1u << i));
    g.nPulsesReady = 1;  // pushed this cycle even when nothing else moves
  }
  // At the end point exactly: whole pulses emitted, the fraction in the
  // residual. The next move's pulses are counted from the end point itself:
  // counted from the whole pulses as well, the fraction would go out twice
  // and the move would run a pulse past its end for its correction to take back.
  for (int i = 0; i < kAxes; ++i) {
    g.nCmdPulses[i] += corrections[i];
    const bool ownCount = spindle && i == g.Geo.nSpindleAxis;
    g.PrevPos.dfPulse[i] = ownCount ? g.nCmdPulses[i] : end[i];
    g.PrevPos.dfAxis[i] = g.dfEndPoint[i];
  }
  Hooks().axisToCoordHook(g, g.PrevPos.dfAxis, g.PrevPos.dfCoord);
  g.CurPos = g.PrevPos;
  g.NomPos = g.CurPos;
}

void ClearRequests(PlannerGroup& p) {
  for (auto* b : {&p.bResetReq, &p.bHoldReq, &p.bContiReq, &p.bAbortReq, &p.bStartReq}) b->Store(0);
}

// A held command with targets relative to its start continues to the
// absolute targets its set-up fixed.
void MakeTargetsAbsolute(PLANNER_GROUP& g) {
  if (g.nSubCode != QMX_TARGET_RELATIVE) return;
  if (g.NextCommand.wCode == QMX_CMD_PTP) {
    for (int k = 0; k < kAxes; ++k) g.ExecCommand.dfTarget[k] = g.AxisProfile[k].ThisCommand.dfTarget[k];
  } else {
    g.ExecCommand = g.Path.ThisCommand;
  }
  g.nSubCode = QMX_TARGET_ABSOLUTE;
  g.ExecCommand.wSubCode = QMX_TARGET_ABSOLUTE;
  g.NextCommand = g.ExecCommand;
}

// The executing move's phases back to set-up.
void PhasesToSetUp(PLANNER_GROUP& g) {
  if (g.NextCommand.wCode == QMX_CMD_PTP)
    for (PathPhase& phase : g.nAxisPhase) phase = PathPhase::SetUp;
  else
    g.nPathPhase = PathPhase::SetUp;
}

void AbortGroup(int group, PLANNER_GROUP& g, bool keepPulses) {
  Library& l = L();
  QueueFlush(l.commandQueue[group]);
  if (!keepPulses) {
    PulseRecord dropped;
    while (QueueRemove(l.pulseQueue[group], &dropped) == kQueueDone) {
    }
    g.wPushStatus = 0;
    g.Out = PulseRecord{};
  }
  g.bRunState = Byte(RunState::Running);
  PhasesToSetUp(g);
  g.nFetchNext = 1;
  g.bSegmentActive = 0;
  g.NomPos = g.CurPos = g.PrevPos;
  g.bMotionDone = kRaised;
  l.cycle[group].outputFlag.Store(0);
  ClearRequests(l.planner[group]);
  ClearEndPoint(g);
}

bool Take(Shared<std::uint8_t>& b) { return b.Exchange(0) == kRaised; }

void FillCurCommand(PlannerGroup& p, const QUEUED_COMMAND& c) {
  CUR_COMMAND cur{};
  switch (c.wCode) {
    case QMX_CMD_JOG:
    case QMX_CMD_PTP: cur.nType = 0; break;
    case QMX_CMD_LINE: cur.nType = 1; break;
    case QMX_CMD_ARC: cur.nType = 2 + (c.nDirection != 0 ? 1 : 0); break;
    case QMX_CMD_HELIX: cur.nType = 4 + (c.geometry.helix.nHelixDir != 0 ? 1 : 0); break;
    default: cur.nType = c.wCode; break;
  }
  cur.nCommandIndex = c.nIndex;
  cur.dfFeedSpeed = c.dfSpeed;
  for (int i = 0; i < kAxes; ++i) cur.dfTarget[i] = c.dfTarget[i];
  p.curCommand.Store(cur);
}

std::uint16_t Fetch(int group, PLANNER_GROUP& g) {
  Library& l = L();
  PlannerGroup& p = l.planner[group];
  if (g.nBlend == 0 && l.cycle[group].outputFlag.Load() != 0) return kIdleCode;
  g.nWaitCycles = 0;
  QUEUED_COMMAND next;
  const int got = QueueRemove(l.commandQueue[group], &next);
  g.wFetchStatus = static_cast<std::uint16_t>(got);
  const bool empty = got != kQueueDone;
  if (!empty) g.NextCommand = next;
  if (!empty && g.bTakeProfile == 1) {
    if (g.NextCommand.wCode == QMX_CMD_PTP || g.NextCommand.wCode == QMX_CMD_JOG) TakeAxisProfiles(g);
    else TakeProfile(g);
  }
  if (g.nBlend == 1) g.bTakeProfile = 0;
  if (empty || !IsMotion(g.NextCommand.wCode)) g.bTakeProfile = 1;
  if (EndPointRecorded(g) && (g.nBlend == 0 || empty)) CorrectEndPoint(g);
  if (empty) {
    g.bRunState = Byte(RunState::Stopped);
    p.bQueueEmpty.Store(kRaised);
    ClearEndPoint(g);
    return kIdleCode;
  }
  FillCurCommand(p, g.NextCommand);
  for (int i = 0; i < kAxes; ++i) g.dfEndPoint[i] = g.NextCommand.dfTarget[i];
  if (g.NextCommand.wCode == QMX_CMD_DWELL) {
    g.dfDwellCount = 0.0;
    ClearEndPoint(g);
  }
  p.bQueueEmpty.Store(0);
  g.nSegmentStart = 1;
  g.Path.bNewCommand = 1;
  for (PATH_PROFILE& axis : g.AxisProfile) axis.bNewCommand = 1;
  g.nFetchNext = 0;
  return g.NextCommand.wCode;
}

// A corner blend or jog junction has begun and not yet ended.
bool BlendUnderWay(const PLANNER_GROUP& g) {
  PathFamily family = PathFamily::Line;
  return g.nPathPhase == PathPhase::Blend && g.nProfileStage == Stage::BlendRun &&
         PathFamilyOf(g.NextCommand.wCode, family) && family != PathFamily::Helix;
}

// A reset request: the group stops and the planner is reset.
bool TakeReset(PlannerGroup& p, PLANNER_GROUP& g) {
  if (!Take(p.bResetReq)) return false;
  g.bRunState = Byte(RunState::Stopped);
  ClearRequests(p);
  ClearEndPoint(g);
  return true;
}

std::uint16_t NextPlanCode(int group, PLANNER_GROUP& g) {
  PlannerGroup& p = L().planner[group];
  if (Take(p.bErrorClearReq)) g.bErrorCode = 0;
  if (g.bErrorCode >= kSoftLimitError) return kIdleCode;
  if (g.wPushStatus == kQueueFull) return kIdleCode;
  if (g.nSpindleWait == 1) return kIdleCode;  // the spindle ramps up: nothing else is planned
  std::uint16_t code = kIdleCode;
  if (g.bRunState == Byte(RunState::Stopped)) {
    if (TakeReset(p, g)) return kResetCode;
    if (Take(p.bStartReq)) {
      g.bRunState = Byte(RunState::Running);
      ClearRequests(p);
    }
  }
  if (g.bRunState == Byte(RunState::Running)) {
    if (TakeReset(p, g)) return kResetCode;
    if (Take(p.bHoldReq)) {
      g.bRunState = Byte(RunState::Holding);
      ClearRequests(p);
    } else {
      code = g.nFetchNext == 1 ? Fetch(group, g) : g.NextCommand.wCode;
    }
  } else if (g.bRunState == Byte(RunState::Held)) {
    if (TakeReset(p, g)) return kResetCode;
    if (Take(p.bContiReq)) {
      g.bRunState = Byte(RunState::Running);
      ClearRequests(p);
      return kContinueCode;
    }
    if (Take(p.bAbortHeldReq)) {
      AbortGroup(group, g, true);
      ClearRequests(p);
      return kAbortHeldCode;
    }
  }
  if (g.bRunState == Byte(RunState::Holding)) {
    // A corner blend (or jog junction) under way runs to its end first, with
    // the move it enters fetched as usual; the hold then ramps that move down.
    if (BlendUnderWay(g)) code = g.nFetchNext == 1 ? Fetch(group, g) : g.NextCommand.wCode;
    else code = kHoldCode;
  }
  ClearRequests(p);
  return code;
}

// Whole pulses of the cycle's movement; the fraction is carried.
void EmitPulses(PLANNER_GROUP& g) {
  const bool spindle = SpindleTurning(g);
  for (int i = 0; i < g.Geo.nAxes; ++i) {
    if (spindle && i == g.Geo.nSpindleAxis) continue;  // the spindle step gave its count
    const std::int32_t n = WholePulses(g.CurPos.dfPulse[i] - g.PrevPos.dfPulse[i], g.dfResidual[i]);
    g.Out.pulses[i] += n;
    g.nCmdPulses[i] += n;
  }
  if (!spindle) g.Out.flag = 0;
}

std::uint8_t CheckSoftLimits(int group, const PLANNER_GROUP& g, const double* pos) {
  const GroupSettings& s = L().group[group];
  for (int i = 0; i < g.Geo.nAxes; ++i) {
    if (s.overTravelCheck[i].Load() != 1) continue;
    if (pos[i] >= g.Geo.dfSoftHigh[i] || pos[i] <= g.Geo.dfSoftLow[i])
      return static_cast<std::uint8_t>(kSoftLimitError + i);
  }
  return 0;
}

// A move's result: -1 it ended or could not run (nothing to emit); anything
// else it moved this cycle and arms the in-position wait.
void TakeMoveResult(PLANNER_GROUP& g, std::int32_t result) {
  if (result == -1) {
    g.bSegmentActive = 0;
  } else {
    g.bSegmentActive = 1;
    g.nInPosArmed = 1;
  }
}

// An arc's or helix's result: 1 skipped (no speed); `failed` its geometry
// cannot run (error 0x90); anything else it moved this cycle.
void TakeCurveResult(PLANNER_GROUP& g, std::int32_t result, std::int32_t failed, bool armsInPosition) {
  if (result == 1 || result == failed) {
    g.bSegmentActive = 0;
    if (result == failed) g.bErrorCode = kGeometryError;
  } else {
    g.bSegmentActive = 1;
    if (armsInPosition) g.nInPosArmed = 1;
  }
}

// A command that sets something and is done in the cycle that runs it.
void EndSettingCommand(PLANNER_GROUP& g) {
  g.nWaitCycles = 0;
  g.bSegmentActive = 0;
  g.nFetchNext = 1;
  ClearEndPoint(g);
}

void RunCommand(PLANNER_GROUP& g, std::uint16_t code) {
  switch (code) {
    case QMX_CMD_DWELL:
      g.nWaitCycles = 0;
      // A waiting dwell pushes an all-zero record, so the dwell's cycles pass on the card.
      if (DwellStep(g, g.NextCommand) == DwellAnswer::Waiting) g.nPulsesReady = 1;
      g.bSegmentActive = 0;
      break;
    case QMX_CMD_SPINDLE_SPEED:
      SpindleSpeedStep(g, g.NextCommand);
      EndSettingCommand(g);
      break;
    case QMX_CMD_SPINDLE_RUN_CW:
    case QMX_CMD_SPINDLE_RUN_CCW:
      SpindleRunStep(g, code == QMX_CMD_SPINDLE_RUN_CW ? 1 : -1);
      EndSettingCommand(g);
      break;
    case QMX_CMD_SPINDLE_STOP:
    case QMX_CMD_SPINDLE_HALT:
      SpindleStopStep(g);
      EndSettingCommand(g);
      break;
    case QMX_CMD_LINE:
      g.nPlannerResult = PlanLineCycle(g, g.NextCommand);
      TakeMoveResult(g, g.nPlannerResult);
      break;
    case QMX_CMD_JOG:
      g.nPlannerResult = PlanJogCycle(g, g.NextCommand);
      TakeMoveResult(g, g.nPlannerResult);
      break;
    case QMX_CMD_PTP:
      g.nAxisResult[0] = PlanPtPCycle(g, g.NextCommand);
      TakeMoveResult(g, g.nAxisResult[0]);
      break;
    case QMX_CMD_ARC:
      g.nPlannerResult = PlanArcCycle(g, g.NextCommand);
      TakeCurveResult(g, g.nPlannerResult, kGeometryError, true);
      break;
    case QMX_CMD_HELIX:  // a helix does not arm the in-position wait
      g.nPlannerResult = PlanHelixCycle(g, g.NextCommand);
      TakeCurveResult(g, g.nPlannerResult, kHelixFailed, false);
      break;
    case QMX_CMD_BLEND_ON:
      g.nBlend = 1;
      g.Path.bBlend = 1;
      for (PATH_PROFILE& axis : g.AxisProfile) axis.bBlend = 1;
      g.nInPosCheck = 0;
      g.bSegmentActive = 0;
      g.nFetchNext = 1;
      ClearEndPoint(g);
      break;
    case QMX_CMD_BLEND_OFF:
      g.bTakeProfile = 1;
      g.nBlend = 0;
      g.Path.bBlend = 0;
      g.nInPosCheck = 0;
      g.bSegmentActive = 0;
      g.nFetchNext = 1;
      ClearEndPoint(g);
      break;
    case QMX_CMD_INPOS_ON:
      g.nInPosCheck = 1;
      g.nInPosArmed = 0;
      g.bSegmentActive = 1;
      g.nFetchNext = 1;
      ClearEndPoint(g);
      break;
    default:  // unknown codes, and the dwell and spindle steps still to come, end at once
      g.nFetchNext = 1;
      g.bSegmentActive = 0;
      ClearEndPoint(g);  // skipped: its targets are not corrected onto
      break;
  }
}

void Publish(int group, PLANNER_GROUP& g) {
  PlannerGroup& p = L().planner[group];
  p.bRunStateOut.Store(g.bRunState);
  p.bMotionDone.Store(g.bMotionDone);
  p.bErrorCodeOut.Store(g.bErrorCode);
  p.bErrorFlag.Store(g.bErrorCode != 0 ? kRaised : 0);
  SixF pos{}, speed{};
  for (int i = 0; i < kAxes; ++i) {
    pos[i] = g.CurPos.dfCoord[i];
    speed[i] = g.dfAxisSpeed[i];
  }
  p.positionSnap.Store(pos);
  p.axisSpeeds.Store(speed);
  p.cruiseSpeedOut.Store(g.Path.dfCruiseSpeed);
  if (p.curIndexResetReq.Load() != 0) {
    CUR_COMMAND shown = p.curCommand.Load();
    shown.nCommandIndex = 0;
    p.curCommand.Store(shown);
    p.curIndexResetReq.Store(0);
  }
}

// A pulse jog a caller handed over: sent only from a group at rest with no
// command under way or queued and no pulses queued; the planner then stands where the
// jog leaves it, so later moves and end-point corrections count its pulses.
void TakeJogPulses(int group, PLANNER_GROUP& g) {
  Library& l = L();
  PlannerGroup& p = l.planner[group];
  const std::uint32_t request = p.jogPulses.Take();
  if (request == 0) return;
  const bool atRest = g.bRunState == Byte(RunState::Stopped) && g.bSegmentActive == 0 && g.nFetchNext == 1 &&
                      QueueIsEmpty(l.pulseQueue[group]) && QueueIsEmpty(l.commandQueue[group]);
  if (!atRest) {
    p.jogPulseAnswer.Store(QMX_NOT_STOPPED);
    p.jogPulses.Applied(request);
    return;
  }
  PulseRecord record{};
  for (int i = 0; i < kAxes; ++i) record.pulses[i] = p.jogPulseCounts[i];
  const int answer = PlannerPushPulses(group, record);
  if (answer == QMX_OK) {
    for (int i = 0; i < kAxes; ++i) {  // on whole pulses, as after a resynchronisation
      g.nCmdPulses[i] += record.pulses[i];
      g.PrevPos.dfPulse[i] = g.nCmdPulses[i];
      g.dfResidual[i] = 0.0;
    }
    PulsesToUnits(g, g.PrevPos.dfPulse, g.PrevPos.dfAxis);
    Hooks().axisToCoordHook(g, g.PrevPos.dfAxis, g.PrevPos.dfCoord);
    g.CurPos = g.PrevPos;
    g.NomPos = g.CurPos;
  }
  p.jogPulseAnswer.Store(answer);
  p.jogPulses.Applied(request);
}

void StepGroup(int group, int pass) {
  (void)pass;
  Library& l = L();
  PLANNER_GROUP& g = Groups()[group];
  PlannerGroup& p = l.planner[group];
  if (g.wPushStatus != kQueueFull) g.Out = PulseRecord{};
  TakeStepChanges(group, g);
  TakeJogPulses(group, g);
  if (Take(p.bAbortReq)) {
    AbortGroup(group, g, false);
    AbortGroupOutput(group);
  }
  if (Take(p.flushCommandsReq)) {
    // A reset raised with the flush (the motion reset raises both) still runs.
    const bool reset = p.bResetReq.Load() == kRaised;
    AbortGroup(group, g, false);
    if (reset) p.bResetReq.Store(kRaised);
  }
  g.Geo.dfMaxFeed = l.sysMaxSpeed.Load();
  if (const std::uint32_t request = p.setting.Take()) {
    ApplySetting(group, g, p.bSettingKind.Load());
    p.setting.Applied(request);
  }
  g.nPulsesReady = 0;
  const std::uint16_t code = NextPlanCode(group, g);
  // The output step's positions lag every record still in the pulse queue (an
  // end-point correction or a jog's pulses pushed a step ago, taken only once
  // the output starts again), and this step's correction: rebuilt from them,
  // the group would stand where it was before those pulses.
  if (g.bSegmentActive == 0 && g.nPulsesReady == 0 && l.startAckOut.Load() == kRaised &&
      QueueIsEmpty(l.pulseQueue[group]) && PulsePosMoved(group, g))
    Resynchronise(group, g);
  switch (code) {
    case kIdleCode:
      g.bSegmentActive = 0;
      break;
    case kResetCode:
      g.nWaitCycles = 0;
      PlannerReset();
      break;
    case kContinueCode:
      g.nWaitCycles = 0;
      g.nSegmentStart = 1;
      PhasesToSetUp(g);
      KeepTakenOverCommand(g);
      if (g.nFetchNext == 0) {
        MakeTargetsAbsolute(g);
        ExecSpeedFromOverride(g);
      }
      g.bSegmentActive = 0;
      break;
    case kHoldCode:
      g.nWaitCycles = 0;
      switch (PlanHold(g, g.NextCommand.wCode)) {
        case HoldStep::Stepped:
          g.bSegmentActive = 1;
          break;
        case HoldStep::HeldAtOnce:
          g.bSegmentActive = 0;
          break;
      }
      break;
    case kAbortHeldCode:
      g.nWaitCycles = 0;
      PhasesToSetUp(g);
      g.nFetchNext = 1;
      g.bSegmentActive = 0;
      break;
    default:
      RunCommand(g, code);
      break;
  }
  if (code == kResetCode) return;
  SpindleCycle(g);
  if (g.bSegmentActive == 1) {
    UnitsToPulses(g, g.CurPos.dfAxis, g.CurPos.dfPulse);
    g.bErrorCode = CheckSoftLimits(group, g, g.CurPos.dfPulse);
    if (g.bErrorCode == 0) {
      g.nPulsesReady = 1;
      EmitPulses(g);
    } else {
      g.CurPos = g.PrevPos;
      g.nPulsesReady = 0;  // the abort dropped this cycle's record
      const bool holding = g.bRunState == Byte(RunState::Holding);
      AbortGroup(group, g, false);
      if (holding) g.bRunState = Byte(RunState::Held);
    }
  }
  if (g.nPulsesReady == 1 || g.wPushStatus == kQueueFull) {
    g.wPushStatus = static_cast<std::uint16_t>(QueueInsert(l.pulseQueue[group], &g.Out));
    if (g.wPushStatus == kQueueDone) {
      l.cycle[group].outputFlag.Store(kRaised);
      p.lastPushed.Store({g.Out.pulses[0], g.Out.pulses[1], g.Out.pulses[2], g.Out.pulses[3], g.Out.pulses[4],
                          g.Out.pulses[5]});
    }
    if (l.startAckOut.Load() == kRaised) l.evStart.Store(kRaised);
  } else if (g.bRunState == Byte(RunState::Stopped) && l.startAckOut.Load() == kRaised &&
             !QueueIsEmpty(l.pulseQueue[group])) {
    // The last record of a stopped group (its end-point correction) may be
    // pushed in the step where the output found the queue dry: that step's
    // stop outruns the start, and the record still has to leave.
    l.evStart.Store(kRaised);
  }
  Publish(group, g);
}

}  // namespace

void PlannerReset() {
  Library& l = L();
  PLANNER_GROUP* groups = Groups();
  if (!groups) return;
  TakeMachineParams(g_machine);
  for (int group = 0; group < kGroups; ++group)
    if (IsUsable(group)) ResetGroup(group, groups[group]);
  InstallDefaultHooks();
  (void)l;
}

void PlannerInit() {
  Library& l = L();
  std::memcpy(g_machine, l.axisParams, sizeof g_machine);
  DropPostedMachineParams();
  AllocateGroups();
  PLANNER_GROUP* groups = Groups();
  for (int group = 0; group < kGroups; ++group) {
    groups[group] = PLANNER_GROUP{};
    LoadDefaults(group, groups[group]);
    PLANNER_GROUP& g = groups[group];
    g.dfAccTime = g.dfDecTime = 30 * l.interpPeriod.Load();
    for (int k = 0; k < kAxes; ++k) g.dfPtPAccTime[k] = g.dfPtPDecTime[k] = 30 * l.interpPeriod.Load();
    PlannerGroup& p = l.planner[group];
    CUR_COMMAND c{};
    c.nType = -1;
    p.curCommand.Store(c);
  }
  PlannerReset();
  for (int group = 0; group < kGroups; ++group) {
    PlannerGroup& p = l.planner[group];
    p.bRunStateOut.Store(Byte(RunState::Stopped));
    p.bQueueEmpty.Store(kRaised);
    p.bMotionDone.Store(kRaised);
    p.bErrorFlag.Store(0);
  }
}

void PlannerRelease() { FreeGroups(); }

void PlanGroupCycle(int group, int pass) {
  if (!Groups() || !IsUsable(group)) return;
  StepGroup(group, pass);
}

}  // namespace pelmor::planner
