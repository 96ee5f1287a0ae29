// Jogs of one axis by a distance, or on to its limit, at a share of the
// axis's maximum speed. A jog runs only from a stopped group.
#include <cmath>

#include "Pelmor.h"
#include "library_state.h"
#include "motion_common/export_guard.h"
#include "planner/machine_scale.h"
#include "posters.h"
#include "settings.h"
#include "target_range.h"

namespace pelmor {
namespace {

// Pulses per user unit of the slot's axis; 0 when the slot has no channel.
double PulsesPerUserUnit(int group, int slot) {
  const Library& l = L();
  const int card = l.groupTable[group].card.Load(), ch = l.groupTable[group].channel[slot].Load();
  if (!ValidCard(card) || !ValidChannel(ch)) return 0.0;
  return std::fabs(planner::PulsesPerUnit(l.axisParams[AxisRecord(card, ch)]) * l.group[group].unitFactor);
}

// A jog toward a limit (direction +1 or -1; 0 for a jog by distance, whose
// sign is its direction) runs only when the limit lies at least a part of a
// pulse ahead of the group's position: from beyond it, it would run the other way.
std::int32_t JogSpace(double distance, double ratio, int slot, int group, int direction = 0) {
  if (const std::int32_t r = CheckReadyGroup(group)) return r;
  const PostersLock posters(group);
  if (!posters.Held()) return QMX_QUEUE_FULL;
  Library& l = L();
  if (l.planner[group].bErrorFlag.Load() == kRaised) return QMX_FAILED;
  if (slot < 0 || slot >= kAxes || !(ratio > 0.0 && ratio <= 100.0) || !std::isfinite(distance))
    return QMX_BAD_ARGUMENT;
  if (const std::int32_t r = FinishPendingAbort(group)) return r;
  if (GetMotionStatus(group) != 1) return QMX_NOT_STOPPED;
  if (direction != 0 && !(distance * direction * PulsesPerUserUnit(group, slot) > motion_common::kWholePulseTolerance))
    return QMX_BAD_ARGUMENT;
  // A stopped group has run its command queue dry, so there is nothing to
  // flush; the queue stays the cycle's to empty.
  GroupSettings& s = l.group[group];
  QUEUED_COMMAND rec{};
  rec.wCode = QMX_CMD_JOG;
  rec.dfSpeed = ratio;
  rec.wSubCode = QMX_TARGET_ABSOLUTE;
  for (int i = 0; i < kAxes; ++i) rec.dfTarget[i] = s.targetPos[i];
  rec.dfTarget[slot] += distance * s.unitFactor;  // always relative to where the group stands
  rec.nIndex = s.nextCommandIndex + 1;
  if (!TargetsRepresentable(rec, group)) return QMX_BAD_ARGUMENT;
  SetPtPSpeed(ratio, group);
  const std::int32_t r = PushCommand(rec, group, true);
  if (r < 0) return r;
  s.nextCommandIndex = rec.nIndex;
  for (int i = 0; i < kAxes; ++i) s.targetPos[i] = rec.dfTarget[i];
  return rec.nIndex;
}

// The position, in mm, of the last whole pulse inside the axis's soft limit
// toward +units (direction 1) or -units (-1).
double LastPulseInside(const MACH_PARAM& m, int direction) {
  const double scale = planner::PulsesPerUnit(m);
  const double limit = direction == 1 ? m.dfHighLimit - m.dfHighLimitMargin : m.dfLowimit + m.dfLowLimitMargin;
  const double bound = limit * scale;  // pulses
  // A clear millionth of a pulse inside, whatever the rounding of the way back to mm.
  constexpr double kInside = 1e-6;
  const bool boundAbove = (direction == 1) == (scale > 0.0);
  const double pulse = boundAbove ? std::ceil(bound - kInside) - 1.0 : std::floor(bound + kInside) + 1.0;
  return pulse / scale;
}

}  // namespace
}  // namespace pelmor

using namespace pelmor;

PELMOR_API QMX_RESULT QMX_JogSpace(double distance, double ratio, char slot, uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    return JogSpace(distance, ratio, static_cast<unsigned char>(slot), group);
  });
}

// On to the axis's high limit (direction +1) or low limit (-1): to the last
// pulse inside the soft limits, margins applied, so that the jog ramps down
// to rest there rather than being stopped by the soft-limit check (which
// counts a position on the limit as outside).
PELMOR_API QMX_RESULT QMX_JogConti(int32_t direction, double ratio, char slot, uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckReadyGroup(group)) return r;
    Library& l = L();
    if (l.planner[group].bErrorFlag.Load() == kRaised) return QMX_FAILED;
    const int s = static_cast<unsigned char>(slot);
    if ((direction != 1 && direction != -1) || s >= kAxes) return QMX_BAD_ARGUMENT;
    const int card = l.groupTable[group].card.Load(), ch = l.groupTable[group].channel[s].Load();
    if (!ValidCard(card) || !ValidChannel(ch)) return QMX_BAD_ARGUMENT;
    const MACH_PARAM& m = l.axisParams[AxisRecord(card, ch)];
    const double target = LastPulseInside(m, direction);
    if (!std::isfinite(target)) return QMX_BAD_ARGUMENT;
    // From where the jog starts: the group's target position.
    const double distance = (target - l.group[group].targetPos[s]) / l.group[group].unitFactor;
    return JogSpace(distance, ratio, s, group, direction);
  });
}
