/*
 * Compares commanded positions with encoder readings. InPositionStep is meant to be called
 * repeatedly: once the drain countdown is 0 it stamps the start, then updates each mapped
 * channel's inPosStatus until the axes have settled or the time runs out. AxisInPosition and
 * AllInPosition only read those statuses. A time-out can end in SetDispatchErrorAndStop, which
 * records the code and requests an abort.
 */
#include "position_checks.h"

#include <cmath>
#include <cstdlib>

#include "compensation.h"
#include "conversions.h"
#include "lookups.h"
#include "motion_control.h"
#include "queues.h"

namespace qmx {
namespace {
// Rounds up, so a wait is not shorter than asked: 5 ms at a period of 2 ms gives 3 cycles.
std::uint32_t CyclesOf(std::int32_t ms) {
  return static_cast<std::uint32_t>(std::ceil(ms / State().interpolationPeriod.Load()));
}

void SetAllStatuses(int group, std::int32_t status) {
  for (int axis = 0; axis < kAxes; ++axis) {
    const int slot = AxisSlot(group, axis);
    if (slot >= 0) State().channels[slot].inPosStatus.Store(status);
  }
}
}  // namespace

void InPositionStep(int group) {
  if (!IsGroupDefined(group) || !InPositionEnabled(group)) return;
  LibraryState& s = State();
  GroupSettings& settings = s.groups[group];
  const std::uint32_t now = s.cycleCounter.Load();
  if (settings.drainCountdown.Load() == 0) {
    // A start stamp of 0 means no check is under way. The first call after draining only sets the
    // stamps; measuring begins with the next one.
    if (settings.inPosStartStamp.Load() == 0) {
      settings.inPosStartStamp.Store(now);
      for (int axis = 0; axis < kAxes; ++axis) {
        const int slot = AxisSlot(group, axis);
        if (slot >= 0) s.channels[slot].settleStamp.Store(now);
      }
      return;
    }
    if (AllInPosition(group)) return;
    const int mode = settings.inPosMode.Load();
    // The unsigned difference stays right when the cycle counter wraps: now 2 minus stamp
    // 0xFFFFFFFE is 4.
    if (now - settings.inPosStartStamp.Load() < CyclesOf(settings.inPosMaxCheckTime.Load())) {
      const std::uint32_t required = (mode == 2 || mode == 3) ? CyclesOf(settings.inPosSettleTime.Load()) : 1u;
      for (int axis = 0; axis < kAxes; ++axis) {
        const int slot = AxisSlot(group, axis);
        if (slot < 0) continue;
        ChannelState& ch = s.channels[slot];
        // A reading outside the tolerance restarts the axis's settle time. With 3 cycles required
        // and the last such reading at cycle 10, the axis is in position from cycle 13.
        if (std::llabs(static_cast<long long>(ch.inPosTarget.Load()) - ch.encoderReading.Load()) > ch.inPosTolerance.Load())
          ch.settleStamp.Store(now);
        ch.inPosStatus.Store(now - ch.settleStamp.Load() >= required ? 1 : 0);
      }
    } else if (mode == 1 || mode == 3) {
      SetAllStatuses(group, 1);
    } else {
      SetDispatchErrorAndStop(group, kDispatchInPositionTimeout, false);
    }
  } else if (settings.inPosStartStamp.Load() != 0) {
    settings.inPosStartStamp.Store(0);
    SetAllStatuses(group, 0);
  }
}

bool TrackingErrorExceeded(int group, int axis) {
  const int slot = AxisSlot(group, axis);
  if (slot < 0) return false;
  LibraryState& s = State();
  if (!(s.groups[group].trackingMask.Load() & (1 << axis))) return false;
  const ChannelState& ch = s.channels[slot];
  const int sign = ChannelSign(slot);
  const std::int32_t p = WrapAdd(ch.outputReading.Load(), ch.offset.Load());
  const bool positive = (s.groups[group].directionMask.Load() & (1 << axis)) == 0;
  // The compensation takes pulses with the channel sign applied; the sign is applied again to its
  // result before the comparison with the encoder reading.
  const std::int32_t u = InverseCompensation(group, axis, positive, WrapSigned(p, sign));
  const long long error = static_cast<long long>(WrapSigned(u, sign)) - ch.encoderReading.Load();
  return std::llabs(error) > ch.trackingLimit.Load();
}

bool SetInPositionCheck(bool on, int group) {
  if (!IsGroupDefined(group)) return false;
  if (!on) SetAllStatuses(group, 1);
  State().groups[group].inPosCheck.Store(on ? 1 : 0);
  return true;
}

bool InPositionEnabled(int group) { return IsGroupDefined(group) && State().groups[group].inPosCheck.Load() != 0; }

bool AxisInPosition(int group, int axis) {
  const int slot = AxisSlot(group, axis);
  return slot >= 0 && State().channels[slot].inPosStatus.Load() == 1;
}

// Unmapped axes are skipped here, although AxisInPosition returns false for them; an undefined
// group counts as in position.
bool AllInPosition(int group) {
  if (!IsGroupDefined(group)) return true;
  for (int axis = 0; axis < kAxes; ++axis)
    if (IsAxisMapped(group, axis) && !AxisInPosition(group, axis)) return false;
  return true;
}

bool SetInPositionTarget(double machineUnits, int axis, int group) {
  const int slot = AxisSlot(group, axis);
  if (slot < 0) return false;
  State().channels[slot].inPosTarget.Store(MachineToPulses(group, axis, machineUnits));
  return true;
}

// The error is stored before AbortMotion asks for the status, so an idle group with an empty queue
// then reads as stopped and gets no abort request. Without `immediate` the request is raised
// whatever the status, and resyncMask is left as it is.
void SetDispatchErrorAndStop(int group, std::int32_t code, bool immediate) {
  LibraryState& s = State();
  if (group < 0 || group >= kGroups) return;
  s.groups[group].dispatchError.Store(code);
  if (IsGroupDefined(group)) FlushPulses(group);
  if (immediate) {
    AbortMotion(group);
  } else {
    s.kernel[group].abortRequest.Store(kRaised);
  }
}

}  // namespace qmx
