#pragma once
// The procedure every queueing motion export follows: ready, group, planner
// fault, feed speed (path commands), argument checks, pending abort, record,
// targets, enqueue, then the group's next index and target position.
#include <cstdint>

#include "Pelmor.h"
#include "library_state.h"

namespace pelmor {

struct MotionArgs {
  std::uint16_t code = 0;
  bool path = true;  // path commands need a feed speed; point-to-point moves take the ratio
  bool takes[kAxes]{};
  double values[kAxes]{};  // user units
  double extra[4]{};       // further numbers of the export (via point, centre), checked for finiteness
  // The export's own argument checks, before a pending abort is completed (may be null): 0, or the result.
  std::int32_t (*check)(const GroupSettings& s, const void* context) = nullptr;
  // The export's own fields, once the targets are in the record (may be null): 0, or the result.
  std::int32_t (*fill)(QUEUED_COMMAND& rec, GroupSettings& s, const void* context) = nullptr;
  const void* context = nullptr;
};

// The command index, or a negative result with nothing queued or changed.
std::int32_t BuildMotionCommand(const MotionArgs& a, QUEUED_COMMAND& rec, int group);
// A value by the target rule: in mm, plus the target position in incremental mode.
inline double ByTargetRule(const GroupSettings& s, double value, int axis) {
  const double v = value * s.unitFactor;
  return s.absoluteMode == 0 ? v + s.targetPos[axis] : v;
}
std::int32_t BuildSingleAxisLine(double value, int axis, int group);
std::int32_t BuildSingleAxisPtP(double value, int axis, int group);
std::int32_t BuildAllAxes(std::uint16_t code, const double values[6], int group);

}  // namespace pelmor
