// Card access through the card driver library.
#include "motion_common/card_access.h"

namespace motion_common {
namespace {

// Forwards the CardAccess calls to the card driver's exported functions, so code that holds a
// CardAccess reference drives real cards. The class keeps no state, takes no lock and checks no
// argument; ranges, call order and sharing between threads are left to the callers and the driver.
// Most methods pass their arguments on and hand the driver's result back unchanged. The exceptions
// are the on/off switches, which choose between two exports, the two calls that loop over many
// channels, and the local-input read, which goes through a local word. DriverCards() hands out the
// one instance.
class DriverCardAccess final : public CardAccess {
 public:
  // The nine callbacks are passed by position and all have the same type, so two swapped here
  // would still compile and each would then serve the other's module. The order must stay that of
  // IsrSet, here and in the two initialisers below.
  int Init4000(const IsrSet& i, std::uint16_t card) override {
    return RAVO4000_Init(i.dda, i.enc012, i.enc345, i.enc678, i.rio0, i.rio1, i.adc, i.lio, i.pcl, card);
  }
  int Init6000(const IsrSet& i, std::uint16_t card) override {
    return RAVO6000_Init(i.dda, i.enc012, i.enc345, i.enc678, i.rio0, i.rio1, i.adc, i.lio, i.pcl, card);
  }
  int InitByNumber(const IsrSet& i, std::uint16_t card) override {
    return RAVO_Init(i.dda, i.enc012, i.enc345, i.enc678, i.rio0, i.rio1, i.adc, i.lio, i.pcl, card);
  }
  int Close(std::uint16_t card) override { return RAVO_Close(card); }
  int ResetModule(std::uint16_t module, std::uint16_t card) override { return RAVO_ResetModule(module, card); }

  // Returns the driver's float as it comes, not the 1 or 0 status most neighbouring calls give.
  float DdaAuxSetTime(float ms, std::uint16_t code, std::uint16_t card) override {
    return RAVO_DDA_AuxSetTime(ms, code, card);
  }
  int DdaEnableCycleInt(std::uint16_t card) override { return RAVO_DDA_EnableCycleInt(card); }
  int DdaDisableCycleInt(std::uint16_t card) override { return RAVO_DDA_DisableCycleInt(card); }
  int DdaStartEngine(std::uint16_t card) override { return RAVO_DDA_StartEngine(card); }
  int DdaStopEngine(std::uint16_t card) override { return RAVO_DDA_StopEngine(card); }
  int DdaEnablePulseCounter(std::uint16_t axis, std::uint16_t card) override {
    return RAVO_DDA_EnablePulseCounter(axis, card);
  }
  int DdaEnableOutputChannel(std::uint16_t axis, std::uint16_t card) override {
    return RAVO_DDA_EnableOutputChannel(axis, card);
  }
  int DdaSetOutputFormat(std::uint16_t axis, std::uint16_t format, std::uint16_t card) override {
    return RAVO_DDA_SetOutputFormat(axis, format, card);
  }
  int DdaSetPulseWidth(std::uint16_t axis, std::uint16_t width, std::uint16_t card) override {
    return RAVO_DDA_SetPulseWidth(axis, width, card);
  }
  int DdaSendPulse(std::uint16_t axis, int pulses, std::uint16_t card) override {
    return RAVO_DDA_SendPulse(axis, pulses, card);
  }
  // The caller's pointer goes straight to the driver, so only the driver writes the count; the
  // result tells whether the call was done.
  int DdaGetStockCount(std::uint16_t axis, short* count, std::uint16_t card) override {
    return RAVO_DDA_GetStockCount(axis, count, card);
  }
  int DdaEraseFifoCmd(std::uint16_t axis, std::uint16_t value, std::uint16_t card) override {
    return RAVO_DDA_EraseFIFOCmd(axis, value, card);
  }
  int DdaClearPulseCounter(std::uint16_t axis, std::uint16_t card) override {
    return RAVO_DDA_ClearPulseCounter(axis, card);
  }
  int DdaGetOutputPulse(std::uint16_t axis, int* count, std::uint16_t card) override {
    return RAVO_DDA_GetOutputPulse(axis, count, card);
  }
  // The driver's calls straight, without a dispatch per channel.
  int DdaSendPulses(const CardChannel* channels, const int* pulses, int n) override {
    // Must keep the contract of the base class loop it replaces. With n = 4 and the third count
    // refused it returns 2: channels 0 and 1 already have their pulses, nothing is taken back, and
    // the fourth is not tried. The result is thus also the index to resume from.
    for (int i = 0; i < n; ++i)
      if (RAVO_DDA_SendPulse(channels[i].channel, pulses[i], channels[i].card) == 0) return i;
    // With n = 0 neither array is touched and the result is 0, which here means all were taken;
    // callers compare the result with n instead of testing it for zero.
    return n;
  }
  // Entry i of all three output arrays belongs to channels[i], so each array needs room for n
  // values. The driver's results are not passed on.
  void ReadCycleCounters(const CardChannel* channels, int n, short* stock, int* output, int* encoder) override {
    for (int i = 0; i < n; ++i) {
      const CardChannel& c = channels[i];
      // The three values of one channel are read back to back before moving to the next, which
      // keeps them close in time; the channels together are not one snapshot.
      RAVO_DDA_GetStockCount(c.channel, &stock[i], c.card);
      RAVO_DDA_GetOutputPulse(c.channel, &output[i], c.card);
      RAVO_ENC_GetValue(c.channel, &encoder[i], c.card);
    }
  }

  int EncClearCounter(std::uint16_t channel, std::uint16_t card) override {
    return RAVO_ENC_ClearCounter(channel, card);
  }
  int EncSetInputRate(std::uint16_t channel, std::uint16_t rate, std::uint16_t card) override {
    return RAVO_ENC_SetInputRate(channel, rate, card);
  }
  int EncSetInputType(std::uint16_t channel, std::uint16_t type, std::uint16_t card) override {
    return RAVO_ENC_SetInputType(channel, type, card);
  }
  // The driver has separate exports for on and off. Passing false actively switches the inversion
  // off instead of leaving the earlier setting in place; the other bool switches of the encoder
  // work the same way.
  int EncSetAInverse(std::uint16_t channel, bool on, std::uint16_t card) override {
    return on ? RAVO_ENC_EnableInAInverse(channel, card) : RAVO_ENC_DisableInAInverse(channel, card);
  }
  int EncSetBInverse(std::uint16_t channel, bool on, std::uint16_t card) override {
    return on ? RAVO_ENC_EnableInBInverse(channel, card) : RAVO_ENC_DisableInBInverse(channel, card);
  }
  int EncSetCInverse(std::uint16_t channel, bool on, std::uint16_t card) override {
    return on ? RAVO_ENC_EnableInCInverse(channel, card) : RAVO_ENC_DisableInCInverse(channel, card);
  }
  int EncSetABSwap(std::uint16_t channel, bool on, std::uint16_t card) override {
    return on ? RAVO_ENC_EnableInABSwap(channel, card) : RAVO_ENC_DisableInABSwap(channel, card);
  }
  int EncSetFilterClock(std::uint16_t value, std::uint16_t card) override {
    return RAVO_ENC_SetFilterClock(value, card);
  }
  int EncStartInput(std::uint16_t card) override { return RAVO_ENC_StartInput(card); }
  int EncGetValue(std::uint16_t channel, int* value, std::uint16_t card) override {
    return RAVO_ENC_GetValue(channel, value, card);
  }
  int EncGetLatchValue(std::uint16_t channel, int* value, std::uint16_t card) override {
    return RAVO_ENC_GetLatchValue(channel, value, card);
  }
  int EncGetIndexStatus(std::uint16_t channel, short* status, std::uint16_t card) override {
    return RAVO_ENC_GetIndexStatus(channel, status, card);
  }
  int EncSetTrigMode(std::uint16_t channel, std::uint16_t mode, std::uint16_t card) override {
    return RAVO_ENC_SetTrigMode(channel, mode, card);
  }
  int EncSetTrigSource(std::uint16_t channel, std::uint16_t source, std::uint16_t card) override {
    return RAVO_ENC_SetTrigSource(channel, source, card);
  }
  int EncSetIndexInt(std::uint16_t channel, bool on, std::uint16_t card) override {
    return on ? RAVO_ENC_EnableIndexInt(channel, card) : RAVO_ENC_DisableIndexInt(channel, card);
  }

  int LioEnablePulseDac(std::uint16_t card) override { return RAVO_LIO_EnablePulseDAC(card); }
  int LioServoOff(std::uint16_t axis, std::uint16_t card) override { return RAVO_LIO_ServoOff(axis, card); }
  int LioDisableTimer(std::uint16_t card) override { return RAVO_LIO_DisableTimer(card); }
  int LioDisableTimerInt(std::uint16_t card) override { return RAVO_LIO_DisableTimerInt(card); }
  int LioDisablePrdy(std::uint16_t card) override { return RAVO_LIO_DisablePrdy(card); }
  int LioGetLdiInput(std::uint32_t* bits, std::uint16_t card) override {
    // The export takes an unsigned int pointer; the local keeps this call independent of which
    // type std::uint32_t stands for.
    unsigned int value = 0;
    const int done = RAVO_LIO_GetLDIInput(&value, card);
    // Copied only when the driver reports success, so after a 0 result the caller's word keeps its
    // old value and not the local's initial 0.
    if (done) *bits = value;
    return done;
  }
  int LioGetHomeSensor(std::uint16_t axis, short* state, std::uint16_t card) override {
    return RAVO_LIO_GetHomeSensor(axis, state, card);
  }

  int RioSetClockDivider(std::uint16_t set, std::uint16_t divider, std::uint16_t card) override {
    return RAVO_RIO_SetClockDivider(set, divider, card);
  }
  int AdcSetClockDivider(std::uint16_t divider, std::uint16_t card) override {
    return RAVO_ADC_SetClockDivider(divider, card);
  }
  int DacSetCmdSource(std::uint16_t channel, std::uint16_t source, std::uint16_t card) override {
    return RAVO_DAC_SetCmdSource(channel, source, card);
  }
  int DacSetClockDivider(std::uint16_t divider, std::uint16_t card) override {
    return RAVO_DAC_SetClockDivider(divider, card);
  }
  int DacStartConv(std::uint16_t card) override { return RAVO_DAC_StartConv(card); }
  int PclClearErrorCounter(std::uint16_t axis, std::uint16_t card) override {
    return RAVO_PCL_ClearErrorCounter(axis, card);
  }
  // Gain and shift go out unchecked, so a large gain has to be split beforehand, as SplitPGain
  // does: 1000 is halved to 500, 250 and 125, giving gain 125 and shift -3.
  int PclSetScaleGain(std::uint16_t axis, std::uint16_t gain, int shift, std::uint16_t card) override {
    return RAVO_PCL_SetScaleGain(axis, gain, shift, card);
  }
  int PclEnableOverflowInt(std::uint16_t axis, std::uint16_t card) override {
    return RAVO_PCL_EnableOverflowInt(axis, card);
  }
  int PclEnableErrorCounter(std::uint16_t axis, std::uint16_t card) override {
    return RAVO_PCL_EnableErrorCounter(axis, card);
  }
  int PclStartControl(std::uint16_t card) override { return RAVO_PCL_StartControl(card); }
};

}  // namespace

CardAccess& DriverCards() {
  // Built on the first call, which the language makes safe even when threads race to it, and kept
  // until the program ends. Later calls return the same object, so callers may hold the reference
  // but do not own it.
  static DriverCardAccess driver;
  return driver;
}

}  // namespace motion_common
