#include "group_positions.h"

#include "export_checks.h"
#include "pulse_output.h"
#include "queues.h"

namespace qmx {

namespace {
// In simulation mode the caller's own thread runs the cycle: the live values
// are as consistent as a snapshot.
bool ReadPublished() { return State().simulationMode.Load() == 0; }
}  // namespace

void PublishGroupReadings(int group) {
  LibraryState& s = State();
  const GroupAxes& mapped = s.groupAxes[group];
  GroupReadings r;
  for (int i = 0; i < mapped.count; ++i) {
    const MappedChannel& m = mapped.axes[i];
    const ChannelState& ch = s.channels[m.slot];
    r.reference[m.axis] = ch.referencePosition.Load();
    r.pulsePosition[m.axis] = WrapAdd(ch.outputReading.Load(), ch.offset.Load());
  }
  s.groups[group].readings.Store(r);
}

void ReadGroupReferences(int group, std::int32_t out[6]) {
  if (ReadPublished()) {
    const GroupReadings r = State().groups[group].readings.Load();
    for (int axis = 0; axis < kAxes; ++axis)
      if (IsAxisMapped(group, axis)) out[axis] = r.reference[axis];
    return;
  }
  for (int axis = 0; axis < kAxes; ++axis) ReferencePosition(group, axis, &out[axis], false);
}

std::int32_t ReadGroupPulsePositions(int group, std::int32_t out[6]) {
  if (const std::int32_t r = CheckReadyGroup(group); r != QMX_OK) return r;
  // Decided once for the group: mixing a card read of X with the last
  // interrupt's Y tears the point when the output drains between the two.
  const bool outputRunning = PulsesPending(group) || State().groups[group].drainCountdown.Load() > 0;
  if (ReadPublished() && !outputRunning) {
    const GroupReadings r = State().groups[group].readings.Load();
    for (int axis = 0; axis < kAxes; ++axis)
      if (IsAxisMapped(group, axis)) out[axis] = r.pulsePosition[axis];
    return QMX_OK;
  }
  for (int axis = 0; axis < kAxes; ++axis) {
    const int slot = AxisSlot(group, axis);
    if (slot >= 0) ReadPulsePosition(slot % kChannels, &out[axis], slot / kChannels);
  }
  return QMX_OK;
}

}  // namespace qmx
