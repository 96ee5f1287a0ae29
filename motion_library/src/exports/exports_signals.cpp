// Exports of the axis signals of a card and of the limit checks.
#include "QMXLPCI_50.h"
#include "RAVODrv.h"
#include "card_io_checks.h"
#include "export_checks.h"
#include "motion_common/export_guard.h"

using namespace qmx;

// Makes two driver calls in a row, so it runs the card check itself instead of going through
// CallCard as the servo-off export does.
QMX_API QMX_RESULT QMX_SetServoOn(uint16_t axis, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckCardCall(card >= kCards || axis >= kChannels, card); r != QMX_OK) return r;
    // The error counter is cleared before the servo goes on. The result of this call is not looked
    // at; the caller learns just the outcome of the servo-on call.
    RAVO_PCL_ClearErrorCounter(axis, card);
    return DriverResult(RAVO_LIO_ServoOn(axis, card));
  });
}

QMX_API QMX_RESULT QMX_SetServoOff(uint16_t axis, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    // The first argument is the finished range test and the second is the card to check. What
    // follows the driver function is its own argument list, which is why card appears twice.
    return CallCard(card >= kCards || axis >= kChannels, card, &RAVO_LIO_ServoOff, axis, card);
  });
}

QMX_API QMX_RESULT QMX_EnablePosReady(uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(
      QMX_FAILED, [&]() -> QMX_RESULT { return CallCard(card >= kCards, card, &RAVO_LIO_EnablePrdy, card); });
}

QMX_API QMX_RESULT QMX_DisablePosReady(uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(
      QMX_FAILED, [&]() -> QMX_RESULT { return CallCard(card >= kCards, card, &RAVO_LIO_DisablePrdy, card); });
}

QMX_API QMX_RESULT QMX_GetEmgcStopStatus(uint16_t* state, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    // The driver writes a signed short while the caller's variable is unsigned, so the read goes
    // through a short handed to the lambda instead of through state itself.
    return ReadCard<short>(card >= kCards, card, state,
                           [&](short* read) { return RAVO_LIO_GetEmgcStopStatus(read, card); });
  });
}

QMX_API QMX_RESULT QMX_SetLIOTriggerType(int16_t type, uint16_t input, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    // Inputs 0 to 6 and types 0 to 2 are accepted. The type is signed, so it needs the test below
    // zero as well.
    const bool bad = input > 6 || card >= kCards || type < 0 || type > 2;
    // The driver takes the input before the type, the reverse of this export's parameter order.
    return CallCard(bad, card, &RAVO_LIO_SetLDIIntType, input, type, card);
  });
}

QMX_API QMX_RESULT QMX_EnableLIOTrigger(uint16_t input, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    return CallCard(input > 6 || card >= kCards, card, &RAVO_LIO_EnableLDIInt, input, card);
  });
}

QMX_API QMX_RESULT QMX_DisableLIOTrigger(uint16_t input, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    return CallCard(input > 6 || card >= kCards, card, &RAVO_LIO_DisableLDIInt, input, card);
  });
}

// The mode has no effect, so passing 0 still turns the check on; QMX_DisableLimitSwitchCheck turns
// it off. The flag is a single one for the whole library, not one per group or card.
QMX_API QMX_RESULT QMX_EnableLimitSwitchCheck(int32_t /*mode: the check is always direction-sensitive*/) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    if (!IsReady()) return NotReady();
    State().limitCheck.Store(1);
    return QMX_OK;
  });
}

QMX_API QMX_RESULT QMX_DisableLimitSwitchCheck(void) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    if (!IsReady()) return NotReady();
    State().limitCheck.Store(0);
    return QMX_OK;
  });
}

// Answers from the channel state held in memory and makes no driver call here.
QMX_API QMX_RESULT QMX_GetLimitSwitchStatus(uint16_t* state, uint16_t which, uint16_t axis, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    if (!IsReady()) return NotReady();
    // The range test must come before the card number is used for the open test and for the array
    // index.
    if (card >= kCards || axis >= kChannels || which > 1) return QMX_BAD_ARGUMENT;
    if (!IsCardOpen(card)) return QMX_NOT_READY;
    // Channels of the cards lie one after another, so channel 2 of card 1 is at index kChannels +
    // 2.
    const ChannelState& ch = State().channels[card * kChannels + axis];
    // A value of 1 selects the upper switch and 0 the lower one. With a null state the call still
    // returns QMX_OK once the checks have passed.
    if (state) *state = which == 1 ? ch.upSwitch.Load() : ch.downSwitch.Load();
    return QMX_OK;
  });
}

QMX_API QMX_RESULT QMX_SetOverTravelCheck(int32_t x, int32_t y, int32_t z, int32_t u, int32_t v, int32_t w,
                                          uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckReadyGroup(group); r != QMX_OK) return r;
    const int32_t checks[6] = {x, y, z, u, v, w};
    std::int32_t mask = 0;
    // Bit n stands for axis n. With x = 1, z = 5 and the rest 0, the mask becomes 1 + 4 = 5; if z
    // is not mapped in this group, its request is dropped without an error and the mask is 1.
    for (int axis = 0; axis < kAxes; ++axis)
      if (checks[axis] != 0 && IsAxisMapped(group, axis)) mask |= 1 << axis;
    // The new mask replaces the old one as a whole, so an axis passed as 0 loses its check.
    State().kernel[group].overTravelMask.Store(mask);
    return QMX_OK;
  });
}

// Gives back 0 or 1 for an axis, not the number once passed in: a check set with 5 reads as 1.
// Null pointers are skipped, so a caller can ask for single axes.
QMX_API QMX_RESULT QMX_GetOverTravelCheck(int32_t* x, int32_t* y, int32_t* z, int32_t* u, int32_t* v, int32_t* w,
                                          uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckReadyGroup(group); r != QMX_OK) return r;
    int32_t* const out[6] = {x, y, z, u, v, w};
    const std::int32_t mask = State().kernel[group].overTravelMask.Load();
    for (int axis = 0; axis < kAxes; ++axis)
      if (out[axis]) *out[axis] = (mask >> axis) & 1;
    return QMX_OK;
  });
}
