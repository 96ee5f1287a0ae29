/*
 * Works out, for the path move a group is running, the distance left, the deceleration time and
 * the time of a ramp to rest. A command code is first turned into a family, which then decides
 * whether path geometry or a jog's lead axis is read. Only KeepTakenOverCommand changes the group.
 */
#include "path_family.h"

#include <algorithm>
#include <cmath>

namespace pelmor::planner {
namespace {

double LineRemaining(const PLANNER_GROUP& g) {
  const double* target = g.Path.ThisCommand.dfTarget;
  if (g.nXyzMove != 1) return std::fabs(target[g.nDominantAxis] - g.NomPos.dfCoord[g.nDominantAxis]);
  double sum = 0.0;
  for (int i = 0; i < 3 && i < g.Geo.nAxes; ++i) {
    const double d = target[i] - g.NomPos.dfCoord[i];
    sum += d * d;
  }
  return std::sqrt(sum);
}

// The angle still to turn, on the radius.
double TurnRemaining(double totalAngle, double angle, double radius) {
  // Both angles lose their sign, so the direction of turn does not matter, and an overshoot counts
  // as nothing left.
  return std::max(0.0, std::fabs(totalAngle) - std::fabs(angle)) * radius;
}

}  // namespace

bool PathFamilyOf(std::uint16_t code, PathFamily& family) {
  switch (code) {
    case QMX_CMD_LINE: family = PathFamily::Line; return true;
    case QMX_CMD_ARC: family = PathFamily::Arc; return true;
    case QMX_CMD_HELIX: family = PathFamily::Helix; return true;
    case QMX_CMD_JOG: family = PathFamily::Jog; return true;
    default: return false;
  }
}

double PathRemaining(const PLANNER_GROUP& g, PathFamily family) {
  switch (family) {
    case PathFamily::Line:
      return LineRemaining(g);
    case PathFamily::Arc:
      return TurnRemaining(g.Arc.dfTotalAngle, g.Arc.dfAngle, g.Arc.dfRadius);
    case PathFamily::Helix:
      return TurnRemaining(g.Helix.dfTotalAngle, g.Helix.dfAngle, g.Helix.dfRadius);
    case PathFamily::Jog: {
      const int lead = g.nDominantAxis;
      return std::fabs(g.Path.ThisCommand.dfTarget[lead] - g.NomPos.dfAxis[lead]);
    }
  }
  return 0.0;
}

double PathDecTime(const PLANNER_GROUP& g, PathFamily family) {
  return family == PathFamily::Jog ? g.dfPtPDecTime[g.nDominantAxis] : g.dfDecTime;
}

double PathEndTolerance(const PLANNER_GROUP& g, PathFamily family) {
  if (family != PathFamily::Jog) return g.dfStepLength;
  const double scale = std::fabs(g.Geo.dfScale[g.nDominantAxis]);
  return scale > 0.0 ? 1.0 / scale : 0.0;
}

double StoppingTime(double r, double startSpeed, double period) {
  if (!(startSpeed > 0.0)) return 0.0;
  const double t = 2.0 * r / startSpeed * 1000.0;
  const std::int32_t n = static_cast<std::int32_t>(std::ceil(t / period));
  // An odd cycle count loses one cycle: 1.05 mm from 100 mm/s at a 2 ms period takes 21 ms, n is
  // 11 and the result 20 ms. A single cycle gives 0, which the sequencer takes as a ramp already
  // done.
  return 2.0 * (n / 2) * period;
}

void KeepTakenOverCommand(PLANNER_GROUP& g) {
  if (g.nBlendSpeedLoaded != 1) return;
  g.Path.bNewCommand = 0;
  g.nBlendSpeedLoaded = 0;
}

}  // namespace pelmor::planner
