/*
 * Forwards each card call, arguments and result unchanged, to another CardAccess held by
 * reference. A derived class replaces single calls and the rest still reach the inner card. The
 * wrapper keeps no state of its own besides that reference, so what the card knows stays in the
 * inner object. Calls the inner card makes on itself do not come back through here, so an override
 * sees just the calls made on the wrapper.
 */
#pragma once
// A card access that hands every call on to another one (the card driver):
// a test overrides the calls it wants to watch or to put something between.
#include "motion_common/card_access.h"

namespace qmx::test {

using motion_common::CardAccess;
using motion_common::IsrSet;

// The inner card is private, so an override that watches a call and still wants it carried out
// calls the PassThroughCard version of the same method. Leaving that out cuts the inner card off
// from the call, which is how a test puts its own answer in place.
class PassThroughCard : public CardAccess {
 public:
  // Makes no call on the inner card, so wrapping one that is already open does not disturb it.
  explicit PassThroughCard(CardAccess& inner) : inner_(inner) {}

  // The caller's routines go to the inner card as they are, so interrupts it raises through them
  // bypass this wrapper. A test that wants to see interrupts has to override the opening call and
  // hand on a set of its own.
  int Init4000(const IsrSet& isrs, std::uint16_t card) override { return inner_.Init4000(isrs, card); }
  int Init6000(const IsrSet& isrs, std::uint16_t card) override { return inner_.Init6000(isrs, card); }
  // Opening has three separate entries; a test that watches for any opening overrides all three,
  // since none of them leads to another here.
  int InitByNumber(const IsrSet& isrs, std::uint16_t card) override { return inner_.InitByNumber(isrs, card); }
  // Closing happens just on this call; destroying the wrapper leaves the inner card as it is.
  int Close(std::uint16_t card) override { return inner_.Close(card); }
  // Module and card have the same integer type, as do many argument pairs below, so a swapped
  // order would still compile. Keep the order of the interface when adding or changing a call.
  int ResetModule(std::uint16_t module, std::uint16_t card) override { return inner_.ResetModule(module, card); }
  // The one call here that returns a float; the inner card's value goes back without passing
  // through an int, which would cut off its fraction.
  float DdaAuxSetTime(float ms, std::uint16_t code, std::uint16_t card) override {
    return inner_.DdaAuxSetTime(ms, code, card);
  }
  // Enabling and disabling are independent calls, so an override that tracks whether the cycle
  // interrupt is on has to watch both.
  int DdaEnableCycleInt(std::uint16_t card) override { return inner_.DdaEnableCycleInt(card); }
  int DdaDisableCycleInt(std::uint16_t card) override { return inner_.DdaDisableCycleInt(card); }
  int DdaStartEngine(std::uint16_t card) override { return inner_.DdaStartEngine(card); }
  int DdaStopEngine(std::uint16_t card) override { return inner_.DdaStopEngine(card); }
  int DdaEnablePulseCounter(std::uint16_t axis, std::uint16_t card) override {
    return inner_.DdaEnablePulseCounter(axis, card);
  }
  int DdaEnableOutputChannel(std::uint16_t axis, std::uint16_t card) override {
    return inner_.DdaEnableOutputChannel(axis, card);
  }
  int DdaSetOutputFormat(std::uint16_t axis, std::uint16_t format, std::uint16_t card) override {
    return inner_.DdaSetOutputFormat(axis, format, card);
  }
  int DdaSetPulseWidth(std::uint16_t axis, std::uint16_t width, std::uint16_t card) override {
    return inner_.DdaSetPulseWidth(axis, width, card);
  }
  // The signed pulse count passes without clamping or splitting. This is the single-axis form;
  // pulses sent in a batch go through DdaSendPulses and do not show up here.
  int DdaSendPulse(std::uint16_t axis, int pulses, std::uint16_t card) override {
    return inner_.DdaSendPulse(axis, pulses, card);
  }
  // Readings come back through the caller's pointer. An override that wants to falsify one calls
  // this version first and then changes the value, otherwise the inner card would write over it.
  int DdaGetStockCount(std::uint16_t axis, short* count, std::uint16_t card) override {
    return inner_.DdaGetStockCount(axis, count, card);
  }
  int DdaEraseFifoCmd(std::uint16_t axis, std::uint16_t value, std::uint16_t card) override {
    return inner_.DdaEraseFifoCmd(axis, value, card);
  }
  int DdaClearPulseCounter(std::uint16_t axis, std::uint16_t card) override {
    return inner_.DdaClearPulseCounter(axis, card);
  }
  int DdaGetOutputPulse(std::uint16_t axis, int* count, std::uint16_t card) override {
    return inner_.DdaGetOutputPulse(axis, count, card);
  }
  int EncClearCounter(std::uint16_t channel, std::uint16_t card) override {
    return inner_.EncClearCounter(channel, card);
  }
  int EncSetInputRate(std::uint16_t channel, std::uint16_t rate, std::uint16_t card) override {
    return inner_.EncSetInputRate(channel, rate, card);
  }
  int EncSetInputType(std::uint16_t channel, std::uint16_t type, std::uint16_t card) override {
    return inner_.EncSetInputType(channel, type, card);
  }
  int EncSetAInverse(std::uint16_t channel, bool on, std::uint16_t card) override {
    return inner_.EncSetAInverse(channel, on, card);
  }
  int EncSetBInverse(std::uint16_t channel, bool on, std::uint16_t card) override {
    return inner_.EncSetBInverse(channel, on, card);
  }
  int EncSetCInverse(std::uint16_t channel, bool on, std::uint16_t card) override {
    return inner_.EncSetCInverse(channel, on, card);
  }
  int EncSetABSwap(std::uint16_t channel, bool on, std::uint16_t card) override {
    return inner_.EncSetABSwap(channel, on, card);
  }
  int EncSetFilterClock(std::uint16_t value, std::uint16_t card) override {
    return inner_.EncSetFilterClock(value, card);
  }
  int EncStartInput(std::uint16_t card) override { return inner_.EncStartInput(card); }
  int EncGetValue(std::uint16_t channel, int* value, std::uint16_t card) override {
    return inner_.EncGetValue(channel, value, card);
  }
  int EncGetLatchValue(std::uint16_t channel, int* value, std::uint16_t card) override {
    return inner_.EncGetLatchValue(channel, value, card);
  }
  // The status is a short while the counter and latch readings above are ints, so the pointers are
  // not interchangeable.
  int EncGetIndexStatus(std::uint16_t channel, short* status, std::uint16_t card) override {
    return inner_.EncGetIndexStatus(channel, status, card);
  }
  int EncSetTrigMode(std::uint16_t channel, std::uint16_t mode, std::uint16_t card) override {
    return inner_.EncSetTrigMode(channel, mode, card);
  }
  int EncSetTrigSource(std::uint16_t channel, std::uint16_t source, std::uint16_t card) override {
    return inner_.EncSetTrigSource(channel, source, card);
  }
  int EncSetIndexInt(std::uint16_t channel, bool on, std::uint16_t card) override {
    return inner_.EncSetIndexInt(channel, on, card);
  }
  int LioEnablePulseDac(std::uint16_t card) override { return inner_.LioEnablePulseDac(card); }
  int LioServoOff(std::uint16_t axis, std::uint16_t card) override { return inner_.LioServoOff(axis, card); }
  int LioDisableTimer(std::uint16_t card) override { return inner_.LioDisableTimer(card); }
  int LioDisableTimerInt(std::uint16_t card) override { return inner_.LioDisableTimerInt(card); }
  int LioDisablePrdy(std::uint16_t card) override { return inner_.LioDisablePrdy(card); }
  // One word of bits serves the whole card; an override that fakes a single input should change
  // its bit after the inner read and keep the others.
  int LioGetLdiInput(std::uint32_t* bits, std::uint16_t card) override { return inner_.LioGetLdiInput(bits, card); }
  int LioGetHomeSensor(std::uint16_t axis, short* state, std::uint16_t card) override {
    return inner_.LioGetHomeSensor(axis, state, card);
  }
  int RioSetClockDivider(std::uint16_t set, std::uint16_t divider, std::uint16_t card) override {
    return inner_.RioSetClockDivider(set, divider, card);
  }
  int AdcSetClockDivider(std::uint16_t divider, std::uint16_t card) override {
    return inner_.AdcSetClockDivider(divider, card);
  }
  int DacSetCmdSource(std::uint16_t channel, std::uint16_t source, std::uint16_t card) override {
    return inner_.DacSetCmdSource(channel, source, card);
  }
  int DacSetClockDivider(std::uint16_t divider, std::uint16_t card) override {
    return inner_.DacSetClockDivider(divider, card);
  }
  int DacStartConv(std::uint16_t card) override { return inner_.DacStartConv(card); }
  int PclClearErrorCounter(std::uint16_t axis, std::uint16_t card) override {
    return inner_.PclClearErrorCounter(axis, card);
  }
  // Gain is unsigned 16-bit but shift is a signed int, so a negative shift arrives at the inner
  // card intact.
  int PclSetScaleGain(std::uint16_t axis, std::uint16_t gain, int shift, std::uint16_t card) override {
    return inner_.PclSetScaleGain(axis, gain, shift, card);
  }
  int PclEnableOverflowInt(std::uint16_t axis, std::uint16_t card) override {
    return inner_.PclEnableOverflowInt(axis, card);
  }
  int PclEnableErrorCounter(std::uint16_t axis, std::uint16_t card) override {
    return inner_.PclEnableErrorCounter(axis, card);
  }
  int PclStartControl(std::uint16_t card) override { return inner_.PclStartControl(card); }
  // The batch goes on whole and is not broken into DdaSendPulse calls. A test that counts or
  // changes all outgoing pulses therefore overrides both methods.
  int DdaSendPulses(const CardChannel* channels, const int* pulses, int n) override {
    return inner_.DdaSendPulses(channels, pulses, n);
  }
  // Hands on the caller's three arrays for the inner card to fill, with no status to return.
  // Overrides of the single-counter reads do not affect what is read here.
  void ReadCycleCounters(const CardChannel* channels, int n, short* stock, int* output, int* encoder) override {
    inner_.ReadCycleCounters(channels, n, stock, output, encoder);
  }

 private:
  // Not owned: the inner card must outlive the wrapper, and a reference cannot be pointed at
  // another card later.
  CardAccess& inner_;
};

}  // namespace qmx::test
