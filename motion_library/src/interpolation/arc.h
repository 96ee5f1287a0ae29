#pragma once
// Arc and circle interpolation: X, Y and Z on a circle around a centre, the
// extra axes in proportion to the angle.
#include <cstdint>

#include "group_kernel.h"

namespace qmx {

// One cycle of the group's current arc: 41, 42, 43 a segment ran; 46 a blend
// step; -1 the arc ended on its targets; 1 the feed speed was 0 (no output);
// 144 geometry error (no output).
std::int32_t InterpolateArc(GroupKernel& k);

// True when start and end lie on one circle around the centre, within one pulse.
bool CheckArcGeometry(const GroupKernel& k, const IpoCommand& command);

// The checks an arc meets when it is fetched and planned from `start`: a
// feed speed, start and end on one circle around its centre, and a plane.
bool ArcPlannableFrom(const GroupKernel& k, const IpoCommand& command, const double start[3]);

// 0 planned, 1 no feed speed, 144 end point not reachable on the circle.
int PlanArc(GroupKernel& k, const IpoCommand& command);

// Displacement from the arc's start point at segment angle + arcStartAngle;
// stores the angle reached.
void ArcDisplacement(GroupKernel& k, double segmentAngle, double out[6]);

// The normal of the command's plane code. A space arc has no fixed plane: its
// normal comes from (via - start) x (end - start). False for a plane code of
// no meaning or three points on one line.
bool PlaneNormal(const IpoCommand& command, const double start[3], double normal[3]);

// The direction (1 or 0) that makes a three-point space arc from `start` run
// through its via point: 1 when the via point lies on the shorter arc from
// start to end, 0 when it lies on the longer one.
std::int32_t SpaceArcDirection(const GroupKernel& k, const IpoCommand& command, const double start[3]);

}  // namespace qmx
