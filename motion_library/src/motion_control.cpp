/*
 * Condenses a group's kernel state, settings and queues into one status and one error code, and
 * keeps its targets and kernel positions consistent after an abort. The status steers AbortMotion:
 * a stopped group is left alone, a held one takes its targets from the reference positions, and a
 * moving or dwelling one gets its resyncMask set. ResyncGroupPositions works off that mask,
 * rewriting the kernel positions from the card.
 */
#include "motion_control.h"

#include <limits>

#include "conversions.h"
#include "lookups.h"
#include "position_checks.h"
#include "pulse_output.h"
#include "queues.h"

namespace qmx {

int MotionStatus(int group) {
  LibraryState& s = State();
  GroupKernel& k = s.kernel[group];
  // The system state is shared by the groups, so during homing a group reads as moving whatever
  // its own kernel says.
  if (s.systemState.Load() == kSysHoming || !(k.statusBits.Load() & kStatusCommandFinished)) return QMX_MOVING;
  const GroupSettings& settings = s.groups[group];
  const bool outputRunning = settings.drainCountdown.Load() > 0 || PulsesPending(group);
  const bool settled = !InPositionEnabled(group) || AllInPosition(group);
  switch (k.state.Load()) {
    case kGroupIdle:
      if (CommandCount(group) > 0) return QMX_MOVING;
      // With the queue empty, an error is tested before the output and in-position waits, so a
      // group whose in-position check timed out reads as stopped instead of moving for good.
      if (GroupErrorCode(group) != 0) return QMX_STOPPED;
      if (outputRunning) return QMX_MOVING;
      return settled ? QMX_STOPPED : QMX_MOVING;
    case kGroupRunning:
      return k.published.Load().code == kCodeDwell ? QMX_DWELLING : QMX_MOVING;
    case kGroupHeld:
      if (outputRunning) return QMX_MOVING;
      return settled ? QMX_HELD : QMX_MOVING;
    default:
      return QMX_MOVING;
  }
}

void AbortMotion(int group) {
  LibraryState& s = State();
  GroupSettings& settings = s.groups[group];
  switch (MotionStatus(group)) {
    case QMX_MOVING:
    case QMX_DWELLING:
      EraseFifo(group, 0x3F);
      settings.resyncMask.Store(0x3F);
      break;
    case QMX_STOPPED:
      return;
    case QMX_HELD:
      TargetsFromReference(group);
      break;
    default:
      break;
  }
  s.kernel[group].abortRequest.Store(kRaised);
}

void TargetsFromReference(int group) {
  GroupSettings& settings = State().groups[group];
  for (int axis = 0; axis < kAxes; ++axis) {
    std::int32_t reference = 0;
    if (ReferencePosition(group, axis, &reference, false))
      settings.target[axis].Store(PulsesToMachine(group, axis, reference));
  }
}

// The first non-zero source decides: error slot, then interpolation error, then dispatch error.
// Axis errors keep their offset, so kOverTravelError + 2 becomes QMX_ERROR_OVER_TRAVEL_X + 2.
std::uint16_t GroupErrorCode(int group) {
  const LibraryState& s = State();
  if (const std::int32_t slot = s.groups[group].errorSlot.Load(); slot != 0) return static_cast<std::uint16_t>(slot);
  if (const int e = s.kernel[group].interpolationError.Load(); e != 0) {
    if (e >= kOverTravelError && e < kOverTravelError + kAxes) return QMX_ERROR_OVER_TRAVEL_X + (e - kOverTravelError);
    if (e == kGeometryError) return QMX_ERROR_ARC_GEOMETRY;
    return 0;
  }
  const std::int32_t d = s.groups[group].dispatchError.Load();
  if (d == kDispatchPulseSpeed) return QMX_ERROR_PULSE_SPEED;
  if (d == kDispatchPulseAcc) return QMX_ERROR_PULSE_ACC;
  if (d >= kDispatchLimitSwitch && d < kDispatchLimitSwitch + kAxes)
    return static_cast<std::uint16_t>(QMX_ERROR_LIMIT_SWITCH_X + (d - kDispatchLimitSwitch));
  if (d == kDispatchInPositionTimeout) return QMX_ERROR_IN_POSITION_TIMEOUT;
  if (d >= kDispatchTracking && d < kDispatchTracking + kAxes)
    return static_cast<std::uint16_t>(QMX_ERROR_TRACKING_X + (d - kDispatchTracking));
  return 0;
}

void ResyncGroupPositions(int group) {
  LibraryState& s = State();
  GroupSettings& settings = s.groups[group];
  GroupKernel& k = s.kernel[group];
  const std::int32_t mask = settings.resyncMask.Load();
  for (int axis = 0; axis < kAxes; ++axis) {
    std::int32_t reference = 0;
    if (!(mask & (1 << axis)) || !ResyncAxisPosition(group, axis, &reference, false)) continue;
    const int sign = ChannelSign(AxisSlot(group, axis));
    const double machine = PulsesToMachine(group, axis, reference);
    const std::int32_t pulses = WrapSigned(reference, sign);
    for (PositionSet* set : {&k.previousOutput, &k.outputPosition, &k.nominalPosition}) {
      set->program[axis] = machine;
      set->machine[axis] = machine;
      set->pulses[axis] = pulses;
    }
    k.sentPulses[axis] = pulses;
    settings.target[axis].Store(machine);
  }
  // Switching the check off marks the mapped axes as in position, and switching it on keeps those
  // marks, so a settle wait begun before the resync does not go on.
  if (InPositionEnabled(group)) {
    SetInPositionCheck(false, group);
    SetInPositionCheck(true, group);
  }
  // Clears just the bits read at the start: with mask 0b000101 and bit 1 raised meanwhile,
  // 0b000010 stays for the next call.
  settings.resyncMask.FetchAnd(~mask);
}

// The fastest axis sets the cap: with a system maximum of 100 and axis maxima of 200 and 50, the
// single caps are 50 and 200 percent, and 50 is returned.
double PtpRatioCap(int group) {
  const LibraryState& s = State();
  const double systemMax = s.systemMaxSpeed.Load();
  double smallest = std::numeric_limits<double>::infinity();
  for (int axis = 0; axis < kAxes; ++axis) {
    const int slot = AxisSlot(group, axis);
    if (slot < 0) continue;
    const double cap = systemMax / AxisMaxSpeed(s.axisRecords[slot]) * 100.0;
    if (cap < smallest) smallest = cap;
  }
  return smallest;
}

double SetPtpRatio(int group, double ratio) {
  const double cap = PtpRatioCap(group);
  if (ratio > cap) ratio = cap;
  State().groups[group].ptpRatio.Store(ratio);
  return ratio;
}

}  // namespace qmx
