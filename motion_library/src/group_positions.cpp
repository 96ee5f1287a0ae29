#include "group_positions.h"

#include "export_checks.h"
#include "pulse_output.h"
#include "queues.h"

namespace qmx {

namespace {
// In simulation mode the caller's own thread runs the cycle: the live values
// are as consistent as a snapshot.
bool ReadPublished() { return State().simulationMode.Load() == 0; }

// Tries for one point of the live counters before the published one is taken.
constexpr int kLiveReadAttempts = 4;

// The card's output counter of every mapped axis, with its offset.
void ReadCardCounters(LibraryState& s, int group, std::int32_t out[kAxes]) {
  const GroupAxes& mapped = s.groupAxes[group];
  for (int i = 0; i < mapped.count; ++i) {
    const MappedChannel& m = mapped.axes[i];
    const ChannelState& ch = s.channels[m.slot];
    int count = ch.outputReading.Load();
    Cards().DdaGetOutputPulse(m.channel, &count, m.card);
    out[m.axis] = WrapAdd(count, ch.offset.Load());
  }
}

// The live counters as one point: a card cycle between two axes' reads would
// take the later axes a cycle further than the earlier ones. A point counts
// when no interrupt ran while it was read and a second read finds the same
// counters (the card's cycle comes before its interrupt, so a cycle whose
// interrupt has not run yet shows only there). False after a few tries.
bool ReadLivePoint(LibraryState& s, int group, std::int32_t out[kAxes]) {
  const GroupAxes& mapped = s.groupAxes[group];
  for (int attempt = 0; attempt < kLiveReadAttempts; ++attempt) {
    const std::uint32_t before = s.cycleCounter.Load();
    std::int32_t first[kAxes]{}, second[kAxes]{};
    ReadCardCounters(s, group, first);
    ReadCardCounters(s, group, second);
    bool same = s.cycleCounter.Load() == before;
    for (int i = 0; i < mapped.count && same; ++i) same = first[mapped.axes[i].axis] == second[mapped.axes[i].axis];
    if (!same) continue;
    for (int i = 0; i < mapped.count; ++i) out[mapped.axes[i].axis] = first[mapped.axes[i].axis];
    return true;
  }
  return false;
}

void ReadPublishedPoint(int group, std::int32_t out[kAxes]) {
  const GroupReadings r = State().groups[group].readings.Load();
  for (int axis = 0; axis < kAxes; ++axis)
    if (IsAxisMapped(group, axis)) out[axis] = r.pulsePosition[axis];
}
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
  if (!ReadPublished()) {
    for (int axis = 0; axis < kAxes; ++axis) {
      const int slot = AxisSlot(group, axis);
      if (slot >= 0) ReadPulsePosition(slot % kChannels, &out[axis], slot / kChannels);
    }
    return QMX_OK;
  }
  // While output runs the card is ahead of the last interrupt's readings; a
  // caller whose reads keep meeting cycles gets those readings, all of one cycle.
  if (!outputRunning || !ReadLivePoint(State(), group, out)) ReadPublishedPoint(group, out);
  return QMX_OK;
}

}  // namespace qmx
