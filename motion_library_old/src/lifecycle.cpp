// Opening and closing the system.
#include "lifecycle.h"

#include <cmath>
#include <mutex>

#include "bring_up.h"
#include "callbacks.h"
#include "cycle.h"
#include "driver_calls.h"
#include "group_step.h"
#include "library_state.h"
#include "motion_common/default_axis.h"
#include "motion_common/interrupt_context.h"
#include "planner/planner.h"
#include "platform/clock.h"
#include "platform/message_sink.h"
#include "settings.h"
#include "waits.h"

namespace pelmor {
namespace {

constexpr std::uint8_t K(Kernel k) { return static_cast<std::uint8_t>(k); }

// An open or a close runs at a time.
std::mutex& LifecycleMutex() {
  // Function-local, so the mutex is built on the first call; TouchCloseDependencies makes that
  // call ahead of time.
  static std::mutex m;
  return m;
}

// PCI entries pass on their type alone, with address and IRQ ignored. ISA entries also need an
// address from 0x200 to 0x3F0 and a listed IRQ, so an ISA card at 0x300 with IRQ 9 is refused.
bool ValidCardEntry(const CARD_CONFIG& c) {
  if (c.wCardType == QMX_CARD_PCI_4 || c.wCardType == QMX_CARD_PCI_6) return true;
  if (c.wCardType != QMX_CARD_ISA_4 && c.wCardType != QMX_CARD_ISA_6) return false;
  if (c.wAddress < 0x200 || c.wAddress > 0x3F0) return false;
  for (int irq : {3, 5, 7, 10, 11, 12, 15})
    if (c.wIRQ == irq) return true;
  return false;
}

// Relies on InitCore having allocated commandStorage[g] with kCommandQueueCapacity records: the
// capacity set here must match that allocation. The fill count lives outside the record, in
// queueCount, where GetMotionStatus reads it too.
void SetUpCommandQueue(int g) {
  Library& l = L();
  QueueRecord& q = l.commandQueue[g];
  q.nCapacity = kCommandQueueCapacity;
  q.nElementSize = sizeof(QUEUED_COMMAND);
  q.pData = reinterpret_cast<unsigned char*>(l.commandStorage[g].get());
  q.count = &l.queueCount[g];
  QueueInit(q, false);
}

void SetUpPulseQueues() {
  Library& l = L();
  for (int g = 0; g < kGroups; ++g) {
    QueueRecord& q = l.pulseQueue[g];
    q.nCapacity = kPulseQueueCapacity;
    q.nElementSize = sizeof(PulseRecord);
    q.pData = reinterpret_cast<unsigned char*>(l.pulseStorage[g]);
    QueueInit(q, true);
  }
}

// The queue records lose their pointer and capacity before the storage is freed, so none is left
// pointing at released memory.
void ReleaseCommandStorage() {
  Library& l = L();
  for (int g = 0; g < kGroups; ++g) {
    l.commandQueue[g].pData = nullptr;
    l.commandQueue[g].nCapacity = 0;
    l.commandStorage[g].reset();
  }
}

// Stops and closes every card that was opened.
void CloseCards() {
  Library& l = L();
  // InitCore copies the simulation setting into this flag; when it is set no card call is made and
  // only the bookkeeping below runs.
  if (!l.simStepFlag.Load()) {
    for (int k = 0; k < l.cardListCount; ++k) {
      const std::uint16_t c = l.cardListNumber[k];
      Cards().DdaDisableCycleInt(c);
      Cards().DdaStopEngine(c);
      Cards().LioDisableTimer(c);
      Cards().LioDisableTimerInt(c);
    }
    // One pause serves all cards: every engine and timer is stopped first, and closing starts only
    // after the 100 ms.
    platform::SleepMs(100);
    for (int k = 0; k < l.cardListCount; ++k) Cards().Close(l.cardListNumber[k]);
  }
  for (auto& open : l.cardOpen) open.Store(0);
  l.cycleActive = false;
}

void FailOpen() {
  Library& l = L();
  CloseCards();  // a failed open closes every card it opened
  // kOpenFailed differs from kOpen, so InitCore's check for an open system lets the caller try
  // again.
  l.systemOpen.Store(kOpenFailed);
  ReleaseCommandStorage();
}

// Works in two passes because InitCore resets the ramp profiles before it checks the period's
// range, and the remaining settings after it. A period of 250 is therefore refused with the
// profiles already back at type 1 and 30 steps. Groups whose state is not 0 are left alone in both
// passes.
void ResetGroupSettings(bool profileOnly) {
  Library& l = L();
  for (int g = 0; g < kGroups; ++g) {
    if (l.groupTable[g].state.Load() != 0) continue;
    GroupSettings& s = l.group[g];
    if (profileOnly) {
      s.accType = s.decType = 1;
      s.accSteps = s.decSteps = 30;
      for (int i = 0; i < kAxes; ++i) {
        s.ptpAccType[i] = s.ptpDecType[i] = 1;
        s.ptpAccSteps[i] = s.ptpDecSteps[i] = 30;
      }
      continue;
    }
    for (double& t : s.targetPos) t = 0.0;
    s.unitFactor = 1.0;
    s.feedSpeed.Store(0.0);
    s.ptpSpeedRatio = 10.0;
    s.nextCommandIndex = -1;
    s.absoluteMode = 1;
    s.blendEnabled = 0;
    s.errorStamp.Store(0);
    s.feedOverride.Store(100.0);
    s.ptpOverride.Store(100.0);
    s.spindleAccSteps.Store(30);
    s.spindleDecSteps.Store(30);
    s.spindleAxis.Store(5);
  }
}

// Polls without a bound of its own but gives up after the poll limit: the
// close must always end.
template <class Done>
void CloseWait(Done done) {
  // Tests before it sleeps, so a condition already met costs no tick. Nothing tells the caller
  // whether the condition came true or the limit ran out; the close goes on either way.
  for (int n = 0; n < kPollLimit && !done(); ++n) SleepTick(1);
}

}  // namespace

// Function-local statics are destroyed in reverse order of construction, so what is built here
// outlives statics built later and is still there for a close that runs during their destruction.
void TouchCloseDependencies() {
  LifecycleMutex();
  Cards();
  Routines();
  Latch();
}

// State 0 is what makes InitCore allocate and set up a command queue for the group. groupDefined
// is cleared here and again by each SetGroupChannel, so a changed mapping does not keep the old
// mark.
void DefineGroup(int group, int card) {
  Library& l = L();
  l.groupTable[group].state.Store(0);
  l.groupDefined[group] = 0;
  l.groupTable[group].card.Store(card);
}

void SetGroupChannel(int group, int slot, int channel) {
  Library& l = L();
  l.groupDefined[group] = 0;
  l.groupTable[group].channel[slot].Store(channel);
}

void ApplyAxisDefaults() {
  Library& l = L();
  for (int r = 0; r < kAxisRecords; ++r) {
    // Records carrying the mark keep the caller's values through each open; the others are put
    // back to the defaults every time.
    if (l.axisParamSet[r] == kUserSetMark) continue;
    MACH_PARAM& m = l.axisParams[r];
    // The fields a default sets; the rest of the record stays as it is.
    const MACH_PARAM d = MotionDefaultAxisRecord();
    m.wDirection = d.wDirection;
    m.wRPM = d.wRPM;
    m.dwPPR = d.dwPPR;
    m.dfPitch = d.dfPitch;
    m.dfGearRatio = d.dfGearRatio;
    m.dfHighLimit = d.dfHighLimit;
    m.dfLowimit = d.dfLowimit;
    m.dfHighLimitMargin = d.dfHighLimitMargin;
    m.dfLowLimitMargin = d.dfLowLimitMargin;
    m.wPulseMode = d.wPulseMode;
    m.wPulseWidth = d.wPulseWidth;
    m.wCommandMode = d.wCommandMode;
    m.HomeConfig = d.HomeConfig;
    m.EncoderConfig.wInputRate = d.EncoderConfig.wInputRate;
    m.wOverTravelUpSensorMode = d.wOverTravelUpSensorMode;
    m.wOverTravelDownSensorMode = d.wOverTravelDownSensorMode;
  }
}

// Runs in a fixed order: arguments and settings, memory, cards, proof of a running cycle, queues
// and planner, and last the ready state. Refusals up to the card entries return directly, as
// nothing has been brought up yet; later failures go through FailOpen. A refused card entry still
// leaves group settings and axis defaults reset.
std::int32_t InitCore(double period, const CARD_CONFIG* cards, std::uint16_t count) {
  std::lock_guard lock(LifecycleMutex());
  Library& l = L();
  // An open while open would pull storage from under the running cycle.
  if (l.systemOpen.Load() == kOpen) return QMX_FAILED;
  // NaN has to be caught here, since both comparisons of the later range check are false for it.
  if (!std::isfinite(period)) return QMX_BAD_ARGUMENT;
  if (!l.initViaPci && count > 0 && !cards) return QMX_BAD_ARGUMENT;
  l.requestedPeriod = period;
  ResetGroupSettings(true);
  // Cleared before the bring-up, so that the wait further down can only be satisfied by a cycle of
  // this open.
  l.cycleSeen.Store(0);
  if (period < 0.0 || period > 200.0 || count > kCards) return QMX_BAD_ARGUMENT;
  ResetGroupSettings(false);
  ApplyAxisDefaults();
  l.cardCount = count;
  CardSetup setup;
  setup.count = count;
  if (!l.initViaPci) {
    for (int k = 0; k < count; ++k) {
      if (!ValidCardEntry(cards[k])) return QMX_BAD_ARGUMENT;
      setup.type[k] = cards[k].wCardType;
    }
  }
  l.interpPeriod.Store(period);
  l.kernelReady.Store(K(Kernel::NotReady));
  l.simStepFlag.Store(l.simulationOn.Load());
  SetUpPulseQueues();
  // What the open allocates comes before any card is brought up: an
  // allocation that fails leaves no card running and nothing half open.
  // Left uninitialised: a queue reads only the records written into it, and
  // zeroing every group's storage (some 150 MB) would fault in pages the
  // queues of most groups never reach.
  for (int g = 0; g < kGroups; ++g)
    if (g == 0 || l.groupTable[g].state.Load() == 0)
      l.commandStorage[g] = std::make_unique_for_overwrite<QUEUED_COMMAND[]>(kCommandQueueCapacity);
  planner::AllocateGroups();
  setup.period = period;
  FillAxisTables(setup.axes);
  for (int r = 0; r < kAxisRecords; ++r) setup.homeMode[r] = l.axisParams[r].HomeConfig.wType;
  // Returns the period actually obtained, which replaces the requested one below because step
  // counts and dwells are computed from it; zero or less means failure.
  const double got = CardBringUp(setup, l.initViaPci != 0);
  if (got <= 0.0) {
    FailOpen();
    return QMX_FAILED;
  }
  l.interpPeriod.Store(got);
  // Outside simulation, a successful bring-up is not enough: the open also needs cycleSeen to
  // become nonzero within kFirstCyclePolls sleeps of 1 ms.
  if (!l.simulationOn.Load()) {
    int polls = 0;
    while (l.cycleSeen.Load() == 0 && polls < kFirstCyclePolls) {
      platform::SleepMs(1);
      ++polls;
    }
    if (l.cycleSeen.Load() == 0) {
      FailOpen();
      platform::ShowMessage(kOpenFailedCaption, kOpenFailedText);
      return QMX_FAILED;
    }
  }
  l.systemOpen.Store(kOpen);
  for (int g = 0; g < kGroups; ++g)
    if (l.groupTable[g].state.Load() == 0) SetUpCommandQueue(g);
  PlannerInit();
  // Must come before the loop below, because SetPtPSpeed refuses to work until the library is
  // ready.
  l.kernelReady.Store(K(Kernel::Ready));
  for (int k = 0; k < l.activeGroupCount; ++k) {
    const int g = l.activeGroupList[k];
    l.group[g].abortPending = 0;
    // Repeats the default ratio of 10 through the setter, which lowers it where an axis of the
    // group cannot go that fast.
    SetPtPSpeed(10.0, g);
    // The next command gets this value plus one, so the first index after an open is 1.
    l.group[g].nextCommandIndex = 0;
  }
  for (int c = 0; c < l.cardCount; ++c) Cards().LioDisablePrdy(static_cast<std::uint16_t>(c));
  return QMX_OK;
}

// Every request is a flag raised here and lowered by the running cycle, which is why the cards are
// closed only after the last wait. Faults are cleared first, then each group is reset, then the
// system. A wait that runs out does not stop the sequence.
std::int32_t CloseSystem() {
  // Closing from a card callback would wait for the thread it runs on.
  if (motion_common::OnInterruptThread()) return QMX_FAILED;
  std::lock_guard lock(LifecycleMutex());
  if (!LibraryReady()) return QMX_NOT_READY;
  Library& l = L();
  l.kernelReady.Store(K(Kernel::Closing));
  l.userCycleRoutine.Store(nullptr);
  for (int k = 0; k < l.activeGroupCount; ++k) {
    const int g = l.activeGroupList[k];
    l.planner[g].flushCommandsReq.Store(kRaised);
    l.cycle[g].flushPulsesReq.Store(kRaised);
  }
  // The cycle keeps serving its side while closing.
  for (int k = 0; k < l.activeGroupCount; ++k) {
    PlannerGroup& p = l.planner[l.activeGroupList[k]];
    if (p.bErrorFlag.Load() != kRaised) continue;
    p.bErrorClearReq.Store(kRaised);
    CloseWait([&] { return p.bErrorClearReq.Load() == 0; });
  }
  if (l.errorOut.Load() == kRaised) {
    l.resetRequest.Store(kRaised);
    CloseWait([&] { return l.resetRequest.Load() == 0; });
  }
  for (int k = 0; k < l.activeGroupCount; ++k) {
    PlannerGroup& p = l.planner[l.activeGroupList[k]];
    p.bResetReq.Store(kRaised);
    // A holding group drops the reset; raise it again once it has come to rest.
    CloseWait([&] {
      if (p.bResetReq.Load() == 0 && p.bRunStateOut.Load() == static_cast<std::uint8_t>(RunState::Held)) p.bResetReq.Store(kRaised);
      return p.bResetReq.Load() == 0 && p.bRunStateOut.Load() == static_cast<std::uint8_t>(RunState::Stopped);
    });
  }
  l.evReset.Store(kRaised);
  CloseWait([&] { return l.evReset.Load() == 0 && l.systemStateOut.Load() == static_cast<std::uint8_t>(SystemState::Idle); });
  CloseCards();
  l.kernelReady.Store(K(Kernel::NotReady));
  l.systemOpen.Store(0);
  // Freed only after CloseCards, so that no running cycle still reads from the queues.
  ReleaseCommandStorage();
  PlannerRelease();
  l.cycleSeen.Store(0);
  l.axisUpdateReq.Store(0);
  return QMX_OK;
}

// Follows the same order as CloseSystem but leaves the system open and reports a wait that fails.
// On QMX_TIMEOUT the steps already taken stay in effect: flushes are raised and indices are zero
// for the groups reached, while the target positions are still the old ones.
std::int32_t ResetMotion() {
  if (!LibraryReady()) return QMX_NOT_READY;
  Library& l = L();
  for (int k = 0; k < l.activeGroupCount; ++k) {
    const int g = l.activeGroupList[k];
    l.group[g].nextCommandIndex = 0;
    l.planner[g].flushCommandsReq.Store(kRaised);
    l.cycle[g].flushPulsesReq.Store(kRaised);
    PlannerGroup& p = l.planner[g];
    if (p.bErrorFlag.Load() == kRaised) {
      p.bErrorClearReq.Store(kRaised);
      if (!PollGroupUntil(g, [&] { return p.bErrorClearReq.Load() == 0; })) return QMX_TIMEOUT;
    }
  }
  if (l.errorOut.Load() == kRaised) {
    l.resetRequest.Store(kRaised);
    if (!PollUntil([&] { return l.resetRequest.Load() == 0; })) return QMX_TIMEOUT;
  }
  for (int k = 0; k < l.activeGroupCount; ++k) {
    const int g = l.activeGroupList[k];
    PlannerGroup& p = l.planner[g];
    p.bResetReq.Store(kRaised);
    if (!PollGroupUntil(g, [&] {
          return p.bRunStateOut.Load() == static_cast<std::uint8_t>(RunState::Stopped) && p.bResetReq.Load() == 0;
        }))
      return QMX_TIMEOUT;
  }
  l.evReset.Store(kRaised);
  if (!PollUntil([&] { return l.systemStateOut.Load() == static_cast<std::uint8_t>(SystemState::Idle) && l.evReset.Load() == 0; }))
    return QMX_TIMEOUT;
  // Covers all groups, not just the active ones, and only once the whole reset has succeeded.
  for (auto& g : l.group)
    for (double& t : g.targetPos) t = 0.0;
  return QMX_OK;
}

}  // namespace pelmor
