// Exports that pass straight through to a card's modules: servo and
// position-ready outputs, local inputs, encoders, local timer and watchdog,
// D/A, A/D and remote I/O. Each one: its checks in order, one driver call,
// the driver's answer mapped to 0 or -14.
#include "Pelmor.h"
#include "RAVODrv.h"
#include "driver_calls.h"
#include "io_checks.h"
#include "motion_common/export_guard.h"
#include "settings.h"

using namespace pelmor;
using namespace pelmor::io;

namespace {

using U16 = std::uint16_t;
// Forwards calls to the card driver once their arguments have passed. An export typically lists
// its check results in braces and hands them to Checked with a lambda that makes the driver call
// and returns the driver's answer, nonzero for success. The braced list is evaluated in full, left
// to right, before Checked starts, so a refusal by one check does not keep the later ones from
// being called. Checks shared by a family of exports are folded into EncoderChecks or
// RioSetChecks, which do stop at the first refusal. No state is kept here between calls.
constexpr std::uint32_t kLocalInputs = 7, kRioSets = 2, kRioWords = 4;

// The signed 16-bit value the driver writes, as the caller's unsigned word.
template <class Read>
int ReadWord(std::uint16_t* out, Read read) {
  // The driver writes through a pointer to short, so the value lands in a local first and is
  // converted afterwards.
  short v = 0;
  const int done = read(&v);
  // Written only after a successful read, so a failed one leaves the caller's variable as it was.
  // The cast keeps the bit pattern: -1 becomes 65535. A null out drops the value but still returns
  // the driver's answer.
  if (done && out) *out = static_cast<std::uint16_t>(v);
  return done;
}

}  // namespace

/* ---- servo, position ready, emergency stop, local inputs ---- */
PELMOR_API QMX_RESULT QMX_SetServoOn(U16 axis, U16 card) {
  // The axis and card checks stand alone in this list; the local input exports further down put
  // Guard in front of theirs.
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    return Checked({Below(axis, kChannels), OpenCard(card)}, [&] {
      // The error counter is cleared before the servo is switched on, so the axis does not start
      // with an error counted earlier. The answer of this call is not used; only the one from
      // RAVO_LIO_ServoOn decides the result.
      RAVO_PCL_ClearErrorCounter(axis, card);
      return RAVO_LIO_ServoOn(axis, card);
    });
  });
}
PELMOR_API QMX_RESULT QMX_SetServoOff(U16 axis, U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    // Only switches the output; the error counter is left alone until the next QMX_SetServoOn.
    return Checked({Below(axis, kChannels), OpenCard(card)}, [&] { return RAVO_LIO_ServoOff(axis, card); });
  });
}
PELMOR_API QMX_RESULT QMX_EnablePosReady(U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    return Checked({OpenCard(card)}, [&] { return RAVO_LIO_EnablePrdy(card); });
  });
}
PELMOR_API QMX_RESULT QMX_DisablePosReady(U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    // Does not go through Checked: the library's own DisablePosReady already returns a result
    // code, not a driver answer, so its value is passed on unchanged.
    if (const std::int32_t r = OpenCard(card)) return r;
    return DisablePosReady(card);
  });
}
PELMOR_API QMX_RESULT QMX_GetEmgcStopStatus(U16* state, U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    // The null test is an entry in the list like the other checks, so a null pointer is refused
    // before the driver is asked.
    return Checked({OpenCard(card), state ? QMX_OK : QMX_BAD_ARGUMENT},
                   [&] { return ReadWord(state, [&](short* v) { return RAVO_LIO_GetEmgcStopStatus(v, card); }); });
  });
}
PELMOR_API QMX_RESULT QMX_SetLIOTriggerType(U16 type, U16 input, U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    // The driver takes the input first and the type second, the reverse of this export. Both are
    // 16-bit values, so a swap would compile without complaint.
    return Checked({Guard(), Below(input, kLocalInputs), OpenCard(card), OneOf(type, {0, 1, 2})},
                   [&] { return RAVO_LIO_SetLDIIntType(input, type, card); });
  });
}
PELMOR_API QMX_RESULT QMX_EnableLIOTrigger(U16 input, U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    // The input number is held below kLocalInputs, so 0 to 6 are accepted.
    return Checked({Guard(), Below(input, kLocalInputs), OpenCard(card)},
                   [&] { return RAVO_LIO_EnableLDIInt(input, card); });
  });
}
PELMOR_API QMX_RESULT QMX_DisableLIOTrigger(U16 input, U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    return Checked({Guard(), Below(input, kLocalInputs), OpenCard(card)},
                   [&] { return RAVO_LIO_DisableLDIInt(input, card); });
  });
}

/* ---- encoders ---- */
namespace {
// Common checks for the encoder exports, also used by the A/D ones through AdcChannelChecks. They
// run in a fixed order and return at the first refusal, so OpenCard is not called for a channel
// out of range. The result goes into Checked as a single entry.
std::int32_t EncoderChecks(U16 channel, U16 card) {
  if (const std::int32_t r = Guard()) return r;
  if (const std::int32_t r = Below(channel, kChannels)) return r;
  return OpenCard(card);
}
}  // namespace

PELMOR_API QMX_RESULT QMX_SetENCInputRate(U16 rate, U16 channel, U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    // The rate must be 1, 2 or 4; 3 is refused even though it lies in between. SetEncoderInputRate
    // takes the channel before the rate, unlike this export.
    return Checked({EncoderChecks(channel, card), OneOf(rate, {1, 2, 4})},
                   [&] { return SetEncoderInputRate(channel, rate, card); });
  });
}
PELMOR_API QMX_RESULT QMX_ClearENCCounter(U16 channel, U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    return Checked({EncoderChecks(channel, card)}, [&] { return RAVO_ENC_ClearCounter(channel, card); });
  });
}
PELMOR_API QMX_RESULT QMX_GetENCValue(int32_t* value, U16 channel, U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    // ReadEncoder gets the caller's pointer directly, with no local in between as in
    // QMX_GetENCLatchValue.
    return Checked({EncoderChecks(channel, card), value ? QMX_OK : QMX_BAD_ARGUMENT},
                   [&] { return ReadEncoder(channel, value, card); });
  });
}
PELMOR_API QMX_RESULT QMX_SetENCLatchType(U16 type, U16 channel, U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    return Checked({EncoderChecks(channel, card), OneOf(type, {0, 1})},
                   [&] { return RAVO_ENC_SetTrigMode(channel, type, card); });
  });
}
PELMOR_API QMX_RESULT QMX_SetENCLatchSource(U16 source, U16 channel, U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    // The second argument of OneBit fits the source at hand: 15 for this 16-bit word, 32 for the
    // 32-bit one in QMX_SetDACTriggerSource.
    return Checked({EncoderChecks(channel, card), OneBit(source, 15)},
                   [&] { return RAVO_ENC_SetTrigSource(channel, source, card); });
  });
}
PELMOR_API QMX_RESULT QMX_GetENCLatchValue(int32_t* value, U16 channel, U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    return Checked({EncoderChecks(channel, card), value ? QMX_OK : QMX_BAD_ARGUMENT}, [&] {
      // The driver call is given a pointer to int, so the value is read into a local and copied
      // over only on success. A failed read leaves *value untouched.
      int v = 0;
      const int done = RAVO_ENC_GetLatchValue(channel, &v, card);
      if (done) *value = v;
      return done;
    });
  });
}
PELMOR_API QMX_RESULT QMX_EnableENCIndexTrigger(U16 channel, U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    return Checked({EncoderChecks(channel, card)}, [&] { return RAVO_ENC_EnableIndexInt(channel, card); });
  });
}
PELMOR_API QMX_RESULT QMX_DisableENCIndexTrigger(U16 channel, U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    return Checked({EncoderChecks(channel, card)}, [&] { return RAVO_ENC_DisableIndexInt(channel, card); });
  });
}
PELMOR_API QMX_RESULT QMX_GetENCIndexStatus(U16* status, U16 channel, U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    return Checked({EncoderChecks(channel, card), status ? QMX_OK : QMX_BAD_ARGUMENT}, [&] {
      // The driver's status is a signed word, so it goes through ReadWord, which also leaves
      // *status alone when the read fails.
      return ReadWord(status, [&](short* v) { return RAVO_ENC_GetIndexStatus(channel, v, card); });
    });
  });
}
PELMOR_API QMX_RESULT QMX_SetENCCompValue(int32_t value, U16 channel, U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    // The compare value is passed on without a range check of its own; all that is tested is the
    // guard, the channel and the card.
    return Checked({EncoderChecks(channel, card)}, [&] { return RAVO_ENC_SetCompValue(channel, value, card); });
  });
}
PELMOR_API QMX_RESULT QMX_EnableENCCompTrigger(U16 channel, U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    // Switches only the interrupt; the value to compare with is set separately by
    // QMX_SetENCCompValue.
    return Checked({EncoderChecks(channel, card)}, [&] { return RAVO_ENC_EnableCompInt(channel, card); });
  });
}
PELMOR_API QMX_RESULT QMX_DisableENCCompTrigger(U16 channel, U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    return Checked({EncoderChecks(channel, card)}, [&] { return RAVO_ENC_DisableCompInt(channel, card); });
  });
}

/* ---- local timer and watchdog ---- */
PELMOR_API QMX_RESULT QMX_SetTimer(uint32_t ticks, U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    // The count has to fit in 24 bits: 0xFFFFFF, or 16777215, is the highest value let through.
    // The wider uint32_t parameter makes larger values possible, which is why they are tested.
    return Checked({Guard(), AtMost(ticks, 0xFFFFFF), OpenCard(card)}, [&] { return RAVO_LIO_SetTimer(ticks, card); });
  });
}
PELMOR_API QMX_RESULT QMX_EnableTimer(U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    // Starts the timer alone; its interrupt has a separate switch in QMX_EnableTimerTrigger, so
    // the timer can run without one.
    return Checked({Guard(), OpenCard(card)}, [&] { return RAVO_LIO_EnableTimer(card); });
  });
}
PELMOR_API QMX_RESULT QMX_DisableTimer(U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    return Checked({Guard(), OpenCard(card)}, [&] { return RAVO_LIO_DisableTimer(card); });
  });
}
PELMOR_API QMX_RESULT QMX_EnableTimerTrigger(U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    return Checked({Guard(), OpenCard(card)}, [&] { return RAVO_LIO_EnableTimerInt(card); });
  });
}
PELMOR_API QMX_RESULT QMX_DisableTimerTrigger(U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    return Checked({Guard(), OpenCard(card)}, [&] { return RAVO_LIO_DisableTimerInt(card); });
  });
}
PELMOR_API QMX_RESULT QMX_SetWatchDogTimer(U16 value, U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    // No range check is needed to fit the parameter: the value is 16 bits wide already and goes to
    // the driver as given.
    return Checked({Guard(), OpenCard(card)}, [&] { return RAVO_LIO_SetWDogTimer(value, card); });
  });
}
PELMOR_API QMX_RESULT QMX_SetWatchDogResetPeriod(uint32_t value, U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    // The reset period is a separate 32-bit setting, independent of the 16-bit value set by
    // QMX_SetWatchDogTimer.
    return Checked({Guard(), OpenCard(card)}, [&] { return RAVO_LIO_SetWDogReset(value, card); });
  });
}
PELMOR_API QMX_RESULT QMX_EnableWatchDogTimer(U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    return Checked({Guard(), OpenCard(card)}, [&] { return RAVO_LIO_EnableWDogTimer(card); });
  });
}
PELMOR_API QMX_RESULT QMX_DisableWatchDogTimer(U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    return Checked({Guard(), OpenCard(card)}, [&] { return RAVO_LIO_DisableWDogTimer(card); });
  });
}
PELMOR_API QMX_RESULT QMX_RefreshWatchDogTimer(U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    // Restarts nothing but the watchdog's count and changes none of its settings, so it is the
    // call to repeat while the watchdog is enabled.
    return Checked({Guard(), OpenCard(card)}, [&] { return RAVO_LIO_RefreshWDogTimer(card); });
  });
}

/* ---- D/A ---- */
PELMOR_API QMX_RESULT QMX_SetDACClockDivider(U16 divider, U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    // The divider is a 16-bit parameter but only 0 to 255 is let through, the same limit as for
    // the A/D and remote I/O dividers.
    return Checked({Guard(), AtMost(divider, 255), OpenCard(card)},
                   [&] { return RAVO_DAC_SetClockDivider(divider, card); });
  });
}
PELMOR_API QMX_RESULT QMX_SetDACOutput(float volts, U16 channel, U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    // OpenLoop is part of the checks because a channel under closed-loop control has its output
    // driven by the loop, and a voltage written here would interfere with it. The voltage is
    // tested before the channel, so with both wrong the voltage is the first refusal in the list.
    return Checked({Guard(), Volts(volts, 10.0f), Below(channel, kChannels), OpenCard(card), OpenLoop(channel, card)},
                   [&] { return RAVO_DAC_SetOutput(channel, volts, card); });
  });
}
PELMOR_API QMX_RESULT QMX_SetDACTriggerOutput(float volts, U16 channel, U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    // Sets the voltage meant for a trigger, not the present output; the limit of 10 and the
    // open-loop condition are the same as for QMX_SetDACOutput.
    return Checked({Guard(), Volts(volts, 10.0f), Below(channel, kChannels), OpenCard(card), OpenLoop(channel, card)},
                   [&] { return RAVO_DAC_SetTrigOutput(channel, volts, card); });
  });
}
PELMOR_API QMX_RESULT QMX_SetDACTriggerSource(uint32_t source, U16 channel, U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    // The loop check precedes the source check, so on a closed-loop channel the loop refusal comes
    // first even if the source is wrong too.
    return Checked({Guard(), Below(channel, kChannels), OpenCard(card), OpenLoop(channel, card), OneBit(source, 32)},
                   [&] { return RAVO_DAC_SetTrigSource(channel, source, card); });
  });
}
PELMOR_API QMX_RESULT QMX_EnableDACTriggerMode(U16 channel, U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    return Checked({Guard(), Below(channel, kChannels), OpenCard(card), OpenLoop(channel, card)},
                   [&] { return RAVO_DAC_EnableTrigMode(channel, card); });
  });
}
PELMOR_API QMX_RESULT QMX_DisableDACTriggerMode(U16 channel, U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    // Leaving trigger mode is held to the same open-loop condition as entering it.
    return Checked({Guard(), Below(channel, kChannels), OpenCard(card), OpenLoop(channel, card)},
                   [&] { return RAVO_DAC_DisableTrigMode(channel, card); });
  });
}
PELMOR_API QMX_RESULT QMX_StartDACConv(U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    return Checked({Guard(), OpenCard(card)}, [&] { return RAVO_DAC_StartConv(card); });
  });
}
PELMOR_API QMX_RESULT QMX_StopDACConv(U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    // The driver call names no channel and so stops conversion for the card as a whole. That is
    // why the loop check covers the card, where the per-channel exports ask OpenLoop about one
    // channel.
    return Checked({Guard(), OpenCard(card), NoClosedLoopOn(card)}, [&] { return RAVO_DAC_StopConv(card); });
  });
}

/* ---- A/D ---- */
namespace {
// A/D channels have the same range and card conditions as encoder channels, so the checks are
// shared. A change to EncoderChecks therefore changes the A/D exports too.
std::int32_t AdcChannelChecks(U16 channel, U16 card) { return EncoderChecks(channel, card); }
}  // namespace

PELMOR_API QMX_RESULT QMX_SetADCClockDivider(U16 divider, U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    return Checked({Guard(), AtMost(divider, 255), OpenCard(card)},
                   [&] { return RAVO_ADC_SetClockDivider(divider, card); });
  });
}
PELMOR_API QMX_RESULT QMX_SetADCConvType(U16 type, U16 channel, U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    // The type belongs to one channel; the conversion mode in QMX_SetADCConvMode is set for the
    // whole card and takes no channel.
    return Checked({AdcChannelChecks(channel, card), OneOf(type, {0, 1})},
                   [&] { return RAVO_ADC_SetConvType(channel, type, card); });
  });
}
PELMOR_API QMX_RESULT QMX_GetADCConvType(U16* type, U16 channel, U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    return Checked({AdcChannelChecks(channel, card), type ? QMX_OK : QMX_BAD_ARGUMENT},
                   [&] { return ReadWord(type, [&](short* v) { return RAVO_ADC_GetConvType(channel, v, card); }); });
  });
}
PELMOR_API QMX_RESULT QMX_SetADCConvMode(U16 mode, U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    // The card is checked before the mode, so a closed card is the earlier refusal when both are
    // wrong.
    return Checked({Guard(), OpenCard(card), OneOf(mode, {0, 1})}, [&] { return RAVO_ADC_SetConvMode(mode, card); });
  });
}
PELMOR_API QMX_RESULT QMX_GetADCInput(float* volts, U16 channel, U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    // The driver writes straight into the caller's float, with no local in between. What *volts
    // holds after a failed call is therefore up to the driver, unlike the word reads through
    // ReadWord.
    return Checked({AdcChannelChecks(channel, card), volts ? QMX_OK : QMX_BAD_ARGUMENT},
                   [&] { return RAVO_ADC_GetInput(channel, volts, card); });
  });
}
PELMOR_API QMX_RESULT QMX_SetADCSingleChannel(U16 channel, U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    // Despite taking a channel, this picks one for the card; QMX_EnableADCConvChannel and its
    // counterpart switch channels individually.
    return Checked({AdcChannelChecks(channel, card)}, [&] { return RAVO_ADC_SetSingleChannel(channel, card); });
  });
}
PELMOR_API QMX_RESULT QMX_GetADCWorkStatus(U16* status, U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    return Checked({Guard(), OpenCard(card), status ? QMX_OK : QMX_BAD_ARGUMENT},
                   [&] { return ReadWord(status, [&](short* v) { return RAVO_ADC_GetWorkStatus(v, card); }); });
  });
}
PELMOR_API QMX_RESULT QMX_EnableADCConvTrigger(U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    return Checked({Guard(), OpenCard(card)}, [&] { return RAVO_ADC_EnableConvInt(card); });
  });
}
PELMOR_API QMX_RESULT QMX_DisableADCConvTrigger(U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    return Checked({Guard(), OpenCard(card)}, [&] { return RAVO_ADC_DisableConvInt(card); });
  });
}
PELMOR_API QMX_RESULT QMX_SetADCTagChannel(U16 channel, U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    // Selects the channel only; the tag interrupt itself is switched for the whole card by the two
    // exports below.
    return Checked({AdcChannelChecks(channel, card)}, [&] { return RAVO_ADC_SetTagChannel(channel, card); });
  });
}
PELMOR_API QMX_RESULT QMX_EnableADCTagTrigger(U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    return Checked({Guard(), OpenCard(card)}, [&] { return RAVO_ADC_EnableTagInt(card); });
  });
}
// Disables the tag interrupt (an older form enabled it under both names).
PELMOR_API QMX_RESULT QMX_DisableADCTagTrigger(U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    return Checked({Guard(), OpenCard(card)}, [&] { return RAVO_ADC_DisableTagInt(card); });
  });
}
PELMOR_API QMX_RESULT QMX_SetADCCompMask(U16 mask, U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    // Values 0 to 3 pass, which leaves the two lowest bits free to be set in any combination.
    return Checked({Guard(), OpenCard(card), AtMost(mask, 3)}, [&] { return RAVO_ADC_SetCompMask(mask, card); });
  });
}
PELMOR_API QMX_RESULT QMX_SetADCCompType(U16 type, U16 channel, U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    // Three types are accepted here, against two for the conversion type in QMX_SetADCConvType.
    return Checked({AdcChannelChecks(channel, card), OneOf(type, {0, 1, 2})},
                   [&] { return RAVO_ADC_SetCompType(channel, type, card); });
  });
}
PELMOR_API QMX_RESULT QMX_SetADCCompValue(float volts, U16 channel, U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    // The compare voltage is held to a limit of 5, not the 10 used for the D/A outputs.
    return Checked({AdcChannelChecks(channel, card), Volts(volts, 5.0f)},
                   [&] { return RAVO_ADC_SetCompValue(channel, volts, card); });
  });
}
PELMOR_API QMX_RESULT QMX_GetADCCompValue(float* volts, U16 channel, U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    // As in QMX_GetADCInput, the driver fills the caller's float itself.
    return Checked({AdcChannelChecks(channel, card), volts ? QMX_OK : QMX_BAD_ARGUMENT},
                   [&] { return RAVO_ADC_GetCompValue(channel, volts, card); });
  });
}
PELMOR_API QMX_RESULT QMX_EnableADCCompTrigger(U16 channel, U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    // The compare interrupt is switched per channel, while the conversion and tag interrupts are
    // switched per card.
    return Checked({AdcChannelChecks(channel, card)}, [&] { return RAVO_ADC_EnableCompInt(channel, card); });
  });
}
PELMOR_API QMX_RESULT QMX_DisableADCCompTrigger(U16 channel, U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    return Checked({AdcChannelChecks(channel, card)}, [&] { return RAVO_ADC_DisableCompInt(channel, card); });
  });
}
PELMOR_API QMX_RESULT QMX_EnableADCConvChannel(U16 channel, U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    return Checked({AdcChannelChecks(channel, card)}, [&] { return RAVO_ADC_EnableConvChannel(channel, card); });
  });
}
PELMOR_API QMX_RESULT QMX_DisableADCConvChannel(U16 channel, U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    return Checked({AdcChannelChecks(channel, card)}, [&] { return RAVO_ADC_DisableConvChannel(channel, card); });
  });
}
PELMOR_API QMX_RESULT QMX_StartADCConv(U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    return Checked({Guard(), OpenCard(card)}, [&] { return RAVO_ADC_StartConv(card); });
  });
}
PELMOR_API QMX_RESULT QMX_StopADCConv(U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    // Needs no loop check, in contrast to QMX_StopDACConv.
    return Checked({Guard(), OpenCard(card)}, [&] { return RAVO_ADC_StopConv(card); });
  });
}

/* ---- remote I/O: the card driver's remote port argument is always 0 ---- */
namespace {
// Common checks for exports that address a whole remote set. They return at the first refusal, so
// the card is looked at only once the set is known to be 0 or 1.
std::int32_t RioSetChecks(U16 set, U16 card) {
  if (const std::int32_t r = Guard()) return r;
  if (const std::int32_t r = Below(set, kRioSets)) return r;
  return OpenCard(card);
}
}  // namespace

PELMOR_API QMX_RESULT QMX_SetRIOClockDivider(U16 divider, U16 set, U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    // Writes the checks out instead of using RioSetChecks so that the divider is tested between
    // the guard and the set.
    return Checked({Guard(), AtMost(divider, 255), Below(set, kRioSets), OpenCard(card)},
                   [&] { return RAVO_RIO_SetClockDivider(set, divider, card); });
  });
}
PELMOR_API QMX_RESULT QMX_EnableRIOSetControl(U16 set, U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    return Checked({RioSetChecks(set, card)}, [&] { return RAVO_RIO_EnableSetControl(set, card); });
  });
}
PELMOR_API QMX_RESULT QMX_DisableRIOSetControl(U16 set, U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    return Checked({RioSetChecks(set, card)}, [&] { return RAVO_RIO_DisableSetControl(set, card); });
  });
}
PELMOR_API QMX_RESULT QMX_EnableRIOSlaveControl(U16 set, U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    // The 0 is the fixed remote port argument; the set control calls above have no such argument,
    // as they address the set alone.
    return Checked({RioSetChecks(set, card)}, [&] { return RAVO_RIO_EnableSlaveControl(set, 0, card); });
  });
}
PELMOR_API QMX_RESULT QMX_DisableRIOSlaveControl(U16 set, U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    return Checked({RioSetChecks(set, card)}, [&] { return RAVO_RIO_DisableSlaveControl(set, 0, card); });
  });
}
namespace {
// Returns a finished result code, not a driver answer, so that both QMX_GetRIOTransStatus and
// LinkStatus can use it. Wrapping it in Checked again would misread its QMX_OK.
std::int32_t TransStatus(U16* status, U16 set, U16 card) {
  return Checked({RioSetChecks(set, card), status ? QMX_OK : QMX_BAD_ARGUMENT},
                 [&] { return ReadWord(status, [&](short* v) { return RAVO_RIO_GetTransStatus(set, v, card); }); });
}
}  // namespace

PELMOR_API QMX_RESULT QMX_GetRIOTransStatus(U16* status, U16 set, U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT { return TransStatus(status, set, card); });
}

namespace {
// Master or slave status; while the link's transmission status reads 0 the
// card reports the inverse, which the caller gets put right.
template <class Read>
std::int32_t LinkStatus(U16* status, U16 set, U16 card, Read read) {
  // A local takes the transmission status, so the null test inside TransStatus passes whatever the
  // caller's own pointer is.
  U16 trans = 0;
  // Doubles as the check of guard, set and card. Any refusal there, such as a set of 2, comes back
  // from here as QMX_FAILED, not as its own code.
  if (TransStatus(&trans, set, card) != QMX_OK) return QMX_FAILED;
  // Comes after the transmission read, so a null pointer is reported only when that read has
  // worked.
  if (!status) return QMX_BAD_ARGUMENT;
  short v = 0;
  // The two states come from separate driver calls, so the link may change between them. A failure
  // here leaves *status unwritten.
  if (!read(&v)) return QMX_FAILED;
  U16 out = static_cast<U16>(v);
  // With trans at 0, a raw 1 becomes 0 and a raw 0 becomes 1; any other raw value, such as 2, also
  // becomes 1. With trans nonzero the raw word is passed on unchanged.
  if (trans == 0) out = out == 1 ? 0 : 1;
  *status = out;
  return QMX_OK;
}
}  // namespace

PELMOR_API QMX_RESULT QMX_GetRIOMasterStatus(U16* status, U16 set, U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    // The lambda supplies only the driver call; the inversion and the error codes are the same for
    // master and slave because LinkStatus handles both.
    return LinkStatus(status, set, card, [&](short* v) { return RAVO_RIO_GetMasterStatus(set, v, card); });
  });
}
PELMOR_API QMX_RESULT QMX_GetRIOSlaveStatus(U16* status, U16 set, U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    return LinkStatus(status, set, card, [&](short* v) { return RAVO_RIO_GetSlaveStatus(set, v, card); });
  });
}
PELMOR_API QMX_RESULT QMX_GetRIOInputValue(U16* value, U16 set, U16 word, U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    // Set and word are limited separately, to 2 and 4, so each set offers words 0 to 3. The null
    // test comes last in the list.
    return Checked({Guard(), Below(set, kRioSets), Below(word, kRioWords), OpenCard(card),
                    value ? QMX_OK : QMX_BAD_ARGUMENT},
                   [&] { return ReadWord(value, [&](short* v) { return RAVO_RIO_GetInputValue(set, 0, word, v, card); }); });
  });
}
PELMOR_API QMX_RESULT QMX_SetRIOOutputValue(U16 value, U16 set, U16 word, U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    // Value comes first in this export but fourth in the driver call, after set, port and word.
    // All are 16-bit, so the compiler does not catch a mix-up.
    return Checked({Guard(), Below(set, kRioSets), Below(word, kRioWords), OpenCard(card)},
                   [&] { return RAVO_RIO_SetOutputValue(set, 0, word, value, card); });
  });
}
// The card counts up to 15 transmission errors; 16 is taken as its most.
PELMOR_API QMX_RESULT QMX_SetRIOTransError(U16 count, U16 set, U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    // Counts 0 to 15 go through as they are, 16 is sent as 15, and 17 is refused.
    return Checked({Guard(), Below(set, kRioSets), AtMost(count, 16), OpenCard(card)},
                   [&] { return RAVO_RIO_SetTransError(set, count == 16 ? 15 : count, card); });
  });
}
PELMOR_API QMX_RESULT QMX_SetRIOTriggerType(U16 type, U16 set, U16 input, U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    // Inputs share the limit kRioWords, so 0 to 3 are accepted. The type has no entry in the list
    // and reaches the driver as given.
    return Checked({Guard(), Below(set, kRioSets), Below(input, kRioWords), OpenCard(card)},
                   [&] { return RAVO_RIO_SetIntType(set, 0, input, type, card); });
  });
}
PELMOR_API QMX_RESULT QMX_EnableRIOInputTrigger(U16 set, U16 input, U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    // Addresses one input of a set, so it needs the input limit besides the conditions in
    // RioSetChecks and lists them one by one.
    return Checked({Guard(), Below(set, kRioSets), Below(input, kRioWords), OpenCard(card)},
                   [&] { return RAVO_RIO_EnableInputInt(set, 0, input, card); });
  });
}
PELMOR_API QMX_RESULT QMX_DisableRIOInputTrigger(U16 set, U16 input, U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    return Checked({Guard(), Below(set, kRioSets), Below(input, kRioWords), OpenCard(card)},
                   [&] { return RAVO_RIO_DisableInputInt(set, 0, input, card); });
  });
}
PELMOR_API QMX_RESULT QMX_EnableRIOTransTrigger(U16 set, U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    // This interrupt concerns the set's transmission, not an input, so RioSetChecks covers all its
    // arguments and no port is passed.
    return Checked({RioSetChecks(set, card)}, [&] { return RAVO_RIO_EnableTransInt(set, card); });
  });
}
PELMOR_API QMX_RESULT QMX_DisableRIOTransTrigger(U16 set, U16 card) {
  return motion_common::GuardExport(QMX_RESULT{QMX_FAILED}, [&]() -> QMX_RESULT {
    return Checked({RioSetChecks(set, card)}, [&] { return RAVO_RIO_DisableTransInt(set, card); });
  });
}
