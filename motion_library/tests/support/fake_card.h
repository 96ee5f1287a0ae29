#pragma once
// A card that stands in for the card driver in tests. It keeps a real FIFO per
// channel, puts out one entry per cycle, lets its encoders lag behind the
// output, and delivers the cycle callback in lockstep: installed as the clock
// hook, every 1 ms poll-sleep of the library runs one card cycle on the
// sleeping thread. The cycle path allocates nothing unless tracing is on.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "motion_common/card_access.h"
#include "platform/clock.h"

namespace qmx::test {

using motion_common::CardAccess;
using motion_common::CardChannel;
using motion_common::IsrSet;

class FakeCard final : public CardAccess {
 public:
  static constexpr int kFifoSize = 64;

  FakeCard();
  ~FakeCard() override;
  FakeCard(const FakeCard&) = delete;
  FakeCard& operator=(const FakeCard&) = delete;

  // Stands in for the card driver and takes over the clock.
  void Install();
  void Uninstall();

  // Runs `cycles` card cycles: every FIFO puts out one entry, then the cycle
  // callback of each card whose cycle interrupt is on is called.
  void Tick(unsigned cycles);
  // Puts another cycle callback in place of the one the library gave card `card`.
  void ReplaceCycleHandler(std::uint16_t card, void (*handler)(char*)) { isrs_[card].dda = handler; }

  // ---- what a test controls ----
  bool raisesInterrupts = true;
  bool fifoDrains = true;
  bool fifoDrainsAtOnce = false;  // every entry is put out within the cycle
  int refusedSendAxis = -1;       // DDA_SendPulse refuses every count for this axis
  std::array<bool, 12> initSucceeds{};
  std::array<std::uint32_t, 12> localInputs{};
  std::array<std::uint32_t, 12> homeInputs{};  // raw home-sensor level, bit per channel
  std::array<std::int32_t, 72> latchValues{};   // encoder latch, card x 6 + channel
  std::array<float, 12> cycleOverride{};  // 0: the divider's own cycle time
  void SetEncoderLag(int card, int channel, std::int32_t lag) { channels_[card * 6 + channel].lag = lag; }
  void SetStock(int card, int channel, int count);
  bool tracing = false;
  std::vector<std::string> trace;

  // ---- what a test reads ----
  std::int32_t Output(int card, int channel) const { return channels_[card * 6 + channel].output; }
  int Depth(int card, int channel) const { return channels_[card * 6 + channel].count; }
  int MaxDepth(int card, int channel) const { return channels_[card * 6 + channel].maxDepth; }
  std::int64_t Sent(int card, int channel) const { return channels_[card * 6 + channel].sent; }
  int SendCount(int card, int channel) const { return channels_[card * 6 + channel].sends; }
  int ZeroSendCount(int card, int channel) const { return channels_[card * 6 + channel].zeroSends; }
  unsigned sleeps = 0;
  std::uint64_t nowUs = 0;
  bool IsOpen(int card) const { return open_[card]; }
  bool CycleIntOn(int card) const { return cycleInt_[card]; }

  // ---- CardAccess ----
  int Init4000(const IsrSet& isrs, std::uint16_t card) override;
  int Init6000(const IsrSet& isrs, std::uint16_t card) override;
  int InitByNumber(const IsrSet& isrs, std::uint16_t card) override;
  int Close(std::uint16_t card) override;
  int ResetModule(std::uint16_t module, std::uint16_t card) override;
  float DdaAuxSetTime(float ms, std::uint16_t code, std::uint16_t card) override;
  int DdaEnableCycleInt(std::uint16_t card) override;
  int DdaDisableCycleInt(std::uint16_t card) override;
  int DdaStartEngine(std::uint16_t card) override;
  int DdaStopEngine(std::uint16_t card) override;
  int DdaEnablePulseCounter(std::uint16_t axis, std::uint16_t card) override;
  int DdaEnableOutputChannel(std::uint16_t axis, std::uint16_t card) override;
  int DdaSetOutputFormat(std::uint16_t axis, std::uint16_t format, std::uint16_t card) override;
  int DdaSetPulseWidth(std::uint16_t axis, std::uint16_t width, std::uint16_t card) override;
  int DdaSendPulse(std::uint16_t axis, int pulses, std::uint16_t card) override;
  int DdaGetStockCount(std::uint16_t axis, short* count, std::uint16_t card) override;
  int DdaEraseFifoCmd(std::uint16_t axis, std::uint16_t value, std::uint16_t card) override;
  int DdaClearPulseCounter(std::uint16_t axis, std::uint16_t card) override;
  int DdaGetOutputPulse(std::uint16_t axis, int* count, std::uint16_t card) override;
  int DdaSendPulses(const CardChannel* channels, const int* pulses, int n) override;
  void ReadCycleCounters(const CardChannel* channels, int n, short* stock, int* output, int* encoder) override;
  int EncClearCounter(std::uint16_t channel, std::uint16_t card) override;
  int EncSetInputRate(std::uint16_t channel, std::uint16_t rate, std::uint16_t card) override;
  int EncSetInputType(std::uint16_t channel, std::uint16_t type, std::uint16_t card) override;
  int EncSetAInverse(std::uint16_t channel, bool on, std::uint16_t card) override;
  int EncSetBInverse(std::uint16_t channel, bool on, std::uint16_t card) override;
  int EncSetCInverse(std::uint16_t channel, bool on, std::uint16_t card) override;
  int EncSetABSwap(std::uint16_t channel, bool on, std::uint16_t card) override;
  int EncSetFilterClock(std::uint16_t value, std::uint16_t card) override;
  int EncStartInput(std::uint16_t card) override;
  int EncGetValue(std::uint16_t channel, int* value, std::uint16_t card) override;
  int EncGetLatchValue(std::uint16_t channel, int* value, std::uint16_t card) override;
  int EncGetIndexStatus(std::uint16_t channel, short* status, std::uint16_t card) override;
  int EncSetTrigMode(std::uint16_t channel, std::uint16_t mode, std::uint16_t card) override;
  int EncSetTrigSource(std::uint16_t channel, std::uint16_t source, std::uint16_t card) override;
  int EncSetIndexInt(std::uint16_t channel, bool on, std::uint16_t card) override;
  int LioEnablePulseDac(std::uint16_t card) override;
  int LioServoOff(std::uint16_t axis, std::uint16_t card) override;
  int LioDisableTimer(std::uint16_t card) override;
  int LioDisableTimerInt(std::uint16_t card) override;
  int LioDisablePrdy(std::uint16_t card) override;
  int LioGetLdiInput(std::uint32_t* bits, std::uint16_t card) override;
  int LioGetHomeSensor(std::uint16_t axis, short* state, std::uint16_t card) override;
  int RioSetClockDivider(std::uint16_t set, std::uint16_t divider, std::uint16_t card) override;
  int AdcSetClockDivider(std::uint16_t divider, std::uint16_t card) override;
  int DacSetCmdSource(std::uint16_t channel, std::uint16_t source, std::uint16_t card) override;
  int DacSetClockDivider(std::uint16_t divider, std::uint16_t card) override;
  int DacStartConv(std::uint16_t card) override;
  int PclClearErrorCounter(std::uint16_t axis, std::uint16_t card) override;
  int PclSetScaleGain(std::uint16_t axis, std::uint16_t gain, int shift, std::uint16_t card) override;
  int PclEnableOverflowInt(std::uint16_t axis, std::uint16_t card) override;
  int PclEnableErrorCounter(std::uint16_t axis, std::uint16_t card) override;
  int PclStartControl(std::uint16_t card) override;

 private:
  struct Channel {
    int fifo[kFifoSize]{};
    int head = 0;
    int count = 0;
    int maxDepth = 0;
    std::int32_t output = 0;
    std::int32_t encoderBase = 0;
    std::int32_t lag = 0;
    std::int64_t sent = 0;
    int sends = 0;
    int zeroSends = 0;
  };
  int Open(const IsrSet& isrs, std::uint16_t card, int axes);
  int Send(std::uint16_t axis, int pulses, std::uint16_t card);
  bool Usable(std::uint16_t card) const { return card < 12 && open_[card]; }
  bool Usable(std::uint16_t channel, std::uint16_t card) const { return Usable(card) && channel < axes_[card]; }
  void Note(const char* call, std::initializer_list<long> args);

  std::array<Channel, 72> channels_{};
  std::array<bool, 12> open_{};
  std::array<bool, 12> cycleInt_{};
  std::array<int, 12> axes_{};
  std::array<IsrSet, 12> isrs_{};
  platform::ClockHooks hooks_{};
};

}  // namespace qmx::test
