/*
 * Converts lengths to signed pulse counts and back, and finds the circle through three points. The
 * user-unit conversions read the axis record itself and, unless raw is set, the group's
 * unitFactor; the machine-unit pair reads a copied scale and the channel's sign instead. An axis
 * without a slot gives 0, except in the checked form, which reports failure.
 */
#include "conversions.h"

#include <cmath>

#include "lookups.h"

namespace qmx {

double PulsesPerUnit(const MACH_PARAM& record) { return motion_common::PulsesPerUnit(record, 1); }

// For example, wRPM 3000, pitch 10 and gear ratio 2 give 3000 x 10 / 120 = 250.
double AxisMaxSpeed(const MACH_PARAM& record) {
  return record.wRPM * record.dfPitch / (record.dfGearRatio * 60.0);
}

int DirectionSign(const MACH_PARAM& record) { return record.wDirection == 1 ? -1 : 1; }

bool RecordScalable(const MACH_PARAM& record) {
  return record.dwPPR != 0 && record.wRPM != 0 && std::isfinite(record.dfPitch) && record.dfPitch > 0.0 &&
         std::isfinite(record.dfGearRatio) && record.dfGearRatio > 0.0;
}

namespace {
double ScaledPulses(int slot, int group, double value, bool raw) {
  const MACH_PARAM& record = State().axisRecords[slot];
  const double factor = raw ? 1.0 : State().groups[group].unitFactor.Load();
  return PulsesPerUnit(record) * (value * factor) * DirectionSign(record);
}
}  // namespace

std::int32_t UnitsToPulses(int group, int axis, double value, bool raw) {
  const int slot = AxisSlot(group, axis);
  if (slot < 0) return 0;
  return PulsesOfProduct(ScaledPulses(slot, group, value, raw));
}

bool UnitsToPulsesChecked(int group, int axis, double value, bool raw, std::int32_t* pulses) {
  const int slot = AxisSlot(group, axis);
  // A record that RecordScalable rejects is refused as well, even for a zero wRPM, which this
  // conversion does not use. On refusal *pulses is left unwritten.
  if (slot < 0 || !std::isfinite(value) || !RecordScalable(State().axisRecords[slot])) return false;
  *pulses = PulsesOfProduct(ScaledPulses(slot, group, value, raw));
  return true;
}

double PulsesToUnits(int group, int axis, double pulses, bool raw) {
  const int slot = AxisSlot(group, axis);
  if (slot < 0) return 0.0;
  const MACH_PARAM& record = State().axisRecords[slot];
  // The sign is its own inverse, so multiplying by it again undoes the one UnitsToPulses applied.
  const double units = pulses * DirectionSign(record) / PulsesPerUnit(record);
  return raw ? units : units / State().groups[group].unitFactor.Load();
}

std::int32_t MachineToPulses(int group, int axis, double machineUnits) {
  const int slot = AxisSlot(group, axis);
  if (slot < 0) return 0;
  return PulsesOfProduct(State().copies[slot].pulsesPerUnit.Load() * machineUnits * ChannelSign(slot));
}

double PulsesToMachine(int group, int axis, double pulses) {
  const int slot = AxisSlot(group, axis);
  if (slot < 0) return 0.0;
  return pulses * ChannelSign(slot) / State().copies[slot].pulsesPerUnit.Load();
}

int CircumCentre(const double p0[3], const double p1[3], const double p2[3], double centre[3], double normal[3]) {
  double u[3], v[3];
  for (int i = 0; i < 3; ++i) {
    u[i] = p1[i] - p0[i];
    v[i] = p2[i] - p0[i];
  }
  normal[0] = u[1] * v[2] - u[2] * v[1];
  normal[1] = u[2] * v[0] - u[0] * v[2];
  normal[2] = u[0] * v[1] - u[1] * v[0];
  // Each component of the cross product is held against a fixed limit, so a very small triangle
  // also counts as collinear. By then normal is written, but centre is not.
  if (std::fabs(normal[0]) < 1e-7 && std::fabs(normal[1]) < 1e-7 && std::fabs(normal[2]) < 1e-7) return 0;
  const double uu = u[0] * u[0] + u[1] * u[1] + u[2] * u[2];
  const double vv = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
  const double uv = u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
  // d is twice the squared length of normal, which is zero for collinear points. Points (0,0,0),
  // (2,0,0) and (0,2,0) give uu = vv = 4, uv = 0, d = 32 and the centre (1,1,0).
  const double d = 2.0 * (uu * vv - uv * uv);
  for (int i = 0; i < 3; ++i) centre[i] = p0[i] + (vv * (uu - uv) * u[i] + uu * (vv - uv) * v[i]) / d;
  return 1;
}

}  // namespace qmx
