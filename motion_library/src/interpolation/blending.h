#pragma once
// Blends of a line or arc into the following line or arc. The segment
// sequencers decide when to blend (results 45 and 46) and hand each blend step
// to these routines, which write the program coordinates of the step.
//
// A blend starts where the running command's final deceleration would begin
// (segmentStart) and ends where the following command's acceleration would
// end; its first step plans the following command into the group plan. Every
// value a blend keeps between its steps lives in the group's kernel record,
// so groups blending at the same time never share a corner.
#include "group_kernel.h"

namespace qmx {

enum CornerKind { kLineIntoArc = 1, kArcIntoLine = 2, kArcIntoArc = 3 };

// False when `next` must not be blended into: an arc that could not be planned
// from the running command's end (no feed, start and end not on one circle
// around its centre, no plane). The running command then decelerates to its
// end and the arc meets its usual refusal.
bool PathBlendPossible(const GroupKernel& k, const IpoCommand& next);

// One step of a blend from a line into the following line.
void LineBlend(GroupKernel& k, double period, double out[6]);
// One step of a blend from a line into an arc, or from an arc into a line or arc.
void CornerBlend(GroupKernel& k, double out[6]);
// Fixes the Bezier control points of a corner blend (k.blendPoints) from the
// plan of the following command; the number of axes handled.
int CornerBlendPoints(GroupKernel& k, int kind);

}  // namespace qmx
