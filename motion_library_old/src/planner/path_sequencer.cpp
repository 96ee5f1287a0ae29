#include "path_sequencer.h"

namespace pelmor::planner {
namespace {

// What a member does where a ramp or the constant-speed stage ends.
enum class Member { Line, Arc, Helix };

void EnterFinalRamp(PLANNER_GROUP& g) {
  g.nPathPhase = PathPhase::FinalRampDown;
  g.nProfileStage = Stage::RampDownBegin;
}

void EnterCruise(PLANNER_GROUP& g) {
  g.nPathPhase = PathPhase::Cruise;
  g.nProfileStage = Stage::CruiseBegin;
}

// Corner blends come with the blend planners; until then a move ends with its own ramp.
void AfterRamp(PLANNER_GROUP& g, Member) {
  if (g.Path.bHasCruise == 1) EnterCruise(g);
  else EnterFinalRamp(g);
}

void AfterCruise(PLANNER_GROUP& g, Member) { EnterFinalRamp(g); }

std::int32_t NextPathPhase(PLANNER_GROUP& g, Member member) {
  PATH_PROFILE& p = g.Path;
  STAGE_PIECE& s = g.StagePiece;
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
    if (g.nProfileStage == Stage::RampUpDone) AfterRamp(g, member);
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
    if (g.nProfileStage == Stage::RampDownDone) AfterRamp(g, member);
  }
  if (g.nPathPhase == PathPhase::Cruise) {
    answer = kAnswerCruise;
    if (g.nProfileStage == Stage::CruiseBegin) {
      s.dfSpeed = p.dfStartSpeed;
      s.dfLength = p.dfCruiseLength;
      s.dfCruiseTime = p.dfCruiseTime;
      if (s.dfCruiseTime == 0.0) g.nProfileStage = Stage::CruiseDone;
    }
    if (g.nProfileStage == Stage::CruiseDone) AfterCruise(g, member);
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
}  // namespace

std::int32_t NextLinePhase(PLANNER_GROUP& g, const QUEUED_COMMAND&) { return NextPathPhase(g, Member::Line); }

}  // namespace pelmor::planner
