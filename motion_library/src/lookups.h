#pragma once
// The ready check and the lookups every part of the library uses.
#include <cstdint>

#include "library_state.h"

namespace qmx {

// True in simulation mode, or while the system is open with its kernel running.
bool IsReady();
// The failure path of the ready check: stamps 0xF101 into every group's error slot.
std::int32_t NotReady();

bool IsGroupDefined(int group);
// A defined group of the open system, its kernel set up (the exports' group check).
bool IsGroupOpen(int group);
bool IsAxisMapped(int group, int axis);
// The group's card (-1 when not defined); the axis's channel through `channel`.
int GroupCard(int group);
int AxisChannel(int group, int axis, int* channel);
// Index of the axis record / channel state of a mapped axis, -1 when not mapped.
int AxisSlot(int group, int axis);
// The sign of a channel's output: -1 when its direction copy reverses it, else +1.
int ChannelSign(int slot);
// The lowest defined group on the card that uses the channel, -1 when none.
int FindGroupOfChannel(int card, int channel, int* axis);
bool IsCardOpen(int card);
int CardAxisCount(int card);
int AxisCountOfType(std::uint16_t cardType);
// The first mapped axis of a group, -1 when none.
int FirstMappedAxis(int group);
// Waits of the library poll at most this often.
int PollLimit();

}  // namespace qmx
