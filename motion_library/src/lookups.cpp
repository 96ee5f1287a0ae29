#include "lookups.h"

#include <cmath>

namespace qmx {

bool IsReady() {
  const LibraryState& s = State();
  return s.simulationMode || (s.systemOpen && s.kernelReady);
}

std::int32_t NotReady() {
  for (GroupSettings& g : State().groups) g.errorSlot = QMX_ERROR_NOT_INITIALISED;
  return QMX_NOT_READY;
}

bool IsGroupDefined(int group) {
  if (group < 0 || group >= kGroups) return false;
  const LibraryState& s = State();
  return s.groupInUse[group] != 0 && s.groupTable.state[group] == 0;
}

bool IsGroupOpen(int group) { return State().kernelReady && IsGroupDefined(group); }

bool IsAxisMapped(int group, int axis) {
  if (!IsGroupDefined(group) || axis < 0 || axis >= kAxes) return false;
  const std::int32_t channel = State().groupTable.group[group].channel[axis];
  return channel >= 0 && channel < kChannels;
}

int GroupCard(int group) { return IsGroupDefined(group) ? State().groupTable.group[group].card : -1; }

int AxisChannel(int group, int axis, int* channel) {
  if (!IsGroupDefined(group)) return -1;
  if (axis >= 0 && axis < kAxes && channel) *channel = State().groupTable.group[group].channel[axis];
  return State().groupTable.group[group].card;
}

int AxisSlot(int group, int axis) {
  if (!IsAxisMapped(group, axis)) return -1;
  const auto& entry = State().groupTable.group[group];
  if (entry.card < 0 || entry.card >= kCards) return -1;
  return entry.card * kChannels + entry.channel[axis];
}

int ChannelSign(int slot) { return State().copies[slot].direction == 1 ? -1 : 1; }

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

bool IsCardOpen(int card) { return card >= 0 && card < kCards && State().cardOpen[card] != 0; }

int AxisCountOfType(std::uint16_t cardType) {
  return (cardType == QMX_CARD_ISA_6 || cardType == QMX_CARD_PCI_6) ? 6 : 4;
}

int CardAxisCount(int card) {
  if (!IsCardOpen(card)) return 0;
  return AxisCountOfType(State().cardType[card]);
}

int FirstMappedAxis(int group) {
  for (int a = 0; a < kAxes; ++a)
    if (IsAxisMapped(group, a)) return a;
  return -1;
}

int PollLimit() {
  const double period = State().interpolationPeriod;
  if (!(period > 0.0)) return 1;
  return static_cast<int>(std::ceil(2000.0 / period));
}

}  // namespace qmx
