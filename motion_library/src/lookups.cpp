/*
 * Answers whether the library is ready and resolves the group table into flat lists for the cycle.
 * ResolveGroupAxes first fills each group's own axes, then strings those of the listed groups into
 * one row; it has to run again whenever the table changes.
 */
#include "lookups.h"

#include <cmath>

namespace qmx {

bool IsReady() {
  const LibraryState& s = State();
  return s.simulationMode.Load() || (s.systemOpen.Load() && s.kernelReady.Load());
}

std::int32_t NotReady() {
  for (GroupSettings& g : State().groups) g.errorSlot.Store(QMX_ERROR_NOT_INITIALISED);
  return QMX_NOT_READY;
}

int FindGroupOfChannel(int card, int channel, int* axis) {
  if (card < 0 || card >= kCards || channel < 0 || channel >= kChannels) return -1;
  const LibraryState& s = State();
  for (int g = 0; g < kGroups; ++g) {
    if (!IsGroupDefined(g) || s.groupTable.group[g].card != card) continue;
    for (int a = 0; a < kAxes; ++a) {
      if (s.groupTable.group[g].channel[a] == channel) {
        if (axis) *axis = a;
        return g;
      }
    }
  }
  return -1;
}

void ResolveGroupAxes() {
  LibraryState& s = State();
  for (int g = 0; g < kGroups; ++g) {
    GroupAxes resolved;
    for (int axis = 0; axis < kAxes; ++axis) {
      // The mask follows IsAxisMapped alone, while the list below also needs a valid card number
      // from AxisSlot.
      if (IsAxisMapped(g, axis)) resolved.mask |= 1u << axis;
      const int slot = AxisSlot(g, axis);
      if (slot < 0) continue;
      MappedChannel& m = resolved.axes[resolved.count++];
      m.axis = static_cast<std::int8_t>(axis);
      m.card = static_cast<std::uint8_t>(slot / kChannels);
      m.channel = static_cast<std::uint8_t>(slot % kChannels);
      m.slot = static_cast<std::uint8_t>(slot);
    }
    s.groupAxes[g] = resolved;
  }
  CycleAxes& row = s.cycleAxes;
  row.count = 0;
  row.sharesChannels = false;
  bool used[kAxisRecords]{};
  for (int i = 0; i < s.groupCount; ++i) {
    GroupAxes& mapped = s.groupAxes[s.groupList[i]];
    mapped.first = row.count;
    for (int n = 0; n < mapped.count; ++n) {
      const MappedChannel& m = mapped.axes[n];
      // A slot met a second time means that two entries of the row drive the same channel.
      row.sharesChannels = row.sharesChannels || used[m.slot];
      used[m.slot] = true;
      row.address[row.count] = CardChannel{m.channel, m.card};
      row.slot[row.count] = m.slot;
      ++row.count;
    }
  }
}

int PollLimit() {
  const double period = State().interpolationPeriod.Load();
  if (!(period > 0.0)) return 1;
  // About two seconds' worth of cycles: 1000 polls at 2 ms, 667 at 3 ms.
  return static_cast<int>(std::ceil(2000.0 / period));
}

}  // namespace qmx
