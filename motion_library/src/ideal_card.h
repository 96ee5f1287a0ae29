/*
 * Answers card calls from memory, so a caller can run its usual sequence of set-up, sending and
 * reading without hardware. Set-up calls only check their indices; pulses go from the send calls
 * into one total per channel, from which the counter and encoder readings are derived. No open,
 * enabled or running state is kept, so pulses count even before an init or an engine start.
 * Success is 1 and failure 0, except where a call returns a time or a number of entries.
 */
#pragma once
// The ideal in-process card of simulation mode: every FIFO entry is put out at
// once (the stock reads 0) and each encoder follows its output pulse counter
// exactly. Configuration calls succeed and change nothing.
#include "motion_common/card_access.h"
#include "motion_common/shared_word.h"
#include "records.h"

namespace qmx {

using motion_common::CardAccess;
using motion_common::CardChannel;
using motion_common::IsrSet;
using motion_common::Shared;

// The totals live as long as the object: initialising, resetting or closing a card leaves them as
// they are. A caller that wants to start from zero must use the clear calls for each channel.
class IdealCard final : public CardAccess {
 public:
  // The interrupt set is ignored in all three init calls: no callback is kept or called, so this
  // class never starts a cycle by itself.
  int Init4000(const IsrSet&, std::uint16_t card) override { return Valid(card); }
  int Init6000(const IsrSet&, std::uint16_t card) override { return Valid(card); }
  int InitByNumber(const IsrSet&, std::uint16_t card) override { return Valid(card); }
  int Close(std::uint16_t card) override { return Valid(card); }
  int ResetModule(std::uint16_t, std::uint16_t card) override { return Valid(card); }

  // Hands the requested time back unrounded; a bad card index gives 0.0.
  float DdaAuxSetTime(float ms, std::uint16_t, std::uint16_t card) override { return Valid(card) ? ms : 0.0f; }
  int DdaEnableCycleInt(std::uint16_t card) override { return Valid(card); }
  int DdaDisableCycleInt(std::uint16_t card) override { return Valid(card); }
  int DdaStartEngine(std::uint16_t card) override { return Valid(card); }
  int DdaStopEngine(std::uint16_t card) override { return Valid(card); }
  int DdaEnablePulseCounter(std::uint16_t axis, std::uint16_t card) override { return Valid(axis, card); }
  int DdaEnableOutputChannel(std::uint16_t axis, std::uint16_t card) override { return Valid(axis, card); }
  int DdaSetOutputFormat(std::uint16_t axis, std::uint16_t, std::uint16_t card) override {
    return Valid(axis, card);
  }
  int DdaSetPulseWidth(std::uint16_t axis, std::uint16_t, std::uint16_t card) override { return Valid(axis, card); }
  int DdaSendPulse(std::uint16_t axis, int pulses, std::uint16_t card) override;
  int DdaGetStockCount(std::uint16_t axis, short* count, std::uint16_t card) override;
  // Sent pulses are in the output total at once, so there is no queue to erase and the total
  // stays.
  int DdaEraseFifoCmd(std::uint16_t axis, std::uint16_t, std::uint16_t card) override { return Valid(axis, card); }
  int DdaClearPulseCounter(std::uint16_t axis, std::uint16_t card) override;
  int DdaGetOutputPulse(std::uint16_t axis, int* count, std::uint16_t card) override;
  // Returns the number of entries taken, not 1 or 0; compare it with n to notice a stop at a bad
  // channel.
  int DdaSendPulses(const CardChannel* channels, const int* pulses, int n) override;
  void ReadCycleCounters(const CardChannel* channels, int n, short* stock, int* output, int* encoder) override;

  int EncClearCounter(std::uint16_t channel, std::uint16_t card) override;
  int EncSetInputRate(std::uint16_t channel, std::uint16_t, std::uint16_t card) override {
    return Valid(channel, card);
  }
  int EncSetInputType(std::uint16_t channel, std::uint16_t, std::uint16_t card) override {
    return Valid(channel, card);
  }
  // The inversions and the A/B swap do not turn the sign of the reading: the encoder counts in the
  // direction of the sent pulses whatever is set here.
  int EncSetAInverse(std::uint16_t channel, bool, std::uint16_t card) override { return Valid(channel, card); }
  int EncSetBInverse(std::uint16_t channel, bool, std::uint16_t card) override { return Valid(channel, card); }
  int EncSetCInverse(std::uint16_t channel, bool, std::uint16_t card) override { return Valid(channel, card); }
  int EncSetABSwap(std::uint16_t channel, bool, std::uint16_t card) override { return Valid(channel, card); }
  int EncSetFilterClock(std::uint16_t, std::uint16_t card) override { return Valid(card); }
  int EncStartInput(std::uint16_t card) override { return Valid(card); }
  int EncGetValue(std::uint16_t channel, int* value, std::uint16_t card) override;
  // No index marks: nothing is ever latched.
  int EncGetLatchValue(std::uint16_t channel, int* value, std::uint16_t card) override;
  // Succeeds with status 0, so a caller polling for an index sees no error, only an index that
  // does not come.
  int EncGetIndexStatus(std::uint16_t channel, short* status, std::uint16_t card) override;
  int EncSetTrigMode(std::uint16_t channel, std::uint16_t, std::uint16_t card) override { return Valid(channel, card); }
  int EncSetTrigSource(std::uint16_t channel, std::uint16_t, std::uint16_t card) override {
    return Valid(channel, card);
  }
  int EncSetIndexInt(std::uint16_t channel, bool, std::uint16_t card) override { return Valid(channel, card); }

  int LioEnablePulseDac(std::uint16_t card) override { return Valid(card); }
  // Servo off holds nothing back: pulses sent afterwards still move the counter and the encoder.
  int LioServoOff(std::uint16_t axis, std::uint16_t card) override { return Valid(axis, card); }
  int LioDisableTimer(std::uint16_t card) override { return Valid(card); }
  int LioDisableTimerInt(std::uint16_t card) override { return Valid(card); }
  int LioDisablePrdy(std::uint16_t card) override { return Valid(card); }
  // Reads every input bit as 0 and reports success, unlike the home sensor read below.
  int LioGetLdiInput(std::uint32_t* bits, std::uint16_t card) override;
  // No home sensors: the read fails, which counts as an inactive sensor.
  int LioGetHomeSensor(std::uint16_t, short*, std::uint16_t) override { return 0; }

  int RioSetClockDivider(std::uint16_t, std::uint16_t, std::uint16_t card) override { return Valid(card); }
  int AdcSetClockDivider(std::uint16_t, std::uint16_t card) override { return Valid(card); }
  int DacSetCmdSource(std::uint16_t, std::uint16_t, std::uint16_t card) override { return Valid(card); }
  int DacSetClockDivider(std::uint16_t, std::uint16_t card) override { return Valid(card); }
  int DacStartConv(std::uint16_t card) override { return Valid(card); }
  int PclClearErrorCounter(std::uint16_t axis, std::uint16_t card) override { return Valid(axis, card); }
  int PclSetScaleGain(std::uint16_t axis, std::uint16_t, int, std::uint16_t card) override {
    return Valid(axis, card);
  }
  int PclEnableOverflowInt(std::uint16_t axis, std::uint16_t card) override { return Valid(axis, card); }
  int PclEnableErrorCounter(std::uint16_t axis, std::uint16_t card) override { return Valid(axis, card); }
  int PclStartControl(std::uint16_t card) override { return Valid(card); }

 private:
  // The index is unsigned, so the upper limit is the only check needed.
  static int Valid(std::uint16_t card) { return card < kCards ? 1 : 0; }
  // The channel needs its own check: channel kChannels of card 0 would otherwise land on the entry
  // of channel 0 of card 1.
  static int Valid(std::uint16_t channel, std::uint16_t card) { return card < kCards && channel < kChannels; }

  // Signed pulse total since the last counter clear, at index card * kChannels + channel. The
  // array must hold kCards * kChannels entries, because Valid is the only guard before indexing.
  Shared<std::int32_t> output_[kAxisRecords]{};
  // Output total at the encoder's last clear, under the same index. With a base of 200 and an
  // output total of 500 the encoder reads 300. A send therefore has one word to update, and the
  // encoder cannot drift from the output.
  Shared<std::int32_t> encoderBase_[kAxisRecords]{};
};

}  // namespace qmx
