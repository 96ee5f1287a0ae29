/*
 * Turns the distance covered in a segment into axis positions, and machine positions into pulses.
 * The displacement functions scale a distance by the planned direction; the apply functions add
 * the result to segmentStart and write the nominal and output positions alike. Only the coordinate
 * set named by the caller changes, the other stays as it was.
 */
#include "interpolation_helpers.h"

#include "conversions.h"
#include "lookups.h"

namespace qmx {

void ScaleToPulses(const GroupKernel& k, const double machine[6], double pulses[6]) {
  // An axis without its bit in the mask keeps what the caller had in pulses.
  const std::uint32_t mapped = State().groupAxes[k.group].mask;
  for (int axis = 0; axis < k.geometry.naxes; ++axis)
    if (mapped & (1u << axis)) pulses[axis] = WholePulses(machine[axis] * k.geometry.pulsesPerUnit[axis]);
}

void DefaultCoordinateCopy(const GroupKernel& k, const double in[6], double out[6]) {
  for (int axis = 0; axis < k.geometry.naxes; ++axis) out[axis] = in[axis];
}

void OutputHook(const GroupKernel& k, const double program[6], double machine[6]) {
  DefaultCoordinateCopy(k, program, machine);
}

void AxisInputHook(const GroupKernel& k, const double machine[6], double program[6]) {
  DefaultCoordinateCopy(k, machine, program);
}

namespace {
double* Coordinates(PositionSet& set, int array) { return array == kProgramCoordinates ? set.program : set.machine; }
}  // namespace

void ApplyPathDisplacement(GroupKernel& k, const double displacement[6], int array) {
  // Saved before the new position is written, and even when the array code is then rejected.
  k.previousOutput = k.outputPosition;
  if (array != kProgramCoordinates && array != kMachineCoordinates) return;
  double* nominal = Coordinates(k.nominalPosition, array);
  double* output = Coordinates(k.outputPosition, array);
  const double* start = Coordinates(k.segmentStart, array);
  for (int axis = 0; axis < k.geometry.naxes; ++axis) {
    // Displacements count from the segment start, not the last cycle: from 100, 5 and then 7 give
    // 107, not 112.
    nominal[axis] = start[axis] + displacement[axis];
    output[axis] = nominal[axis];
  }
}

// Leaves previousOutput alone, unlike the path version, so a caller moving axes one by one must
// save it beforehand.
void ApplyAxisDisplacement(GroupKernel& k, double displacement, int array, int axis) {
  if (array != kProgramCoordinates && array != kMachineCoordinates) return;
  if (axis < 0 || axis >= k.geometry.naxes) return;
  double* nominal = Coordinates(k.nominalPosition, array);
  Coordinates(k.outputPosition, array)[axis] = nominal[axis] =
      Coordinates(k.segmentStart, array)[axis] + displacement;
}

void LineDisplacement(const GroupKernel& k, double distance, double displacement[6]) {
  for (int axis = 0; axis < k.geometry.naxes; ++axis) displacement[axis] = distance * k.plan.direction[axis];
}

double AxisDisplacement(const GroupKernel& k, double distance, int axis) {
  return distance * k.axisPlans[axis].direction[axis];
}

}  // namespace qmx
