// Motion control exports over the frame's bodies: status reads, error codes
// and their clearing, abort, blending and dwell records, simulation switches.
#include "Pelmor.h"
#include "group_step.h"
#include "io_checks.h"
#include "motion_common/export_guard.h"
#include "posters.h"
#include "settings.h"
#include "waits.h"

using namespace pelmor;

namespace {

using U16 = std::uint16_t;

constexpr std::uint8_t kSoftLimitFirst = 0x80, kSoftLimitLast = 0x85, kInPosTimeout = 0xA0;

// A zeroed record of one of the setting codes, queued as a command.
std::int32_t QueueBlend(U16 code, int group, std::int32_t blendAfter) {
  if (const std::int32_t r = CheckReadyGroup(group)) return r;
  const PostersLock posters(group);
  if (!posters.Held()) return QMX_QUEUE_FULL;
  Library& l = L();
  if (l.planner[group].bErrorFlag.Load() == kRaised) return QMX_FAILED;
  QUEUED_COMMAND rec{};
  rec.wCode = code;
  const std::int32_t r = EnqueueAtNextIndex(rec, group);
  if (r >= 0) l.group[group].blendEnabled = blendAfter;
  return r;
}

}  // namespace

namespace pelmor {

// The group's error, first match wins: its stamp, the planner's error, the
// cycle's pulse-limit error.
std::int32_t GroupErrorCode(int group) {
  Library& l = L();
  if (const std::int32_t stamp = l.group[group].errorStamp.Load()) return stamp;
  const std::uint8_t planner = l.planner[group].bErrorCodeOut.Load();
  if (planner >= kSoftLimitFirst && planner <= kSoftLimitLast) return 0xF301 + (planner - kSoftLimitFirst);
  if (planner == kInPosTimeout) return 0xF501;
  if (planner != 0) return 0xF401;
  switch (static_cast<StateErrorCode>(l.stateErrorOut.Load())) {
    case StateErrorCode::PulseSpeed:
      return 0xF203;
    case StateErrorCode::PulseAcc:
      return 0xF204;
    default:
      return 0;
  }
}

}  // namespace pelmor

PELMOR_API QMX_RESULT QMX_GetMotionStatus(U16 group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT { return GetMotionStatus(group); });
}

PELMOR_API QMX_RESULT QMX_GetCommandCount(uint32_t* count, U16 group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckReadyGroup(group)) return r;
    if (!count) return QMX_BAD_ARGUMENT;
    *count = static_cast<uint32_t>(L().queueCount[group].load());
    return QMX_OK;
  });
}

PELMOR_API QMX_RESULT QMX_SetMaxPulseStockNo(int32_t count) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    if (count < 1 || count > 64) return QMX_BAD_ARGUMENT;
    L().maxPulseStock.Store(static_cast<std::uint16_t>(count));
    return 1;
  });
}

PELMOR_API QMX_RESULT QMX_GetCurPulseStockCount(U16* count, U16 axis, U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    if (const std::int32_t r = io::Guard()) return r;
    if (axis >= kChannels || io::OpenCard(card) != QMX_OK || !count) return QMX_BAD_ARGUMENT;
    *count = L().axis[AxisRecord(card, axis)].stockCount.Load();
    return QMX_OK;
  });
}

PELMOR_API QMX_RESULT QMX_GetErrorCode(U16 group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckReadyGroup(group)) return r;
    return GroupErrorCode(group);
  });
}

// Clears the group's error: the planner's, the cycle's, then an abort that
// takes the position back from the card. Each wait gives -3 after 500 polls.
PELMOR_API QMX_RESULT QMX_ClearError(U16 group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckReadyGroup(group)) return r;
    if (GroupErrorCode(group) == 0) return QMX_OK;
    Library& l = L();
    l.group[group].errorStamp.Store(0);
    PlannerGroup& p = l.planner[group];
    p.bErrorClearReq.Store(kRaised);
    if (!PollGroupUntil(group, [&] { return p.bErrorClearReq.Load() == 0; })) return QMX_TIMEOUT;
    l.resetRequest.Store(kRaised);
    if (!PollUntil([&] { return l.resetRequest.Load() == 0; })) return QMX_TIMEOUT;
    return AbortMotion(group);
  });
}

PELMOR_API QMX_RESULT QMX_AbortMotion(U16 group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT { return AbortMotion(group); });
}

PELMOR_API QMX_RESULT QMX_EnableBlend(U16 group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT { return QueueBlend(QMX_CMD_BLEND_ON, group, 1); });
}
PELMOR_API QMX_RESULT QMX_DisableBlend(U16 group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT { return QueueBlend(QMX_CMD_BLEND_OFF, group, 0); });
}

PELMOR_API QMX_RESULT QMX_CheckBlend(U16 group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckReadyGroup(group)) return r;
    return L().group[group].blendEnabled ? 0 : 1;
  });
}

PELMOR_API QMX_RESULT QMX_DelayMotion(uint32_t ms, U16 group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT { return DelayMotion(ms, group); });
}

PELMOR_API QMX_RESULT QMX_CheckDelay(U16 group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    const std::int32_t status = GetMotionStatus(group);
    if (status < 0) return status;
    return status == 3 ? 1 : 0;
  });
}

PELMOR_API void QMX_TimeDelay(uint32_t ms) {
  motion_common::GuardExport([&] { SleepTick(ms); });
}

// Simulated cycles never run beside the card's: the switches act only while closed.
PELMOR_API void QMX_EnableSimulation(void) {
  motion_common::GuardExport([&] {
    Library& l = L();
    if (l.systemOpen.Load() == kOpen) return;
    l.simulationOn.Store(1);
    l.simStepFlag.Store(1);
  });
}

PELMOR_API void QMX_DisableSimulation(void) {
  motion_common::GuardExport([&] {
    Library& l = L();
    if (l.systemOpen.Load() == kOpen) return;
    l.simulationOn.Store(0);
    l.simStepFlag.Store(0);
  });
}

// One cycle's pulses for one axis, past the planner: at most 2048 either way.
//
// The output step raises its stop in the step after a jog's record went out,
// and the state machine takes it one step later; a start raised in between
// arrives together with that stop, the stop wins and the record would wait in
// the pulse queue for some later start. So a jog first lets a pending stop be
// taken, and reports success only once its record has left the pulse queue.
PELMOR_API QMX_RESULT QMX_JogPulse(int32_t pulses, char slot, U16 group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckReadyGroup(group)) return r;
    Library& l = L();
    if (l.planner[group].bErrorFlag.Load() == kRaised) return QMX_FAILED;
    const int s = static_cast<unsigned char>(slot);
    if (s >= kAxes) return QMX_BAD_ARGUMENT;
    const int card = l.groupTable[group].card.Load();
    if (!ValidCard(card) || io::OpenCard(static_cast<std::uint32_t>(card)) != QMX_OK) return QMX_BAD_ARGUMENT;
    if (GetMotionStatus(group) != 1) return QMX_NOT_STOPPED;
    const std::int32_t count = pulses > 2048 ? 2048 : (pulses < -2048 ? -2048 : pulses);
    const int ch = l.groupTable[group].channel[s].Load();
    if (!ValidChannel(ch)) return QMX_BAD_ARGUMENT;
    const std::int32_t signedCount = l.axisParams[AxisRecord(card, ch)].wDirection != 0 ? -count : count;
    const PostersLock posters(group);
    if (!posters.Held()) return QMX_QUEUE_FULL;
    if (!PollUntil([&] { return l.evStop.Load() == 0; })) return QMX_TIMEOUT;
    // The pulses go to the cycle as a request: the cycle alone feeds the pulse queue.
    PlannerGroup& p = l.planner[group];
    // Not taken in time: withdrawn, nothing sent (unless the cycle took it meanwhile).
    if (const std::int32_t r = HandToCycle(p.jogPulses, group, LateRequest::kWithdraw, [&] {
          for (int i = 0; i < kAxes; ++i) p.jogPulseCounts[i] = i == s ? signedCount : 0;
        }))
      return r;
    if (const std::int32_t r = p.jogPulseAnswer.Load()) return r;
    // Inside a routine the jog does not wait: the cycle running it sends the record.
    const auto sent = [&] { return QueueIsEmpty(l.pulseQueue[group]) && GetMotionStatus(group) == 1; };
    if (!OnCycleThread() && !PollUntil(sent)) return QMX_TIMEOUT;
    TargetFromSnapshot(group);
    return QMX_OK;
  });
}
