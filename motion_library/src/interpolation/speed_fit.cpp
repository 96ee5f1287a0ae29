#include "speed_fit.h"

#include <cmath>

namespace qmx {

// With ramps ta and td the profile covers the path in the equivalent time
// D = (ta + td) / 2 + constant part. Only the constant part is lengthened to
// whole cycles: the ramps already are whole cycles, so the whole move is too,
// and with ramps of differing parity the half cycle of (ta + td) / 2 stays in D
// instead of cutting the constant segment short of its planned speed.
bool FitSpeedProfile(PathPlan& plan, double length, double speedCap, double period) {
  const double vs = plan.startSpeed;
  const double ta = plan.accTime;
  const double td = plan.decTime;
  const double rest = length - vs * ta / 2000.0;  // beyond what the start speed covers in the first ramp
  const double atCap = 1000.0 * rest / speedCap;
  const double ramps = (ta + td) / 2.0;
  double d = ramps;
  if (atCap > ramps) d = ramps + std::ceil((atCap - ramps) / period) * period;
  const double cruise = d > 0.0 ? 1000.0 * rest / d : 0.0;
  if (!(cruise >= 0.0)) return false;

  plan.cruiseSpeed = cruise;
  plan.hasConstPhase = d > ramps ? 1 : 0;
  plan.equivalentTime = d;
  plan.constTime = d - ramps;
  plan.segmentFraction = 0.0;
  plan.segmentClock = 0.0;
  plan.accDistance = (cruise + vs) * ta / 2000.0;
  plan.constDistance = plan.constTime * cruise / 1000.0;
  plan.decDistance = length - plan.accDistance - plan.constDistance;
  return true;
}

double CapToPulseWord(const GroupGeometry& geometry, const double factor[kAxes], double speed) {
  for (int axis = 0; axis < geometry.naxes; ++axis) {
    const double f = std::fabs(factor[axis]);
    if (f > 0.0 && speed * f > geometry.wordSpeed[axis]) speed = geometry.wordSpeed[axis] / f;
  }
  return speed;
}

}  // namespace qmx
