#pragma once
// The planner's own state of each group: owned by the group step on the
// cycle's thread; exports see only what the step publishes.
#include <cstdint>

#include "codes.h"
#include "profile.h"

namespace pelmor::planner {

// One group position in program, axis and pulse coordinates.
struct POSITION_SET {
  double dfPathParam;
  double dfCoord[kAxes];
  double dfSpare;
  double dfAxis[kAxes];
  double dfPulse[kAxes];
};

struct GROUP_GEOMETRY {
  std::int8_t nAxes;
  std::int8_t nSpindleAxis;
  double dfPeriod;            // ms
  double dfScale[kAxes];      // pulses per mm; negative for a reversed axis
  double dfMaxSpeed[kAxes];   // mm/s
  double dfMaxStep[kAxes];    // pulses per cycle at that speed
  double dfMaxFeed;
  double dfMaxFeed2;
  double dfSoftHigh[kAxes];   // pulses
  double dfSoftLow[kAxes];
};

// Codes the group step dispatches besides the command codes.
enum PlanCode : std::uint16_t {
  kIdleCode = 0x00FF,
  kResetCode = 0x7001,
  kContinueCode = 0x7002,
  kHoldCode = 0x7003,
  kAbortHeldCode = 0x7004,
};

// Phases of a path move.
enum class PathPhase : std::int32_t {
  SetUp = 10, Blend = 0x14, FinalRampDown = 0x1E, RampUp = 0x29, Cruise = 0x2A, FirstRampDown = 0x2B,
};

// Answers of a phase sequencer.
enum Answer : std::int32_t {
  kAnswerRampUp = 0x29, kAnswerCruise = 0x2A, kAnswerRampDown = 0x2B, kAnswerJogJunction = 0x2C,
  kAnswerLineBlend = 0x2D, kAnswerArcBlend = 0x2E, kAnswerArrived = 0x2F, kAnswerAgain = 0xFF,
};

inline constexpr double kNoEndPoint = -1000000.0;
inline constexpr std::uint8_t kSoftLimitError = 0x80;
inline constexpr std::uint8_t kGeometryError = 0x90;
inline constexpr std::uint8_t kInPositionError = 0xA0;

// The geometry of the running arc.
struct ARC_GEOMETRY {
  double dfDelta[kAxes];
  double dfCentre[3];
  double dfRadial[3];
  double dfTangent[3];
  double dfNormal[3];
  double dfRadius;
  double dfTotalAngle;
  double dfAngle;
};

// The geometry of the running helix: a circle in a coordinate plane and a
// straight move of the plane's normal axis, the linear axis.
struct HELIX_GEOMETRY {
  double dfDelta[kAxes];
  double dfCentre[3];
  double dfRadial[3];
  double dfTangent[3];
  double dfAxisVector[3];
  double dfRadius;
  double dfTotalAngle;
  double dfAngle;
  double dfPitch;
  std::int32_t nLinearAxis;
};

// The cubic Bezier of a corner blend that involves an arc.
struct BLEND_CURVE {
  double dfP0[kAxes], dfP1[kAxes], dfP2[kAxes], dfP3[kAxes];
  double dfPrevLength;    // length of the finishing arc
  double dfPrevDecShare;  // its ramp-down length over its length
};

// The spindle of a group: one axis slot turning at a commanded speed.
struct SPINDLE_STATE {
  std::uint8_t bRunning;
  std::uint8_t bIdle;
  std::int8_t cDirection;
  double dfFromSpeed;  // speed the running ramp began at; the reached speed once a ramp up ended
  double dfToSpeed;
  double dfRate;       // speed change per second of the running ramp
  double dfUpTime, dfDownTime, dfElapsed;  // ms
  std::int32_t nPulses;
  double dfRampPos;  // pulses of the running ramp since it began, truncated
  // At speed: steps run and pulses sent since the speed was reached, so the
  // fraction of a pulse is carried rather than dropped.
  std::int64_t nAtSpeedSteps, nAtSpeedSent;
};

struct PLANNER_GROUP {
  std::uint8_t bRunState;
  std::uint8_t bErrorCode;
  std::uint8_t bSegmentActive;
  std::uint8_t bMotionDone;  // 255: no motion segment in progress
  std::int32_t nFetchNext;
  std::int32_t nSegmentStart;
  PathPhase nPathPhase;
  Stage nProfileStage;
  std::int32_t nPlannerResult;
  std::int32_t nSubCode;
  std::int32_t nWaitCycles;
  std::int32_t nLastWaitCycles;
  std::uint16_t wInPosCheckTime;
  std::int32_t nInPosCheck;
  std::int32_t nInPosArmed;
  std::int32_t nBlend;
  std::uint8_t bTakeProfile;
  std::uint16_t wFetchStatus;
  std::uint16_t wPushStatus;
  std::int32_t nPulsesReady;
  std::int32_t nAccSteps, nDecSteps;
  double dfAccTime, dfDecTime;
  std::int32_t nAccType, nDecType;
  double dfFeedOverrideUse;
  std::int32_t nXyzMove;
  std::int32_t nDominantAxis;
  double dfRequestedSpeed;
  POSITION_SET CurPos, PrevPos, NomPos, StageStart, MoveStart;
  double dfResidual[kAxes];
  double dfAxisSpeed[kAxes];
  double dfPathDone;
  std::int32_t nCmdPulses[kAxes];
  PulseRecord Out;
  double dfEndPoint[kAxes];
  QUEUED_COMMAND NextCommand, ExecCommand;
  PATH_PROFILE Path;
  STAGE_PIECE StagePiece;
  StageClock Clock;
  ARC_GEOMETRY Arc;
  ARC_GEOMETRY PrevArc;  // the arc a blend leaves
  HELIX_GEOMETRY Helix;
  BLEND_CURVE Blend;
  double dfHalfUp;                 // half the duration of a blend or junction, ms
  std::int32_t nBlendTargetNull;   // 1: the move blended into has nothing to move
  std::int32_t nBlendSpeedLoaded;  // 1: a blend took the following command over while it was queued
  std::uint8_t bBlendGeometryError;  // 1: the arc a blend went into cannot run; error 0x90 when it ends
  double dfAngleDone;
  // Point-to-point moves: one profile per axis.
  PATH_PROFILE AxisProfile[kAxes];
  STAGE_PIECE AxisPiece[kAxes];
  StageClock AxisClock[kAxes];
  PathPhase nAxisPhase[kAxes];
  Stage nAxisStage[kAxes];
  std::int32_t nAxisResult[kAxes];
  double dfAxisTravel[kAxes];
  double dfPtPAccTime[kAxes], dfPtPDecTime[kAxes];
  double dfPtPOverrideUse;
  GROUP_GEOMETRY Geo;
  double dfStepLength;
  // Hold, overrides, spindle and dwell.
  std::int32_t nHoldEndsMove;  // path moves: the hold's ramp down is the move's own last one
  std::int32_t nHoldAtEnd;     // point-to-point: axes whose hold ends their move, or already arrived
  std::int32_t nSpindleAccSteps, nSpindleDecSteps;  // as applied
  SPINDLE_STATE Spindle;
  std::int32_t nSpindleWait;  // 1 while the spindle ramps up: the group plans nothing else
  double dfDwellCount;
};

// No end point recorded: the next fetch corrects nothing.
inline void ClearEndPoint(PLANNER_GROUP& g) {
  for (double& v : g.dfEndPoint) v = kNoEndPoint;
}

// The hooks of the planner (one set for the library; the reset installs the defaults).
using PhaseHook = std::int32_t (*)(PLANNER_GROUP& g, const QUEUED_COMMAND& command);
using CoordHook = void (*)(const PLANNER_GROUP& g, const double* from, double* to);
using EventHook = void (*)(std::int32_t event);
struct PlannerHooks {
  CoordHook axisToCoordHook;
  CoordHook coordToAxisHook;
  EventHook plannerEventHook;
  PhaseHook linePhaseHook;
  PhaseHook arcPhaseHook;
  PhaseHook helixPhaseHook;
  PhaseHook jogPhaseHook;
};
PlannerHooks& Hooks();

// The planner's arrays (null outside init .. release).
PLANNER_GROUP* Groups();
// The command at the read index of the group's command queue, left queued;
// null when the queue is empty. Only the group step may call it.
QUEUED_COMMAND* HeadCommand(PLANNER_GROUP& g);

// Conversions over the group's axes.
void UnitsToPulses(const PLANNER_GROUP& g, const double* units, double* pulses);
void PulsesToUnits(const PLANNER_GROUP& g, const double* pulses, double* units);
void CopyAxisVector(const PLANNER_GROUP& g, const double* from, double* to);

// Position update by a displacement from the stage start (mode 2: program coordinates).
void ApplyDisplacement(PLANNER_GROUP& g, const double* disp, int mode);

}  // namespace pelmor::planner
