#pragma once
// Pitch compensation: the correction of an axis's drive train by a table over
// its travel, one table per direction of motion.
#include <cstdint>

namespace qmx {

// Brings the applied correction of the axis to the commanded pulse position and
// returns its change (0 with the compensation off or outside the table).
std::int32_t CompensationStep(int group, int axis, double position, bool positive);
// The uncompensated position that gives the compensated position b.
std::int32_t InverseCompensation(int group, int axis, bool positive, std::int32_t b);
// Nearest whole number, halves away from zero.
std::int32_t RoundHalfAway(double x);

}  // namespace qmx
