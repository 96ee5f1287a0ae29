// Direct queue access and the simulated cycle.
#include <cmath>

#include "Pelmor.h"
#include "cycle.h"
#include "library_state.h"
#include "motion_common/export_guard.h"
#include "posters.h"
#include "settings.h"

using namespace pelmor;

namespace {
// The planner's arrays exist while the system is open, for the groups it set up.
bool QueueReachable(int group) {
  const Library& l = L();
  // The order matters: the range test must come before the index into commandQueue, and && stops
  // at the first failure.
  return l.systemOpen.Load() == kOpen && group >= 0 && group < kGroups && l.commandQueue[group].pData != nullptr;
}
}  // namespace

PELMOR_API QMX_RESULT QMX_EnqueueCommand(QUEUED_COMMAND* record, uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    // QueueReachable tests this too, but asking first lets a closed system report QMX_NOT_READY
    // instead of QMX_NO_GROUP.
    if (L().systemOpen.Load() != kOpen) return QMX_NOT_READY;
    if (!QueueReachable(group)) return QMX_NO_GROUP;
    if (!record) return QMX_BAD_ARGUMENT;
    // One NaN or infinity in the target, centre or speed rejects the record before it reaches the
    // queue.
    for (double v : record->dfTarget)
      if (!std::isfinite(v)) return QMX_BAD_ARGUMENT;
    for (double v : record->dfCentre)
      if (!std::isfinite(v)) return QMX_BAD_ARGUMENT;
    if (!std::isfinite(record->dfSpeed)) return QMX_BAD_ARGUMENT;
    // Held until the return, so it covers the insert. Failing to get it also gives QMX_QUEUE_FULL,
    // so that code does not prove the queue has no room.
    const PostersLock posters(group);
    if (!posters.Held()) return QMX_QUEUE_FULL;
    return QueueInsert(L().commandQueue[group], record) == kQueueDone ? QMX_OK : QMX_QUEUE_FULL;
  });
}

PELMOR_API intptr_t QMX_GetIPOCommandFlagPtr(uint16_t group) {
  return motion_common::GuardExport(intptr_t{0}, [&]() -> intptr_t {
    if (!QueueReachable(group)) return 0;
    // Hands out the address of the planner's own field, not a copy; 0 means the queue is not
    // reachable.
    return reinterpret_cast<intptr_t>(&L().planner[group].bQueueEmpty);
  });
}

PELMOR_API intptr_t QMX_GetIPORunFlagPtr(uint16_t group) {
  return motion_common::GuardExport(intptr_t{0}, [&]() -> intptr_t {
    if (!QueueReachable(group)) return 0;
    // Same contract as the command flag pointer, for bStartReq.
    return reinterpret_cast<intptr_t>(&L().planner[group].bStartReq);
  });
}

PELMOR_API QMX_RESULT QMX_GetCurPulseCommand(int32_t* counts, uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckGroup(group)) return r;
    if (!counts) return QMX_BAD_ARGUMENT;
    // One Load takes the six counts together; loading per axis could mix two pushes.
    const Six last = L().planner[group].lastPushed.Load();
    for (int i = 0; i < kAxes; ++i) counts[i] = last[i];
    return QMX_OK;
  });
}

PELMOR_API QMX_RESULT QMX_GetCurCommand(CUR_COMMAND* command, uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    if (!command) return QMX_BAD_ARGUMENT;
    // `group` is unsigned, so the upper bound is enough. Neither the open state nor readiness is
    // tested here.
    if (group >= kGroups) return QMX_NO_GROUP;
    *command = L().planner[group].curCommand.Load();
    return QMX_OK;
  });
}

PELMOR_API QMX_RESULT QMX_SetDelayCount(uint32_t ms) {
  // The export takes no group, so the delay goes to group 0.
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT { return DelayMotion(ms, 0); });
}

PELMOR_API void QMX_SimulationRoutine(void) {
  motion_common::GuardExport([&] { SimulationCycle(); });
}
