#include "path_sequencer.h"

namespace pelmor::planner {
namespace {

struct Cursor {
  PathPhase& nPathPhase;
  Stage& nProfileStage;
};

void EnterFinalRamp(Cursor g) {
  g.nPathPhase = PathPhase::FinalRampDown;
  g.nProfileStage = Stage::RampDownBegin;
}

void EnterCruise(Cursor g) {
  g.nPathPhase = PathPhase::Cruise;
  g.nProfileStage = Stage::CruiseBegin;
}

// Corner blends come with the blend planners; until then a move ends with its own ramp.
void AfterRamp(Cursor g, const PATH_PROFILE& p) {
  if (p.bHasCruise == 1) EnterCruise(g);
  else EnterFinalRamp(g);
}

void AfterCruise(Cursor g) { EnterFinalRamp(g); }
}  // namespace

std::int32_t NextPhase(PhaseRun run) {
  PATH_PROFILE& p = run.profile;
  STAGE_PIECE& s = run.piece;
  Cursor g{run.phase, run.stage};
  std::int32_t answer = 0;
  if (g.nPathPhase == PathPhase::SetUp) {
    if (p.bStartMode == kStartFast) {
      g.nPathPhase = PathPhase::FirstRampDown;
      g.nProfileStage = Stage::RampDownBegin;
      p.bStartMode = kStartNormal;
    } else {
      g.nPathPhase = PathPhase::RampUp;
      g.nProfileStage = Stage::RampUpBegin;
    }
  }
  if (g.nPathPhase == PathPhase::RampUp) {
    answer = kAnswerRampUp;
    if (g.nProfileStage == Stage::RampUpBegin) {
      s.dfSpeed = p.dfStartSpeed;
      s.dfLength = p.dfRampUpLength;
      s.dfRampUpTime = p.dfRampUpTime;
      s.nRampUpType = p.nRampUpType;
      if (s.dfRampUpTime == 0.0) g.nProfileStage = Stage::RampUpDone;
    }
    if (g.nProfileStage == Stage::RampUpDone) AfterRamp(g, p);
  }
  if (g.nPathPhase == PathPhase::FirstRampDown) {
    answer = kAnswerRampDown;
    if (g.nProfileStage == Stage::RampDownBegin) {
      s.dfSpeed = p.dfCruiseSpeed;
      s.dfLength = p.dfRampUpLength;
      s.dfRampDownTime = p.dfRampUpTime;
      s.nRampDownType = p.nRampDownType;
      if (s.dfRampDownTime == 0.0) g.nProfileStage = Stage::RampDownDone;
    }
    if (g.nProfileStage == Stage::RampDownDone) AfterRamp(g, p);
  }
  if (g.nPathPhase == PathPhase::Cruise) {
    answer = kAnswerCruise;
    if (g.nProfileStage == Stage::CruiseBegin) {
      s.dfSpeed = p.dfStartSpeed;
      s.dfLength = p.dfCruiseLength;
      s.dfCruiseTime = p.dfCruiseTime;
      if (s.dfCruiseTime == 0.0) g.nProfileStage = Stage::CruiseDone;
    }
    if (g.nProfileStage == Stage::CruiseDone) AfterCruise(g);
  }
  if (g.nPathPhase == PathPhase::FinalRampDown) {
    answer = kAnswerRampDown;
    if (g.nProfileStage == Stage::RampDownBegin) {
      s.dfSpeed = 0.0;
      s.dfLength = p.dfRampDownLength;
      s.dfRampDownTime = p.dfRampDownTime;
      s.nRampDownType = p.nRampDownType;
      if (s.dfRampDownTime == 0.0) g.nProfileStage = Stage::RampDownDone;
    }
    if (g.nProfileStage == Stage::RampDownDone) {
      g.nPathPhase = PathPhase::SetUp;
      answer = kAnswerArrived;
    }
  }
  return answer;
}

std::int32_t NextArcPhase(PLANNER_GROUP& g, const QUEUED_COMMAND&) {
  return NextPhase({g.Path, g.nPathPhase, g.nProfileStage, g.StagePiece});
}

std::int32_t NextHelixPhase(PLANNER_GROUP& g, const QUEUED_COMMAND&) {
  return NextPhase({g.Path, g.nPathPhase, g.nProfileStage, g.StagePiece});
}

std::int32_t NextLinePhase(PLANNER_GROUP& g, const QUEUED_COMMAND&) {
  return NextPhase({g.Path, g.nPathPhase, g.nProfileStage, g.StagePiece});
}

}  // namespace pelmor::planner
