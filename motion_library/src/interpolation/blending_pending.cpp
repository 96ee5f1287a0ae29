// Until path blends are in, no line or arc blends; the blend steps are never
// asked for and would hold the position.
#include "blending.h"

namespace qmx {

bool PathBlendsAvailable() { return false; }

void LineBlend(GroupKernel& k, double, double out[6]) {
  for (int axis = 0; axis < k.geometry.naxes; ++axis) out[axis] = k.nominalPosition.program[axis];
}

void CornerBlend(GroupKernel& k, double out[6]) { LineBlend(k, k.geometry.period, out); }

}  // namespace qmx
