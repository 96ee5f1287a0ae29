// Resets of the cycle state and the requests callers post to the cycle.
#include "compensation.h"
#include "cycle.h"
#include "driver_calls.h"
#include "homing_link.h"
#include "library_state.h"

namespace pelmor {
namespace {

// Positions of a group taken back from what the card and the counters say.
void ResyncGroupPosition(int group) {
  // Pulse fields keep the card's sign and scale, while the position is converted through pitch,
  // pulses per revolution and gear ratio. Only slots with a valid card and channel have their
  // pulse fields rewritten.
  Library& l = L();
  const int card = l.groupTable[group].card.Load();
  CycleGroup& c = l.cycle[group];
  PlannerGroup& p = l.planner[group];
  const double unit = l.group[group].unitFactor;
  SixF pos{};
  for (int i = 0; i < kAxes; ++i) {
    const int ch = l.groupTable[group].channel[i].Load();
    if (!ValidCard(card) || !ValidChannel(ch)) continue;
    const int r = AxisRecord(card, ch);
    // Uses the stored copy of the card's output count; no card read happens here.
    const std::int32_t pulses = l.axis[r].outputPulseCount.Load() + c.groupCounter[i].Load();
    const CardAxis& a = l.axis[r];
    // With pitch 10, ppr 1000, gear ratio 1 and unit 1, 5000 pulses give 50. The unit factor
    // divided out here is multiplied back when pos is filled, so pos does not depend on it.
    double units = pulses * a.pitch / (a.ppr * unit * a.gearRatio);
    if (l.axis[r].direction == 1) units = -units;
    pos[i] = units * unit;
    p.prevPulse[i] = pulses;
    c.axisPulsePos[i] = pulses;
    c.refPosOffset[i].Store(pulses);
    p.cmdPulses[i] = pulses;
    p.residual[i] = 0.0;
  }
  // Slots skipped above are published as 0, because pos starts zeroed.
  p.prevPos = pos;
  p.positionSnap.Store(pos);
}

// Makes the current place of one axis its zero. The card's counters, their copies, the planner's
// fields and the group counter are all cleared in the same call, so that a later resync, which
// adds the output count to the group counter, starts from 0 as well.
void DefineOriginOf(int group, int slot) {
  Library& l = L();
  const int card = l.groupTable[group].card.Load();
  const int ch = l.groupTable[group].channel[slot].Load();
  if (!ValidCard(card) || !ValidChannel(ch)) return;
  Cards().DdaClearPulseCounter(static_cast<std::uint16_t>(ch), static_cast<std::uint16_t>(card));
  Cards().EncClearCounter(static_cast<std::uint16_t>(ch), static_cast<std::uint16_t>(card));
  CardAxis& a = l.axis[AxisRecord(card, ch)];
  a.outputPulseCount.Store(0);  // the counter copies follow the card
  a.encValue.Store(0);
  CycleGroup& c = l.cycle[group];
  PlannerGroup& p = l.planner[group];
  // The snapshot is loaded and stored whole, so the other five axes keep their published
  // positions.
  SixF snap = p.positionSnap.Load();
  snap[slot] = 0.0;
  p.prevPos[slot] = 0.0;
  p.prevPulse[slot] = 0.0;
  p.positionSnap.Store(snap);
  p.cmdPulses[slot] = 0;
  p.residual[slot] = 0.0;
  c.axisPulsePos[slot] = 0;
  c.refPosOffset[slot].Store(0);
  c.groupCounter[slot].Store(0);
  CompensationOrigin(group, slot);
}

// Takes over only direction, sensor modes, pitch, gear ratio and ppr; the other columns of the
// update tables are not read here.
void TakeAxisUpdate() {
  Library& l = L();
  const AxisHardwareTables& t = l.axisUpdate;
  for (int r = 0; r < kAxisRecords; ++r) {
    CardAxis& a = l.axis[r];
    a.direction = t.direction[r];
    a.upSensorMode = t.upSensor[r];
    a.downSensorMode = t.downSensor[r];
    a.pitch = t.pitch[r];
    a.gearRatio = t.gearRatio[r];
    a.ppr = t.ppr[r];
  }
}

}  // namespace

void TakeCallerRequests() {
  Library& l = L();
  // Handled before the groups, so a resync taken in the same pass already converts with the new
  // pitch, ratio and direction. The flag drops only after the copy is complete.
  if (l.axisUpdateReq.Load() == kRaised) {
    TakeAxisUpdate();
    l.axisUpdateReq.Store(0);
  }
  for (int k = 0; k < l.activeGroupCount; ++k) {
    const int g = l.activeGroupList[k];
    CycleGroup& c = l.cycle[g];
    if (c.flushPulsesReq.Load() == kRaised) {
      QueueFlush(l.pulseQueue[g]);
      c.flushPulsesReq.Store(0);
    }
    if (const std::uint32_t request = c.position.Take()) {
      const auto kind = static_cast<PositionRequest>(c.positionReqKind.Load());
      if (kind == PositionRequest::Resync) ResyncGroupPosition(g);
      if (kind == PositionRequest::DefineOrigin) DefineOriginOf(g, c.positionReqAxis.Load());
      // Reported after the work is done, with the value Take returned, so the answer belongs to
      // this request.
      c.position.Applied(request);
    }
  }
}

void KernelReset() {
  Library& l = L();
  // The flag is part of the loop condition, so with simStepFlag set no card counter is touched and
  // only the software state below is reset.
  for (int k = 0; k < l.cardListCount && !l.simStepFlag.Load(); ++k) {
    const std::uint16_t card = l.cardListNumber[k];
    for (std::uint16_t a = 0; a < kChannels; ++a) {
      Cards().DdaClearPulseCounter(a, card);
      Cards().EncClearCounter(a, card);
      Cards().PclClearErrorCounter(a, card);
    }
  }
  // Events and the hardware request still pending are dropped, so that none posted before the
  // reset acts after it.
  for (auto* ev : {&l.evStart, &l.evHold, &l.evHome, &l.evReset, &l.evContinue, &l.evStop, &l.evHomeDone}) ev->Store(0);
  l.hwRequest.Clear();
  l.hwRequestCode.Store(0);
  l.resetRequest.Store(0);
  l.stateError = 0;
  l.previousLimitSuppress = l.limitSuppress;
  HomingReset();
  CompensationReset();
  l.startAck = kRaised;
  l.homeDone = 0;
  l.stateMachineArmed = -1;
  for (int k = 0; k < l.activeGroupCount; ++k) {
    CycleGroup& c = l.cycle[l.activeGroupList[k]];
    for (int i = 0; i < kAxes; ++i) {
      c.inPosFlag[i] = 0;
      c.pclReadBuf[i] = 0;
      c.axisPulsePos[i] = 0;
      c.refPosOffset[i].Store(0);
      c.lastPulses[i] = 0;
    }
    c.definePosReq.Store(0);
    c.outputFlag.Store(0);
  }
  // Idle is stored last, once the tables above hold their reset values.
  l.systemState.Store(static_cast<std::uint8_t>(SystemState::Idle));
}

void AbortGroupOutput(int group) {
  Library& l = L();
  if (l.simStepFlag.Load() || !IsUsable(group)) return;
  // The planner's motion is dropped before the card FIFOs are erased, and also when the group's
  // card number turns out invalid.
  PlannerDropMotion(group);
  const int card = l.groupTable[group].card.Load();
  if (!ValidCard(card)) return;
  for (int i = 0; i < kAxes; ++i) {
    const int ch = l.groupTable[group].channel[i].Load();
    if (!ValidChannel(ch)) continue;
    short stock = 0;
    Cards().DdaGetStockCount(static_cast<std::uint16_t>(ch), &stock, static_cast<std::uint16_t>(card));
    // Each channel is erased by its own count just read, since the axes of a group can hold
    // different numbers of records; an empty one gets no erase call.
    if (stock != 0)
      Cards().DdaEraseFifoCmd(static_cast<std::uint16_t>(ch), static_cast<std::uint16_t>(stock),
                              static_cast<std::uint16_t>(card));
  }
}

}  // namespace pelmor
