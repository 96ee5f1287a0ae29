#include "path_sequencer.h"

namespace pelmor::planner {
namespace {

// Which family member runs: what its corner blend may go into.
enum class Member { NoBlend, Line, Arc, Jog };

struct Run {
  PhaseRun r;
  PLANNER_GROUP* g;  // null for a member without blends
  Member member;
};

void EnterFinalRamp(Run& run) {
  run.r.phase = PathPhase::FinalRampDown;
  run.r.stage = Stage::RampDownBegin;
}

void EnterBlend(Run& run) {
  run.r.phase = PathPhase::Blend;
  run.r.stage = Stage::BlendBegin;
}

bool Blends(const Run& run) { return run.member != Member::NoBlend && run.r.profile.bBlend == 1; }

void AfterRamp(Run& run) {
  if (run.r.profile.bHasCruise == 1) {
    run.r.phase = PathPhase::Cruise;
    run.r.stage = Stage::CruiseBegin;
  } else if (Blends(run)) {
    EnterBlend(run);
  } else {
    EnterFinalRamp(run);
  }
}

void AfterCruise(Run& run) {
  if (Blends(run)) EnterBlend(run);
  else EnterFinalRamp(run);
}

void LoadCruise(Run& run) {
  const PATH_PROFILE& p = run.r.profile;
  STAGE_PIECE& s = run.r.piece;
  s.dfSpeed = p.dfStartSpeed;
  s.dfLength = p.dfCruiseLength;
  s.dfCruiseTime = p.dfCruiseTime;
}

// An arc blends into a line only when the line moves a whole unit on some axis.
bool LineMovesAUnit(const QUEUED_COMMAND& head, const QUEUED_COMMAND& arc) {
  for (int i = 0; i < kAxes; ++i) {
    const double d = head.wSubCode == QMX_TARGET_RELATIVE ? head.dfTarget[i] : head.dfTarget[i] - arc.dfTarget[i];
    if (d <= -1.0 || d >= 1.0) return true;
  }
  return false;
}

// Stage 10: the answer that starts the blend into the head, or 0 when the
// move ends with its own final ramp down.
std::int32_t BlendInto(const Run& run) {
  const QUEUED_COMMAND* head = HeadCommand(*run.g);
  const std::uint16_t code = head ? head->wCode : 0;
  switch (run.member) {
    case Member::Line:
      if (code == QMX_CMD_LINE) return kAnswerLineBlend;
      return code == QMX_CMD_ARC ? kAnswerArcBlend : 0;
    case Member::Arc:
      if (code == QMX_CMD_ARC) return kAnswerArcBlend;
      return code == QMX_CMD_LINE && LineMovesAUnit(*head, run.r.profile.ThisCommand) ? kAnswerArcBlend : 0;
    case Member::Jog:
      return code == QMX_CMD_JOG ? kAnswerJogJunction : 0;
    default:
      return 0;
  }
}

// Stage 11: the blend that runs, by the segment it started from.
std::int32_t BlendRunning(const Run& run) {
  switch (run.member) {
    case Member::Line:
      return run.r.profile.LastCommand.wCode == QMX_CMD_LINE ? kAnswerLineBlend : kAnswerArcBlend;
    case Member::Arc:
      return kAnswerArcBlend;
    default:
      return kAnswerJogJunction;
  }
}

// The blend phase's answer; `fallBack` when no blend follows and the move
// ends with its own final ramp down, loaded in the same call.
std::int32_t BlendStep(Run& run, bool& fallBack) {
  Stage& stage = run.r.stage;
  std::int32_t answer = 0;
  fallBack = false;
  if (stage == Stage::BlendBegin) {
    answer = BlendInto(run);
    if (answer == 0) {
      EnterFinalRamp(run);
      fallBack = true;
      return answer;
    }
  }
  if (stage == Stage::BlendRun) answer = BlendRunning(run);
  if (stage == Stage::BlendDone) {
    if (run.g->nBlendTargetNull == 1) {
      // The move blended into has nothing to move: the blend has brought the
      // group to rest on the corner, and the move has arrived (whatever the
      // ending segment's cruise, so the group never passes the corner).
      run.r.phase = PathPhase::SetUp;
      return kAnswerArrived;
    }
    if (run.r.profile.bHasCruise == 0) {
      // No constant speed on the segment entered: blend on into the next one at once.
      stage = Stage::BlendBegin;
      return kAnswerAgain;
    }
    run.r.phase = PathPhase::Cruise;
    stage = Stage::CruiseBegin;
    LoadCruise(run);
    return kAnswerCruise;
  }
  return answer;
}

std::int32_t Sequence(Run run) {
  PATH_PROFILE& p = run.r.profile;
  STAGE_PIECE& s = run.r.piece;
  PathPhase& phase = run.r.phase;
  Stage& stage = run.r.stage;
  std::int32_t answer = 0;
  if (phase == PathPhase::SetUp) {
    if (p.bStartMode == kStartFast) {
      phase = PathPhase::FirstRampDown;
      stage = Stage::RampDownBegin;
      p.bStartMode = kStartNormal;
    } else {
      phase = PathPhase::RampUp;
      stage = Stage::RampUpBegin;
    }
  }
  if (phase == PathPhase::RampUp) {
    answer = kAnswerRampUp;
    if (stage == Stage::RampUpBegin) {
      s.dfSpeed = p.dfStartSpeed;
      s.dfLength = p.dfRampUpLength;
      s.dfRampUpTime = p.dfRampUpTime;
      s.nRampUpType = p.nRampUpType;
      if (s.dfRampUpTime == 0.0) stage = Stage::RampUpDone;
    }
    if (stage == Stage::RampUpDone) AfterRamp(run);
  }
  if (phase == PathPhase::FirstRampDown) {
    answer = kAnswerRampDown;
    if (stage == Stage::RampDownBegin) {
      s.dfSpeed = p.dfCruiseSpeed;
      s.dfLength = p.dfRampUpLength;
      s.dfRampDownTime = p.dfRampUpTime;
      s.nRampDownType = p.nRampDownType;
      if (s.dfRampDownTime == 0.0) stage = Stage::RampDownDone;
    }
    if (stage == Stage::RampDownDone) AfterRamp(run);
  }
  if (phase == PathPhase::Cruise) {
    answer = kAnswerCruise;
    if (stage == Stage::CruiseBegin) {
      LoadCruise(run);
      if (s.dfCruiseTime == 0.0) stage = Stage::CruiseDone;
    }
    if (stage == Stage::CruiseDone) AfterCruise(run);
  }
  if (phase == PathPhase::Blend) {
    bool fallBack = false;
    const std::int32_t blend = BlendStep(run, fallBack);
    if (!fallBack) return blend;
  }
  if (phase == PathPhase::FinalRampDown) {
    answer = kAnswerRampDown;
    if (stage == Stage::RampDownBegin) {
      s.dfSpeed = 0.0;
      s.dfLength = p.dfRampDownLength;
      s.dfRampDownTime = p.dfRampDownTime;
      s.nRampDownType = p.nRampDownType;
      if (s.dfRampDownTime == 0.0) stage = Stage::RampDownDone;
    }
    if (stage == Stage::RampDownDone) {
      phase = PathPhase::SetUp;
      answer = kAnswerArrived;
    }
  }
  return answer;
}

Run PathRun(PLANNER_GROUP& g, Member member) {
  return {{g.Path, g.nPathPhase, g.nProfileStage, g.StagePiece}, &g, member};
}
}  // namespace

std::int32_t NextPhase(PhaseRun run) { return Sequence({run, nullptr, Member::NoBlend}); }

std::int32_t NextLinePhase(PLANNER_GROUP& g, const QUEUED_COMMAND&) { return Sequence(PathRun(g, Member::Line)); }
std::int32_t NextArcPhase(PLANNER_GROUP& g, const QUEUED_COMMAND&) { return Sequence(PathRun(g, Member::Arc)); }
std::int32_t NextHelixPhase(PLANNER_GROUP& g, const QUEUED_COMMAND&) { return Sequence(PathRun(g, Member::NoBlend)); }
std::int32_t NextJogPhase(PLANNER_GROUP& g, const QUEUED_COMMAND&) { return Sequence(PathRun(g, Member::Jog)); }

}  // namespace pelmor::planner
