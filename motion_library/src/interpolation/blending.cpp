#include "blending.h"

#include <algorithm>
#include <cmath>

#include "arc.h"
#include "blend_curves.h"
#include "command_steps.h"
#include "interpolation_helpers.h"
#include "line.h"
#include "profile_codes.h"
#include "vector_math.h"

namespace qmx {
namespace {

constexpr int kSpatial = 3;

int SpatialCount(const GroupKernel& k) { return k.geometry.naxes < kSpatial ? k.geometry.naxes : kSpatial; }

// The corner C, where the running command ends and the following one starts,
// becomes the start of the following command's plan.
void SetCornerAtRunningTarget(GroupKernel& k) {
  for (int axis = 0; axis < k.geometry.naxes; ++axis)
    k.commandStart.program[axis] = k.plan.currentCommand.target[axis];
  OutputHook(k, k.commandStart.program, k.commandStart.machine);
}

// The following command takes over from the one the blend leaves: its feed
// as queued, the override on the speed the planners read, its relative flag.
void TakeOverFollowing(GroupKernel& k, IpoCommand& next) {
  if (k.plan.startFromRest != 1) return;
  k.blendTakeover = 1;
  k.commandFeed = next.speed;
  next.speed = next.speed * k.feedOverride * 0.01;
  k.relativeCommand = next.relative;
  k.plan.startFromRest = 0;
  k.savedCommand = next;
}

// A following command that cannot be planned ends where it starts: the blend
// runs into the corner and stops there.
void EndFollowingAtCorner(GroupKernel& k) {
  k.jogNextEmpty = 1;
  for (int axis = 0; axis < k.geometry.naxes; ++axis)
    k.plan.currentCommand.target[axis] = k.commandStart.program[axis];
}

double WholeCyclesHalf(double ms, double period) { return std::ceil(ms / period) * period / 2.0; }

// Advances the blend clock by one cycle and gives the blend's normalised time.
// The clock counts whole cycles, and the last cycle lands on 1 exactly even
// when the blend does not last a whole number of cycles.
double NextBlendFraction(GroupKernel& k, double total, double period) {
  PathPlan& plan = k.plan;
  const double cycles = total > 0.0 ? std::max(1.0, std::ceil(total / period - 1e-9)) : 1.0;
  const double run = std::floor(plan.segmentClock / period + 0.5) + 1.0;
  plan.segmentClock = run * period;
  const double h = run >= cycles ? 1.0 : run * period / total;
  plan.segmentFraction = h;
  return h;
}

// The direction of travel on an arc at `point`: (centre - point) x normal.
void ArcTangentAt(const ArcPlan& arc, const double point[3], double tangent[3]) {
  double toCentre[3];
  for (int i = 0; i < 3; ++i) toCentre[i] = arc.centre[i] - point[i];
  VectorCross(tangent, toCentre, arc.normal);
  VectorNormalize(tangent, tangent);
}

// The entry help point X1 of a blend that leaves the saved arc at P0: P0
// moved on along the arc's tangent by its deceleration distance.
void ArcExitHelpPoint(const GroupKernel& k, const double p0[6], double x1[6]) {
  const ArcPlan& arc = k.savedArc;
  double p0Spatial[3]{};
  for (int i = 0; i < SpatialCount(k); ++i) p0Spatial[i] = p0[i];
  double tangent[3];
  ArcTangentAt(arc, p0Spatial, tangent);
  for (int axis = 0; axis < k.geometry.naxes; ++axis)
    x1[axis] = axis < kSpatial ? p0[axis] + tangent[axis] * k.blendL0 * k.blendR0
                               : p0[axis] + k.blendR0 * arc.endDelta[axis];
}

// The point an arc plan reaches at the share r of its length from C, and the
// exit help point X2 behind it on the tangent.
void ArcEntryPoints(const GroupKernel& k, const double corner[6], double r, double p3[6], double x2[6]) {
  const ArcPlan& arc = k.arc;
  double turned[kSpatial]{};
  CircleDisplacement(arc.radius, r * arc.totalAngle, arc.toCentre, arc.sweep, kSpatial, turned);
  for (int axis = 0; axis < k.geometry.naxes; ++axis)
    p3[axis] = corner[axis] + (axis < kSpatial ? turned[axis] : r * arc.endDelta[axis]);
  double p3Spatial[3]{};
  for (int i = 0; i < SpatialCount(k); ++i) p3Spatial[i] = p3[i];
  double tangent[3];
  ArcTangentAt(arc, p3Spatial, tangent);
  for (int axis = 0; axis < k.geometry.naxes; ++axis)
    x2[axis] = axis < kSpatial ? p3[axis] - tangent[axis] * r * k.plan.length : corner[axis];
}

void SetControlPoints(GroupKernel& k, const double p0[6], const double x1[6], const double x2[6],
                      const double p3[6]) {
  for (int axis = 0; axis < k.geometry.naxes; ++axis) {
    k.blendPoints[0][axis] = p0[axis];
    k.blendPoints[1][axis] = p0[axis] + 2.0 / 3.0 * (x1[axis] - p0[axis]);
    k.blendPoints[2][axis] = p3[axis] - 2.0 / 3.0 * (p3[axis] - x2[axis]);
    k.blendPoints[3][axis] = p3[axis];
  }
}

// A corner blend whose following command could not be planned runs into the
// corner over the deceleration it replaces and stops there.
void PointsIntoCorner(GroupKernel& k, bool fromArc, double leaveTime, double period) {
  const double* p0 = k.nominalPosition.program;
  const double* corner = k.commandStart.program;
  double x1[kAxes]{};
  if (fromArc) {
    ArcExitHelpPoint(k, p0, x1);
  } else {
    for (int axis = 0; axis < k.geometry.naxes; ++axis) x1[axis] = corner[axis];
  }
  SetControlPoints(k, p0, x1, corner, corner);
  k.blendHalfTime = WholeCyclesHalf(leaveTime, period);
  EndFollowingAtCorner(k);
}

}  // namespace

bool PathBlendPossible(const GroupKernel& k, const IpoCommand& next) {
  if (next.code != kCodeArc) return true;
  double corner[3]{};
  for (int i = 0; i < SpatialCount(k); ++i) corner[i] = k.plan.currentCommand.target[i];
  return ArcPlannableFrom(k, next, corner);
}

void LineBlend(GroupKernel& k, double period, double out[6]) {
  PathPlan& plan = k.plan;
  const int naxes = k.geometry.naxes;
  if (k.segmentState == kBlendWait) {
    SetCornerAtRunningTarget(k);
    k.blendLeaveTime = plan.decTime;
    IpoCommand next{};
    const bool found = PeekNextCommand(k, next);
    if (found) TakeOverFollowing(k, next);
    const int planned = found ? PlanLine(k, plan, next, period) : kPlanNoFeed;
    if (planned == kPlanNoMotion) {
      k.jogNextEmpty = 1;  // the blend ends on the corner, where the empty line stands
    } else if (planned != 0) {
      EndFollowingAtCorner(k);
    } else {
      k.jogNextEmpty = 0;
    }
    plan.segmentClock = 0.0;
    k.segmentState = kBlending;
  }

  const double joinHalf = WholeCyclesHalf(plan.accTime, period);
  const double leaveHalf = k.blendLeaveTime / 2.0;
  const double h = NextBlendFraction(k, leaveHalf + joinHalf, period);
  const double leave = LeaveWeight(h, leaveHalf, joinHalf);
  const double join = k.jogNextEmpty == 1 ? 0.0 : JoinWeight(h, leaveHalf, joinHalf, plan.equivalentTime);
  const double* corner = k.commandStart.program;
  for (int axis = 0; axis < naxes; ++axis) {
    const double back = k.segmentStart.program[axis] - corner[axis];
    const double ahead = plan.currentCommand.target[axis] - corner[axis];
    out[axis] = corner[axis] + leave * back + join * ahead;
  }
  if (h >= 1.0) k.segmentState = kBlendOver;
}

void CornerBlend(GroupKernel& k, double out[6]) {
  PathPlan& plan = k.plan;
  const double period = k.geometry.period;
  if (k.segmentState == kBlendWait) {
    const bool fromArc = plan.currentCommand.code == kCodeArc;
    IpoCommand next{};
    const bool found = PeekNextCommand(k, next);
    const bool intoArc = found && next.code == kCodeArc;
    const bool intoLine = found && next.code == kCodeLine;
    const int kind = fromArc ? (intoArc ? kArcIntoArc : kArcIntoLine) : kLineIntoArc;
    if (fromArc) k.savedArc = k.arc;
    SetCornerAtRunningTarget(k);
    k.blendR0 = plan.length > 0.0 ? plan.decDistance / plan.length : 0.0;
    k.blendL0 = plan.length;
    const double leaveTime = plan.decTime;
    bool planned = false;
    if (intoArc || intoLine) {
      TakeOverFollowing(k, next);
      if (intoArc) {
        // The arc's sense of rotation is fixed afresh by this plan and handed
        // to its record when the fetch takes it.
        for (std::int32_t& sign : k.currentCommand.normalSign) sign = 0;
        k.keepNormalSigns.Store(1);
        planned = PlanArc(k, next) == 0;
      } else {
        planned = PlanLine(k, plan, next, period) == 0;
      }
    }
    if (planned && (intoArc || fromArc)) {
      k.jogNextEmpty = 0;
      k.blendHalfTime = WholeCyclesHalf(plan.accTime, period);
      CornerBlendPoints(k, kind);
    } else {
      PointsIntoCorner(k, fromArc, leaveTime, period);
    }
    plan.segmentClock = 0.0;
    k.segmentState = kBlending;
  }

  const double t = NextBlendFraction(k, 2.0 * k.blendHalfTime, period);
  for (int axis = 0; axis < k.geometry.naxes; ++axis)
    out[axis] = Bezier(t, k.blendPoints[0][axis], k.blendPoints[1][axis], k.blendPoints[2][axis],
                       k.blendPoints[3][axis]);
  if (t < 1.0) return;
  k.segmentState = kBlendOver;
  // A following arc goes on from the angle it has reached at the end of its acceleration.
  if (plan.currentCommand.code == kCodeArc && k.jogNextEmpty == 0 && plan.equivalentTime > 0.0)
    k.arc.angle = k.arc.totalAngle / plan.equivalentTime * plan.accTime * 0.5;
}

int CornerBlendPoints(GroupKernel& k, int kind) {
  const PathPlan& plan = k.plan;
  const int naxes = k.geometry.naxes;
  const double* corner = plan.previousCommand.target;
  const double r = plan.equivalentTime > 0.0 ? plan.accTime * 0.5 / plan.equivalentTime : 0.0;
  const double* p0 = k.nominalPosition.program;

  double x1[kAxes]{};
  if (kind == kLineIntoArc) {
    for (int axis = 0; axis < naxes; ++axis) x1[axis] = corner[axis];
  } else {
    ArcExitHelpPoint(k, p0, x1);
  }

  double p3[kAxes]{};
  double x2[kAxes]{};
  if (kind == kArcIntoLine) {
    for (int axis = 0; axis < naxes; ++axis) {
      p3[axis] = corner[axis] + (plan.currentCommand.target[axis] - corner[axis]) * r;
      x2[axis] = corner[axis];
    }
  } else {
    ArcEntryPoints(k, corner, r, p3, x2);
  }
  SetControlPoints(k, p0, x1, x2, p3);
  return naxes;
}

}  // namespace qmx
