#include "path_sequencer.h"

#include <cmath>

#include "blending.h"
#include "command_steps.h"
#include "profile_codes.h"
#include "segment_generators.h"

namespace qmx {
namespace {

void Enter(GroupKernel& k, std::int32_t phase, std::int32_t state) {
  k.phase = phase;
  k.segmentState = state;
}

bool MayBlend(const GroupKernel& k, PathKind kind) { return kind != PathKind::kHelix && k.plan.blendFlag != 0; }

void LeaveFirstRamp(GroupKernel& k, PathKind kind) {
  if (k.plan.hasConstPhase) {
    Enter(k, kPhaseConstant, kConstStart);
  } else if (MayBlend(k, kind)) {
    Enter(k, kPhaseBlendDecision, kBlendWait);
  } else {
    Enter(k, kPhaseFinalDeceleration, kDecStart);
  }
}

void LeaveConstant(GroupKernel& k, PathKind kind) {
  if (MayBlend(k, kind)) {
    Enter(k, kPhaseBlendDecision, kBlendWait);
  } else {
    Enter(k, kPhaseFinalDeceleration, kDecStart);
  }
}

// An arc blends into a following line only when the line moves some axis by a
// whole unit or more.
bool LineWorthBlending(const GroupKernel& k, const IpoCommand& next) {
  for (int axis = 0; axis < k.geometry.naxes; ++axis) {
    const double move = next.relative ? next.target[axis] : next.target[axis] - k.plan.currentCommand.target[axis];
    if (std::fabs(move) >= 1.0) return true;
  }
  return false;
}

// The blend result for the command queued next, or 0 to decelerate to the end.
std::int32_t BlendDecision(GroupKernel& k, PathKind kind) {
  k.jogNextEmpty = 0;  // only the blend that starts now may mark its command empty
  IpoCommand next;
  if (!PeekNextCommand(k, next)) return 0;
  switch (kind) {
    case PathKind::kJog:
      return next.code == kCodeJog ? kResultJogBlend : 0;
    case PathKind::kLine:
      if (!PathBlendPossible(k, next)) return 0;
      if (next.code == kCodeLine) return kResultLineBlend;
      return next.code == kCodeArc ? kResultCornerBlend : 0;
    case PathKind::kArc:
      if (!PathBlendPossible(k, next)) return 0;
      if (next.code == kCodeArc) return kResultCornerBlend;
      return next.code == kCodeLine && LineWorthBlending(k, next) ? kResultCornerBlend : 0;
    case PathKind::kHelix:
      return 0;
  }
  return 0;
}

std::int32_t BlendingResult(const GroupKernel& k, PathKind kind) {
  if (kind == PathKind::kJog) return kResultJogBlend;
  if (kind == PathKind::kArc) return kResultCornerBlend;
  return k.plan.previousCommand.code == kCodeArc ? kResultCornerBlend : kResultLineBlend;
}

// After a blend the path goes on with the following command's constant part.
// A following command without motion ends where the blend ended; this is
// tested first, since the plan left behind by such a command is not its own.
std::int32_t AfterBlend(GroupKernel& k, PathKind kind) {
  // The command the blend led into is under way (its fetch marked it as
  // starting from rest): a resume after a hold replans it at the speed it has.
  k.plan.startFromRest = 0;
  if (kind != PathKind::kArc && k.jogNextEmpty == 1) {
    k.phase = kPhasePlan;
    return kResultEnd;
  }
  if (!k.plan.hasConstPhase) {
    Enter(k, kPhaseBlendDecision, kBlendWait);
    return kResultAgain;
  }
  Enter(k, kPhaseConstant, kConstStart);
  FillConstant(k.segment, k.plan);
  return kResultConstant;
}

}  // namespace

void FillFirstRamp(SegmentArgs& a, const PathPlan& plan, bool slowing) {
  a.speed = slowing ? plan.cruiseSpeed : plan.startSpeed;
  a.distance = plan.accDistance;
  (slowing ? a.decTime : a.accTime) = plan.accTime;
  (slowing ? a.decShape : a.accShape) = slowing ? plan.decShape : plan.accShape;
}

void FillConstant(SegmentArgs& a, const PathPlan& plan) {
  a.speed = plan.startSpeed;
  a.distance = plan.constDistance;
  a.constTime = plan.constTime;
}

void FillFinalDeceleration(SegmentArgs& a, const PathPlan& plan) {
  a.speed = 0.0;
  a.distance = plan.decDistance;
  a.decTime = plan.decTime;
  a.decShape = plan.decShape;
}

std::int32_t SequencePathSegments(GroupKernel& k, PathKind kind) {
  PathPlan& plan = k.plan;
  std::int32_t result = kResultAgain;
  if (k.phase == kPhasePlan) {
    if (plan.entryMode == kEntryDecelerate) {
      Enter(k, kPhaseInitialDeceleration, kDecStart);
      plan.entryMode = kEntryAccelerate;
    } else {
      Enter(k, kPhaseAcceleration, kAccStart);
    }
  }
  if (k.phase == kPhaseAcceleration || k.phase == kPhaseInitialDeceleration) {
    const bool slowing = k.phase == kPhaseInitialDeceleration;
    result = slowing ? kResultDeceleration : kResultAcceleration;
    if (k.segmentState == (slowing ? kDecStart : kAccStart)) {
      FillFirstRamp(k.segment, k.plan, slowing);
      if (!(plan.accTime > 0.0)) LeaveFirstRamp(k, kind);
    } else if (k.segmentState == (slowing ? kDecDone : kAccDone)) {
      LeaveFirstRamp(k, kind);
    }
  }
  if (k.phase == kPhaseConstant) {
    result = kResultConstant;
    if (k.segmentState == kConstStart) {
      FillConstant(k.segment, k.plan);
      if (!(plan.constTime > 0.0)) LeaveConstant(k, kind);
    } else if (k.segmentState == kConstDone) {
      LeaveConstant(k, kind);
    }
  }
  if (k.phase == kPhaseBlendDecision) {
    switch (k.segmentState) {
      case kBlendWait:
        if (const std::int32_t blend = BlendDecision(k, kind)) return blend;
        Enter(k, kPhaseFinalDeceleration, kDecStart);
        break;
      case kBlending:
        return BlendingResult(k, kind);
      case kBlendOver:
        return AfterBlend(k, kind);
      default:
        Enter(k, kPhaseFinalDeceleration, kDecStart);
        break;
    }
  }
  if (k.phase == kPhaseFinalDeceleration) {
    if (k.segmentState == kDecStart) {
      FillFinalDeceleration(k.segment, k.plan);
      if (plan.decTime > 0.0) return kResultDeceleration;
      k.phase = kPhasePlan;
      return kResultEnd;
    }
    if (k.segmentState == kDecDone) {
      k.phase = kPhasePlan;
      return kResultEnd;
    }
    return kResultDeceleration;
  }
  if (result == kResultAgain) {  // a phase of no meaning: stop along the path
    Enter(k, kPhaseFinalDeceleration, kDecStart);
    FillFinalDeceleration(k.segment, k.plan);
    return kResultDeceleration;
  }
  return result;
}

std::int32_t NextPathSegment(GroupKernel& k, PathKind kind) {
  std::int32_t result = SequencePathSegments(k, kind);
  // One pass through the blend decision follows a repeat, so two calls suffice.
  for (int i = 0; i < 2 && result == kResultAgain; ++i) result = SequencePathSegments(k, kind);
  return result;
}

double RunSegment(GroupKernel& k, std::int32_t result, const SegmentArgs& a, int axis) {
  double distance = 0.0;
  const double period = k.geometry.period;
  const bool group = axis < 0;
  if (result == kResultAcceleration) {
    if (group) {
      AccSegmentStep(k, distance, a.speed, a.distance, a.accTime, a.accShape, period);
    } else {
      AxisAccSegmentStep(k, distance, a.speed, a.distance, a.accTime, a.accShape, axis);
    }
  } else if (result == kResultConstant) {
    if (group) {
      ConstSegmentStep(k, distance, a.speed, a.distance, a.constTime, period);
    } else {
      AxisConstSegmentStep(k, distance, a.speed, a.distance, a.constTime, axis);
    }
  } else if (group) {
    DecSegmentStep(k, distance, a.speed, a.distance, a.decTime, a.decShape, period);
  } else {
    AxisDecSegmentStep(k, distance, a.speed, a.distance, a.decTime, a.decShape, axis);
  }
  return distance;
}

}  // namespace qmx
