#include "pulse_range.h"

#include <cmath>

#include "conversions.h"
#include "lookups.h"

namespace qmx {
namespace {

constexpr double kTwoPi = 6.28318530717958647692;

bool PositionFits(int group, int axis, double machine) {
  const int slot = AxisSlot(group, axis);
  if (slot < 0) return true;
  return std::isfinite(machine) && PulsesRepresentable(machine * State().copies[slot].pulsesPerUnit.Load());
}

// The axes of the plane of an arc or helix; all three for a space arc.
int PlaneAxes(std::uint16_t plane, int axes[3]) {
  switch (plane) {
    case QMX_PLANE_XY: axes[0] = 0; axes[1] = 1; return 2;
    case QMX_PLANE_ZX: axes[0] = 2; axes[1] = 0; return 2;
    case QMX_PLANE_YZ: axes[0] = 1; axes[1] = 2; return 2;
    default: axes[0] = 0; axes[1] = 1; axes[2] = 2; return 3;
  }
}

// The circle through the start about the centre stays within the counters on
// each axis of its plane; the radius through `radius`.
bool CircleFits(int group, const IpoCommand& record, std::uint16_t plane, const double start[kAxes], double* radius) {
  int axes[3];
  const int n = PlaneAxes(plane, axes);
  double squares = 0.0;
  for (int i = 0; i < n; ++i) {
    const double d = start[axes[i]] - record.centre[axes[i]];
    squares += d * d;
  }
  *radius = std::sqrt(squares);
  if (!std::isfinite(*radius)) return false;
  for (int i = 0; i < n; ++i) {
    const double c = record.centre[axes[i]];
    if (!PositionFits(group, axes[i], c + *radius) || !PositionFits(group, axes[i], c - *radius)) return false;
  }
  return true;
}

}  // namespace

bool CommandFitsInPulses(int group, const IpoCommand& record, const double start[kAxes]) {
  double end[kAxes];
  double squares = 0.0;
  for (int axis = 0; axis < kAxes; ++axis) {
    end[axis] = record.relative ? start[axis] + record.target[axis] : record.target[axis];
    if (!IsAxisMapped(group, axis)) continue;
    if (!PositionFits(group, axis, end[axis])) return false;
    const double d = end[axis] - start[axis];
    squares += d * d;
  }
  if (!std::isfinite(squares)) return false;
  if (record.relative) return true;  // a raw relative record's centre is not placed yet
  double radius = 0.0;
  if (record.code == kCodeArc) return CircleFits(group, record, record.plane, start, &radius);
  if (record.code == kCodeHelix) {
    if (!CircleFits(group, record, record.helixPlane, start, &radius)) return false;
    if (!(std::fabs(record.helixPitch) > 0.0) || !std::isfinite(record.helixPitch)) return false;
    int axes[3];
    PlaneAxes(record.helixPlane, axes);
    const int lift = 3 - axes[0] - axes[1];
    const double turns = std::fabs(end[lift] - start[lift]) / std::fabs(record.helixPitch);
    return std::isfinite(turns * kTwoPi * radius);
  }
  return true;
}

}  // namespace qmx
