/*
 * Decides whether a record's points can be run from the group's targetPos. Each point must have
 * finite coordinates, pulse counts that fit on its mapped axes, and a finite distance from the
 * start; arcs and helices add their centre.
 */
#include "target_range.h"

#include <cmath>

#include "motion_common/unit_arithmetic.h"
#include "planner/machine_scale.h"

namespace pelmor {
namespace {

// The pulses-per-unit factor of a slot's axis, 0 for an unmapped slot.
double SlotScale(int group, int slot) {
  const Library& l = L();
  const int card = l.groupTable[group].card.Load(), ch = l.groupTable[group].channel[slot].Load();
  if (!ValidCard(card) || !ValidChannel(ch)) return 0.0;
  return planner::PulsesPerUnit(l.axisParams[AxisRecord(card, ch)]);
}

bool PointRepresentable(const double* point, int axes, int group) {
  for (int i = 0; i < axes; ++i) {
    if (!std::isfinite(point[i])) return false;
    const double scale = SlotScale(group, i);
    // A scale of 0 marks an unmapped slot, which has no pulse count to check but must still be
    // finite.
    if (scale != 0.0 && !motion_common::PulsesRepresentable(point[i] * scale)) return false;
  }
  return true;
}

// The length from `from` to `to` over the first `axes` axes is finite.
bool FiniteSpan(const double* from, const double* to, int axes) {
  double s2 = 0.0;
  // Finite coordinates can still fail here: a difference of 1e200 squares to infinity.
  for (int i = 0; i < axes; ++i) s2 += (to[i] - from[i]) * (to[i] - from[i]);
  return std::isfinite(s2);
}

}  // namespace

bool TargetsRepresentable(const QUEUED_COMMAND& rec, int group) {
  const double* start = L().group[group].targetPos;
  if (!PointRepresentable(rec.dfTarget, kAxes, group) || !FiniteSpan(start, rec.dfTarget, kAxes)) return false;
  if (rec.wCode != QMX_CMD_ARC && rec.wCode != QMX_CMD_HELIX) return true;
  if (!PointRepresentable(rec.dfCentre, 3, group) || !FiniteSpan(start, rec.dfCentre, 3)) return false;
  // The via point is read only for an arc in space.
  if (rec.wCode == QMX_CMD_ARC && rec.wPlane == QMX_PLANE_SPACE)
    return PointRepresentable(rec.geometry.dfVia, 3, group) && FiniteSpan(start, rec.geometry.dfVia, 3);
  return true;
}

}  // namespace pelmor
