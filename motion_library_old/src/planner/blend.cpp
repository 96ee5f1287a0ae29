#include "blend.h"

#include <cmath>

#include "arc.h"
#include "curve_move.h"
#include "jog.h"
#include "line.h"
#include "vectors.h"

namespace pelmor::planner {
namespace {

constexpr double kTwoThirds = 0.6666666666666666;

// The blend lasts the following move's ramp-up time (its deceleration time,
// as it is planned at stage 10) in whole cycles, and ends on its last call.
void StartBlendClock(PLANNER_GROUP& g) {
  const double period = g.Geo.dfPeriod;
  const std::int32_t q = WholeCycles(g.Path.dfRampUpTime, period);
  g.dfHalfUp = q * 0.5 * period;
  g.Clock.cycles = q;
  g.Clock.span = q * period;
  g.Clock.cycle = 0;
  g.Path.dfStageElapsed = 0.0;
  g.nProfileStage = Stage::BlendRun;
}

// u of this call, 0 < u <= 1; the last call sets stage 12.
double AdvanceBlendClock(PLANNER_GROUP& g) {
  StageClock& c = g.Clock;
  ++c.cycle;
  const bool last = c.cycle >= c.cycles;
  g.Path.dfStageElapsed = last ? c.span : c.cycle * g.Geo.dfPeriod;
  const double u = last ? 1.0 : static_cast<double>(c.cycle) / c.cycles;
  g.Path.dfStageFraction = u;
  if (last) g.nProfileStage = Stage::BlendDone;
  return u;
}

// out = start + u ((2 - u) u^2 (a + halfUp b / moving) - 2 a), a = start - corner,
// b the following move's displacement (0 when it has none): leaves `start`
// heading for the corner at the finishing move's speed, and ends at the
// following move's cruise velocity where its own ramp up would have ended.
void Superpose(const PLANNER_GROUP& g, const double* start, const double* corner, const double* target, double u,
               double out[6]) {
  const PATH_PROFILE& p = g.Path;
  for (int i = 0; i < g.Geo.nAxes; ++i) {
    const double a = start[i] - corner[i];
    const double b = g.nBlendTargetNull == 1 ? 0.0 : target[i] - corner[i];
    const double x = (b != 0.0 ? g.dfHalfUp * b / p.dfMovingTime : 0.0) + a;
    out[i] = start[i] + u * ((2.0 - u) * u * u * x - 2.0 * a);
  }
}

// The Bezier points, once the following segment is planned.
void PrepareBlendCurve(PLANNER_GROUP& g, int mode) {
  const PATH_PROFILE& p = g.Path;
  BLEND_CURVE& b = g.Blend;
  const int n = g.Geo.nAxes;
  const double* start = g.NomPos.dfCoord;
  const double* corner = p.LastCommand.dfTarget;
  const double f = g.nBlendTargetNull == 1 ? 0.0 : p.dfRampUpTime * 0.5 / p.dfMovingTime;
  double c[kAxes]{}, q[kAxes]{}, d[kAxes]{};
  if (mode == 1) {
    for (int i = 0; i < n; ++i) c[i] = corner[i];
  } else {
    const ARC_GEOMETRY& a = g.PrevArc;
    double r[3]{}, t1[3]{};
    for (int i = 0; i < 3; ++i) r[i] = a.dfCentre[i] - start[i];
    Cross(t1, r, a.dfNormal);
    UnitVector(t1, t1);
    for (int i = 0; i < n; ++i)
      c[i] = start[i] + (i < 3 ? b.dfPrevLength * b.dfPrevDecShare * t1[i] : b.dfPrevDecShare * a.dfDelta[i]);
  }
  if (g.nBlendTargetNull == 1) {  // to rest on the corner
    for (int i = 0; i < n; ++i) q[i] = d[i] = corner[i];
  } else if (mode == 2) {
    for (int i = 0; i < n; ++i) {
      q[i] = corner[i] + f * (p.ThisCommand.dfTarget[i] - corner[i]);
      d[i] = corner[i];
    }
  } else {
    const ARC_GEOMETRY& a = g.Arc;
    const double phi = f * a.dfTotalAngle;
    for (int i = 0; i < n; ++i)
      q[i] = corner[i] + (i < 3 ? ((1.0 - std::cos(phi)) * a.dfRadial[i] + std::sin(phi) * a.dfTangent[i]) * a.dfRadius
                                : f * a.dfDelta[i]);
    double r[3]{}, t2[3]{};
    for (int i = 0; i < 3; ++i) r[i] = a.dfCentre[i] - q[i];
    Cross(t2, r, a.dfNormal);
    UnitVector(t2, t2);
    for (int i = 0; i < n; ++i) d[i] = i < 3 ? q[i] - t2[i] * p.dfDistance * f : corner[i];
  }
  for (int i = 0; i < n; ++i) {
    b.dfP0[i] = start[i];
    b.dfP1[i] = start[i] + (c[i] - start[i]) * kTwoThirds;
    b.dfP2[i] = q[i] - (q[i] - d[i]) * kTwoThirds;
    b.dfP3[i] = q[i];
  }
}

double EvalBlendCurve(const BLEND_CURVE& b, double u, int i) {
  const double v = 1.0 - u;
  return v * v * v * b.dfP0[i] + 3.0 * v * v * u * b.dfP1[i] + 3.0 * v * u * u * b.dfP2[i] + u * u * u * b.dfP3[i];
}

// The finishing segment's end becomes the start of the following one.
void CornerIsMoveStart(PLANNER_GROUP& g, bool axes) {
  for (int i = 0; i < g.Geo.nAxes; ++i)
    (axes ? g.MoveStart.dfAxis : g.MoveStart.dfCoord)[i] = g.Path.ThisCommand.dfTarget[i];
}

// The following move has nothing to move or cannot run: the blend comes to
// rest on the corner, and that move ends there, also for the fetch that
// records its end point from the queued head (no correction onto targets it
// never ran to).
void RestOnCorner(PLANNER_GROUP& g, QUEUED_COMMAND& head, bool axes) {
  g.nBlendTargetNull = 1;
  head.wSubCode = QMX_TARGET_ABSOLUTE;
  for (int i = 0; i < g.Geo.nAxes; ++i)
    g.Path.ThisCommand.dfTarget[i] = head.dfTarget[i] = (axes ? g.MoveStart.dfAxis : g.MoveStart.dfCoord)[i];
}
}  // namespace

void TakeOverHead(PLANNER_GROUP& g, QUEUED_COMMAND& head, double overridePercent) {
  if (g.Path.bNewCommand != 1) return;
  g.nBlendSpeedLoaded = 1;
  TakeOverCommand(g, head, overridePercent);
}

void BlendLineToLine(PLANNER_GROUP& g, double out[6]) {
  if (g.nProfileStage == Stage::BlendBegin) {
    g.nBlendTargetNull = 0;
    CornerIsMoveStart(g, false);
    if (QUEUED_COMMAND* head = HeadCommand(g)) {
      TakeOverHead(g, *head, g.dfFeedOverrideUse);
      if (SetUpLine(g, g.ExecCommand) != LineSetUp::Planned) RestOnCorner(g, *head, false);
    } else {
      g.nBlendTargetNull = 1;
    }
    StartBlendClock(g);
  }
  const double u = AdvanceBlendClock(g);
  Superpose(g, g.StageStart.dfCoord, g.MoveStart.dfCoord, g.Path.ThisCommand.dfTarget, u, out);
}

void BlendWithArc(PLANNER_GROUP& g, double out[6]) {
  if (g.nProfileStage == Stage::BlendBegin) {
    PATH_PROFILE& p = g.Path;
    g.nBlendTargetNull = 0;
    const bool fromArc = p.ThisCommand.wCode == QMX_CMD_ARC;
    if (fromArc) {
      g.PrevArc = g.Arc;
      g.Blend.dfPrevLength = p.dfDistance;
    }
    g.Blend.dfPrevDecShare = p.dfDistance != 0.0 ? p.dfRampDownLength / p.dfDistance : 0.0;
    CornerIsMoveStart(g, false);
    QUEUED_COMMAND* head = HeadCommand(g);
    const bool intoArc = !head || head->wCode == QMX_CMD_ARC;
    const int mode = !fromArc ? 1 : (intoArc ? 3 : 2);
    if (head) {
      TakeOverHead(g, *head, g.dfFeedOverrideUse);
      bool runs = true;
      if (!intoArc) {
        runs = SetUpLine(g, g.ExecCommand) == LineSetUp::Planned;
      } else if (!CheckArcPoints(g, g.ExecCommand)) {
        p.dfRampUpTime = g.dfDecTime;  // as the arc's set-up would have planned it
        p.LastCommand = p.ThisCommand;
        p.ThisCommand = g.ExecCommand;
        runs = false;
        g.bBlendGeometryError = 1;
      } else if (const std::int32_t r = SetUpArc(g, g.ExecCommand); r != 0) {
        runs = false;
        g.bBlendGeometryError = r == kGeometryError ? 1 : 0;
      }
      if (!runs) RestOnCorner(g, *head, false);
    }
    StartBlendClock(g);
    PrepareBlendCurve(g, mode);
  }
  const double u = AdvanceBlendClock(g);
  for (int i = 0; i < g.Geo.nAxes; ++i) out[i] = EvalBlendCurve(g.Blend, u, i);
  // Ending in an arc: the angle its own ramp up would have reached.
  if (g.nProfileStage == Stage::BlendDone && g.nBlendTargetNull == 0 && g.Path.ThisCommand.wCode == QMX_CMD_ARC)
    g.Arc.dfAngle = g.Arc.dfTotalAngle * g.Path.dfRampUpTime * 0.5 / g.Path.dfMovingTime;
}

void JogJunctionStep(PLANNER_GROUP& g, double out[6]) {
  if (g.nProfileStage == Stage::BlendBegin) {
    g.nBlendTargetNull = 0;
    CornerIsMoveStart(g, true);
    const double endingDecTime = g.dfPtPDecTime[g.nDominantAxis];
    if (QUEUED_COMMAND* head = HeadCommand(g)) {
      TakeOverHead(g, *head, g.dfPtPOverrideUse);
      if (SetUpJogProfile(g, g.ExecCommand) != JogSetUp::Planned) RestOnCorner(g, *head, true);
    } else {
      g.nBlendTargetNull = 1;
    }
    // A jog with nothing to move stops before it sets its ramp times: the
    // junction then lasts the ending jog's deceleration, so it leaves at that
    // jog's speed and comes to rest on its end point.
    if (g.nBlendTargetNull == 1) g.Path.dfRampUpTime = endingDecTime;
    StartBlendClock(g);
  }
  const double u = AdvanceBlendClock(g);
  Superpose(g, g.StageStart.dfAxis, g.MoveStart.dfAxis, g.Path.ThisCommand.dfTarget, u, out);
}

}  // namespace pelmor::planner
