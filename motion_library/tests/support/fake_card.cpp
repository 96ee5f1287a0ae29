/*
 * Simulates up to twelve cards of six channels in memory, with time that moves only through Tick.
 * Sent pulses wait in a ring buffer per channel, Tick moves them to the output counter, and
 * encoder readings are derived from that counter. Install routes the library's driver calls and
 * clock here, so a library sleep itself runs the cycles and their callbacks. A card must be opened
 * by Init4000 or Init6000 before its other calls succeed; most configuration calls only check
 * their target and leave a trace entry.
 */
#include "fake_card.h"


#include "library_state.h"

namespace qmx::test {

FakeCard::FakeCard() {
  // The array starts out all false, which would make every Init call fail.
  initSucceeds.fill(true);
  hooks_.context = this;
  // The hook has no captures and gets the card through context. Sleeping 5 ms runs five cycles
  // before it returns, so the cycle callback runs nested in the sleeping call.
  hooks_.sleep_ms = [](void* context, unsigned ms) {
    auto* card = static_cast<FakeCard*>(context);
    card->sleeps += ms;
    card->Tick(ms);
  };
  hooks_.now_us = [](void* context) { return static_cast<FakeCard*>(context)->nowUs; };
}

// The library holds plain pointers to this object and to its hooks_, so they have to be withdrawn
// before the memory goes.
FakeCard::~FakeCard() { Uninstall(); }

void FakeCard::Install() {
  State().driverOverride.Store(this);
  platform::SetClockHooks(&hooks_);
}

void FakeCard::Uninstall() {
  platform::SetClockHooks(nullptr);
  // The override is cleared only while it still points here, so a card installed later stays in
  // place.
  if (State().driverOverride.Load() == this) State().driverOverride.Store(nullptr);
}

// FIFOs drain before the callbacks run, so a callback sees the stock left after this cycle's
// output, and what it sends goes out in the next cycle at the earliest. With fifoDrains off, time
// and callbacks go on while the stock stands still.
void FakeCard::Tick(unsigned cycles) {
  for (unsigned n = 0; n < cycles; ++n) {
    nowUs += 1000;
    if (fifoDrains) {
      for (Channel& ch : channels_) {
        while (ch.count > 0) {
          ch.output += ch.fifo[ch.head];
          ch.head = (ch.head + 1) % kFifoSize;
          --ch.count;
          // Normally one entry leaves per cycle; without this break the loop empties the FIFO.
          if (!fifoDrainsAtOnce) break;
        }
      }
    }
    for (int card = 0; card < 12; ++card) {
      if (!raisesInterrupts || !open_[card] || !cycleInt_[card] || !isrs_[card].dda) continue;
      char flags[8]{};
      flags[6] = 1;
      isrs_[card].dda(flags);
    }
  }
}

// Changes the count alone. The slots keep their former contents, so draining a raised stock puts
// out whatever they hold, and sent and maxDepth do not move.
void FakeCard::SetStock(int card, int channel, int count) {
  Channel& ch = channels_[card * 6 + channel];
  ch.count = count;
}

void FakeCard::Note(const char* call, std::initializer_list<long> args) {
  // Leaving before the string is built keeps untraced calls free of allocations. A traced call
  // reads like DDA_SetPulseWidth(2,40,0).
  if (!tracing) return;
  std::string text = call;
  text += '(';
  bool first = true;
  for (long a : args) {
    if (!first) text += ',';
    text += std::to_string(a);
    first = false;
  }
  text += ')';
  trace.push_back(std::move(text));
}

// Returns 1 on success and 0 for a card number above 11, a card already open or one told to fail.
// The range test comes first because it guards the array accesses after it. The axis count stored
// here later decides which channels Usable accepts; counters and FIFOs are not reset, so a
// reopened card goes on from its old output.
int FakeCard::Open(const IsrSet& isrs, std::uint16_t card, int axes) {
  if (card >= 12 || open_[card] || !initSucceeds[card]) return 0;
  open_[card] = true;
  axes_[card] = axes;
  isrs_[card] = isrs;
  return 1;
}

int FakeCard::Init4000(const IsrSet& isrs, std::uint16_t card) {
  Note("Init4000", {card});
  return Open(isrs, card, 4);
}
int FakeCard::Init6000(const IsrSet& isrs, std::uint16_t card) {
  Note("Init6000", {card});
  return Open(isrs, card, 6);
}
// Opening by number is always refused; only the two typed Init calls open a card.
int FakeCard::InitByNumber(const IsrSet&, std::uint16_t card) {
  Note("Init", {card});
  return 0;
}
// Also turns the cycle interrupt off, so a reopened card gets no callbacks until it is enabled
// again. A second Close returns 0.
int FakeCard::Close(std::uint16_t card) {
  Note("Close", {card});
  if (!Usable(card)) return 0;
  open_[card] = false;
  cycleInt_[card] = false;
  return 1;
}
int FakeCard::ResetModule(std::uint16_t module, std::uint16_t card) {
  Note("ResetModule", {module, card});
  return Usable(card);
}
// Rounds the requested time down to what the divider can produce and returns that time in ms. For
// 5 ms with code 5, n is 8192, 50000 / 8192 - 1 = 5.1 becomes 5, and 6 x 8192 x 0.0001 gives
// 4.9152 ms. The trace holds the time times 1000, since its arguments are whole numbers.
float FakeCard::DdaAuxSetTime(float ms, std::uint16_t code, std::uint16_t card) {
  Note("DDA_AuxSetTime", {static_cast<long>(ms * 1000), code, card});
  if (!Usable(card) || code > 5) return 0.0f;
  if (cycleOverride[card] > 0.0f) return cycleOverride[card];
  float t = ms < 1.0f ? ms + 0.6f : ms;
  const long double n = 1 << (8 + code);
  unsigned divider = static_cast<unsigned>(static_cast<long double>(t) * 10000 / n - 1);
  // At the cap, code 0 yields at most 4096 x 256 x 0.0001 = 104.8576 ms, however long the request.
  if (divider > 4095) divider = 4095;
  return static_cast<float>((divider + 1) * n * 0.0001L);
}
int FakeCard::DdaEnableCycleInt(std::uint16_t card) {
  Note("DDA_EnableCycleInt", {card});
  if (!Usable(card)) return 0;
  cycleInt_[card] = true;
  return 1;
}
int FakeCard::DdaDisableCycleInt(std::uint16_t card) {
  Note("DDA_DisableCycleInt", {card});
  if (!Usable(card)) return 0;
  cycleInt_[card] = false;
  return 1;
}
// The engine has no state here: Tick drains the FIFOs whether it was started or stopped.
int FakeCard::DdaStartEngine(std::uint16_t card) {
  Note("DDA_StartEngine", {card});
  return Usable(card);
}
int FakeCard::DdaStopEngine(std::uint16_t card) {
  Note("DDA_StopEngine", {card});
  return Usable(card);
}
int FakeCard::DdaEnablePulseCounter(std::uint16_t axis, std::uint16_t card) {
  Note("DDA_EnablePulseCounter", {axis, card});
  return Usable(axis, card);
}
int FakeCard::DdaEnableOutputChannel(std::uint16_t axis, std::uint16_t card) {
  Note("DDA_EnableOutputChannel", {axis, card});
  return Usable(axis, card);
}
int FakeCard::DdaSetOutputFormat(std::uint16_t axis, std::uint16_t format, std::uint16_t card) {
  Note("DDA_SetOutputFormat", {axis, format, card});
  return Usable(axis, card);
}
int FakeCard::DdaSetPulseWidth(std::uint16_t axis, std::uint16_t width, std::uint16_t card) {
  Note("DDA_SetPulseWidth", {axis, width, card});
  return Usable(axis, card);
}
int FakeCard::DdaSendPulse(std::uint16_t axis, int pulses, std::uint16_t card) { return Send(axis, pulses, card); }

// Returns how many entries were accepted. It stops at the first refusal without taking back the
// earlier ones: if the third of four is refused, the result is 2 and two entries stay queued.
int FakeCard::DdaSendPulses(const CardChannel* channels, const int* pulses, int n) {
  for (int i = 0; i < n; ++i)
    if (Send(channels[i].channel, pulses[i], channels[i].card) == 0) return i;
  return n;
}

// Entries of a closed card or a channel above 5 are skipped and leave the caller's values
// untouched. Encoders exist on all six channels, so channel 4 of a four-axis card gets an encoder
// value but no stock or output.
void FakeCard::ReadCycleCounters(const CardChannel* channels, int n, short* stock, int* output, int* encoder) {
  for (int i = 0; i < n; ++i) {
    const CardChannel& c = channels[i];
    if (!Usable(c.card) || c.channel >= 6) continue;
    const Channel& ch = channels_[c.card * 6 + c.channel];
    if (c.channel < axes_[c.card]) {
      stock[i] = static_cast<short>(ch.count);
      output[i] = ch.output;
    }
    encoder[i] = ch.output - ch.encoderBase - ch.lag;
  }
}

int FakeCard::Send(std::uint16_t axis, int pulses, std::uint16_t card) {
  // The default refusedSendAxis of -1 matches no axis, since axis is unsigned; any other value
  // refuses that axis on every card.
  if (!Usable(axis, card) || axis == refusedSendAxis) return 0;
  Channel& ch = channels_[card * 6 + axis];
  if (ch.count < kFifoSize) {
    // The write slot follows the waiting entries round the ring: head 60 with 10 waiting gives 70
    // % 64 = 6.
    ch.fifo[(ch.head + ch.count) % kFifoSize] = pulses;
    ++ch.count;
  }
  if (ch.count > ch.maxDepth) ch.maxDepth = ch.count;
  ch.sent += pulses;
  ++ch.sends;
  if (pulses == 0) ++ch.zeroSends;
  return 1;
}
int FakeCard::DdaGetStockCount(std::uint16_t axis, short* count, std::uint16_t card) {
  if (!Usable(axis, card)) return 0;
  *count = static_cast<short>(channels_[card * 6 + axis].count);
  return 1;
}
// Dropping the count discards the waiting pulses: they never reach output, though sent still
// includes them. The head may stay where it is, as the next Send writes there.
int FakeCard::DdaEraseFifoCmd(std::uint16_t axis, std::uint16_t value, std::uint16_t card) {
  Note("DDA_EraseFIFOCmd", {axis, value, card});
  if (!Usable(axis, card)) return 0;
  channels_[card * 6 + axis].count = 0;
  return 1;
}
int FakeCard::DdaClearPulseCounter(std::uint16_t axis, std::uint16_t card) {
  Note("DDA_ClearPulseCounter", {axis, card});
  if (!Usable(axis, card)) return 0;
  Channel& ch = channels_[card * 6 + axis];
  // Shifting the base first keeps the encoder reading unchanged while output goes to zero: output
  // 1000 and base 200 read 800, and afterwards 0 - (-800) is 800 again.
  ch.encoderBase -= ch.output;
  ch.output = 0;
  return 1;
}
int FakeCard::DdaGetOutputPulse(std::uint16_t axis, int* count, std::uint16_t card) {
  if (!Usable(axis, card)) return 0;
  *count = channels_[card * 6 + axis].output;
  return 1;
}
int FakeCard::EncClearCounter(std::uint16_t channel, std::uint16_t card) {
  Note("ENC_ClearCounter", {channel, card});
  if (!Usable(card) || channel >= 6) return 0;
  // The reading becomes minus the lag rather than zero, because the lag is still subtracted: a lag
  // of 5 reads -5.
  channels_[card * 6 + channel].encoderBase = channels_[card * 6 + channel].output;
  return 1;
}
// Encoder channels are checked against six inputs, not the card's axis count, so channels 4 and 5
// also work on a four-axis card.
int FakeCard::EncSetInputRate(std::uint16_t channel, std::uint16_t rate, std::uint16_t card) {
  Note("ENC_SetInputRate", {channel, rate, card});
  return Usable(card) && channel < 6;
}
int FakeCard::EncSetInputType(std::uint16_t channel, std::uint16_t type, std::uint16_t card) {
  Note("ENC_SetInputType", {channel, type, card});
  return Usable(card) && channel < 6;
}
// Inversion and swap settings are traced but not applied: encoder values keep their sign.
int FakeCard::EncSetAInverse(std::uint16_t channel, bool on, std::uint16_t card) {
  Note("ENC_AInverse", {channel, on, card});
  return Usable(card);
}
int FakeCard::EncSetBInverse(std::uint16_t channel, bool on, std::uint16_t card) {
  Note("ENC_BInverse", {channel, on, card});
  return Usable(card);
}
int FakeCard::EncSetCInverse(std::uint16_t channel, bool on, std::uint16_t card) {
  Note("ENC_CInverse", {channel, on, card});
  return Usable(card);
}
int FakeCard::EncSetABSwap(std::uint16_t channel, bool on, std::uint16_t card) {
  Note("ENC_ABSwap", {channel, on, card});
  return Usable(card);
}
int FakeCard::EncSetFilterClock(std::uint16_t value, std::uint16_t card) {
  Note("ENC_SetFilterClock", {value, card});
  return Usable(card);
}
int FakeCard::EncStartInput(std::uint16_t card) {
  Note("ENC_StartInput", {card});
  return Usable(card);
}
int FakeCard::EncGetValue(std::uint16_t channel, int* value, std::uint16_t card) {
  if (!Usable(card) || channel >= 6) return 0;
  const Channel& ch = channels_[card * 6 + channel];
  *value = ch.output - ch.encoderBase - ch.lag;
  return 1;
}
int FakeCard::EncGetLatchValue(std::uint16_t channel, int* value, std::uint16_t card) {
  if (!Usable(card) || channel >= 6) return 0;
  *value = latchValues[card * 6 + channel];
  return 1;
}
int FakeCard::EncGetIndexStatus(std::uint16_t channel, short* status, std::uint16_t card) {
  if (!Usable(card) || channel >= 6) return 0;
  *status = 0;
  return 1;
}
int FakeCard::EncSetTrigMode(std::uint16_t channel, std::uint16_t mode, std::uint16_t card) {
  Note("ENC_SetTrigMode", {channel, mode, card});
  return Usable(card) && channel < 6;
}
int FakeCard::EncSetTrigSource(std::uint16_t channel, std::uint16_t source, std::uint16_t card) {
  Note("ENC_SetTrigSource", {channel, source, card});
  return Usable(card) && channel < 6;
}
int FakeCard::EncSetIndexInt(std::uint16_t channel, bool on, std::uint16_t card) {
  Note(on ? "ENC_EnableIndexInt" : "ENC_DisableIndexInt", {channel, card});
  return Usable(card) && channel < 6;
}
int FakeCard::LioEnablePulseDac(std::uint16_t card) {
  Note("LIO_EnablePulseDAC", {card});
  return Usable(card);
}
int FakeCard::LioServoOff(std::uint16_t axis, std::uint16_t card) {
  Note("LIO_ServoOff", {axis, card});
  return Usable(axis, card);
}
int FakeCard::LioDisableTimer(std::uint16_t card) {
  Note("LIO_DisableTimer", {card});
  return Usable(card);
}
int FakeCard::LioDisableTimerInt(std::uint16_t card) {
  Note("LIO_DisableTimerInt", {card});
  return Usable(card);
}
int FakeCard::LioDisablePrdy(std::uint16_t card) {
  Note("LIO_DisablePrdy", {card});
  return Usable(card);
}
int FakeCard::LioGetLdiInput(std::uint32_t* bits, std::uint16_t card) {
  if (!Usable(card)) return 0;
  *bits = localInputs[card];
  return 1;
}
int FakeCard::LioGetHomeSensor(std::uint16_t axis, short* state, std::uint16_t card) {
  if (!Usable(card) || axis >= 6) return 0;
  *state = static_cast<short>((homeInputs[card] >> axis) & 1u);
  return 1;
}
int FakeCard::RioSetClockDivider(std::uint16_t set, std::uint16_t divider, std::uint16_t card) {
  Note("RIO_SetClockDivider", {set, divider, card});
  return Usable(card);
}
int FakeCard::AdcSetClockDivider(std::uint16_t divider, std::uint16_t card) {
  Note("ADC_SetClockDivider", {divider, card});
  return Usable(card);
}
int FakeCard::DacSetCmdSource(std::uint16_t channel, std::uint16_t source, std::uint16_t card) {
  Note("DAC_SetCmdSource", {channel, source, card});
  return Usable(card);
}
int FakeCard::DacSetClockDivider(std::uint16_t divider, std::uint16_t card) {
  Note("DAC_SetClockDivider", {divider, card});
  return Usable(card);
}
int FakeCard::DacStartConv(std::uint16_t card) {
  Note("DAC_StartConv", {card});
  return Usable(card);
}
int FakeCard::PclClearErrorCounter(std::uint16_t axis, std::uint16_t card) {
  Note("PCL_ClearErrorCounter", {axis, card});
  return Usable(axis, card);
}
// The gain and shift are not kept and do not influence the encoder lag, which the test sets
// itself.
int FakeCard::PclSetScaleGain(std::uint16_t axis, std::uint16_t gain, int shift, std::uint16_t card) {
  Note("PCL_SetScaleGain", {axis, gain, shift, card});
  return Usable(axis, card);
}
int FakeCard::PclEnableOverflowInt(std::uint16_t axis, std::uint16_t card) {
  Note("PCL_EnableOverflowInt", {axis, card});
  return Usable(axis, card);
}
int FakeCard::PclEnableErrorCounter(std::uint16_t axis, std::uint16_t card) {
  Note("PCL_EnableErrorCounter", {axis, card});
  return Usable(axis, card);
}
int FakeCard::PclStartControl(std::uint16_t card) {
  Note("PCL_StartControl", {card});
  return Usable(card);
}

}  // namespace qmx::test
