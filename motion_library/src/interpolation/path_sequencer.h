#pragma once
// The segment sequencer of group paths (lines, arcs, helices, jogs): picks the
// speed segment of this cycle, fills the group's segment arguments from the
// plan, and takes the blend decisions.
//
// Result 41, 42 or 43: run that generator; 44, 45, 46: a blend step produces
// the position; 47: the command ends this cycle (phase is back at plan);
// 255: call again at once (a blend ended without a constant part to run).
#include <cstdint>

#include "group_kernel.h"

namespace qmx {

enum class PathKind { kLine, kArc, kHelix, kJog };

std::int32_t SequencePathSegments(GroupKernel& k, PathKind kind);

// The generator arguments of a plan's segments. The first ramp is an
// acceleration, or, when a replanned plan starts above its new cruise speed
// (`slowing`), a deceleration to it over the plan's acceleration time.
void FillFirstRamp(SegmentArgs& a, const PathPlan& plan, bool slowing);
void FillConstant(SegmentArgs& a, const PathPlan& plan);
void FillFinalDeceleration(SegmentArgs& a, const PathPlan& plan);

// Runs the sequencer until it returns a segment, blend or end result.
std::int32_t NextPathSegment(GroupKernel& k, PathKind kind);

// Runs the generator the result (41, 42, any other: 43) names with the
// arguments, on the group's path (axis -1) or on one axis; the distance since
// the segment started.
double RunSegment(GroupKernel& k, std::int32_t result, const SegmentArgs& args, int axis = -1);

}  // namespace qmx
