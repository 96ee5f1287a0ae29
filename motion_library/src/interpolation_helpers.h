#pragma once
// Position helpers of the interpolators: scaling to pulses, the coordinate
// hooks and the application of a displacement to the group's position sets.
#include "group_kernel.h"

namespace qmx {

inline constexpr int kProgramCoordinates = 2;
inline constexpr int kMachineCoordinates = 1;

void ScaleToPulses(const GroupKernel& k, const double machine[6], double pulses[6]);
// Program and machine coordinates are the same in this system: both hooks copy.
void DefaultCoordinateCopy(const GroupKernel& k, const double in[6], double out[6]);
void OutputHook(const GroupKernel& k, const double program[6], double machine[6]);
void AxisInputHook(const GroupKernel& k, const double machine[6], double program[6]);
void ApplyPathDisplacement(GroupKernel& k, const double displacement[6], int array);
void ApplyAxisDisplacement(GroupKernel& k, double displacement, int array, int axis);
void LineDisplacement(const GroupKernel& k, double distance, double displacement[6]);
double AxisDisplacement(const GroupKernel& k, double distance, int axis);

}  // namespace qmx
