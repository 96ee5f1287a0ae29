#pragma once
// Helix interpolation: two plane axes on a circle while the third of X, Y, Z
// advances by one pitch per turn; the extra axes in proportion to the angle.
#include <cstdint>

#include "group_kernel.h"

namespace qmx {

inline constexpr std::int32_t kCannotPlanHelix = 255;

// One cycle of the group's current helix: 41, 42, 43 a segment ran; -1 the
// helix ended on its targets; 255 it cannot be planned (geometry error).
std::int32_t InterpolateHelix(GroupKernel& k);

// 0 planned; -1 the start lies on the helix axis, or the helix has no axial
// travel or no pitch to turn by.
int PlanHelix(GroupKernel& k, const IpoCommand& command);

// Sets the group's helix axis from the current command's plane code and
// writes the unit vector along it, signed by the helix direction.
void HelixAxisVector(GroupKernel& k, double axis[3]);

void HelixDisplacement(GroupKernel& k, double segmentAngle, double out[6]);

}  // namespace qmx
