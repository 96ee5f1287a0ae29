/*
 * Brings the motion cards from closed to running and back, and keeps the shared state in step.
 * OpenCards lists the cards, opens them, copies the axis records, clears the run state, programs
 * the cards, starts their engines and marks the system open last. ListDefinedGroups has to fill
 * the group list beforehand, because the pulse queues, the resets and an open by groups all follow
 * it. Simulation mode skips the driver's open and the card programming but still sets up the
 * state. ApplyAxisRecords repeats the copying and the axis programming for changed records.
 */
#include "card_callbacks.h"
#include "conversions.h"
#include "cycle.h"
#include "homing_hooks.h"
#include "lookups.h"
#include "system_open.h"

namespace qmx {
namespace {

constexpr std::uint16_t kCycleCodeBits = 5;
constexpr std::uint16_t kModuleAll = 10;
constexpr std::uint16_t kModuleMotion = 9;

bool IsPciType(std::uint16_t type) { return type == QMX_CARD_PCI_4 || type == QMX_CARD_PCI_6; }

// Pulse, encoder and command settings come from the copies, while direction and sensor modes come
// straight from the record. TakeAxisCopies therefore has to run first, or the card is programmed
// with old values.
void ApplyAxisSetup(std::uint16_t card) {
  LibraryState& s = State();
  CardAccess& cards = Cards();
  for (std::uint16_t ch = 0; ch < kChannels; ++ch) {
    const int slot = card * kChannels + ch;
    const MACH_PARAM& r = s.axisRecords[slot];
    AxisCopies& c = s.copies[slot];
    c.direction.Store(r.wDirection);
    s.channels[slot].sign.Store(r.wDirection == 1 ? -1 : 1);
    cards.DdaSetOutputFormat(ch, c.pulseMode.Load(), card);
    cards.DdaSetPulseWidth(ch, c.pulseWidth.Load(), card);
    cards.EncSetInputType(ch, c.encoder[0].Load(), card);
    const std::uint16_t rate = c.encoder[5].Load();
    // The driver takes a code, not the rate itself: 1 gives 1, 2 gives 2 and 4 gives 3.
    cards.EncSetInputRate(ch, rate == 1 ? 1 : (rate == 2 ? 2 : 3), card);
    cards.EncSetAInverse(ch, c.encoder[1].Load() != 0, card);
    cards.EncSetBInverse(ch, c.encoder[2].Load() != 0, card);
    cards.EncSetCInverse(ch, c.encoder[3].Load() != 0, card);
    cards.EncSetABSwap(ch, c.encoder[4].Load() != 0, card);
    // In this mode the axis is driven by the position loop. The pulse width set above is
    // overridden with 2, so this has to follow it. The error counter is cleared before it is
    // enabled, so the loop does not start from an old error, and control starts only after the D/A
    // converter is running.
    if (c.commandMode.Load() == 1) {
      cards.DdaSetPulseWidth(ch, 2, card);
      cards.PclClearErrorCounter(ch, card);
      cards.PclSetScaleGain(ch, 64, 0, card);
      cards.PclEnableOverflowInt(ch, card);
      cards.PclEnableErrorCounter(ch, card);
      cards.DacSetCmdSource(ch, 1, card);
      cards.DacSetClockDivider(9, card);
      cards.DacStartConv(card);
      cards.PclStartControl(card);
    } else {
      cards.DacSetCmdSource(ch, 0, card);
      cards.DacSetClockDivider(9, card);
      cards.DacStartConv(card);
    }
    c.upSensorMode.Store(r.wOverTravelUpSensorMode);
    c.downSensorMode.Store(r.wOverTravelDownSensorMode);
  }
}

// Step 8 of the open for the card at one list position; false when the cards
// would run different cycle times.
bool PrepareCard(int position, std::uint16_t card, float periodAsked, float& cycle) {
  LibraryState& s = State();
  CardAccess& cards = Cards();
  // The reset comes before the other calls, which build the card's setup up again from there.
  cards.ResetModule(kModuleAll, card);
  cards.LioEnablePulseDac(card);
  for (std::uint16_t ch = 0; ch < kChannels; ++ch) cards.LioServoOff(ch, card);
  for (std::uint16_t ch = 0; ch < kChannels; ++ch) {
    cards.DdaEnablePulseCounter(ch, card);
    cards.DdaEnableOutputChannel(ch, card);
  }
  // Every card is asked for the requested period, so all run card 0's cycle.
  const float real = cards.DdaAuxSetTime(periodAsked, kCycleCodeBits, card);
  // Position 0 sets the cycle that later cards are compared with, so it must be prepared first. It
  // is also the only card whose cycle interrupt is enabled. If the driver reports 0, the period
  // asked for stays in interpolationPeriod.
  if (position == 0) {
    cards.DdaEnableCycleInt(card);
    cycle = real;
    if (real > 0.0f) s.interpolationPeriod.Store(static_cast<double>(real));
    s.passesPerInterrupt = 2;
  } else if (IsPciType(s.cardType[card]) && IsPciType(s.cardType[s.cardList[0]]) && real != cycle) {
    return false;
  }
  for (std::uint16_t ch = 0; ch < kChannels; ++ch) {
    cards.EncClearCounter(ch, card);
    // A starting value for every channel; ApplyAxisSetup later replaces it with the rate from the
    // axis's own settings.
    cards.EncSetInputRate(ch, 3, card);
  }
  cards.EncSetFilterClock(10, card);
  cards.RioSetClockDivider(0, 0x13, card);
  cards.RioSetClockDivider(1, 0x13, card);
  cards.AdcSetClockDivider(9, card);
  return true;
}

// Puts the tunable settings of the listed cards and groups back to their starting values, so
// settings made during an earlier open do not carry over. Cards and groups that are not listed
// keep theirs.
void SetOpenDefaults() {
  LibraryState& s = State();
  s.stockThreshold.Store(60);
  s.cycleCounter.Store(0);
  s.lastLimitPoll.Store(0);
  s.limitCheck.Store(0);
  s.dryRunStaged.Store(0);
  s.dryRunLive.Store(0);
  for (int k = 0; k < s.cardCount; ++k) {
    for (int ch = 0; ch < kChannels; ++ch) {
      ChannelState& c = s.channels[s.cardList[k] * kChannels + ch];
      CompensationTables& tables = s.compTables[s.cardList[k] * kChannels + ch];
      // The largest signed 32-bit value, the widest setting the tracking limit and the in-position
      // tolerance can start from.
      c.trackingLimit.Store(0x7FFFFFFF);
      c.inPosTolerance.Store(0x7FFFFFFF);
      for (int i = 0; i < 256; ++i) {
        tables.forward[i].Store(0);
        tables.backward[i].Store(0);
      }
      c.compInterval.Store(0);
      c.compOrigin.Store(0);
      c.upSwitch.Store(0);
      c.downSwitch.Store(0);
      c.maxPulseSpeed.Store(0x7FFF);
      c.maxPulseAcc.Store(0x7FFF);
      // The same gain that ApplyAxisSetup programs into the card for an axis in command mode 1.
      c.gain.Store(64);
    }
  }
  ResetHomingOrders();
  for (int i = 0; i < s.groupCount; ++i) {
    GroupSettings& g = s.groups[s.groupList[i]];
    g.inPosCheck.Store(0);
    g.inPosMode.Store(0);
    g.inPosMaxCheckTime.Store(1000);
    g.inPosSettleTime.Store(100);
    g.trackingMask.Store(0);
  }
  s.limitModesChanged.FetchAdd(1);  // the switch states were cleared: read them afresh
}

// Clears positions, requests and group progress without touching the tunable settings, which
// belong to SetOpenDefaults. It walks the card and group lists, so both must be filled before the
// call.
void ResetAllWork(bool clearPosted) {
  LibraryState& s = State();
  CardAccess& cards = Cards();
  for (int k = 0; k < s.cardCount; ++k) {
    const std::uint16_t card = s.cardList[k];
    cards.ResetModule(kModuleMotion, card);
    const int axes = CardAxisCount(card);
    for (std::uint16_t ch = 0; ch < kChannels; ++ch) {
      // The hardware counters are cleared only for channels the card has, while the state below is
      // reset for all kChannels slots.
      if (ch < axes) {
        cards.DdaClearPulseCounter(ch, card);
        cards.EncClearCounter(ch, card);
      }
      const int slot = card * kChannels + ch;
      ChannelState& c = s.channels[slot];
      c.stock.Store(0);
      c.referencePosition.Store(0);
      c.lastSent.Store(0);
      c.offset.Store(0);
      c.outputReading.Store(0);
      c.encoderReading.Store(0);
      c.appliedCompensation.Store(0);
      c.inPosTarget.Store(0);
      c.settleStamp.Store(0);
      c.inPosStatus.Store(1);
      RefreshHomingConfig(slot);
    }
  }
  for (int i = 0; i < s.groupCount; ++i) {
    GroupSettings& g = s.groups[s.groupList[i]];
    g.dispatchError.Store(0);
    g.dispatchClearRequest.Store(0);
    g.drainCountdown.Store(1);
    g.inPosStartStamp.Store(0);
    g.directionMask.Store(0);
  }
  s.stopRequest.Store(0);
  s.homeDoneRequest.Store(0);
  s.homeRequest.Store(0);
  s.startRequest.Store(0);
  s.resetRequest.Store(0);
  // A caller may be waiting on a posted request across a reset; only a new open
  // drops one left over from before.
  if (clearPosted) s.posted.slot.Clear();
  s.dryRunPrevious = 0;
  s.transitionPending.Store(0);
  s.idleMarker.Store(kRaised);
  // Idle is stored after everything else has been reset.
  s.systemState.Store(kSysIdle);
}

}  // namespace

void ResetAll() { ResetAllWork(false); }

// Covers every axis record, whether or not its card is open. The setters change only the records,
// so a new pulse or encoder setting reaches a card only after this has run and ApplyAxisSetup has
// followed.
void TakeAxisCopies(bool withSensorModes) {
  LibraryState& s = State();
  for (int slot = 0; slot < kAxisRecords; ++slot) {
    const MACH_PARAM& r = s.axisRecords[slot];
    AxisCopies& c = s.copies[slot];
    c.direction.Store(r.wDirection);
    s.channels[slot].sign.Store(r.wDirection == 1 ? -1 : 1);
    c.pulsesPerUnit.Store(PulsesPerUnit(r));
    c.pulseMode.Store(r.wPulseMode);
    c.pulseWidth.Store(r.wPulseWidth);
    c.commandMode.Store(r.wCommandMode);
    const ENCODER_CONFIG& e = r.EncoderConfig;
    // ApplyAxisSetup reads these by index, so the order must match there: type at 0, the A, B and
    // C inversions at 1 to 3, the swap at 4 and the rate at 5.
    const std::uint16_t encoder[6] = {e.wType, e.wAInverse, e.wBInverse, e.wCInverse, e.wABSwap, e.wInputRate};
    for (int i = 0; i < 6; ++i) c.encoder[i].Store(encoder[i]);
    c.homeType.Store(r.HomeConfig.wType);
    c.homePhase0Dir.Store(r.HomeConfig.wPhase0Dir);
    c.homePhase1Dir.Store(r.HomeConfig.wPhase1Dir);
    c.homeSensorMode.Store(r.HomeConfig.wSensorMode);
    c.homeOffset.Store(r.HomeConfig.dfOffset);
    if (withSensorModes) {
      c.upSensorMode.Store(r.wOverTravelUpSensorMode);
      c.downSensorMode.Store(r.wOverTravelDownSensorMode);
      s.limitModesChanged.FetchAdd(1);
    }
  }
}

// Builds groupList in ascending order: with only groups 1 and 3 in use it holds 1, 3 and the count
// is 2. Returns true only when no group was in use and group 0 had to be set up on card 0. With
// defaultChannels at 4, its axes 0 to 3 then get channels 0 to 3 and any further axis gets -1.
bool ListDefinedGroups(int defaultChannels) {
  LibraryState& s = State();
  s.groupCount = 0;
  for (int g = 0; g < kGroups; ++g) {
    if (!s.groupInUse[g]) {
      s.groupTable.state[g] = -1;
      continue;
    }
    s.groupTable.state[g] = 0;
    s.groupList[s.groupCount++] = static_cast<std::uint8_t>(g);
  }
  if (s.groupCount > 0) return false;
  s.groupInUse[0] = 1;
  s.groupTable.state[0] = 0;
  s.groupTable.group[0].card = 0;
  for (int axis = 0; axis < kAxes; ++axis) s.groupTable.group[0].channel[axis] = axis < defaultChannels ? axis : -1;
  s.groupList[0] = 0;
  s.groupCount = 1;
  return true;
}

// Returns the cycle time in force, or 0.0 when the open is refused or fails. A period that is NaN,
// zero or negative is refused, and so is a second open before CloseCards.
double OpenCards(const CardSetup& setup, bool openByGroups) {
  LibraryState& s = State();
  if (!(setup.periodAsked > 0.0) || s.systemOpen.Load()) return 0.0;
  const bool simulation = s.simulationMode.Load();
  for (int i = 0; i < kCards; ++i) s.cardType[i] = setup.type[i];
  // In simulation mode this value stays and is returned; otherwise PrepareCard replaces it with
  // the time the first card reports.
  s.interpolationPeriod.Store(setup.periodAsked);
  for (int i = 0; i < s.groupCount; ++i) s.pulseQueues[s.groupList[i]].Resize(kPulseQueueSize);

  s.cardCount = 0;
  if (openByGroups) {
    for (int i = 0; i < s.groupCount; ++i) {
      const std::uint16_t card = static_cast<std::uint16_t>(s.groupTable.group[s.groupList[i]].card);
      bool listed = false;
      // Groups may share a card, which must be opened only once: groups on cards 2, 0 and 2 give
      // the list 2, 0. Card 2 is then at position 0 and sets the cycle.
      for (int k = 0; k < s.cardCount; ++k) listed = listed || s.cardList[k] == card;
      if (listed) continue;
      s.cardList[s.cardCount++] = card;
      if (simulation) s.cardType[card] = QMX_CARD_PCI_6;  // the ideal card has six channels
    }
  } else {
    for (int i = 0; i < setup.count; ++i) s.cardList[s.cardCount++] = static_cast<std::uint16_t>(i);
  }

  CardAccess& cards = Cards();
  for (int k = 0; k < s.cardCount; ++k) {
    const std::uint16_t card = s.cardList[k];
    if (!simulation) {
      int opened = 1;
      if (openByGroups) {
        opened = cards.InitByNumber(CallbacksOfPosition(card, true), card);
      } else if (s.cardType[card] == QMX_CARD_PCI_4) {
        opened = cards.Init4000(CallbacksOfPosition(k, false), card);
      } else if (s.cardType[card] == QMX_CARD_PCI_6) {
        opened = cards.Init6000(CallbacksOfPosition(k, false), card);
      }
      if (opened == 0) return 0.0;
    }
    // Marked as soon as it is open. CloseCards goes by this mark and not by systemOpen, so it can
    // still close this card when a later one fails.
    s.cardOpen[card].Store(1);
  }

  // The over-travel sensor modes keep their copies in simulation mode, where no
  // switch is read.
  TakeAxisCopies(!simulation);
  ResetAllWork(true);

  if (!simulation) {
    float cycle = 0.0f;
    const float asked = static_cast<float>(setup.periodAsked);
    // All cards are prepared before any is programmed or started, so a cycle mismatch ends the
    // open while no engine has been started.
    for (int k = 0; k < s.cardCount; ++k)
      if (!PrepareCard(k, s.cardList[k], asked, cycle)) return 0.0;
    for (int k = 0; k < s.cardCount; ++k) ApplyAxisSetup(s.cardList[k]);
    for (int k = 0; k < s.cardCount; ++k) {
      cards.EncStartInput(s.cardList[k]);
      cards.DdaStartEngine(s.cardList[k]);
    }
  }

  SetOpenDefaults();
  // Set only after the defaults are in place; from here on another OpenCards call is refused.
  s.systemOpen.Store(1);
  return s.interpolationPeriod.Load();
}

// Walks all card numbers instead of cardList, so it also finds cards left open by an open that did
// not finish.
void CloseCards() {
  LibraryState& s = State();
  CardAccess& cards = Cards();
  // The mode must still be the one the cards were opened in. Were it switched to simulation in
  // between, the driver's Close would be skipped for real cards.
  const bool simulation = s.simulationMode.Load();
  for (std::uint16_t card = 0; card < kCards; ++card) {
    if (!s.cardOpen[card].Load()) continue;
    if (!simulation) {
      // The cycle interrupt, engine and timer are stopped before the card is closed.
      cards.DdaDisableCycleInt(card);
      cards.DdaStopEngine(card);
      cards.LioDisableTimer(card);
      cards.LioDisableTimerInt(card);
      cards.Close(card);
    }
    s.cardOpen[card].Store(0);
  }
  s.cycleCallbackInstalled.Store(0);
  if (!s.systemOpen.Load()) return;
  s.systemOpen.Store(0);
  s.interpolationPeriod.Store(0.0);
  s.cycleCounter.Store(0);
  s.cardCount = 0;
  // Released after the cards have been stopped. The group list must still be the one used at the
  // open, since the queues were sized through it.
  for (int i = 0; i < s.groupCount; ++i) s.pulseQueues[s.groupList[i]].Release();
}

// The copies are refreshed first because ApplyAxisSetup programs the cards from them. Sensor modes
// are included even in simulation mode, unlike at the open. With an empty card list no card is
// programmed.
void ApplyAxisRecords() {
  LibraryState& s = State();
  TakeAxisCopies(true);
  for (int slot = 0; slot < kAxisRecords; ++slot) RefreshHomingConfig(slot);
  for (int k = 0; k < s.cardCount; ++k) ApplyAxisSetup(s.cardList[k]);
}

}  // namespace qmx
