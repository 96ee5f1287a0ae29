/*
 * Moves a group along an arc by turning distance travelled into an angle, one cycle per call of
 * PlanArcCycle. Set-up checks the points and builds a frame of radial, normal and tangent vectors,
 * the total angle and a speed profile. Each later call asks the sequencer hook for the stage, gets
 * the distance from PathStageStep and lets ArcPointAt turn it into a displacement. Up to three
 * axes follow the circle; further axes move in proportion to the angle. The corner blend calls the
 * same check and set-up and shares g.Arc and g.Path.
 */
#include "arc.h"

#include <cmath>

#include "blend.h"
#include "curve_move.h"
#include "vectors.h"

namespace pelmor::planner {
namespace {
constexpr double kTwoPi = 6.283185307179586;

int PathAxes(const PLANNER_GROUP& g) { return g.Geo.nAxes < 3 ? g.Geo.nAxes : 3; }

double Distance(const double a[3], const double b[3], int n) {
  double s = 0.0;
  for (int i = 0; i < n; ++i) s += (a[i] - b[i]) * (a[i] - b[i]);
  return std::sqrt(s);
}

}  // namespace

// Start and end must be equally far from the centre to within one step length, and both radii at
// least that long: with a step of 0.01, radii of 10 and 10.02 are refused. Relative points are
// converted in local copies, since SetUpArc converts them again for itself.
bool CheckArcPoints(const PLANNER_GROUP& g, const QUEUED_COMMAND& c) {
  const int n = PathAxes(g);
  double e[3]{}, centre[3]{}, s[3]{};
  for (int i = 0; i < n; ++i) {
    const bool relative = g.nSubCode == QMX_TARGET_RELATIVE;
    s[i] = g.MoveStart.dfCoord[i];
    e[i] = c.dfTarget[i] + (relative ? s[i] : 0.0);
    centre[i] = c.dfCentre[i] + (relative ? s[i] : 0.0);
  }
  const double r1 = Distance(centre, s, n), r2 = Distance(centre, e, n);
  const double step = g.dfStepLength;
  return std::fabs(r1 - r2) <= step && step <= r1 && step <= r2;
}

// Returns 0 when planned, 1 when there is no speed to move with, or kGeometryError. LastCommand
// and ThisCommand have shifted by the time any of these is returned; the blend reads its corner
// from LastCommand.
std::int32_t SetUpArc(PLANNER_GROUP& g, const QUEUED_COMMAND& command) {
  PATH_PROFILE& p = g.Path;
  ARC_GEOMETRY& a = g.Arc;
  // Entering from a blend, the ramp up takes the deceleration time, and the blend clock gets its
  // length from this value.
  p.dfRampUpTime = (p.bStartMode == kStartFast || g.nProfileStage == Stage::BlendBegin) ? g.dfDecTime : g.dfAccTime;
  p.dfRampDownTime = g.dfDecTime;
  p.LastCommand = p.ThisCommand;
  p.ThisCommand = command;
  // A reference to the stored copy: absolute targets and the capped speed go into ThisCommand,
  // while the caller's command stays as it was.
  QUEUED_COMMAND& c = p.ThisCommand;
  if (c.dfSpeed == 0.0) return 1;
  const int n = PathAxes(g);
  const bool relative = g.nSubCode == QMX_TARGET_RELATIVE;
  if (relative)
    for (int i = 0; i < n; ++i) {
      c.dfTarget[i] += g.MoveStart.dfCoord[i];
      c.dfCentre[i] += g.MoveStart.dfCoord[i];
    }
  if (c.dfSpeed > g.Geo.dfMaxFeed) c.dfSpeed = g.Geo.dfMaxFeed;
  if (!(c.dfSpeed > 0.0)) return 1;
  for (int i = 0; i < g.Geo.nAxes; ++i) a.dfDelta[i] = c.dfTarget[i] - g.MoveStart.dfCoord[i];
  // Points from the start to the centre, not outward; ArcPointAt depends on that sense.
  double radial[3]{};
  for (int i = 0; i < n; ++i) {
    a.dfCentre[i] = c.dfCentre[i];
    radial[i] = c.dfCentre[i] - g.MoveStart.dfCoord[i];
  }
  double normal[3]{};
  bool spaceNormal = false;
  if (c.wPlane == QMX_PLANE_SPACE) {
    double w[3]{};
    // The vector from start to via point. If the two coincide, the normal is taken from chord and
    // radial instead.
    for (int i = 0; i < n; ++i) w[i] = c.geometry.dfVia[i] + (relative ? g.MoveStart.dfCoord[i] : 0.0) - g.MoveStart.dfCoord[i];
    if (Dot(w, w) != 0.0) {
      UnitVector(w, w);
      Cross(normal, a.dfDelta, w);
      spaceNormal = true;
    }
  }
  a.dfRadius = std::sqrt(Dot(radial, radial));
  if (!(a.dfRadius > 0.0)) return kGeometryError;
  for (int i = 0; i < 3; ++i) a.dfRadial[i] = radial[i] / a.dfRadius;
  if (!spaceNormal) Cross(normal, a.dfDelta, a.dfRadial);
  const double step = g.dfStepLength;
  // The product vanishes when the chord is zero, as in a full circle, or runs through the centre,
  // as in a half circle. The plane then supplies the normal.
  if (std::fabs(normal[0]) < step && std::fabs(normal[1]) < step && std::fabs(normal[2]) < step)
    PlaneNormal(c.wPlane, normal);
  if (Dot(normal, normal) == 0.0) return kGeometryError;
  UnitVector(a.dfNormal, normal);
  if (c.wPlane != QMX_PLANE_SPACE) {
    // In a fixed plane nDirection alone decides the sign, whatever sign the cross product gave; in
    // space it only flips the normal.
    for (double& v : a.dfNormal) v = c.nDirection == 1 ? std::fabs(v) : -std::fabs(v);
  } else if (c.nDirection != 1) {
    for (double& v : a.dfNormal) v = -v;
  }
  Cross(a.dfTangent, a.dfRadial, a.dfNormal);
  double chord2 = 0.0;
  for (int i = 0; i < n; ++i) chord2 += a.dfDelta[i] * a.dfDelta[i];
  const double chord = std::sqrt(chord2);
  if (chord < step) {
    a.dfTotalAngle = kTwoPi;
  } else {
    // The angle between chord and start tangent is half the arc's angle. A k of 0.7071 gives 2 *
    // 45 = 90 degrees and -0.7071 gives 2 * 135 = 270, so arcs beyond a half circle come out right
    // too.
    const double k = Dot(a.dfDelta, a.dfTangent) / chord;
    if (std::fabs(k) > 1.0) return kGeometryError;
    a.dfTotalAngle = 2.0 * std::acos(k);
  }
  p.dfDistance = a.dfTotalAngle * a.dfRadius;
  // For an arc the path axes of dfDir hold the centre, not a direction; the axes from 3 on hold
  // travel per radian.
  for (int i = 0; i < n; ++i) p.dfDir[i] = a.dfCentre[i];
  for (int i = 3; i < g.Geo.nAxes; ++i) p.dfDir[i] = a.dfDelta[i] / std::fabs(a.dfTotalAngle);
  PlanProfile(p, std::fabs(p.dfDistance), c.dfSpeed, g.Geo.dfPeriod);
  return 0;
}

// Gives the displacement from the arc's start, not a position. cs is 1 - cos, so angle 0 yields
// zero, and a quarter turn at radius 10 yields 10 along the tangent plus 10 along the radial.
void ArcPointAt(PLANNER_GROUP& g, double step, double out[6]) {
  ARC_GEOMETRY& a = g.Arc;
  a.dfAngle = g.dfAngleDone + step;
  const double sn = std::sin(a.dfAngle), cs = 1.0 - std::cos(a.dfAngle);
  for (int i = 0; i < PathAxes(g); ++i) out[i] = (sn * a.dfTangent[i] + cs * a.dfRadial[i]) * a.dfRadius;
  for (int i = 3; i < g.Geo.nAxes; ++i) out[i] = g.Path.dfDir[i] * a.dfAngle;
}

std::int32_t PlanArcCycle(PLANNER_GROUP& g, QUEUED_COMMAND command) {
  PATH_PROFILE& p = g.Path;
  if (g.nPathPhase == PathPhase::SetUp) {
    g.MoveStart = g.NomPos;
    g.StageStart = g.NomPos;
    g.dfPathDone = 0.0;
    g.Arc.dfAngle = 0.0;
    g.dfAngleDone = 0.0;
    if (p.bNewCommand == 1) {
      StartNewCommand(g, g.dfFeedOverrideUse);
      if (!CheckArcPoints(g, g.ExecCommand)) return EndWhereStanding(g, kGeometryError);
    }
    command = g.ExecCommand;
    if (const std::int32_t r = SetUpArc(g, command)) return EndWhereStanding(g, r);
    g.bMotionDone = 0;
  }
  // The hook may change stage without a result for this cycle, so it is asked until it gives one.
  std::int32_t answer = kAnswerAgain;
  while (answer == kAnswerAgain) answer = Hooks().arcPhaseHook(g, command);
  if (g.nProfileStage == Stage::RampUpBegin) {
    g.StageStart = g.NomPos;
  } else if (g.nProfileStage == Stage::CruiseBegin || g.nProfileStage == Stage::RampDownBegin) {
    // Displacements count from the arc's start, so the origin returns to MoveStart and the angle
    // covered so far is carried in dfAngleDone. After a blend into an arc, that is the angle the
    // blend left in Arc.dfAngle.
    g.StageStart = g.MoveStart;
    g.dfAngleDone = g.Arc.dfAngle;
  } else if (g.nProfileStage == Stage::BlendBegin) {  // a corner blend starts
    g.nFetchNext = 1;
    p.dfStartSpeed = 0.0;
    g.StageStart = g.NomPos;
    // Without this mark TakeOverHead would return at once and the blend would not load the next
    // command.
    p.bNewCommand = 1;
  }
  if (answer == kAnswerArcBlend) {
    double at[kAxes]{}, offset[kAxes]{};
    BlendWithArc(g, at);
    // BlendWithArc returns coordinates, while ApplyDisplacement is given offsets from the stage
    // start.
    for (int i = 0; i < g.Geo.nAxes; ++i) offset[i] = at[i] - g.StageStart.dfCoord[i];
    ApplyDisplacement(g, offset, 2);
    Hooks().coordToAxisHook(g, g.CurPos.dfCoord, g.CurPos.dfAxis);
    MeasureCycleSpeed(g);
    return answer;
  }
  if (answer == kAnswerArrived) {
    g.Arc.dfAngle = 0.0;
    ArriveOnTarget(g);
    if (g.bBlendGeometryError == 0) return -1;
    g.bBlendGeometryError = 0;  // blended into, it could not run: at rest on the corner, in error
    return kGeometryError;
  }
  bool moved = false;
  const double along = PathStageStep(g, answer, moved);
  if (!moved) {
    MeasureCycleSpeed(g);
    return answer;
  }
  double d[kAxes]{};
  // Length over radius is the angle in radians: 5 along a radius of 10 is 0.5. SetUpArc has
  // already refused a radius of zero.
  ArcPointAt(g, along / g.Arc.dfRadius, d);
  ApplyDisplacement(g, d, 2);
  Hooks().coordToAxisHook(g, g.CurPos.dfCoord, g.CurPos.dfAxis);
  MeasureCycleSpeed(g);
  return answer;
}

}  // namespace pelmor::planner
