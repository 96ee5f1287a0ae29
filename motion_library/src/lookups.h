#pragma once
// The ready check and the lookups every part of the library uses.
#include <cstdint>

#include "library_state.h"

namespace qmx {

// True in simulation mode, or while the system is open with its kernel running.
bool IsReady();
// The failure path of the ready check: stamps 0xF101 into every group's error slot.
std::int32_t NotReady();

// The small lookups are inline: the cycle asks them for every axis of every
// group at every step.
inline bool IsGroupDefined(int group) {
  if (group < 0 || group >= kGroups) return false;
  const LibraryState& s = State();
  return s.groupInUse[group] != 0 && s.groupTable.state[group] == 0;
}
// A defined group of the open system, its kernel set up (the exports' group check).
inline bool IsGroupOpen(int group) { return State().kernelReady.Load() != 0 && IsGroupDefined(group); }
inline bool IsAxisMapped(int group, int axis) {
  if (!IsGroupDefined(group) || axis < 0 || axis >= kAxes) return false;
  const std::int32_t channel = State().groupTable.group[group].channel[axis];
  return channel >= 0 && channel < kChannels;
}
// Index of the axis record / channel state of a mapped axis, -1 when not mapped.
inline int AxisSlot(int group, int axis) {
  if (!IsAxisMapped(group, axis)) return -1;
  const auto& entry = State().groupTable.group[group];
  if (entry.card < 0 || entry.card >= kCards) return -1;
  return entry.card * kChannels + entry.channel[axis];
}
// The sign of a channel's output: -1 when its direction copy reverses it, else +1.
inline int ChannelSign(int slot) { return State().channels[slot].sign.Load(); }
// The lowest defined group on the card that uses the channel, -1 when none.
int FindGroupOfChannel(int card, int channel, int* axis);
inline bool IsCardOpen(int card) { return card >= 0 && card < kCards && State().cardOpen[card].Load() != 0; }
inline int AxisCountOfType(std::uint16_t cardType) {
  return (cardType == QMX_CARD_ISA_6 || cardType == QMX_CARD_PCI_6) ? 6 : 4;
}
inline int CardAxisCount(int card) { return IsCardOpen(card) ? AxisCountOfType(State().cardType[card]) : 0; }
// The first mapped axis of a group, -1 when none.
inline int FirstMappedAxis(int group) {
  for (int a = 0; a < kAxes; ++a)
    if (IsAxisMapped(group, a)) return a;
  return -1;
}
// Resolves every group's mapped axes (GroupAxes) from the group table; called
// when the system opens, before its cycle runs.
void ResolveGroupAxes();
// Waits of the library poll at most this often.
int PollLimit();

}  // namespace qmx
