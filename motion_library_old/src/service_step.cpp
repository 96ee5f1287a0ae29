// The service step: state machine, posted requests, pulse output, encoders,
// in-position flags, published bytes.
#include <cstdlib>

#include "callbacks.h"
#include "compensation.h"
#include "cycle.h"
#include "driver_calls.h"
#include "homing_link.h"
#include "hw_requests.h"
#include "library_state.h"
#include "limit_rules.h"

namespace pelmor {
namespace {

constexpr std::uint8_t S(SystemState s) { return static_cast<std::uint8_t>(s); }

// An error stays until a reset request arrives. A request found while there is no error is
// dropped, so it cannot clear an error that comes up later.
void ClearStateError() {
  Library& l = L();
  if (l.stateError != 0 && l.resetRequest.Load() == kRaised) {
    l.stateError = 0;
    l.resetRequest.Store(0);
  } else if (l.stateError == 0) {
    l.resetRequest.Store(0);
  }
}

void SetStateError(StateErrorCode code) { L().stateError = static_cast<std::uint8_t>(code); }

// Reads and lowers the flag in one exchange, so each raise is consumed once and an event raised
// just afterwards waits for the next step.
bool Take(Shared<std::uint8_t>& ev) { return ev.Exchange(0) == kRaised; }

// Collects this step's event: stop, then home-done in its place, then the
// others when none yet (a second is an error), reset replacing everything.
Event CollectEvent() {
  Library& l = L();
  Event e = Event::None;
  if (Take(l.evStop)) e = Event::Stop;
  if (Take(l.evHomeDone)) {
    e = Event::HomeDone;
    // Homing's end clears the encoders of the card that homed, not of every card.
    if (!l.simStepFlag.Load() && HomeRequest().failed.Load() != kRaised) {
      const std::uint16_t card = Latch().homingCard;
      for (int a = 0; a < kChannels; ++a) Cards().EncClearCounter(static_cast<std::uint16_t>(a), card);
    }
  }
  struct Candidate {
    Shared<std::uint8_t>* flag;
    Event event;
  };
  const Candidate later[] = {{&l.evHome, Event::Home}, {&l.evStart, Event::Start}, {&l.evHold, Event::Hold},
                             {&l.evContinue, Event::Continue}};
  // The flags are all taken even after an event was found, so a losing one does not linger into
  // the next step. With start and hold both raised, Start is returned, hold is dropped and
  // TwoEvents is recorded.
  for (const Candidate& c : later) {
    if (!Take(*c.flag)) continue;
    if (c.event == Event::Home) {
      for (int k = 0; k < l.activeGroupCount; ++k)
        for (auto& counter : l.cycle[l.activeGroupList[k]].groupCounter) counter.Store(0);
    }
    if (e == Event::None) e = c.event;
    else SetStateError(StateErrorCode::TwoEvents);
  }
  if (Take(l.evReset)) e = Event::Reset;
  return e;
}

// With the system idle a reset completes within this one step, without passing through Aborting.
// Each group's output is aborted and its counters zeroed first, then the pulse counters of the
// listed cards.
void ResetFromIdle() {
  Library& l = L();
  KernelReset();
  for (int k = 0; k < l.activeGroupCount; ++k) {
    const int g = l.activeGroupList[k];
    AbortGroupOutput(g);
    for (auto& counter : l.cycle[g].groupCounter) counter.Store(0);
  }
  // Simulated steps leave the card's counters alone.
  if (l.simStepFlag.Load()) return;
  for (int k = 0; k < l.cardListCount; ++k) {
    const std::uint16_t card = l.cardListNumber[k];
    for (std::uint16_t a = 0; a < kChannels; ++a) {
      // Counting is disabled around the clear and enabled again after it.
      RAVO_DDA_DisablePulseCounter(a, card);
      Cards().DdaClearPulseCounter(a, card);
      Cards().DdaEnablePulseCounter(a, card);
    }
  }
}

// Takes at most one event per step. An event that asks for what is already going on (Start in Run,
// Hold in Held, Home in Homing) is swallowed; one with no transition from the current state leaves
// the state as it is and records EventNotAllowed.
void StateMachineStep() {
  Library& l = L();
  const Event e = CollectEvent();
  if (e == Event::None) return;
  const auto state = static_cast<SystemState>(l.systemState.Load());
  auto go = [&](SystemState next) { l.systemState.Store(S(next)); };
  switch (state) {
    case SystemState::Idle:
      if (e == Event::Start) return go(SystemState::Run);
      if (e == Event::Home) return go(SystemState::Homing);
      if (e == Event::Reset) return ResetFromIdle();
      break;
    case SystemState::Run:
      if (e == Event::Start) return;
      if (e == Event::Hold || e == Event::Reset) {
        go(e == Event::Hold ? SystemState::Holding : SystemState::Aborting);
        // Any value but -1 keeps ServiceStep from calling the state machine, so events raised
        // during the hold or abort stay in their flags until ServiceStep sets -1 again.
        l.stateMachineArmed = 1;
        return;
      }
      // OutputPulses raises this stop when the queues have run dry, so the return to Idle comes
      // one step after the empty cycle.
      if (e == Event::Stop) return go(SystemState::Idle);
      break;
    case SystemState::Held:
      if (e == Event::Hold) return;
      if (e == Event::Reset) return go(SystemState::Aborting);
      if (e == Event::Continue) return go(SystemState::Run);
      break;
    case SystemState::Homing:
      if (e == Event::Home) return;
      if (e == Event::Reset) {
        HomingAbortStart();
        go(SystemState::Aborting);
        l.stateMachineArmed = 1;
        return;
      }
      if (e == Event::HomeDone) return go(SystemState::Idle);
      break;
    default:
      break;
  }
  SetStateError(StateErrorCode::EventNotAllowed);
}

// Copies the settings a caller may change at any time, so that SavePositions, OutputPulses and the
// in-position check work with one value throughout the step.
void LatchSettings() {
  Library& l = L();
  l.limitSuppress = l.dryRun.Load();
  for (int k = 0; k < l.activeGroupCount; ++k) {
    const int g = l.activeGroupList[k];
    for (int i = 0; i < kAxes; ++i) l.cycle[g].inPosBand[i] = l.inPosTolerance[g][i].Load();
  }
}

// Acts only when limitSuppress changes: positions are saved as it rises and put back as it falls,
// so a dry run leaves no trace in them. An axis at 500 that counts up to 800 in a dry run is at
// 500 again afterwards. It must run after LatchSettings and before OutputPulses moves the
// positions.
void SavePositions() {
  Library& l = L();
  if (l.previousLimitSuppress == 0 && l.limitSuppress == kRaised) {
    for (int k = 0; k < l.activeGroupCount; ++k) {
      CycleGroup& c = l.cycle[l.activeGroupList[k]];
      for (int i = 0; i < kAxes; ++i) c.savedPulsePos[i] = c.axisPulsePos[i];
    }
  } else if (l.previousLimitSuppress == kRaised && l.limitSuppress == 0) {
    for (int k = 0; k < l.activeGroupCount; ++k) {
      CycleGroup& c = l.cycle[l.activeGroupList[k]];
      for (int i = 0; i < kAxes; ++i) c.axisPulsePos[i] = c.savedPulsePos[i];
    }
  }
  l.previousLimitSuppress = l.limitSuppress;
}

// Pitch compensation rides on the counts of this cycle (not on the positions).
void AddCompensation() {
  // Called after the limit checks and the position update in OutputPulses, so the extra counts
  // reach the outputs without entering axisPulsePos, lastPulses or the speed and acceleration
  // checks.
  Library& l = L();
  for (int k = 0; k < l.activeGroupCount; ++k) {
    const int g = l.activeGroupList[k];
    CycleGroup& c = l.cycle[g];
    if (!c.hasRecord || !GroupCompensated(g)) continue;
    std::int32_t extra[kAxes]{};
    CompensationLookup(extra, g);
    for (int i = 0; i < kAxes; ++i) c.pulseThisCycle.pulses[i] += extra[i];
  }
}

// Removes one record per active group, checks it and adds it to the group's position, then sums
// the groups per card channel and sends one count for each marked channel.
void OutputPulses() {
  Library& l = L();
  bool any = false;
  for (int k = 0; k < l.activeGroupCount; ++k) {
    const int g = l.activeGroupList[k];
    CycleGroup& c = l.cycle[g];
    c.pulseThisCycle = PulseRecord{};
    c.hasRecord = QueueRemove(l.pulseQueue[g], &c.pulseThisCycle) == kQueueDone;
    c.outputFlag.Store(c.hasRecord && c.pulseThisCycle.flag == 0 ? kRaised : 0);
    any = any || c.hasRecord;
  }
  // Only a cycle in which no group had a record ends the run; a single empty queue does not. The
  // stop raised here is collected in the next step.
  if (!any) {
    l.startAck = kRaised;
    l.evStop.Store(kRaised);
    return;
  }
  l.startAck = 0;
  for (int i = 0; i < kAxes; ++i) {
    for (int k = 0; k < l.activeGroupCount; ++k) {
      CycleGroup& c = l.cycle[l.activeGroupList[k]];
      if (!c.hasRecord) continue;
      const std::int32_t v = c.pulseThisCycle.pulses[i];
      // Widening to 64 bits keeps the magnitude and the difference from overflowing: from
      // -2000000000 to 2000000000 the change is 4000000000, beyond 32 bits. Exceeding a limit
      // records an error; the counts still go on to the sums below.
      if (std::abs(static_cast<std::int64_t>(v)) > l.maxPulseSpeedUse[i]) SetStateError(StateErrorCode::PulseSpeed);
      if (std::abs(static_cast<std::int64_t>(v) - c.lastPulses[i]) > l.maxPulseAccUse[i])
        SetStateError(StateErrorCode::PulseAcc);
      c.lastPulses[i] = v;
      // Unsigned addition makes the position wrap, 2147483647 plus 1 giving -2147483648, where
      // signed overflow would be undefined.
      c.axisPulsePos[i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(c.axisPulsePos[i]) +
                                                    static_cast<std::uint32_t>(v));
    }
  }
  AddCompensation();
  for (int card = 0; card < kCards; ++card) {
    l.cardMarked[card] = false;
    for (int ch = 0; ch < kChannels; ++ch) {
      l.cardSums[card][ch] = 0;
      l.channelMarked[card][ch] = false;
    }
  }
  for (int k = 0; k < l.activeGroupCount; ++k) {
    const int g = l.activeGroupList[k];
    CycleGroup& c = l.cycle[g];
    const int card = l.groupTable[g].card.Load();
    if (!c.hasRecord || !ValidCard(card)) continue;
    l.cardMarked[card] = true;
    for (int i = 0; i < kAxes; ++i) {
      const int ch = l.groupTable[g].channel[i].Load();
      if (!ValidChannel(ch)) continue;
      // Groups mapped to the same channel add up: counts of 30 and -10 go out as one record of 20.
      l.cardSums[card][ch] += c.pulseThisCycle.pulses[i];
      l.channelMarked[card][ch] = true;
    }
  }
  const std::uint8_t mode = l.limitCheckMode.Load();
  for (int card = 0; card < kCards; ++card) {
    if (!l.cardMarked[card]) continue;
    for (int ch = 0; ch < kChannels; ++ch) {
      CardAxis& a = l.axis[AxisRecord(card, ch)];
      const std::int32_t sum = l.cardSums[card][ch];
      // In a dry run the sum only advances the published count; no pulse is sent and no limit
      // switch is consulted.
      if (l.limitSuppress == kRaised) {
        a.outputPulseCount.Store(a.outputPulseCount.Load() + sum);
        continue;
      }
      if (!l.channelMarked[card][ch]) continue;
      // A count held back at a switch still leaves an empty record: every
      // axis of the group takes one record per cycle, so they stay in step.
      const std::int32_t allowed = MaySend(mode, a.limitHitState, a.direction, sum) ? sum : 0;
      SendAxisPulse(static_cast<std::uint16_t>(ch), allowed, static_cast<std::uint16_t>(card));
      if (l.simStepFlag.Load()) a.outputPulseCount.Store(a.outputPulseCount.Load() + sum);
    }
  }
}

// Makes the encoder reading the commanded position of each mapped axis in command mode 1, in both
// the cycle's and the planner's data, so that the next move is planned from where the axis stands.
// Other axes keep their position.
void DefinePositionFromEncoder(int group) {
  Library& l = L();
  const int card = l.groupTable[group].card.Load();
  if (!ValidCard(card)) return;
  CycleGroup& c = l.cycle[group];
  PlannerGroup& p = l.planner[group];
  for (int i = 0; i < kAxes; ++i) {
    const int ch = l.groupTable[group].channel[i].Load();
    if (!ValidChannel(ch)) continue;
    const CardAxis& a = l.axis[AxisRecord(card, ch)];
    if (a.commandMode != 1) continue;
    std::int32_t e = 0;
    ReadEncoder(static_cast<std::uint16_t>(ch), &e, static_cast<std::uint16_t>(card));
    // Needs the old axisPulsePos, so it must come before the assignment below. With a position of
    // 1000 and a reading of 1012 the counter moves by 12.
    c.groupCounter[i].Store(c.groupCounter[i].Load() + (e - c.axisPulsePos[i]));
    c.axisPulsePos[i] = e;
    p.cmdPulses[i] = e;
    // For a reading of 5000, pitch 10, ppr 10000 and both other factors 1, this gives 5.0, or -5.0
    // when direction is 1.
    const double units =
        (a.direction == 1 ? -e : e) * a.pitch / (a.ppr * l.group[group].unitFactor * a.gearRatio);
    p.prevPos[i] = units;
    p.prevPulse[i] = e;
    p.residual[i] = 0.0;
  }
  p.positionSnap.Store(p.prevPos);
}

// Serves position requests only while idle. A request of a group with no valid card or channel
// stays raised and is tried again at a later idle step.
void IdleHandler() {
  Library& l = L();
  for (int k = 0; k < l.activeGroupCount; ++k) {
    const int g = l.activeGroupList[k];
    if (l.cycle[g].definePosReq.Load() == 0) continue;
    const int card = l.groupTable[g].card.Load();
    bool mapped = false;
    for (int i = 0; i < kAxes; ++i) mapped = mapped || ValidChannel(l.groupTable[g].channel[i].Load());
    if (!mapped || !ValidCard(card)) continue;
    for (int i = 0; i < kAxes; ++i) {
      const int ch = l.groupTable[g].channel[i].Load();
      if (ValidChannel(ch)) Cards().PclClearErrorCounter(static_cast<std::uint16_t>(ch), static_cast<std::uint16_t>(card));
    }
    l.cycle[g].definePosReq.Store(0);
    DefinePositionFromEncoder(g);
  }
}

void ReadEncodersAndInPosition() {
  Library& l = L();
  for (int k = 0; k < l.activeGroupCount; ++k) {
    const int g = l.activeGroupList[k];
    CycleGroup& c = l.cycle[g];
    const int card = l.groupTable[g].card.Load();
    // The counters stand still within one interrupt: they are read once per
    // interrupt, and the service steps after the first use those values.
    const bool fresh = c.encoderStamp != l.cycleStamp || l.cycleStamp == 0;
    c.encoderStamp = l.cycleStamp;
    // In simulation no counter is read, so the buffers keep their earlier values.
    for (int i = 0; i < kAxes && !l.simStepFlag.Load() && fresh; ++i) {
      const int ch = l.groupTable[g].channel[i].Load();
      if (!ValidCard(card) || !ValidChannel(ch)) continue;
      CardAxis& a = l.axis[AxisRecord(card, ch)];
      ReadEncoder(static_cast<std::uint16_t>(ch), &c.encReadBuf[i], static_cast<std::uint16_t>(card));
      a.encValue.Store(c.encReadBuf[i]);
      if (a.commandMode == 1) {
        int e = c.pclReadBuf[i];
        RAVO_PCL_GetErrorCounter(static_cast<std::uint16_t>(ch), &e, static_cast<std::uint16_t>(card));
        c.pclReadBuf[i] = e;
        c.pclErrorCount[i].Store(e);
      }
    }
    // In position: a dwell shows in position by the encoder alone.
    const bool dwell = l.planner[g].ShowsDwell();
    for (int i = 0; i < kAxes; ++i) {
      // Outside a dwell the queue must be drained and the error strictly below the band: with a
      // band of 10, an error of 9 passes and 10 does not. The encoder change tested next may equal
      // the band.
      if (!dwell && !(c.fifoState.Load() == static_cast<std::uint8_t>(FifoState::Drained) &&
                      std::abs(c.pclReadBuf[i]) < c.inPosBand[i])) {
        c.inPosFlag[i] = 0;
        continue;
      }
      c.inPosFlag[i] = std::abs(c.encReadBuf[i] - c.lastEncValue[i]) <= c.inPosBand[i] ? kRaised : 0;
      // Updated only when the check gets this far. After travel longer than the band, the first
      // check still compares with the old reading and fails, so the flag rises at the second one
      // at the earliest.
      c.lastEncValue[i] = c.encReadBuf[i];
    }
  }
}

// Runs last in the step, so the published bytes include what the state handler and the encoder
// check have just changed.
void PublishState() {
  Library& l = L();
  for (int k = 0; k < l.activeGroupCount; ++k) {
    CycleGroup& c = l.cycle[l.activeGroupList[k]];
    for (int i = 0; i < kAxes; ++i) {
      c.inPosOut[i].Store(c.inPosFlag[i]);
      c.refPosOffset[i].Store(c.axisPulsePos[i]);
    }
  }
  l.systemStateOut.Store(l.systemState.Load());
  l.stateErrorOut.Store(l.stateError);
  l.errorOut.Store(l.stateError != 0 ? kRaised : 0);
  l.startAckOut.Store(l.startAck);
  l.homeDoneOut.Store(l.homeDone);
}

}  // namespace

// The order matters. Errors are cleared before new ones can arise, and the state machine runs
// before the switch, so a start accepted now already outputs pulses in this step.
void ServiceStep() {
  Library& l = L();
  ClearStateError();
  if (l.stateMachineArmed == -1) StateMachineStep();
  LatchSettings();
  // The number is echoed only after the request has been executed, because the caller in
  // HandToCycle takes the echo as proof that it was carried out.
  if (const std::uint32_t request = l.hwRequest.Take()) {
    ExecuteHwRequest();
    l.hwRequest.Applied(request);
  }
  TakeCallerRequests();
  TakeCompUpdate();
  SavePositions();
  // Lowered for all active groups first, since only OutputPulses raises it; outside Run it
  // therefore reads 0.
  for (int k = 0; k < l.activeGroupCount; ++k) l.cycle[l.activeGroupList[k]].outputFlag.Store(0);
  switch (static_cast<SystemState>(l.systemState.Load())) {
    case SystemState::Idle:
      IdleHandler();
      break;
    case SystemState::Run:
      OutputPulses();
      break;
    case SystemState::Aborting:
      // An abort may take several steps: KernelReset waits until HomingAbortStep returns false.
      if (!HomingAbortStep()) {
        KernelReset();
        l.stateMachineArmed = -1;
      }
      break;
    case SystemState::Holding:
      l.systemState.Store(S(SystemState::Held));
      l.stateMachineArmed = -1;
      break;
    case SystemState::Homing:
      HomingCycle();
      break;
    default:
      break;
  }
  ReadEncodersAndInPosition();
  PublishState();
}

}  // namespace pelmor
