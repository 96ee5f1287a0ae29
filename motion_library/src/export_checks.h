#pragma once
// The common entry checks of the exports, in the order they are made.
#include <cstdint>

#include "lookups.h"

namespace qmx {

// The ready check, then the group check: -1 (with the not-initialised stamp in
// every group's error slot) when the library is not ready, -6 when the group is
// not a defined group of the open system, else 0.
inline std::int32_t CheckReadyGroup(int group) {
  if (!IsReady()) return NotReady();
  return IsGroupOpen(group) ? QMX_OK : QMX_NO_GROUP;
}

// The group has an interpolation or dispatch error: its commands are refused with -14.
inline bool GroupHasError(int group) {
  if (group < 0 || group >= kGroups) return false;
  const LibraryState& s = State();
  return s.kernel[group].interpolationError.Load() != 0 || s.groups[group].dispatchError.Load() != 0;
}

// A position resync or an abort with deceleration is still pending: commands
// are refused with -15 until the cycle has finished it.
inline bool ResyncPending(int group) {
  if (group < 0 || group >= kGroups) return false;
  const GroupSettings& g = State().groups[group];
  return g.resyncMask.Load() != 0 || g.abortWithDeceleration.Load() != 0;
}

}  // namespace qmx
