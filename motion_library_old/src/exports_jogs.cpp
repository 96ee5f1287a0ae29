// Jogs of one axis by a distance, or on to its limit, at a share of the
// axis's maximum speed. A jog runs only from a stopped group.
#include <cmath>

#include "Pelmor.h"
#include "library_state.h"
#include "settings.h"

namespace pelmor {
namespace {

std::int32_t JogSpace(double distance, double ratio, int slot, int group) {
  if (const std::int32_t r = CheckReadyGroup(group)) return r;
  Library& l = L();
  if (l.planner[group].bErrorFlag.Load() == kRaised) return QMX_FAILED;
  if (slot < 0 || slot >= kAxes || !(ratio > 0.0 && ratio <= 100.0) || !std::isfinite(distance))
    return QMX_BAD_ARGUMENT;
  if (const std::int32_t r = FinishPendingAbort(group)) return r;
  if (GetMotionStatus(group) != 1) return QMX_NOT_STOPPED;
  SetPtPSpeed(ratio, group);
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
  const std::int32_t r = PushCommand(rec, group, true);
  if (r < 0) return r;
  s.nextCommandIndex = rec.nIndex;
  for (int i = 0; i < kAxes; ++i) s.targetPos[i] = rec.dfTarget[i];
  return rec.nIndex;
}

}  // namespace
}  // namespace pelmor

using namespace pelmor;

PELMOR_API QMX_RESULT QMX_JogSpace(double distance, double ratio, char slot, uint16_t group) {
  return JogSpace(distance, ratio, static_cast<unsigned char>(slot), group);
}

// On to the last whole pulse inside the axis's high limit (direction +1) or
// low limit (-1), margins applied: the planner stops a move with an error
// once it reaches a soft limit, so a jog aimed at the limit itself would
// end short of it with 0xF30x.
PELMOR_API QMX_RESULT QMX_JogConti(int32_t direction, double ratio, char slot, uint16_t group) {
  if (const std::int32_t r = CheckReadyGroup(group)) return r;
  Library& l = L();
  if (l.planner[group].bErrorFlag.Load() == kRaised) return QMX_FAILED;
  const int s = static_cast<unsigned char>(slot);
  if ((direction != 1 && direction != -1) || s >= kAxes) return QMX_BAD_ARGUMENT;
  const int card = l.groupTable[group].card.Load(), ch = l.groupTable[group].channel[s].Load();
  if (!ValidCard(card) || !ValidChannel(ch)) return QMX_BAD_ARGUMENT;
  const MACH_PARAM& m = l.axisParams[AxisRecord(card, ch)];
  const double scale = m.dwPPR * m.dfGearRatio / m.dfPitch;
  const double limit = direction == 1 ? (std::ceil((m.dfHighLimit - m.dfHighLimitMargin) * scale) - 1.0) / scale
                                      : (std::floor((m.dfLowimit + m.dfLowLimitMargin) * scale) + 1.0) / scale;
  const double distance = (limit - l.planner[group].positionSnap.Load()[s]) / l.group[group].unitFactor;
  return JogSpace(distance, ratio, s, group);
}
