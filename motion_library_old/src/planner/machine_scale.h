#pragma once
// Pulses per user unit of an axis record, and the axis record of a group's
// slot as the planner takes it (a card above 11 counts as 0, a channel above 5 as 0).
#include <cmath>

#include "library_state.h"
#include "motion_common/unit_arithmetic.h"

namespace pelmor::planner {

// Negative for a reversed axis (any direction but 0 reverses it here).
inline double PulsesPerUnit(const MACH_PARAM& m) { return motion_common::PulsesPerUnit(m, m.wDirection != 0 ? -1 : 1); }

inline int SlotRecord(const GroupSlotMap& map, int slot) {
  int card = map.card.Load(), ch = map.channel[slot].Load();
  if (card < 0 || card >= kCards) card = 0;
  if (ch < 0 || ch >= kChannels) ch = 0;
  return AxisRecord(card, ch);
}

// The length of one pulse step in X, Y, Z: the geometric tolerance of arcs.
inline double StepLength(const MACH_PARAM* records, const GroupSlotMap& map) {
  double step2 = 0.0;
  for (int i = 0; i < 3; ++i) {
    const double scale = PulsesPerUnit(records[SlotRecord(map, i)]);
    step2 += 1.0 / (scale * scale);
  }
  return std::sqrt(step2);
}

}  // namespace pelmor::planner
