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
  // The export's own checks and fields (may be null): 0, or the result to return.
  std::int32_t (*check)(QUEUED_COMMAND& rec, const GroupSettings& s, const void* context) = nullptr;
  const void* context = nullptr;
};

// The command index, or a negative result with nothing queued or changed.
std::int32_t BuildMotionCommand(const MotionArgs& a, QUEUED_COMMAND& rec, int group);
std::int32_t BuildSingleAxisLine(double value, int axis, int group);
std::int32_t BuildSingleAxisPtP(double value, int axis, int group);
std::int32_t BuildAllAxes(std::uint16_t code, const double values[6], int group);

}  // namespace pelmor
