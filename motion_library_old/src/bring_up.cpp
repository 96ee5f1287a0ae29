/*
 * Takes the library from stored settings to running cards. CardBringUp drives the sequence: it
 * voids old requests, settles which groups are usable, derives the card list from them, opens and
 * sets up each card, then starts the engines and resets the per-axis run values. The steps share
 * the Library state, and position 0 of the card list is special throughout because that card
 * carries the cycle. In simulation the card calls are skipped but the state is still prepared.
 */
#include "bring_up.h"

#include "callbacks.h"
#include "cycle.h"
#include "driver_calls.h"

namespace pelmor {
namespace {

// In this table 0 means defined and usable. The result is activeGroupList, in ascending group
// order, which BuildCardList and CardBringUp walk afterwards.
void SettleGroups() {
  Library& l = L();
  bool any = false;
  for (int g = 0; g < kGroups; ++g) {
    l.groupTable[g].state.Store(l.groupDefined[g]);
    any = any || l.groupDefined[g] == 0;
  }
  // With no group defined, group 0 becomes a default on card 0 with axis i on channel i, so at
  // least one group is active after this.
  if (!any) {
    l.groupTable[0].state.Store(0);
    l.groupTable[0].card.Store(0);
    for (int i = 0; i < kAxes; ++i) l.groupTable[0].channel[i].Store(i);
    for (int g = 1; g < kGroups; ++g) l.groupTable[g].state.Store(-1);
  }
  l.activeGroupCount = 0;
  for (int g = 0; g < kGroups; ++g) {
    // Any other nonzero state is folded to -1, so later readers meet only 0 or -1 here.
    if (l.groupTable[g].state.Load() != 0) l.groupTable[g].state.Store(-1);
    l.usableAtOpen[g] = l.groupTable[g].state.Load() == 0;
    if (l.usableAtOpen[g]) l.activeGroupList[l.activeGroupCount++] = static_cast<std::uint8_t>(g);
  }
}

// Without viaPci the list is simply 0, 1, 2 and so on up to the given count, so position and card
// number agree and cardType can be read by position.
void BuildCardList(const CardSetup& setup, bool viaPci) {
  Library& l = L();
  l.cardListCount = static_cast<std::uint8_t>(setup.count & 0xFF);
  for (int k = 0; k < kCards; ++k) {
    l.cardListNumber[k] = static_cast<std::uint16_t>(k);
    l.cardType[k] = setup.type[k];
  }
  // The PCI list is rebuilt from the cards the active groups use, so SettleGroups must have run.
  // Groups on cards 2, 0, 2 give the list 2, 0, and card 2 then carries the cycle.
  if (!viaPci) return;
  for (auto& open : l.cardOpen) open.Store(0);
  l.cardListCount = 0;
  for (int k = 0; k < l.activeGroupCount; ++k) {
    const int card = l.groupTable[l.activeGroupList[k]].card.Load();
    if (!ValidCard(card)) continue;
    bool listed = false;
    for (int j = 0; j < l.cardListCount; ++j) listed = listed || l.cardListNumber[j] == card;
    if (!listed) l.cardListNumber[l.cardListCount++] = static_cast<std::uint16_t>(card);
  }
}

// Opens every listed card; false at the first init call that fails.
bool OpenCards(bool viaPci) {
  Library& l = L();
  for (int k = 0; k < l.cardListCount; ++k) {
    const std::uint16_t c = l.cardListNumber[k];
    // Marked before the init call, so a card whose init fails is left marked as well.
    l.cardOpen[c].Store(1);
    // Through PCI every card gets the cycle callback, yet SetUpCard enables the cycle interrupt or
    // timer only for position 0.
    const motion_common::IsrSet isrs = CallbackSet(c, viaPci || k == 0);
    // Starts as success: a card type that matches neither branch makes no init call and does not
    // stop the loop.
    int done = 1;
    if (viaPci) {
      done = RAVO_Init(isrs.dda, isrs.enc012, isrs.enc345, isrs.enc678, isrs.rio0, isrs.rio1, isrs.adc, isrs.lio,
                       isrs.pcl, c);
    } else if (l.cardType[k] == QMX_CARD_PCI_4) {
      done = DUVRA4000_Init(isrs.dda, isrs.enc012, isrs.enc345, isrs.enc678, isrs.rio0, isrs.rio1, isrs.adc,
                            isrs.lio, isrs.pcl, c);
    } else if (l.cardType[k] == QMX_CARD_PCI_6) {
      done = DUVRA6000_Init(isrs.dda, isrs.enc012, isrs.enc345, isrs.enc678, isrs.rio0, isrs.rio1, isrs.adc,
                            isrs.lio, isrs.pcl, c);
    }
    if (!done) return false;
  }
  return true;
}

// Sets up one card's modules; position 0 also starts the cycle.
bool SetUpCard(int k, double period) {
  Library& l = L();
  const std::uint16_t c = l.cardListNumber[k];
  Cards().ResetModule(10, c);
  Cards().LioEnablePulseDac(c);
  for (std::uint16_t a = 0; a < kChannels; ++a) Cards().LioServoOff(a, c);
  for (std::uint16_t a = 0; a < kChannels; ++a) {
    Cards().DdaEnablePulseCounter(a, c);
    Cards().DdaEnableOutputChannel(a, c);
  }
  if (k == 0) {
    // LioIsr reads this flag to decide whether a timer interrupt runs the cycle, so it is set
    // before either interrupt source is enabled.
    l.timerMode.Store(period < 1.0);
    if (period >= 1.0) {
      l.cyclePeriod.Store(Cards().DdaAuxSetTime(static_cast<float>(period), 5, c));
      Cards().DdaEnableCycleInt(c);
    } else {
      // Below 1.0 the timer replaces the cycle interrupt: a period of 0.6 takes code 4, and 0.4
      // takes code 3.
      const std::uint16_t code = period >= 0.5 ? 4 : 3;
      l.cyclePeriod.Store(Cards().DdaAuxSetTime(static_cast<float>(period), code, c));
      RAVO_LIO_SetTimer(200000, c);
      RAVO_LIO_EnableTimer(c);
      RAVO_LIO_EnableTimerInt(c);
    }
    if (l.cyclePeriod.Load() <= 0.0) return false;
  } else {
    // Other cards take the period that position 0 reported back, not the requested one, so
    // position 0 must be set up first.
    Cards().DdaAuxSetTime(static_cast<float>(l.cyclePeriod.Load()), 5, c);
  }
  for (std::uint16_t a = 0; a < kChannels; ++a) {
    Cards().EncClearCounter(a, c);
    // A starting rate only; ApplyAxisHardware later writes the configured one over it.
    SetEncoderInputRate(a, 4, c);
  }
  Cards().EncSetFilterClock(10, c);
  return true;
}

}  // namespace

// Copies by axis record, whether or not the record's card is listed. Home modes are not part of
// these tables; CardSetup carries them separately.
void FillAxisTables(AxisHardwareTables& t) {
  const Library& l = L();
  for (int r = 0; r < kAxisRecords; ++r) {
    const MACH_PARAM& m = l.axisParams[r];
    t.direction[r] = m.wDirection;
    t.pulseMode[r] = m.wPulseMode;
    t.pulseWidth[r] = m.wPulseWidth;
    t.commandMode[r] = m.wCommandMode;
    t.encType[r] = m.EncoderConfig.wType;
    t.aInverse[r] = m.EncoderConfig.wAInverse;
    t.bInverse[r] = m.EncoderConfig.wBInverse;
    t.cInverse[r] = m.EncoderConfig.wCInverse;
    t.abSwap[r] = m.EncoderConfig.wABSwap;
    t.inputRate[r] = m.EncoderConfig.wInputRate;
    t.upSensor[r] = m.wOverTravelUpSensorMode;
    t.downSensor[r] = m.wOverTravelDownSensorMode;
    t.pitch[r] = m.dfPitch;
    t.gearRatio[r] = m.dfGearRatio;
    t.ppr[r] = m.dwPPR;
  }
}

void ApplyAxisHardware(const AxisHardwareTables& t) {
  const Library& l = L();
  for (int k = 0; k < l.cardListCount; ++k) {
    const std::uint16_t c = l.cardListNumber[k];
    for (std::uint16_t a = 0; a < kChannels; ++a) {
      // The tables are indexed by card number and channel, not by position in the card list.
      const int i = AxisRecord(c, a);
      Cards().DdaSetOutputFormat(a, t.pulseMode[i], c);
      Cards().DdaSetPulseWidth(a, t.pulseWidth[i], c);
      Cards().EncSetInputType(a, t.encType[i], c);
      Cards().EncSetAInverse(a, t.aInverse[i] != 0, c);
      Cards().EncSetBInverse(a, t.bInverse[i] != 0, c);
      Cards().EncSetCInverse(a, t.cInverse[i] != 0, c);
      Cards().EncSetABSwap(a, t.abSwap[i] != 0, c);
      SetEncoderInputRate(a, t.inputRate[i], c);
      // Mode 1 routes the channel through the closed loop: the error counter is cleared before it
      // is enabled, so no old error enters the loop, and control starts last. Other modes use
      // command source 0 and leave the PCL module alone.
      if (t.commandMode[i] == 1) {
        Cards().DacSetCmdSource(a, 1, c);
        Cards().PclClearErrorCounter(a, c);
        Cards().PclSetScaleGain(a, 64, 0, c);
        Cards().PclEnableOverflowInt(a, c);
        Cards().PclEnableErrorCounter(a, c);
        Cards().DacSetClockDivider(10, c);
        Cards().DacStartConv(c);
        Cards().PclStartControl(c);
      } else {
        Cards().DacSetCmdSource(a, 0, c);
        Cards().DacStartConv(c);
      }
    }
  }
}

double CardBringUp(const CardSetup& setup, bool viaPci) {
  Library& l = L();
  // Covers every group, not just the active ones, because the active list is not settled until
  // SettleGroups runs below.
  for (int g = 0; g < kGroups; ++g) {
    // Requests a dead cycle left behind at the last close are void.
    CycleGroup& c = l.cycle[g];
    c.fifoState.Store(static_cast<std::uint8_t>(FifoState::Drained));
    c.flushPulsesReq.Store(0);
    c.position.Clear();
    l.planner[g].flushCommandsReq.Store(0);
  }
  l.axisUpdateReq.Store(0);
  SettleGroups();
  for (int r = 0; r < kAxisRecords; ++r) {
    CardAxis& a = l.axis[r];
    a.direction = setup.axes.direction[r];
    a.commandMode = setup.axes.commandMode[r];
    a.upSensorMode = setup.axes.upSensor[r];
    a.downSensorMode = setup.axes.downSensor[r];
    a.homeMode = setup.homeMode[r];
    a.pitch = setup.axes.pitch[r];
    a.gearRatio = setup.axes.gearRatio[r];
    a.ppr = setup.axes.ppr[r];
    // LatchHomeIndex reads the mode from this copy inside the encoder interrupt, so it is filled
    // before any card is opened.
    Latch().homeMode[r] = setup.homeMode[r];
  }
  for (int k = 0; k < l.activeGroupCount; ++k) {
    const int g = l.activeGroupList[k];
    for (auto& counter : l.cycle[g].groupCounter) counter.Store(0);
    // Only active groups get their counters zeroed and their pulse queue initialised.
    QueueInit(l.pulseQueue[g], true);
  }
  BuildCardList(setup, viaPci);
  const bool simulated = l.simStepFlag.Load() != 0;
  if (!simulated && !OpenCards(viaPci)) return 0.0;
  KernelReset();
  // The requested period stands in simulation and is what gets returned there; otherwise SetUpCard
  // replaces it with the card's own value.
  l.cyclePeriod.Store(setup.period);
  if (!simulated) {
    for (int k = 0; k < l.cardListCount; ++k)
      if (!SetUpCard(k, setup.period)) return 0.0;
    // Formats, encoder types and command sources go out to all cards before the first encoder
    // input or engine is started.
    ApplyAxisHardware(setup.axes);
    for (int k = 0; k < l.cardListCount; ++k) {
      Cards().EncStartInput(l.cardListNumber[k]);
      Cards().DdaStartEngine(l.cardListNumber[k]);
    }
  }
  // Reached only when every card came up or in simulation; the 0.0 returns above leave this flag
  // as it was.
  l.cycleActive = !simulated;
  for (int k = 0; k < l.cardListCount; ++k) {
    const int c = l.cardListNumber[k];
    for (int a = 0; a < kChannels; ++a) {
      CardAxis& axis = l.axis[AxisRecord(c, a)];
      axis.upLimitState.Store(0);
      axis.downLimitState.Store(0);
      axis.stockCount.Store(0);
      axis.encValue.Store(0);
      axis.outputPulseCount.Store(0);
      axis.limitHitState = 0;
    }
  }
  for (int i = 0; i < kAxes; ++i) {
    l.maxPulseSpeedUse[i] = 32767;
    l.maxPulseAccUse[i] = 32767;
    l.homeOffsetPulses[i].Store(0);
  }
  for (int k = 0; k < l.activeGroupCount; ++k) {
    const int g = l.activeGroupList[k];
    for (int i = 0; i < kAxes; ++i) {
      l.inPosTolerance[g][i].Store(10);
      // The band is held twice, as the stored tolerance and as the cycle's working copy, and both
      // must start equal. The gains below are paired in the same way.
      l.cycle[g].inPosBand[i] = 10;
    }
  }
  for (int k = 0; k < l.cardListCount; ++k) {
    for (int a = 0; a < kChannels; ++a) {
      const int r = AxisRecord(l.cardListNumber[k], a);
      l.pGain[r].Store(64);
      l.pShift[r].Store(0);
      l.axis[r].pGainUse = 64;
      l.axis[r].pShiftUse = 0;
    }
  }
  l.dryRun.Store(0);
  l.limitSuppress = 0;
  l.previousLimitSuppress = 0;
  return l.cyclePeriod.Load();
}

}  // namespace pelmor
