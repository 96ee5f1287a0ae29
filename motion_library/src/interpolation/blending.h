#pragma once
// Blends of a line or arc into the following line or arc. The segment
// sequencers decide when to blend (results 45 and 46) and hand each blend step
// to these routines, which write the program coordinates of the step.
#include "group_kernel.h"

namespace qmx {

// False while the library has no path blends: a line or arc then decelerates
// to its end even with blending switched on. Jogs blend on their own.
bool PathBlendsAvailable();
void LineBlend(GroupKernel& k, double period, double out[6]);
void CornerBlend(GroupKernel& k, double out[6]);

}  // namespace qmx
