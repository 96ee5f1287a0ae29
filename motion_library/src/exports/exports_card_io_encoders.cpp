// Card I/O exports: encoder channels, the local timer and the watchdog.
#include "QMXLPCI_50.h"
#include "RAVODrv.h"
#include "card_io_checks.h"
#include "motion_common/export_guard.h"

using namespace qmx;

// ---- encoders ----

// No card range test: a card number of 12 or more fails the open test.
QMX_API QMX_RESULT QMX_SetENCFilterClock(uint16_t value, uint16_t card) {
  // The value must fit in 0 to 255 although the parameter is 16 bits wide.
  return motion_common::GuardExport<QMX_RESULT>(
      QMX_FAILED, [&]() -> QMX_RESULT { return CallCard(value > 255, card, &RAVO_ENC_SetFilterClock, value, card); });
}

QMX_API QMX_RESULT QMX_SetENCInputRate(uint16_t rate, uint16_t channel, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    // The permitted rates are 1, 2 and 4; a rate of 0 or 3 is refused.
    const bool bad = BadChannel(channel, card) || (rate != 1 && rate != 2 && rate != 4);
    // The driver takes a code instead of the rate: 1 and 2 are passed unchanged and 4 becomes 3. A
    // caller's rate of 3 would give the same code, which is why `bad` is worked out from the
    // original rate and not from the code.
    const uint16_t code = rate == 4 ? 3 : rate;
    return CallCard(bad, card, &RAVO_ENC_SetInputRate, channel, code, card);
  });
}

// Clears the counter on the card directly and makes no position request to the kernel, unlike
// QMX_DefineOrigin.
QMX_API QMX_RESULT QMX_ClearENCCounter(uint16_t channel, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    return CallCard(BadChannel(channel, card), card, &RAVO_ENC_ClearCounter, channel, card);
  });
}

QMX_API QMX_RESULT QMX_GetENCValue(int32_t* value, uint16_t channel, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    return ReadCard<int>(BadChannel(channel, card), card, value, [&](int* read) {
      // The lambda tests `systemOpen` again at the moment of the read. If it is no longer set, the
      // driver is not called and `read` is not written by the lambda.
      return State().systemOpen.Load() ? RAVO_ENC_GetValue(channel, read, card) : 0;
    });
  });
}

QMX_API QMX_RESULT QMX_SetENCLatchType(uint16_t type, uint16_t channel, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    // The latch type goes to the driver as its trigger mode, and 0 and 1 are the accepted values.
    return CallCard(BadChannel(channel, card) || type > 1, card, &RAVO_ENC_SetTrigMode, channel, type, card);
  });
}

// The source is tested after the open test.
QMX_API QMX_RESULT QMX_SetENCLatchSource(uint16_t source, uint16_t channel, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckCardCall(BadChannel(channel, card), card); r != QMX_OK) return r;
    // The source may use the lower 15 bits, so 0x7FFF passes and 0x8000 is refused. On a card that
    // is not open the caller sees the card's error first, even with a bad source.
    return CallCard(source > 0x7FFF, card, &RAVO_ENC_SetTrigSource, channel, source, card);
  });
}

// Reads the latched count, whereas QMX_GetENCValue reads the counter itself. What causes a latch
// is set by QMX_SetENCLatchSource.
QMX_API QMX_RESULT QMX_GetENCLatchValue(int32_t* value, uint16_t channel, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    return ReadCard<int>(BadChannel(channel, card), card, value,
                         [&](int* read) { return RAVO_ENC_GetLatchValue(channel, read, card); });
  });
}

// Switches the index interrupt of one channel. QMX_GetENCIndexStatus reads the index state through
// a separate driver call.
QMX_API QMX_RESULT QMX_EnableENCIndexTrigger(uint16_t channel, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    return CallCard(BadChannel(channel, card), card, &RAVO_ENC_EnableIndexInt, channel, card);
  });
}

QMX_API QMX_RESULT QMX_DisableENCIndexTrigger(uint16_t channel, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    return CallCard(BadChannel(channel, card), card, &RAVO_ENC_DisableIndexInt, channel, card);
  });
}

QMX_API QMX_RESULT QMX_GetENCIndexStatus(int16_t* status, uint16_t channel, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    return ReadCard<short>(BadChannel(channel, card), card, status,
                           [&](short* read) { return RAVO_ENC_GetIndexStatus(channel, read, card); });
  });
}

// The full signed range is accepted as a comparison count, so negative positions are valid.
// Setting the value does not enable the interrupt; QMX_EnableENCCompTrigger does that.
QMX_API QMX_RESULT QMX_SetENCCompValue(int32_t value, uint16_t channel, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    return CallCard(BadChannel(channel, card), card, &RAVO_ENC_SetCompValue, channel, value, card);
  });
}

QMX_API QMX_RESULT QMX_EnableENCCompTrigger(uint16_t channel, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    return CallCard(BadChannel(channel, card), card, &RAVO_ENC_EnableCompInt, channel, card);
  });
}

QMX_API QMX_RESULT QMX_DisableENCCompTrigger(uint16_t channel, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    return CallCard(BadChannel(channel, card), card, &RAVO_ENC_DisableCompInt, channel, card);
  });
}

// ---- local timer and watchdog ----

QMX_API QMX_RESULT QMX_SetTimer(uint32_t ticks, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    // The limit is 24 bits: 16777215 ticks pass and 16777216 are refused before the driver is
    // called.
    return CallCard(ticks > 0xFFFFFF || card >= kCards, card, &RAVO_LIO_SetTimer, ticks, card);
  });
}

// Enabling the timer and enabling its interrupt are separate driver calls. A caller that wants the
// interrupt needs QMX_EnableTimerTrigger as well.
QMX_API QMX_RESULT QMX_EnableTimer(uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(
      QMX_FAILED, [&]() -> QMX_RESULT { return CallCard(card >= kCards, card, &RAVO_LIO_EnableTimer, card); });
}

QMX_API QMX_RESULT QMX_DisableTimer(uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(
      QMX_FAILED, [&]() -> QMX_RESULT { return CallCard(card >= kCards, card, &RAVO_LIO_DisableTimer, card); });
}

QMX_API QMX_RESULT QMX_EnableTimerTrigger(uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(
      QMX_FAILED, [&]() -> QMX_RESULT { return CallCard(card >= kCards, card, &RAVO_LIO_EnableTimerInt, card); });
}

// Switches off the timer's interrupt and makes no call to stop the timer; QMX_DisableTimer is the
// call for that.
QMX_API QMX_RESULT QMX_DisableTimerTrigger(uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(
      QMX_FAILED, [&]() -> QMX_RESULT { return CallCard(card >= kCards, card, &RAVO_LIO_DisableTimerInt, card); });
}

// The value is not range-tested here, because the 16-bit parameter is passed on as it stands.
// Setting it is a separate step from QMX_EnableWatchDogTimer.
QMX_API QMX_RESULT QMX_SetWatchDogTimer(uint16_t value, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(
      QMX_FAILED, [&]() -> QMX_RESULT { return CallCard(card >= kCards, card, &RAVO_LIO_SetWDogTimer, value, card); });
}

// Takes a 32-bit value, unlike the 16-bit watchdog time above, and passes it on without a range
// test.
QMX_API QMX_RESULT QMX_SetWatchDogResetPeriod(uint32_t value, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(
      QMX_FAILED, [&]() -> QMX_RESULT { return CallCard(card >= kCards, card, &RAVO_LIO_SetWDogReset, value, card); });
}

QMX_API QMX_RESULT QMX_EnableWatchDogTimer(uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(
      QMX_FAILED, [&]() -> QMX_RESULT { return CallCard(card >= kCards, card, &RAVO_LIO_EnableWDogTimer, card); });
}

// A card number of 12 or more fails the open test first.
QMX_API QMX_RESULT QMX_DisableWatchDogTimer(uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(
      QMX_FAILED, [&]() -> QMX_RESULT { return CallCard(false, card, &RAVO_LIO_DisableWDogTimer, card); });
}

// Refreshing goes through the same ready, range and open checks as the other calls. A refused call
// does not reach the watchdog, so the caller has to look at the result.
QMX_API QMX_RESULT QMX_RefreshWatchDogTimer(uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(
      QMX_FAILED, [&]() -> QMX_RESULT { return CallCard(card >= kCards, card, &RAVO_LIO_RefreshWDogTimer, card); });
}
