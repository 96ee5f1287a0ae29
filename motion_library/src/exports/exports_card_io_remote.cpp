// Card I/O exports: the two remote I/O sets. The library always uses port 0,
// slave 0 and interrupt type register 0 of a set.
#include "QMXLPCI_50.h"
#include "RAVODrv.h"
#include "card_io_checks.h"
#include "motion_common/export_guard.h"

using namespace qmx;

namespace {

// A set is 0 or 1 and a card is below kCards. The callers pass the result on as the refusal flag
// of CallCard or ReadCard, or test it themselves, so the limits of both numbers are kept here
// alone.
bool BadSet(uint16_t set, uint16_t card) { return set > 1 || card >= kCards; }

// While the transmission status reads 0, the raw status is reported inverted.
std::int32_t LinkStatus(int16_t* status, uint16_t set, uint16_t card,
                        int (*read)(unsigned short, short*, unsigned short)) {
  // The lambda follows the driver's convention: 0 for a failed read, non-zero for a good one. Both
  // values have to be read before one can be reported.
  return ReadCard<short>(BadSet(set, card), card, status, [&](short* value) {
    short transmission = 0;
    // The transmission status is read first, and the short circuit skips the second read when the
    // first fails. A failure of either ends the lambda before the value is adjusted.
    if (!RAVO_RIO_GetTransStatus(set, &transmission, card) || !read(set, value, card)) return 0;
    // The inversion yields only 0 or 1: with transmission 0, a raw 1 becomes 0 and a raw 0, or
    // another value such as 5, becomes 1. With a non-zero transmission the raw value stays as
    // read.
    if (transmission == 0) *value = *value == 1 ? 0 : 1;
    return 1;
  });
}

}  // namespace

// Takes a rate where QMX_SetRIOClockDivider takes the divider itself; both end in the same driver
// call, so the later one decides. ClockDividerOfRate runs before the rate is tested, and its
// result is dropped when the rate turns out to be bad.
QMX_API QMX_RESULT QMX_SetRIOUpdateRate(double rate, uint16_t set, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    const int divider = ClockDividerOfRate(20.0, rate);
    // Written as !(rate > 0.0) so that NaN is refused along with zero and negative rates; rate <=
    // 0.0 would let NaN through. A negative divider marks a rate that has no usable divider.
    const bool bad = !(rate > 0.0) || BadSet(set, card) || divider < 0;
    return CallCard(bad, card, &RAVO_RIO_SetClockDivider, set, divider, card);
  });
}

// Dividers 0 to 255 are passed on unchanged and 256 is refused.
QMX_API QMX_RESULT QMX_SetRIOClockDivider(uint16_t divider, uint16_t set, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    return CallCard(divider > 255 || BadSet(set, card), card, &RAVO_RIO_SetClockDivider, set, divider, card);
  });
}

// Without an open test: a closed card is reported by the driver (-14).
QMX_API QMX_RESULT QMX_EnableRIOSetControl(uint16_t set, uint16_t card) {
  // The checks are made by hand here, readiness before the arguments, so a bad set on a library
  // that is not ready gives the NotReady code and not QMX_BAD_ARGUMENT.
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    if (!IsReady()) return NotReady();
    if (BadSet(set, card)) return QMX_BAD_ARGUMENT;
    return DriverResult(RAVO_RIO_EnableSetControl(set, card));
  });
}

// Goes through CallCard, unlike its enabling counterpart, so the two can answer differently for
// the same closed card.
QMX_API QMX_RESULT QMX_DisableRIOSetControl(uint16_t set, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    return CallCard(BadSet(set, card), card, &RAVO_RIO_DisableSetControl, set, card);
  });
}

// The literal 0 between set and card is the slave number.
QMX_API QMX_RESULT QMX_EnableRIOSlaveControl(uint16_t set, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    return CallCard(BadSet(set, card), card, &RAVO_RIO_EnableSlaveControl, set, 0, card);
  });
}

QMX_API QMX_RESULT QMX_DisableRIOSlaveControl(uint16_t set, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    return CallCard(BadSet(set, card), card, &RAVO_RIO_DisableSlaveControl, set, 0, card);
  });
}

// Hands out the transmission status as read. This is the value that decides in LinkStatus whether
// the master and slave status are inverted.
QMX_API QMX_RESULT QMX_GetRIOTransStatus(int16_t* status, uint16_t set, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    return ReadCard<short>(BadSet(set, card), card, status,
                           [&](short* read) { return RAVO_RIO_GetTransStatus(set, read, card); });
  });
}

// Passes the driver's master reader to LinkStatus, which applies the inversion; the slave export
// differs only in the reader.
QMX_API QMX_RESULT QMX_GetRIOMasterStatus(int16_t* status, uint16_t set, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(
      QMX_FAILED, [&]() -> QMX_RESULT { return LinkStatus(status, set, card, &RAVO_RIO_GetMasterStatus); });
}

QMX_API QMX_RESULT QMX_GetRIOSlaveStatus(int16_t* status, uint16_t set, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(
      QMX_FAILED, [&]() -> QMX_RESULT { return LinkStatus(status, set, card, &RAVO_RIO_GetSlaveStatus); });
}

// Each set has input words 0 to 3; the 0 before the word is the slave number.
QMX_API QMX_RESULT QMX_GetRIOInputValue(int16_t* value, uint16_t set, uint16_t word, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    return ReadCard<short>(BadSet(set, card) || word > 3, card, value,
                           [&](short* read) { return RAVO_RIO_GetInputValue(set, 0, word, read, card); });
  });
}

// Writes a whole 16-bit word, so every value is allowed and only set, card and word are checked.
QMX_API QMX_RESULT QMX_SetRIOOutputValue(uint16_t value, uint16_t set, uint16_t word, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    return CallCard(BadSet(set, card) || word > 3, card, &RAVO_RIO_SetOutputValue, set, 0, word, value, card);
  });
}

QMX_API QMX_RESULT QMX_SetRIOTransError(uint16_t count, uint16_t set, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    // A count of 16 is accepted but sent as 15, so 15 and 16 have the same effect, while 17 is
    // refused.
    const uint16_t sent = count == 16 ? 15 : count;
    return CallCard(BadSet(set, card) || count > 16, card, &RAVO_RIO_SetTransError, set, sent, card);
  });
}

// Types 0 to 2 and inputs 0 to 3 are accepted. This only sets the type; switching an input's
// trigger on or off is a separate call.
QMX_API QMX_RESULT QMX_SetRIOTriggerType(uint16_t type, uint16_t set, uint16_t input, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    const bool bad = BadSet(set, card) || input > 3 || type > 2;
    return CallCard(bad, card, &RAVO_RIO_SetIntType, set, 0, input, type, card);
  });
}

QMX_API QMX_RESULT QMX_EnableRIOInputTrigger(uint16_t set, uint16_t input, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    return CallCard(BadSet(set, card) || input > 3, card, &RAVO_RIO_EnableInputInt, set, 0, input, card);
  });
}

QMX_API QMX_RESULT QMX_DisableRIOInputTrigger(uint16_t set, uint16_t input, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    return CallCard(BadSet(set, card) || input > 3, card, &RAVO_RIO_DisableInputInt, set, 0, input, card);
  });
}

// The transmission trigger belongs to the whole set, so there is no input number, unlike the input
// triggers.
QMX_API QMX_RESULT QMX_EnableRIOTransTrigger(uint16_t set, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    return CallCard(BadSet(set, card), card, &RAVO_RIO_EnableTransInt, set, card);
  });
}

QMX_API QMX_RESULT QMX_DisableRIOTransTrigger(uint16_t set, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    return CallCard(BadSet(set, card), card, &RAVO_RIO_DisableTransInt, set, card);
  });
}
