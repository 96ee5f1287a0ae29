// Exports of the frame: open, close, groups, version, dry run, resets, profiles.
#include <cmath>
#include <cstring>

#include "Pelmor.h"
#include "driver_calls.h"
#include "group_settings.h"
#include "library_state.h"
#include "lifecycle.h"
#include "motion_common/export_guard.h"
#include "settings.h"
#include "waits.h"

using namespace pelmor;

PELMOR_API QMX_RESULT QMX_InitSystem(int32_t periodMs, CARD_CONFIG* cards, uint16_t count) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    L().initViaPci = 0;
    return InitCore(periodMs, cards, count);
  });
}

// Differs from QMX_InitSystem in taking fractional periods, such as 0.5 ms, which an integer
// argument cannot carry.
PELMOR_API QMX_RESULT QMX_InitSystemEx(double periodMs, CARD_CONFIG* cards, uint16_t count) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    L().initViaPci = 0;
    return InitCore(periodMs, cards, count);
  });
}

PELMOR_API QMX_RESULT QMX_InitPCI(int32_t periodMs) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    Library& l = L();
    // Tested before the flag is raised, so a call on an open system leaves initViaPci alone.
    if (l.systemOpen.Load() == kOpen) return QMX_FAILED;
    // Raised only around InitCore, which gets no card list here, and lowered whatever the result,
    // so that a later open does not inherit it.
    l.initViaPci = 1;
    const std::int32_t r = InitCore(periodMs, nullptr, 0);
    l.initViaPci = 0;
    return r;
  });
}

PELMOR_API QMX_RESULT QMX_CloseSystem(void) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT { return CloseSystem(); });
}

// Allowed only while the system is closed. State 0 marks a group in use; with any other state the
// group gets -1 and its card and channels are not looked at.
PELMOR_API QMX_RESULT QMX_SetGroupConfig(GROUP_CONFIG* config) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    Library& l = L();
    if (l.systemOpen.Load() == kOpen) return QMX_FAILED;
    if (!config) return QMX_BAD_ARGUMENT;
    // Channels already claimed, per card and across all groups of this call. Channel 3 of card 0
    // in two groups is refused, while channel 3 on card 0 and on card 1 is accepted.
    bool used[kCards][kChannels]{};
    for (int g = 0; g < kGroups; ++g) {
      if (config->state[g] != 0) {
        l.groupTable[g].state.Store(-1);
        continue;
      }
      const int card = config->group[g].card;
      // The card number indexes the used table below, so it must be proved valid first.
      if (!ValidCard(card)) return QMX_BAD_ARGUMENT;
      for (int i = 0; i < kAxes; ++i) {
        const int ch = config->group[g].channel[i];
        // -1 stands for an axis without a channel and may repeat; it is never entered in the used
        // table.
        if (ch < -1 || ch >= kChannels) return QMX_BAD_ARGUMENT;
        if (ch >= 0 && used[card][ch]) return QMX_BAD_ARGUMENT;
        if (ch >= 0) used[card][ch] = true;
      }
      // Follows the loop over all six channels, so a group with a bad channel is not redefined.
      DefineGroup(g, card);
      for (int i = 0; i < kAxes; ++i) SetGroupChannel(g, i, config->group[g].channel[i]);
    }
    return QMX_OK;
  });
}

PELMOR_API QMX_RESULT QMX_SetGroupContent(uint16_t group, uint16_t card, int32_t x, int32_t y, int32_t z, int32_t u,
                                          int32_t v, int32_t w) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    const int32_t channels[kAxes] = {x, y, z, u, v, w};
    if (group >= kGroups || card >= kCards) return QMX_BAD_ARGUMENT;
    for (int32_t ch : channels)
      if (ch >= kChannels) return QMX_BAD_ARGUMENT;
    Library& l = L();
    // A group the open did not set up has no queues until the next open.
    if (l.systemOpen.Load() == kOpen && !l.usableAtOpen[group]) return QMX_FAILED;
    DefineGroup(group, card);
    for (int i = 0; i < kAxes; ++i) SetGroupChannel(group, i, channels[i]);
    return QMX_OK;
  });
}

PELMOR_API QMX_RESULT QMX_GetVersion(char* text) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    if (!text) return QMX_BAD_ARGUMENT;
    // The copy includes the closing zero and the result leaves it out: a text of 5 characters
    // needs a 6-byte buffer and returns 5.
    std::memcpy(text, kVersionText, sizeof(kVersionText));
    return static_cast<QMX_RESULT>(sizeof(kVersionText) - 1);
  });
}

PELMOR_API QMX_RESULT QMX_SetSysMaxSpeed(double speed) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    // Zero is accepted; negative, infinite and NaN speeds are not.
    if (!std::isfinite(speed) || speed < 0.0) return QMX_BAD_ARGUMENT;
    L().sysMaxSpeed.Store(speed);
    return QMX_OK;
  });
}

PELMOR_API double QMX_GetSysMaxSpeed(void) {
  // The return type has no separate error channel, so the failure code comes back as a double.
  return motion_common::GuardExport(static_cast<double>(QMX_FAILED), [&]() -> double { return L().sysMaxSpeed.Load(); });
}

PELMOR_API QMX_RESULT QMX_EnableDryRun(void) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    if (!LibraryReady()) return QMX_NOT_READY;
    L().dryRun.Store(kRaised);
    return QMX_OK;
  });
}

PELMOR_API QMX_RESULT QMX_DisableDryRun(void) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    if (!LibraryReady()) return QMX_NOT_READY;
    L().dryRun.Store(0);
    return QMX_OK;
  });
}

PELMOR_API QMX_RESULT QMX_CheckDryRun(void) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    if (!LibraryReady()) return QMX_NOT_READY;
    // Reads the other way round from a boolean: 0 means dry run is on, 1 means it is off.
    return L().dryRun.Load() == kRaised ? 0 : 1;
  });
}

PELMOR_API QMX_RESULT QMX_ResetMotion(void) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT { return ResetMotion(); });
}

// Resets one open card and then sets its cycle up again, because the reset loses it. The set-up
// also runs when the reset reports failure; that result is kept in done and returned at the end.
PELMOR_API QMX_RESULT QMX_ResetDevice(uint16_t card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    Library& l = L();
    if (card >= kCards || l.cardOpen[card].Load() == 0) return QMX_BAD_ARGUMENT;
    // With the error output raised, a reset request is posted first and the call waits until it is
    // cleared to 0. If that does not happen in time it returns QMX_TIMEOUT with the card not yet
    // reset.
    if (l.errorOut.Load() == kRaised) {
      l.resetRequest.Store(kRaised);
      if (!PollUntil([&] { return l.resetRequest.Load() == 0; })) return QMX_TIMEOUT;
    }
    const int done = Cards().ResetModule(10, card);
    // The reset returns the chip to power-on: the cycle comes back the way the
    // bring-up started it, from the source chosen at the open.
    const bool cycleCard = l.cardListNumber[0] == card;
    const double period = l.requestedPeriod;
    // Only the first card of the list can take the timer branch. The timer is set before it is
    // enabled, and its interrupt is enabled last. The mode argument changes at a period of 0.5:
    // 0.5 passes 4, 0.4 passes 3.
    if (cycleCard && l.timerMode.Load()) {
      Cards().DdaAuxSetTime(static_cast<float>(period), period >= 0.5 ? 4 : 3, card);
      RAVO_LIO_SetTimer(200000, card);
      RAVO_LIO_EnableTimer(card);
      RAVO_LIO_EnableTimerInt(card);
    } else {
      // Cards that do not drive the cycle also come here, whatever the timer mode; they get the
      // period but no cycle interrupt.
      Cards().DdaAuxSetTime(static_cast<float>(l.cyclePeriod.Load()), 5, card);
      if (cycleCard) Cards().DdaEnableCycleInt(card);
    }
    return done ? QMX_OK : QMX_FAILED;
  });
}

PELMOR_API QMX_RESULT QMX_SetMotionConfig(MOTION_CONFIG* config, uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    if (!IsUsable(group)) return QMX_NO_GROUP;
    if (!config) return QMX_BAD_ARGUMENT;
    // All four setters run, in the order written, even when an early one fails. Their results are
    // looked at only after the feed speed is set, so an error return does not mean that nothing
    // changed.
    const std::int32_t results[] = {SetShape(config->cAccType, group, true), SetShape(config->cDecType, group, false),
                                    SetRampTime(config->dfAccTime, group, true),
                                    SetRampTime(config->dfDecTime, group, false)};
    // A feed of zero is accepted here, although path commands need one above zero.
    if (!(config->dfFeedSpeed >= 0.0) || !std::isfinite(config->dfFeedSpeed)) return QMX_BAD_ARGUMENT;
    SetFeedSpeed(config->dfFeedSpeed, group);
    // The first negative result is the one reported; positive results count as success.
    for (std::int32_t r : results)
      if (r < 0) return r;
    return QMX_OK;
  });
}

PELMOR_API QMX_RESULT QMX_SetPtPMotionConfig(PTP_MOTION_CONFIG* config, uint16_t group) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    if (!IsUsable(group)) return QMX_NO_GROUP;
    if (!config) return QMX_BAD_ARGUMENT;
    // Same scheme as QMX_SetMotionConfig: every setter runs, and the first failure is reported
    // after the speed ratio is set.
    const std::int32_t results[] = {SetPtPTypes(config->cAccType, group, true),
                                    SetPtPTypes(config->cDecType, group, false),
                                    SetPtPTimes(config->dfAccTime, group, true),
                                    SetPtPTimes(config->dfDecTime, group, false)};
    const double ratio = config->dfSpeedRatio;
    // The ratio must be above 0 and at most 100; NaN fails both comparisons and is refused by the
    // negation.
    if (!(ratio > 0.0 && ratio <= 100.0)) return QMX_BAD_ARGUMENT;
    SetPtPSpeed(ratio, group);
    for (std::int32_t r : results)
      if (r < 0) return r;
    return QMX_OK;
  });
}
