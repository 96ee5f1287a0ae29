// The homing engine on the card: the run of homing_run.h driven from the
// service step, its pulses written straight to the homing card's channels and
// added to the group positions mapping them. Cycle thread only; the exports
// reach it through HomeRequest() and the events.
#include "callbacks.h"
#include "cycle.h"
#include "driver_calls.h"
#include "homing/homing_run.h"
#include "homing_link.h"
#include "library_state.h"
#include "RAVODrv.h"

namespace pelmor {
namespace {

using homing::kHomeAxes;
using homing::kNotHomed;
using U16 = std::uint16_t;

class CardPort final : public homing::HomingPort {
 public:
  std::uint16_t card = 0;
  std::uint16_t sensorLogic[kHomeAxes]{};

  homing::AxisInputs Inputs(int axis) override {
    const CardAxis& a = L().axis[AxisRecord(card, axis)];
    short v = 0;
    Cards().LioGetHomeSensor(static_cast<U16>(axis), &v, card);
    homing::AxisInputs in;
    in.sensorOn = static_cast<U16>(v) == sensorLogic[axis];
    in.limitPlus = a.upLimitState.Load() != 0;
    in.limitMinus = a.downLimitState.Load() != 0;
    in.latchDone = Latch().latchDone[axis] == kRaised;
    in.reversed = a.direction == 1;
    return in;
  }

  void Act(int axis, std::uint8_t actions) override {
    HomingLatch& h = Latch();
    const U16 ch = static_cast<U16>(axis);
    if (actions & homing::kEraseQueue) EraseQueue(ch);
    if (actions & homing::kRestartIndexCount)
      for (int i = 0; i < kHomeAxes; ++i) {
        h.indexAccept[i] = 1;
        h.indexCount[i] = 0;
      }
    if (actions & homing::kAcceptIndex) h.indexAccept[axis] = 1;
    if (actions & homing::kArmIndex) {
      h.latchDone[axis] = 0;
      Cards().EncSetIndexInt(ch, true, card);
      // A skipped index needs the latch re-armed on every pulse.
      Cards().EncSetTrigMode(ch, L().homeIndexSkip[AxisRecord(card, axis)].Load() > 1 ? 1 : 0, card);
      Cards().EncSetTrigSource(ch, static_cast<U16>(1u << axis), card);
    }
    if (actions & homing::kDisableIndex) Cards().EncSetIndexInt(ch, false, card);
  }

  std::int32_t IndexTravel(int axis) override {
    std::int32_t e = 0;
    ReadEncoder(static_cast<U16>(axis), &e, card);
    return e - Latch().latchValue[axis];
  }

  void Send(int axis, std::int32_t pulses) override {
    Library& l = L();
    CardAxis& a = l.axis[AxisRecord(card, axis)];
    const std::int32_t out = a.direction == 1 ? -pulses : pulses;
    if (l.simStepFlag.Load()) a.outputPulseCount.Store(a.outputPulseCount.Load() + out);
    else Cards().DdaSendPulse(static_cast<U16>(axis), out, card);
    ForEachSlot(axis, [pulses](std::int32_t& pos) {
      pos = static_cast<std::int32_t>(static_cast<std::uint32_t>(pos) + static_cast<std::uint32_t>(pulses));
    });
  }

  // Gathers the slots that map a channel of the homing card, once per cycle
  // before the run sends or clears: the group table is walked once, not once
  // per axis.
  void MapSlots() {
    Library& l = L();
    mappedCount_ = 0;
    for (int g = 0; g < kGroups; ++g) {
      if (l.groupTable[g].card.Load() != card) continue;
      for (int i = 0; i < kAxes; ++i) {
        const int ch = l.groupTable[g].channel[i].Load();
        if (ch >= 0 && ch < kHomeAxes) mapped_[mappedCount_++] = {&l.cycle[g].axisPulsePos[i], ch};
      }
    }
  }

  void ClearCounter(int axis) override {
    ForEachSlot(axis, [](std::int32_t& pos) { pos = 0; });
    // The position reads add the counter as last read: the run's end reads 0
    // at once, not a cycle later.
    L().axis[AxisRecord(card, axis)].outputPulseCount.Store(0);
    const U16 ch = static_cast<U16>(axis);
    RAVO_DDA_DisablePulseCounter(ch, card);
    Cards().DdaClearPulseCounter(ch, card);
    Cards().DdaEnablePulseCounter(ch, card);
  }

  void EraseQueue(U16 ch) {
    short n = 0;
    Cards().DdaGetStockCount(ch, &n, card);
    if (n > 0) Cards().DdaEraseFifoCmd(ch, static_cast<U16>(n), card);
  }

 private:
  struct MappedSlot {
    std::int32_t* pos;
    int channel;
  };
  MappedSlot mapped_[kGroups * kAxes]{};
  int mappedCount_ = 0;

  // Only the groups and slots that map this channel of the homing card, as
  // gathered by MapSlots this cycle.
  template <class F>
  void ForEachSlot(int axis, F f) {
    for (int k = 0; k < mappedCount_; ++k)
      if (mapped_[k].channel == axis) f(*mapped_[k].pos);
  }
};

struct Engine {
  homing::HomingRun run;
  CardPort port;
  bool setupDone = false;
  bool ordered[kHomeAxes]{};
  std::uint32_t lastStamp = 0;
};

Engine& E() {
  static Engine engine;
  return engine;
}

// The first cycle of a run: the request and the settings become the run's.
void Setup(Engine& e) {
  Library& l = L();
  HomingRequest& r = HomeRequest();
  HomingLatch& h = Latch();
  e.port.card = r.card.Load();
  h.homingCard = e.port.card;
  h.searchDone = false;
  r.failed.Store(0);
  homing::HomeAxisSetup axes[kHomeAxes];
  for (int i = 0; i < kHomeAxes; ++i) {
    homing::HomeAxisSetup& a = axes[i];
    a.order = r.order[i].Load();
    a.mode = r.mode[i].Load();
    a.findDir = r.findDir[i].Load();
    a.leaveDir = r.leaveDir[i].Load();
    a.accSteps = homing::WorkingRampLength(l.homeAccStepSet[i].Load());
    a.decSteps = homing::WorkingRampLength(l.homeDecStepSet[i].Load());
    a.findStep = l.homeFindStepSet[i].Load();
    a.leaveStep = l.homeLeaveStepSet[i].Load();
    a.offset = l.homeOffsetPulses[i].Load();
    e.port.sensorLogic[i] = r.sensorLogic[i].Load();
    e.ordered[i] = a.order != kNotHomed;
    // The index latch and the limit stop go by the modes this run homes in,
    // not by those the card was opened with.
    const int rec = AxisRecord(e.port.card, i);
    h.homeMode[rec] = a.mode;
    l.axis[rec].homeMode = a.mode;
    h.indexAccept[i] = 1;
    h.indexCount[i] = 0;
    h.latchDone[i] = 0;
  }
  l.homeDone = 0;
  l.evHomeDone.Store(0);
  e.setupDone = true;
  // The start export refuses modes it cannot run, so this only fails on a
  // request changed under it; the run then ends at once without homing.
  if (!e.run.Start(axes)) {
    e.setupDone = false;
    e.run.Abort();
  }
}

void StopAxes(Engine& e) {
  for (int i = 0; i < kHomeAxes; ++i) {
    if (!e.ordered[i]) continue;
    e.port.EraseQueue(static_cast<U16>(i));
    Cards().EncSetIndexInt(static_cast<U16>(i), false, e.port.card);
  }
}

}  // namespace

HomingRequest& HomeRequest() { return L().homeRequest; }

void HomingCycle() {
  Library& l = L();
  Engine& e = E();
  // The service step may run more than once per interrupt; homing steps once.
  if (l.cycleStamp != 0 && l.cycleStamp == e.lastStamp) return;
  e.lastStamp = l.cycleStamp;
  if (!e.setupDone) Setup(e);
  if (!e.setupDone) return;
  e.port.MapSlots();
  const bool finished = e.run.Cycle(e.port);
  Latch().searchDone = e.run.stage() != homing::RunStage::Search;
  if (!finished) return;
  if (e.run.stage() == homing::RunStage::Failed) {
    // The axes stand where they are; the status export has the groups take
    // their positions back from the card.
    StopAxes(e);
    HomeRequest().failed.Store(kRaised);
  }
  e.setupDone = false;
  l.homeDone = kRaised;
  l.evHomeDone.Store(kRaised);
}

void HomingAbortStart() {
  Engine& e = E();
  if (!e.setupDone) return;
  StopAxes(e);
  e.run.Abort();
  e.setupDone = false;
}

// The abort stops the axes at once, so nothing is left to wind down.
bool HomingAbortStep() { return false; }

void HomingReset() {
  Engine& e = E();
  if (e.setupDone) StopAxes(e);
  e.run.Abort();
  e.setupDone = false;
  e.lastStamp = 0;
  Latch().searchDone = false;
}

}  // namespace pelmor
