/*
 * Carries out group calls such as status, abort, dwell and point-to-point settings on the state
 * that L() shares with the cycle. Requests to the planner are flags raised here and polled until
 * they are lowered. A queued command passes through EnqueueAtNextIndex, which completes a pending
 * abort and picks the index, and then PushCommand, which adds the ramp profile, inserts the record
 * and starts a resting planner. An abort made on the cycle's own thread is finished in two parts,
 * the second by the next enqueue.
 */
#include <cmath>

#include "cycle.h"
#include "driver_calls.h"
#include "library_state.h"
#include "posters.h"
#include "settings.h"
#include "waits.h"

namespace pelmor {

std::int32_t CheckGroup(int group) { return IsUsable(group) ? QMX_OK : QMX_NO_GROUP; }

// Readiness is tested first, so a closed library answers QMX_NOT_READY even for a bad group
// number. Callers use the result as a condition, which needs QMX_OK to be 0.
std::int32_t CheckReadyGroup(int group) {
  if (!LibraryReady()) return QMX_NOT_READY;
  return CheckGroup(group);
}

// Whole cycles, rounded down and then passed through EvenSteps: 25 ms at a 2 ms period gives 12.5,
// hence 12. The cap comes before the cast because converting a double outside the int32 range is
// undefined.
std::int32_t StepsFromMs(double ms) {
  const double n = std::trunc(ms / L().interpPeriod.Load());
  const double capped = n > 1e9 ? 1e9 : (n < 0 ? 0 : n);
  return EvenSteps(static_cast<std::int32_t>(capped));
}

// Returns the ratio really set, which may be lower than asked, or an error code in the same
// double.
double SetPtPSpeed(double ratio, int group) {
  if (const std::int32_t r = CheckReadyGroup(group)) return r;
  if (!std::isfinite(ratio)) return QMX_BAD_ARGUMENT;
  Library& l = L();
  ratio = ratio > 100.0 ? 100.0 : (ratio < 0.0 ? 0.0 : ratio);
  const int card = l.groupTable[group].card.Load();
  for (int i = 0; i < kAxes; ++i) {
    const int ch = l.groupTable[group].channel[i].Load();
    if (!ValidCard(card) || !ValidChannel(ch)) continue;
    const MACH_PARAM& m = l.axisParams[AxisRecord(card, ch)];
    // The axis's full speed is wRPM * dfPitch / (dfGearRatio * 60): 3000 rpm, pitch 10 and ratio 1
    // give 500 per second, so a system maximum of 250 limits the ratio to 50. The slowest limit
    // among the mapped axes wins.
    const double limit = l.sysMaxSpeed.Load() * 100.0 / (m.wRPM * m.dfPitch / (m.dfGearRatio * 60.0));
    if (ratio > limit) ratio = limit;
  }
  l.group[group].ptpSpeedRatio = ratio;
  return ratio;
}

// Answers 1 for stopped with nothing left, 2 for held with the FIFO drained, 3 for a dwell and 0
// for anything still under way. FinishPendingAbort waits for the 1.
std::int32_t GetMotionStatus(int group) {
  if (const std::int32_t r = CheckReadyGroup(group)) return r;
  Library& l = L();
  const PlannerGroup& p = l.planner[group];
  const CycleGroup& c = l.cycle[group];
  const auto run = static_cast<RunState>(p.bRunStateOut.Load());
  const bool drained = c.fifoState.Load() == static_cast<std::uint8_t>(FifoState::Drained);
  if (p.bMotionDone.Load() != kRaised) return 0;
  // A record flows between two moves as well as in a dwell: only the dwell's is dwelling.
  if (c.outputFlag.Load() != 0) return run == RunState::Running && p.ShowsDwell() ? 3 : 0;
  if (run == RunState::Held) return drained ? 2 : 0;
  // Stopped: nothing left to plan, to hand to the card, or on the card.
  if (run == RunState::Stopped && drained && l.queueCount[group].load() == 0 && QueueIsEmpty(l.pulseQueue[group]))
    return 1;
  return 0;
}

std::int32_t PostPositionRequest(int group, std::uint8_t request, int slot) {
  Library& l = L();
  CycleGroup& c = l.cycle[group];
  return HandToCycle(c.position, -1, LateRequest::kCarryOutLater, [&] {
    c.positionReqKind.Store(request);
    c.positionReqAxis.Store(static_cast<std::uint8_t>(slot));
  });
}

// Off the cycle's thread the abort is completed here: request, one period of sleep, resync, then
// new target positions. A group in planner error is refused.
std::int32_t AbortMotion(int group) {
  if (const std::int32_t r = CheckReadyGroup(group)) return r;
  Library& l = L();
  PlannerGroup& p = l.planner[group];
  if (p.bErrorFlag.Load() == kRaised) return QMX_FAILED;
  // Set before the request is raised; it makes the next EnqueueAtNextIndex wait for standstill and
  // resync again before it queues.
  if (OnCycleThread()) l.group[group].abortPending = 1;
  p.bAbortReq.Store(kRaised);
  if (!PollGroupUntil(group, [&] { return p.bAbortReq.Load() != kRaised; })) return QMX_ABORT_TIMEOUT;
  // Inside a routine on the cycle's thread a sleep would stall the cycle itself.
  if (!OnCycleThread()) SleepTick(static_cast<unsigned>(std::trunc(l.interpPeriod.Load())));
  if (const std::int32_t r = PostPositionRequest(group, static_cast<std::uint8_t>(PositionRequest::Resync), 0))
    return r;
  TargetFromSnapshot(group);
  l.cycle[group].outputFlag.Store(0);
  return QMX_OK;
}

std::int32_t DisablePosReady(std::uint16_t card) {
  if (!ValidCard(card)) return QMX_BAD_ARGUMENT;
  return Cards().LioDisablePrdy(card) ? QMX_OK : QMX_FAILED;
}

// Incremental moves add to targetPos, so after an abort it must hold where the group stands and
// not the end point it never reached.
void TargetFromSnapshot(int group) {
  Library& l = L();
  const SixF snap = l.planner[group].positionSnap.Load();
  for (int i = 0; i < kAxes; ++i) l.group[group].targetPos[i] = snap[i];
}

// The pending mark is cleared only at the end, so a timeout or a failed resync leaves it set and
// the next enqueue tries again.
std::int32_t FinishPendingAbort(int group) {
  Library& l = L();
  if (!IsUsable(group) || !l.group[group].abortPending) return QMX_OK;
  // The cycle keeps each group's FIFO state; wait until it shows the group stopped.
  if (!PollUntil([&] { return GetMotionStatus(group) == 1; })) return QMX_TIMEOUT;
  if (const std::int32_t r = PostPositionRequest(group, static_cast<std::uint8_t>(PositionRequest::Resync), 0))
    return r;
  TargetFromSnapshot(group);
  l.group[group].abortPending = 0;
  return QMX_OK;
}

std::int32_t PushCommand(QUEUED_COMMAND& rec, int group, bool perAxisProfile) {
  Library& l = L();
  GroupSettings& s = l.group[group];
  const bool speedFree = rec.wCode >= QMX_CMD_SPINDLE_SPEED && rec.wCode <= QMX_CMD_INPOS_ON;
  // Written as a negated comparison so that a NaN speed is refused too.
  if (!(rec.dfSpeed > 0.0) && !speedFree) return QMX_BAD_ARGUMENT;
  // The numbering starts over at 0. With the group's index at -1, a full queue below still leaves
  // the next attempt at 0.
  if (rec.nIndex >= kIndexLimit) {
    s.nextCommandIndex = -1;
    rec.nIndex = 0;
  }
  // A shared profile occupies only slot 0 of the record; point-to-point profiles fill one slot per
  // axis.
  if (!perAxisProfile) {
    rec.bAccType[0] = s.accType;
    rec.bDecType[0] = s.decType;
    rec.nAccSteps[0] = s.accSteps;
    rec.nDecSteps[0] = s.decSteps;
  } else {
    for (int i = 0; i < kAxes; ++i) {
      rec.bAccType[i] = s.ptpAccType[i];
      rec.bDecType[i] = s.ptpDecType[i];
      rec.nAccSteps[i] = s.ptpAccSteps[i];
      rec.nDecSteps[i] = s.ptpDecSteps[i];
    }
  }
  if (QueueInsert(l.commandQueue[group], &rec) != kQueueDone) return QMX_QUEUE_FULL;
  PlannerGroup& p = l.planner[group];
  if (p.bQueueEmpty.Load() == kRaised || p.bRunStateOut.Load() == static_cast<std::uint8_t>(RunState::Stopped)) {
    p.bStartReq.Store(kRaised);
    PollGroupUntil(group, [&] { return p.bStartReq.Load() == 0; });  // queued either way
  }
  return rec.nIndex;
}

// A dwell is queued like a move, with its cycle count in dfSpeed: 25 ms at 2 ms is 12.5, stored as
// 13. Its targets are the present ones, so the end point does not change.
std::int32_t DelayMotion(std::uint32_t ms, int group) {
  if (const std::int32_t r = CheckReadyGroup(group)) return r;
  const PostersLock posters(group);
  if (!posters.Held()) return QMX_QUEUE_FULL;
  Library& l = L();
  if (l.planner[group].bErrorFlag.Load() == kRaised) return QMX_FAILED;
  if (ms == 0) return QMX_BAD_ARGUMENT;
  QUEUED_COMMAND rec{};
  rec.wCode = QMX_CMD_DWELL;
  // Cycles of the running period, rounded up.
  rec.dfSpeed = std::ceil(ms / l.interpPeriod.Load());
  rec.wSubCode = QMX_TARGET_ABSOLUTE;
  for (int i = 0; i < kAxes; ++i) rec.dfTarget[i] = l.group[group].targetPos[i];
  return EnqueueAtNextIndex(rec, group);
}

std::int32_t EnqueueAtNextIndex(QUEUED_COMMAND& rec, int group) {
  if (const std::int32_t r = FinishPendingAbort(group)) return r;
  GroupSettings& s = L().group[group];
  rec.nIndex = s.nextCommandIndex + 1;
  const std::int32_t r = PushCommand(rec, group, false);
  if (r < 0) return r;
  // Stored only after a successful push, so a refused command leaves no gap: from 4, a full queue
  // keeps 4 and the retry is again 5.
  s.nextCommandIndex = rec.nIndex;
  return rec.nIndex;
}

// All six letters are converted before the first is stored, so one bad letter changes nothing.
std::int32_t SetPtPTypes(const char shapes[6], int group, bool accel) {
  if (const std::int32_t r = CheckReadyGroup(group)) return r;
  std::uint8_t v[kAxes];
  for (int i = 0; i < kAxes; ++i)
    if ((v[i] = ShapeOf(shapes[i])) == 0) return QMX_BAD_ARGUMENT;
  GroupSettings& s = L().group[group];
  for (int i = 0; i < kAxes; ++i) (accel ? s.ptpAccType : s.ptpDecType)[i] = v[i];
  return QMX_OK;
}

// Stored as cycles of the present period, not as milliseconds; one bad time leaves all six
// unchanged.
std::int32_t SetPtPTimes(const double ms[6], int group, bool accel) {
  if (const std::int32_t r = CheckReadyGroup(group)) return r;
  for (int i = 0; i < kAxes; ++i)
    if (!std::isfinite(ms[i]) || ms[i] < 0.0) return QMX_BAD_ARGUMENT;
  GroupSettings& s = L().group[group];
  for (int i = 0; i < kAxes; ++i) (accel ? s.ptpAccSteps : s.ptpDecSteps)[i] = StepsFromMs(ms[i]);
  return QMX_OK;
}

}  // namespace pelmor
