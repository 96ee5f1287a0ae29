#include "group_positions.h"

#include "export_checks.h"
#include "pulse_output.h"

namespace qmx {

std::int32_t ReadGroupPulsePositions(int group, std::int32_t out[6]) {
  if (const std::int32_t r = CheckReadyGroup(group); r != QMX_OK) return r;
  for (int axis = 0; axis < kAxes; ++axis) {
    const int slot = AxisSlot(group, axis);
    if (slot >= 0) ReadPulsePosition(slot % kChannels, &out[axis], slot / kChannels);
  }
  return QMX_OK;
}

}  // namespace qmx
