#include "speed_override.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "command_steps.h"
#include "profile_codes.h"
#include "speed_fit.h"

namespace qmx {
namespace {

bool IsPathCode(std::uint16_t code) { return code == kCodeLine || code == kCodeArc || code == kCodeHelix; }

bool InBlend(std::int32_t state) { return state == kBlendWait || state == kBlending || state == kBlendOver; }

// What is left of the running path, measured from where it stands: a count
// of the travel would miss the turns of a blend and the sign of a move of
// the extra axes.
double RemainingPath(const GroupKernel& k, std::uint16_t code) {
  const IpoCommand& c = k.plan.currentCommand;
  switch (code) {
    case kCodeJog:
      return std::fabs(c.target[k.leadAxis] - k.nominalPosition.machine[k.leadAxis]);
    case kCodeArc:
      return k.arc.radius * std::max(0.0, k.arc.totalAngle - k.arc.angle);
    case kCodeHelix:
      return k.helix.radius * std::max(0.0, k.helix.totalAngle - k.helix.angle);
    default:
      break;
  }
  if (k.pathKind == 0) return std::fabs(c.target[k.leadAxis] - k.nominalPosition.program[k.leadAxis]);
  double squares = 0.0;
  for (int axis = 0; axis < 3 && axis < k.geometry.naxes; ++axis) {
    const double left = c.target[axis] - k.nominalPosition.program[axis];
    squares += left * left;
  }
  return std::sqrt(squares);
}

// A helix is planned along its circle; its measured speed includes the
// travel along its axis.
double PlanarHelixSpeed(const GroupKernel& k) {
  const double radius = k.helix.radius;
  const double axial = k.helix.pitch / (2.0 * std::numbers::pi);
  const double perRadian = std::sqrt(radius * radius + axial * axial);
  return perRadian > 0.0 ? k.plan.startSpeed * radius / perRadian : 0.0;
}

void BeginReplan(GroupKernel& k) {
  k.phase = kPhasePlan;
  k.relativeCommand = 0;
  k.savedCommand = k.plan.currentCommand;
  k.savedCommand.relative = 0;  // the plan's targets are absolute
}

void EndTakeover(GroupKernel& k) {
  if (k.blendTakeover != 1) return;
  k.plan.startFromRest = 0;
  k.blendTakeover = 0;
}

// Nothing but a deceleration from the present speed over what is left.
void PlanStopOver(PathPlan& plan, double d, double period) {
  plan.decDistance = d;
  plan.accTime = 0.0;
  plan.constTime = 0.0;
  plan.decTime = FinalStopTime(d, plan.startSpeed, period);
}

}  // namespace

double FinalStopTime(double distance, double speed, double period) {
  if (!(speed > 0.0) || !(distance > 0.0)) return period;
  const double cycles = std::ceil(2.0 * distance / speed * 1000.0 / period - 1e-9);
  if (!(cycles >= 2.0)) return period;
  return 2.0 * std::floor(cycles / 2.0) * period;
}

int PlanFinalStop(GroupKernel& k, double d) {
  PlanStopOver(k.plan, d, k.geometry.period);
  bool blendFollows = false;
  IpoCommand next{};
  if (k.blendOn && PeekNextCommand(k, next)) {
    const std::uint16_t running = k.currentCommand.code;
    blendFollows = (running == kCodeJog && next.code == kCodeJog) || (IsPathCode(running) && IsPathCode(next.code));
  }
  if (blendFollows) {
    k.phase = kPhaseBlendDecision;
    k.segmentState = kBlendWait;
    return 0;
  }
  k.phase = kPhaseFinalDeceleration;
  k.segmentState = kDecStart;
  return 1;
}

void PlanAxisFinalStop(GroupKernel& k, int axis, double d) {
  PlanStopOver(k.axisPlans[axis], d, k.geometry.period);
  k.axisSegmentState[axis] = kDecStart;
  k.axisPhase[axis] = kPhaseFinalDeceleration;
}

// The rest of the move is fitted as a new point-to-point plan is, so that a
// constant part of whole cycles runs at the speed the ramps end at.
int ReplanAxis(GroupKernel& k, int axis) {
  const double ratio = std::min(k.savedCommand.speed, 100.0);
  PathPlan fit = k.axisPlans[axis];
  fit.accTime = k.axisAccTime[axis];
  fit.decTime = k.axisDecTime[axis];
  fit.length = k.savedCommand.target[axis] - k.nominalPosition.machine[axis];
  const double cap = ratio * 0.01 * k.geometry.axisMaxSpeed[axis];
  if (!FitSpeedProfile(fit, std::fabs(fit.length), cap, k.geometry.period)) return kReplanRefused;
  if (!(fit.equivalentTime > 0.0)) return kReplanRefused;  // a profile of no duration
  k.commandStart.machine[axis] = k.nominalPosition.machine[axis];
  fit.previousCommand = fit.currentCommand;
  fit.currentCommand = k.savedCommand;
  fit.currentCommand.speed = ratio;
  k.axisPlans[axis] = fit;
  return 0;
}

int ReplanPathForOverride(GroupKernel& k) {
  if (InBlend(k.segmentState) || k.commandDone == 1) return 0;
  PathPlan& plan = k.plan;
  const std::uint16_t code = k.currentCommand.code;
  const bool jog = code == kCodeJog;
  const double speedNow = code == kCodeHelix ? PlanarHelixSpeed(k) : plan.startSpeed;
  const double d = RemainingPath(k, code);
  const double s = StoppingDistance(speedNow, jog ? plan.decTime : k.decTime);

  if (d <= s) {
    BeginReplan(k);
    plan.startSpeed = speedNow;
    if (PlanFinalStop(k, d) == 0) return 0;
    EndTakeover(k);
    return 0;
  }

  double speed = 0.0;
  double target = 0.0;
  if (jog) {
    speed = k.ptpOverride * k.commandFeed * 0.01;
    target = std::min(speed / 100.0, 1.0) * k.geometry.axisMaxSpeed[k.leadAxis];
  } else {
    speed = k.feedOverride * k.commandFeed * 0.01;
    target = std::min(speed, k.geometry.groupMaxSpeed);
  }
  const std::uint8_t entry = target <= speedNow ? kEntryDecelerate : kEntryAccelerate;
  // The planner's first ramp covers speedNow x ramp / 2 from the present
  // speed alone; a rest below that would need a negative cruise speed.
  const double firstRamp = RampTime(entry == kEntryDecelerate ? k.decTime : k.accTime);
  if (!(d - speedNow * firstRamp / 2000.0 >= 0.0)) return kReplanRefused;

  BeginReplan(k);
  k.savedCommand.speed = speed;
  plan.entryMode = entry;
  plan.startSpeed = speedNow;
  EndTakeover(k);
  return 0;
}

int ReplanPointToPointForOverride(GroupKernel& k) {
  if (k.commandDone == 1) return 0;
  const int naxes = k.geometry.naxes;
  const double period = k.geometry.period;
  const double ratio = k.ptpOverride * k.commandFeed * 0.01;
  double left[kAxes]{};
  double stopping[kAxes]{};
  std::uint8_t entry[kAxes]{};
  bool anyStop = false;
  for (int axis = 0; axis < naxes; ++axis) {
    const PathPlan& plan = k.axisPlans[axis];
    left[axis] = std::fabs(plan.currentCommand.target[axis] - k.nominalPosition.machine[axis]);
    stopping[axis] = StoppingDistance(plan.startSpeed, k.axisDecTime[axis]);
    const double target = std::min(ratio / 100.0, 1.0) * k.geometry.axisMaxSpeed[axis];
    entry[axis] = target <= plan.startSpeed ? kEntryDecelerate : kEntryAccelerate;
    anyStop = anyStop || (left[axis] <= stopping[axis] && left[axis] != 0.0);
  }

  if (!anyStop) {
    // The whole move is planned afresh on its next step; an axis already on
    // its target plans an empty move from standstill.
    for (int axis = 0; axis < naxes; ++axis) {
      const double vs = left[axis] == 0.0 ? 0.0 : k.axisPlans[axis].startSpeed;
      const double firstRamp =
          entry[axis] == kEntryDecelerate ? k.axisDecTime[axis] : k.axisAccSteps[axis] * period;
      if (!(left[axis] - vs * RampTime(firstRamp) / 2000.0 >= 0.0)) return kReplanRefused;
    }
  }

  k.relativeCommand = 0;
  k.savedCommand.relative = 0;
  k.savedCommand.speed = ratio;
  for (int axis = 0; axis < naxes; ++axis) k.savedCommand.target[axis] = k.axisPlans[axis].currentCommand.target[axis];
  int result = 0;
  for (int axis = 0; axis < naxes; ++axis) {
    PathPlan& plan = k.axisPlans[axis];
    if (!anyStop) {
      if (left[axis] == 0.0) plan.startSpeed = 0.0;
    } else if (left[axis] <= stopping[axis]) {
      // Stops over what is left; an axis on its target ends on its own.
      if (left[axis] != 0.0) PlanAxisFinalStop(k, axis, left[axis]);
      continue;
    }
    const double accTime = k.axisAccTime[axis];
    k.axisAccTime[axis] = k.axisAccSteps[axis] * period;
    if (anyStop && ReplanAxis(k, axis) != 0) {
      k.axisAccTime[axis] = accTime;
      result = kReplanRefused;
      continue;
    }
    plan.entryMode = entry[axis];
    k.axisPhase[axis] = kPhasePlan;
  }
  if (k.blendTakeover == 1) k.blendTakeover = 0;
  return result;
}

}  // namespace qmx
