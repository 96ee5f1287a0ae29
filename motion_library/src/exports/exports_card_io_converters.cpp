// Card I/O exports: the D/A and A/D converters. Their channels 6 and 7 are
// not reached through the library.
#include <cmath>

#include "QMXLPCI_50.h"
#include "RAVODrv.h"
#include "card_io_checks.h"
#include "motion_common/export_guard.h"

using namespace qmx;

namespace {

// The comparison is negated so that a NaN counts as beyond the limit. The limit itself is allowed:
// with a limit of 10, both 10.0 and -10.0 pass, and 10.01 does not.
bool VoltsBeyond(float volts, float limit) { return !(std::fabs(volts) <= limit); }

// The rate and card are tested before the ready state, the divider after it.
std::int32_t SetRate(double base, double rate, uint16_t card, int (*setDivider)(unsigned short, unsigned short)) {
  // The negated comparison refuses a NaN as well as zero and negative rates, before the rate is
  // used to work out a divider.
  if (!(rate > 0.0) || card >= kCards) return QMX_BAD_ARGUMENT;
  const int divider = ClockDividerOfRate(base, rate);
  // A negative divider means that the rate has no usable setting. It is passed on as the
  // bad-argument flag, because the driver takes an unsigned short and would receive a large
  // positive number instead.
  return CallCard(divider < 0, card, setDivider, divider, card);
}

// R, the range tests, the open test, then -9 for the output of a closed-loop
// axis, which carries the position loop's command.
template <class... Params, class... Args>
std::int32_t CallDac(bool badArgument, uint16_t channel, uint16_t card, int (*call)(Params...), Args... args) {
  // The channel must have passed the range test before ClosedLoopChannel looks it up, so this
  // check has to stay first.
  if (const std::int32_t r = CheckCardCall(badArgument, card); r != QMX_OK) return r;
  if (ClosedLoopChannel(card, channel)) return QMX_CLOSED_LOOP_DAC;
  // The flag is false because the range tests were already made above.
  return CallCard(false, card, call, args...);
}

}  // namespace

// ---- D/A converter ----

QMX_API QMX_RESULT QMX_SetDACUpdateRate(double rate, uint16_t card) {
  // The base for the D/A rate is 20.0, while the A/D converter uses 10.0. The same rate therefore
  // leads to different dividers on the two converters.
  return motion_common::GuardExport<QMX_RESULT>(
      QMX_FAILED, [&]() -> QMX_RESULT { return SetRate(20.0, rate, card, &RAVO_DAC_SetClockDivider); });
}

QMX_API QMX_RESULT QMX_SetDACClockDivider(uint16_t divider, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    // The parameter is 16 bits wide but the divider is limited to 255, so 256 is refused here
    // instead of reaching the driver.
    return CallCard(divider > 255 || card >= kCards, card, &RAVO_DAC_SetClockDivider, divider, card);
  });
}

QMX_API QMX_RESULT QMX_SetDACOutput(float volts, uint16_t channel, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    // BadChannel covers both the channel and the card number. The voltage may have either sign up
    // to 10.
    const bool bad = BadChannel(channel, card) || VoltsBeyond(volts, 10.0f);
    // The channel is given twice: first for the closed-loop test and then as the driver's own
    // argument. The arguments after the function pointer must follow the driver's parameter order.
    return CallDac(bad, channel, card, &RAVO_DAC_SetOutput, channel, volts, card);
  });
}

// Without an open test: a closed card is reported by the driver (-14).
QMX_API QMX_RESULT QMX_SetDACTriggerOutput(float volts, uint16_t channel, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    if (!IsReady()) return NotReady();
    // The tests are written out here because CallDac would add the open test. The range test still
    // has to precede the closed-loop lookup.
    if (BadChannel(channel, card) || VoltsBeyond(volts, 10.0f)) return QMX_BAD_ARGUMENT;
    if (ClosedLoopChannel(card, channel)) return QMX_CLOSED_LOOP_DAC;
    return DriverResult(RAVO_DAC_SetTrigOutput(channel, volts, card));
  });
}

// The source is not range-tested here; the driver receives it as given.
QMX_API QMX_RESULT QMX_SetDACTriggerSource(uint32_t source, uint16_t channel, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    return CallDac(BadChannel(channel, card), channel, card, &RAVO_DAC_SetTrigSource, channel, source, card);
  });
}

// Changing the trigger mode is refused for a closed-loop channel, just like writing its output.
QMX_API QMX_RESULT QMX_EnableDACTriggerMode(uint16_t channel, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    return CallDac(BadChannel(channel, card), channel, card, &RAVO_DAC_EnableTrigMode, channel, card);
  });
}

QMX_API QMX_RESULT QMX_DisableDACTriggerMode(uint16_t channel, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    return CallDac(BadChannel(channel, card), channel, card, &RAVO_DAC_DisableTrigMode, channel, card);
  });
}

// Starting has no closed-loop test, in contrast to QMX_StopDACConv, because it does not take the
// command output away from an axis.
QMX_API QMX_RESULT QMX_StartDACConv(uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(
      QMX_FAILED, [&]() -> QMX_RESULT { return CallCard(card >= kCards, card, &RAVO_DAC_StartConv, card); });
}

// Stopping the converter would stop the command output of every closed-loop axis.
QMX_API QMX_RESULT QMX_StopDACConv(uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    if (const std::int32_t r = CheckCardCall(card >= kCards, card); r != QMX_OK) return r;
    // The converter is shared by the card's channels, so a single closed-loop channel is enough to
    // refuse. The loop ends before the driver call, and a refusal leaves the converter running.
    for (int channel = 0; channel < kChannels; ++channel)
      if (ClosedLoopChannel(card, channel)) return QMX_CLOSED_LOOP_DAC;
    return DriverResult(RAVO_DAC_StopConv(card));
  });
}

// ---- A/D converter ----

QMX_API QMX_RESULT QMX_SetADCUpdateRate(double rate, uint16_t card) {
  // Uses the same path as the D/A rate, including the refusal of a rate without a usable divider.
  return motion_common::GuardExport<QMX_RESULT>(
      QMX_FAILED, [&]() -> QMX_RESULT { return SetRate(10.0, rate, card, &RAVO_ADC_SetClockDivider); });
}

QMX_API QMX_RESULT QMX_SetADCClockDivider(uint16_t divider, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    return CallCard(divider > 255 || card >= kCards, card, &RAVO_ADC_SetClockDivider, divider, card);
  });
}

QMX_API QMX_RESULT QMX_SetADCConvType(uint16_t type, uint16_t channel, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    // The type is 0 or 1 and is set for one channel, while the conversion mode of
    // QMX_SetADCConvMode is set for the whole card.
    return CallCard(BadChannel(channel, card) || type > 1, card, &RAVO_ADC_SetConvType, channel, type, card);
  });
}

QMX_API QMX_RESULT QMX_GetADCConvType(int16_t* type, uint16_t channel, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    // ReadCard supplies the pointer the driver writes through, and the lambda adds the channel and
    // card. The template argument must match the driver's pointer type, here short.
    return ReadCard<short>(BadChannel(channel, card), card, type,
                           [&](short* read) { return RAVO_ADC_GetConvType(channel, read, card); });
  });
}

QMX_API QMX_RESULT QMX_SetADCConvMode(uint16_t mode, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    return CallCard(card >= kCards || mode > 1, card, &RAVO_ADC_SetConvMode, mode, card);
  });
}

// The value is delivered through the pointer, and the return value carries the status alone. A
// caller must check the status before using the voltage.
QMX_API QMX_RESULT QMX_GetADCInput(float* volts, uint16_t channel, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    return ReadCard<float>(BadChannel(channel, card), card, volts,
                           [&](float* read) { return RAVO_ADC_GetInput(channel, read, card); });
  });
}

QMX_API QMX_RESULT QMX_SetADCSingleChannel(uint16_t channel, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    return CallCard(BadChannel(channel, card), card, &RAVO_ADC_SetSingleChannel, channel, card);
  });
}

// The status belongs to the card's converter, so there is no channel to test and the card number
// is range-tested directly.
QMX_API QMX_RESULT QMX_GetADCWorkStatus(int16_t* status, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    return ReadCard<short>(card >= kCards, card, status,
                           [&](short* read) { return RAVO_ADC_GetWorkStatus(read, card); });
  });
}

// What the export names call a trigger is an interrupt enable in the driver. This holds for the
// conversion, tag and comparator triggers of the A/D converter.
QMX_API QMX_RESULT QMX_EnableADCConvTrigger(uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(
      QMX_FAILED, [&]() -> QMX_RESULT { return CallCard(card >= kCards, card, &RAVO_ADC_EnableConvInt, card); });
}

QMX_API QMX_RESULT QMX_DisableADCConvTrigger(uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(
      QMX_FAILED, [&]() -> QMX_RESULT { return CallCard(card >= kCards, card, &RAVO_ADC_DisableConvInt, card); });
}

// Selects the channel for the tag function; the interrupt itself is switched separately by
// QMX_EnableADCTagTrigger.
QMX_API QMX_RESULT QMX_SetADCTagChannel(uint16_t channel, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    return CallCard(BadChannel(channel, card), card, &RAVO_ADC_SetTagChannel, channel, card);
  });
}

QMX_API QMX_RESULT QMX_EnableADCTagTrigger(uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(
      QMX_FAILED, [&]() -> QMX_RESULT { return CallCard(card >= kCards, card, &RAVO_ADC_EnableTagInt, card); });
}

QMX_API QMX_RESULT QMX_DisableADCTagTrigger(uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(
      QMX_FAILED, [&]() -> QMX_RESULT { return CallCard(card >= kCards, card, &RAVO_ADC_DisableTagInt, card); });
}

QMX_API QMX_RESULT QMX_SetADCCompMask(uint16_t mask, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    // A mask of 0 to 3 is accepted, which is the two lowest bits; 4 is already refused.
    return CallCard(card >= kCards || mask > 3, card, &RAVO_ADC_SetCompMask, mask, card);
  });
}

QMX_API QMX_RESULT QMX_SetADCCompType(uint16_t type, uint16_t channel, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    // The comparator type is 0, 1 or 2 and is held per channel, unlike the comparator mask, which
    // is set for the card.
    return CallCard(BadChannel(channel, card) || type > 2, card, &RAVO_ADC_SetCompType, channel, type, card);
  });
}

// The volts are tested after the open test.
QMX_API QMX_RESULT QMX_SetADCCompValue(float volts, uint16_t channel, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    // On a card that is not open, a call with 7 volts therefore reports the card's state and not
    // the bad voltage. Merging the two tests would change which error the caller sees.
    if (const std::int32_t r = CheckCardCall(BadChannel(channel, card), card); r != QMX_OK) return r;
    // The comparator limit is 5 volts in either direction, half the range allowed for the D/A
    // outputs.
    return CallCard(VoltsBeyond(volts, 5.0f), card, &RAVO_ADC_SetCompValue, channel, volts, card);
  });
}

QMX_API QMX_RESULT QMX_GetADCCompValue(float* volts, uint16_t channel, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    return ReadCard<float>(BadChannel(channel, card), card, volts,
                           [&](float* read) { return RAVO_ADC_GetCompValue(channel, read, card); });
  });
}

// Comparator interrupts are switched per channel, while the conversion and tag interrupts are
// switched per card.
QMX_API QMX_RESULT QMX_EnableADCCompTrigger(uint16_t channel, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    return CallCard(BadChannel(channel, card), card, &RAVO_ADC_EnableCompInt, channel, card);
  });
}

QMX_API QMX_RESULT QMX_DisableADCCompTrigger(uint16_t channel, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    return CallCard(BadChannel(channel, card), card, &RAVO_ADC_DisableCompInt, channel, card);
  });
}

// Enables a single channel for conversion; starting and stopping the converter are separate calls
// for the whole card.
QMX_API QMX_RESULT QMX_EnableADCConvChannel(uint16_t channel, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    return CallCard(BadChannel(channel, card), card, &RAVO_ADC_EnableConvChannel, channel, card);
  });
}

QMX_API QMX_RESULT QMX_DisableADCConvChannel(uint16_t channel, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    return CallCard(BadChannel(channel, card), card, &RAVO_ADC_DisableConvChannel, channel, card);
  });
}

QMX_API QMX_RESULT QMX_StartADCConv(uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(
      QMX_FAILED, [&]() -> QMX_RESULT { return CallCard(card >= kCards, card, &RAVO_ADC_StartConv, card); });
}

// There is no closed-loop test as in QMX_StopDACConv, since the position loop's command leaves
// through the D/A outputs.
QMX_API QMX_RESULT QMX_StopADCConv(uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(
      QMX_FAILED, [&]() -> QMX_RESULT { return CallCard(card >= kCards, card, &RAVO_ADC_StopConv, card); });
}
