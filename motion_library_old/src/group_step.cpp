/*
 * Links the frame to the planner: cycle steps and setting changes go in, pulse records come back
 * through the group's pulse queue. A cycle step goes to the installed hook if there is one,
 * otherwise to planner::PlanGroupCycle. Requests are flags in PlannerGroup that one side raises
 * and the step takes once.
 */
#include "group_step.h"

#include <atomic>

#include "cycle.h"
#include "library_state.h"
#include "planner/planner.h"
#include "planner/posted_changes.h"

namespace pelmor {
namespace {
std::atomic<GroupStepHook> g_hook{nullptr};
std::atomic<void*> g_context{nullptr};

// Reading and clearing in one exchange keeps a request raised in between from being lost.
bool Take(Shared<std::uint8_t>& b) { return b.Exchange(0) == kRaised; }
}  // namespace

void InstallGroupStep(GroupStepHook hook, void* context) {
  // Stored before the hook, so a step that sees a newly installed hook also finds its context.
  g_context = context;
  g_hook = hook;
}

void TakePlannerRequests(int group) {
  Library& l = L();
  PlannerGroup& p = l.planner[group];
  if (Take(p.flushCommandsReq)) QueueFlush(l.commandQueue[group]);
  if (Take(p.bAbortReq)) QueueFlush(l.commandQueue[group]);
  if (Take(p.bErrorClearReq)) {
    p.bErrorFlag.Store(0);
    p.bErrorCodeOut.Store(0);
  }
  // Taken without acting on them, so they do not stay raised.
  Take(p.bResetReq);
  Take(p.bHoldReq);
  Take(p.bContiReq);
  Take(p.bAbortHeldReq);
  if (const std::uint32_t request = p.setting.Take()) p.setting.Applied(request);
  Take(p.bStartReq);
}

void PlanGroupCycle(int group, int pass) {
  Library& l = L();
  if (l.kernelReady.Load() != static_cast<std::uint8_t>(Kernel::Ready) || !IsUsable(group)) return;
  if (GroupStepHook hook = g_hook.load()) {
    hook(group, pass, g_context.load());
    return;
  }
  planner::PlanGroupCycle(group, pass);
}

int PlannerPushPulses(int group, const PulseRecord& record) {
  Library& l = L();
  // A full queue returns before lastPushed or the output flag changes, so the same record can be
  // offered again.
  if (QueueInsert(l.pulseQueue[group], &record) != kQueueDone) return QMX_QUEUE_FULL;
  PlannerGroup& p = l.planner[group];
  p.lastPushed.Store({record.pulses[0], record.pulses[1], record.pulses[2], record.pulses[3], record.pulses[4],
                      record.pulses[5]});
  l.cycle[group].outputFlag.Store(kRaised);
  if (l.startAckOut.Load() == kRaised) l.evStart.Store(kRaised);
  return QMX_OK;
}

void PlannerDropMotion(int group) {
  PlannerGroup& p = L().planner[group];
  p.flushCommandsReq.Store(kRaised);
}

void PlannerInit() { planner::PlannerInit(); }

void PlannerRelease() { planner::PlannerRelease(); }

void ChangeAccStepsNow(int group, int steps) { planner::PostAccSteps(group, steps); }
void ChangeDecStepsNow(int group, int steps) { planner::PostDecSteps(group, steps); }

bool PlannerTakesMachineParams() { return planner::PostMachineParams(L().axisParams); }

}  // namespace pelmor
