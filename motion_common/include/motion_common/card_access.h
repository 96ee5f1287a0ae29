#pragma once
// Every card access of the library goes through this interface: the card
// driver library on a real system, the ideal in-process card in simulation
// mode, and recording fakes in tests. The calls mirror the card driver's
// exports (1 done, 0 card not open or argument out of range).
#include <cstdint>

#include "RAVODrv.h"

namespace motion_common {

using IsrFunction = RAVO_ISR_FUNCTION;

// One channel of one card, for the calls that serve many channels at once.
struct CardChannel {
  std::uint16_t channel;
  std::uint16_t card;
};

// The nine module callbacks of one card, in the card driver's dispatch order.
struct IsrSet {
  IsrFunction dda, enc012, enc345, enc678, rio0, rio1, adc, lio, pcl;
};

class CardAccess {
 public:
  virtual ~CardAccess() = default;

  // lifecycle
  virtual int Init4000(const IsrSet& isrs, std::uint16_t card) = 0;
  virtual int Init6000(const IsrSet& isrs, std::uint16_t card) = 0;
  virtual int InitByNumber(const IsrSet& isrs, std::uint16_t card) = 0;
  virtual int Close(std::uint16_t card) = 0;
  virtual int ResetModule(std::uint16_t module, std::uint16_t card) = 0;

  // pulse generator
  virtual float DdaAuxSetTime(float ms, std::uint16_t code, std::uint16_t card) = 0;
  virtual int DdaEnableCycleInt(std::uint16_t card) = 0;
  virtual int DdaDisableCycleInt(std::uint16_t card) = 0;
  virtual int DdaStartEngine(std::uint16_t card) = 0;
  virtual int DdaStopEngine(std::uint16_t card) = 0;
  virtual int DdaEnablePulseCounter(std::uint16_t axis, std::uint16_t card) = 0;
  virtual int DdaEnableOutputChannel(std::uint16_t axis, std::uint16_t card) = 0;
  virtual int DdaSetOutputFormat(std::uint16_t axis, std::uint16_t format, std::uint16_t card) = 0;
  virtual int DdaSetPulseWidth(std::uint16_t axis, std::uint16_t width, std::uint16_t card) = 0;
  virtual int DdaSendPulse(std::uint16_t axis, int pulses, std::uint16_t card) = 0;
  virtual int DdaGetStockCount(std::uint16_t axis, short* count, std::uint16_t card) = 0;
  virtual int DdaEraseFifoCmd(std::uint16_t axis, std::uint16_t value, std::uint16_t card) = 0;
  virtual int DdaClearPulseCounter(std::uint16_t axis, std::uint16_t card) = 0;
  virtual int DdaGetOutputPulse(std::uint16_t axis, int* count, std::uint16_t card) = 0;

  // The cycle's calls, one for every channel it serves. These do what the
  // per-channel calls above do channel by channel, in the order given; a card
  // may serve them in one go.
  //
  // Sends one count to each of the `n` channels; stops at the first count
  // refused and returns how many were taken before it (n when all were).
  virtual int DdaSendPulses(const CardChannel* channels, const int* pulses, int n) {
    for (int i = 0; i < n; ++i)
      if (DdaSendPulse(channels[i].channel, pulses[i], channels[i].card) == 0) return i;
    return n;
  }
  // Reads the FIFO stock, the output pulse counter and the encoder of each of
  // the `n` channels; a value that cannot be read is left as it was given.
  virtual void ReadCycleCounters(const CardChannel* channels, int n, short* stock, int* output, int* encoder) {
    for (int i = 0; i < n; ++i) {
      const CardChannel& c = channels[i];
      DdaGetStockCount(c.channel, &stock[i], c.card);
      DdaGetOutputPulse(c.channel, &output[i], c.card);
      EncGetValue(c.channel, &encoder[i], c.card);
    }
  }

  // encoders
  virtual int EncClearCounter(std::uint16_t channel, std::uint16_t card) = 0;
  virtual int EncSetInputRate(std::uint16_t channel, std::uint16_t rate, std::uint16_t card) = 0;
  virtual int EncSetInputType(std::uint16_t channel, std::uint16_t type, std::uint16_t card) = 0;
  virtual int EncSetAInverse(std::uint16_t channel, bool on, std::uint16_t card) = 0;
  virtual int EncSetBInverse(std::uint16_t channel, bool on, std::uint16_t card) = 0;
  virtual int EncSetCInverse(std::uint16_t channel, bool on, std::uint16_t card) = 0;
  virtual int EncSetABSwap(std::uint16_t channel, bool on, std::uint16_t card) = 0;
  virtual int EncSetFilterClock(std::uint16_t value, std::uint16_t card) = 0;
  virtual int EncStartInput(std::uint16_t card) = 0;
  virtual int EncGetValue(std::uint16_t channel, int* value, std::uint16_t card) = 0;
  // index latch (homing)
  virtual int EncGetLatchValue(std::uint16_t channel, int* value, std::uint16_t card) = 0;
  virtual int EncGetIndexStatus(std::uint16_t channel, short* status, std::uint16_t card) = 0;
  virtual int EncSetTrigMode(std::uint16_t channel, std::uint16_t mode, std::uint16_t card) = 0;
  virtual int EncSetTrigSource(std::uint16_t channel, std::uint16_t source, std::uint16_t card) = 0;
  virtual int EncSetIndexInt(std::uint16_t channel, bool on, std::uint16_t card) = 0;

  // local I/O
  virtual int LioEnablePulseDac(std::uint16_t card) = 0;
  virtual int LioServoOff(std::uint16_t axis, std::uint16_t card) = 0;
  virtual int LioDisableTimer(std::uint16_t card) = 0;
  virtual int LioDisableTimerInt(std::uint16_t card) = 0;
  virtual int LioDisablePrdy(std::uint16_t card) = 0;
  virtual int LioGetLdiInput(std::uint32_t* bits, std::uint16_t card) = 0;
  virtual int LioGetHomeSensor(std::uint16_t axis, short* state, std::uint16_t card) = 0;

  // remote I/O, A/D, D/A, position loop
  virtual int RioSetClockDivider(std::uint16_t set, std::uint16_t divider, std::uint16_t card) = 0;
  virtual int AdcSetClockDivider(std::uint16_t divider, std::uint16_t card) = 0;
  virtual int DacSetCmdSource(std::uint16_t channel, std::uint16_t source, std::uint16_t card) = 0;
  virtual int DacSetClockDivider(std::uint16_t divider, std::uint16_t card) = 0;
  virtual int DacStartConv(std::uint16_t card) = 0;
  virtual int PclClearErrorCounter(std::uint16_t axis, std::uint16_t card) = 0;
  virtual int PclSetScaleGain(std::uint16_t axis, std::uint16_t gain, int shift, std::uint16_t card) = 0;
  virtual int PclEnableOverflowInt(std::uint16_t axis, std::uint16_t card) = 0;
  virtual int PclEnableErrorCounter(std::uint16_t axis, std::uint16_t card) = 0;
  virtual int PclStartControl(std::uint16_t card) = 0;
};

// The card driver library.
CardAccess& DriverCards();

}  // namespace motion_common
