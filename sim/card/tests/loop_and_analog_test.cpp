// Position loop, D/A, A/D and remote I/O.
#include <gtest/gtest.h>

#include <cmath>

#include "card_rig.h"

namespace marvek_sim {
namespace {

using testing::CardRig;
using testing::LockstepConfig;

constexpr std::uint16_t kStartInputs = 0x8000;
constexpr std::uint16_t kStartEngine = 0x00BF;

// Latches the error counter afresh on each call, then reads it. The address takes the gain word
// when written and gives the latched error when read, and the cast restores the sign.
std::int16_t LatchedError(CardRig& rig, int axis) {
  rig.Write(reg::kLoopLatch, reg::kLoopLatchCommand);
  return static_cast<std::int16_t>(rig.Read(reg::ScaleGain(axis)));
}

// Three axes get the same 300 pulses but differ in one condition each: axis 0 has a stalled
// encoder, axis 1 a working one, and axis 2 has no counter enabled.
TEST(PositionLoop, ErrorCounterIsPulsesOutMinusCountsInReadAsLatched) {
  CardRig rig(LockstepConfig());
  rig.Write(reg::kEncoderControl, kStartInputs);
  rig.Write(reg::kDdaControl, kStartEngine);
  rig.Write(reg::kLoopControl, 0x0003);  // counters of axes 0 and 1
  rig.card().SetEncoderFault(0, EncoderFault::Stall);
  for (int i = 0; i < 3; ++i)
    for (int axis : {0, 1, 2}) rig.Write(reg::PulseCommand(axis), 100);
  rig.bus().Advance(3);
  // A direct read without the latch command, so the 300 already counted must not show.
  EXPECT_EQ(static_cast<std::int16_t>(rig.Read(reg::ScaleGain(0))), 0) << "not latched yet";
  EXPECT_EQ(LatchedError(rig, 0), 300) << "encoder stalled: every pulse is error";
  EXPECT_EQ(LatchedError(rig, 1), 0) << "encoder follows";
  EXPECT_EQ(rig.card().LoopError(2), 0) << "counter not enabled";

  // Bit 8 set and cleared again resets the error counter of axis 0. The stalled encoder cannot
  // have brought it to 0.
  rig.Write(reg::kLoopControl, 0x0103);
  rig.Write(reg::kLoopControl, 0x0003);
  EXPECT_EQ(LatchedError(rig, 0), 0);
}

// With the encoder stalled, the error is 20000 after one cycle and would be 40000 after two. Only
// the second passes 32767 and raises the condition; the third stays beyond it.
TEST(PositionLoop, OverflowSaturatesAndRaisesItsConditionOnce) {
  CardRig rig(LockstepConfig());
  rig.Write(reg::kDdaControl, kStartEngine);
  rig.Write(reg::kEncoderControl, kStartInputs);
  rig.card().SetEncoderFault(0, EncoderFault::Stall);
  // Written as the enable for axis 0; reads of the same register give the raised condition and
  // clear it.
  rig.Write(reg::kLoopInterrupt, 0x0001);
  rig.Write(reg::kLoopControl, 0x0001);
  for (int i = 0; i < 3; ++i) rig.Write(reg::PulseCommand(0), 20000);
  rig.bus().Advance(1);
  EXPECT_EQ(rig.Read(reg::kLoopInterrupt), 0);
  rig.bus().Advance(1);
  EXPECT_EQ(rig.Read(reg::kResetAndSource), 1u << reg::kSourcePcl);
  EXPECT_EQ(rig.Read(reg::kLoopInterrupt), 0x0001);
  rig.bus().Advance(1);
  EXPECT_EQ(rig.Read(reg::kLoopInterrupt), 0) << "still beyond: no new condition";
  // The counter stays at its upper limit; a wrapped 60000 would read as a negative error.
  EXPECT_EQ(LatchedError(rig, 0), 32767);
}

// The error stays at 800 counts, so the D/A code is 800 x gain / 64, shifted by the second field
// and limited to 16 bits. Dividing by 3276.7 codes per volt gives the expected output, with 32767
// for 10 V.
TEST(PositionLoop, GainAndShiftScaleTheDaCommand) {
  // The low seven bits hold the gain and bits 8-11 the shift, a sign bit with a three-bit
  // magnitude. A positive shift divides: 0x0220 is gain 32, shift 2, so 800 x 32 / 64 / 4 = 100.
  // Nibble 9 means -1 and doubles; nibble F means -7, and 800 x 127 / 64 x 128 = 203200 is limited
  // to 32767.
  const struct {
    std::uint16_t gain_word;
    double volts;
  } cases[] = {
      {0x0040, 800 / 3276.7},           // 64, shift 0: one code per count
      {0x0220, 100 / 3276.7},           // 32, shift 2: / 8
      {0x0F7F, 32767 / 3276.7},         // 127, shift -7: saturates
      {0x0940, 1600 / 3276.7},          // 64, shift -1: x 2
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gain_word);
    BusConfig config = LockstepConfig();
    config.cards[0].axes[0].response = Response::Stalled;  // the loop cannot close
    CardRig rig(config);
    rig.Write(reg::kEncoderControl, kStartInputs);
    rig.Write(reg::kDdaControl, kStartEngine);
    rig.Write(reg::ScaleGain(0), c.gain_word);
    rig.Write(reg::kDacChannels, 0x0100);  // channel 0 from the loop
    rig.Write(reg::kDacControl, 0x8000);
    // Bit 15 turns the loop on and bit 0 enables the error counter of axis 0, from which the
    // command is computed.
    rig.Write(reg::kLoopControl, 0x8001);
    rig.Write(reg::PulseCommand(0), 800);
    rig.bus().Advance(2);
    EXPECT_NEAR(rig.card().DacVolts(0), c.volts, 1e-9);
  }
}

// Pulses go into the error counter, the error drives the D/A output, the axis moves and its
// encoder counts the error down again. The test checks both ends of that path.
TEST(PositionLoop, ClosedLoopBringsTheAxisToThePulsesSent) {
  CardRig rig(LockstepConfig());
  rig.Write(reg::kEncoderControl, kStartInputs);
  rig.Write(reg::kDdaControl, kStartEngine);
  // Gain 64 with shift 0 gives one D/A code per count of error.
  rig.Write(reg::ScaleGain(0), 64);
  rig.Write(reg::kDacChannels, 0x0100);
  rig.Write(reg::kDacControl, 0x8000);
  rig.Write(reg::kLoopControl, 0x8001);
  rig.Write(reg::PulseCommand(0), 1000);
  rig.bus().Advance(1);
  EXPECT_EQ(rig.card().AxisPosition(0), 0) << "the pulses do not drive a loop axis";
  // The axis closes in on the target over many cycles, so the checks below accept a difference of
  // one count.
  rig.bus().Advance(40);
  EXPECT_NEAR(rig.card().AxisPositionExact(0), 1000.0, 1.0);
  EXPECT_NEAR(rig.card().EncoderCount(0), 1000, 1);
  // The output counter has an enable register of its own, which this test does not write; the loop
  // works without it.
  EXPECT_EQ(rig.card().OutputCounter(0), 0) << "counter not enabled";
}

TEST(Dac, OutputsDirectOrTriggeredValuesWhileConverting) {
  BusConfig config = LockstepConfig();
  config.cards[0].axes[1].index_period = 1000;
  config.cards[0].axes[1].index_offset = 500;
  CardRig rig(config);
  rig.Write(reg::DacBase(7), 3276);
  EXPECT_EQ(rig.card().DacVolts(7), 0.0) << "converter stopped";
  // Bit 15 starts the converter, which then puts out the value written while it was stopped.
  rig.Write(reg::kDacControl, 0x8009);
  EXPECT_NEAR(rig.card().DacVolts(7), 3276 / 3276.7, 1e-12);
  // -32766 / 3276.7 is -9.9997 V, hence the wider tolerance.
  rig.Write(reg::DacBase(7), static_cast<std::uint16_t>(-32766));
  EXPECT_NEAR(rig.card().DacVolts(7), -10.0, 1e-3);
  // Clears bit 15 before the next value is written, so that the 0 does not reach the output.
  rig.Write(reg::kDacControl, 0x0009);
  rig.Write(reg::DacBase(7), 0);
  EXPECT_NEAR(rig.card().DacVolts(7), -10.0, 1e-3) << "a stopped converter holds";

  // Channel 3 in trigger mode, triggered by the index of encoder channel 1.
  rig.Write(reg::kDacControl, 0x8000);
  // Offset 0 holds the value put out before the trigger and offset 2 the one after it. Offset 4
  // selects the trigger source by bit, here encoder channel 1.
  rig.Write(reg::DacBase(3), 100);
  rig.Write(reg::DacBase(3) + 2, 200);
  rig.Write(reg::DacBase(3) + 4, 1u << 1);
  rig.Write(reg::DacBase(3) + 6, 0);
  rig.Write(reg::kDacChannels, 1u << 3);
  EXPECT_NEAR(rig.card().DacVolts(3), 100 / 3276.7, 1e-12);
  // The encoder inputs must run before the axis is pushed, so that the index is seen.
  rig.Write(reg::kEncoderControl, kStartInputs);
  // Moves from 0 to 600 and crosses the index at 500; the next would be at 1500.
  rig.card().PushAxis(1, 600);
  rig.bus().Advance(1);
  EXPECT_NEAR(rig.card().DacVolts(3), 200 / 3276.7, 1e-12);
}

TEST(Adc, ConvertsEnabledChannelsByTheirType) {
  CardRig rig(LockstepConfig());
  Card& card = rig.card();
  card.SetAdcInput(0, 2.44140625);
  card.SetAdcInput(1, -5.0);
  card.SetAdcInput(2, 9.9976);
  card.SetAdcInput(3, 12.0);
  card.SetAdcInput(4, -7.0);
  // Bits 0-4 enable the channels; bit 10, eight above the channel number, makes channel 2
  // unipolar.
  rig.Write(reg::kAdcChannels, 0x041F);  // channels 0-4, channel 2 unipolar
  rig.bus().Advance(1);
  EXPECT_EQ(rig.Read(reg::AdcChannel(0)), 0) << "converter stopped";
  EXPECT_EQ(rig.Read(reg::kAdcInterrupt) & 0x400, 0);
  rig.Write(reg::kAdcControl, 0x0100);
  rig.bus().Advance(1);
  EXPECT_EQ(rig.Read(reg::kAdcInterrupt) & 0x400, 0x400) << "work status";
  EXPECT_EQ(rig.Read(reg::AdcChannel(0)), 1000);
  EXPECT_EQ(rig.Read(reg::AdcChannel(1)), 0x800);
  EXPECT_EQ(rig.Read(reg::AdcChannel(2)), 0xFFF);
  EXPECT_EQ(rig.Read(reg::AdcChannel(3)), 0x7FF) << "bipolar clamps at +5 V";
  EXPECT_EQ(rig.Read(reg::AdcChannel(4)), 0x800);
  EXPECT_EQ(rig.Read(reg::AdcChannel(5)), 0) << "not enabled";

  card.SetAdcInput(0, 1.0);
  card.SetAdcInput(5, 1.0);
  // 0x0100 keeps the converter on, 0x0200 selects single-channel mode and the low bits name
  // channel 5, which converts although its enable bit is not set.
  rig.Write(reg::kAdcControl, 0x0305);  // single-channel mode on channel 5
  rig.bus().Advance(1);
  // 1 V is 409.6 codes, rounded to the nearest.
  EXPECT_EQ(rig.Read(reg::AdcChannel(5)), 410);
  // The input of channel 0 is now 1 V as well, so a conversion would have given 410.
  EXPECT_EQ(rig.Read(reg::AdcChannel(0)), 1000) << "only the single channel converts";
}

// Bits 0 and 1 are raised again by each cycle that converts, while the compare flag of channel 1
// appears only when its value reaches 500. The 0x3FF mask hides the work status in bit 10.
TEST(Adc, ConversionTagAndCompareConditions) {
  CardRig rig(LockstepConfig());
  Card& card = rig.card();
  rig.Write(reg::kAdcChannels, 0x0003);
  rig.Write(reg::kAdcInterrupt, 0x0003);
  rig.Write(reg::AdcChannel(1), 0x1000 | 500);  // compare type 0: rising to 500
  rig.Write(reg::kAdcControl, 0x0100 | (1u << 4));  // tag channel 1
  rig.bus().Advance(1);
  EXPECT_EQ(rig.Read(reg::kAdcInterrupt) & 0x3FF, 0x0003);
  // Exactly code 500, which already counts as reached.
  card.SetAdcInput(1, 500 / 409.6);
  rig.bus().Advance(1);
  // Compare flags start at bit 2, so channel 1 raises bit 3 and the word is 0x000B.
  EXPECT_EQ(rig.Read(reg::kAdcInterrupt) & 0x3FF, 0x0003 | (0x4 << 1));
  rig.bus().Advance(1);
  EXPECT_EQ(rig.Read(reg::kAdcInterrupt) & 0x3FF, 0x0003) << "still above: no new compare";
  EXPECT_EQ(rig.Read(reg::kAdcInterrupt) & 0x3FF, 0) << "cleared by the read";
}

TEST(RemoteIo, InputsOutputsAndTheirInterrupts) {
  CardRig rig(LockstepConfig());
  Card& card = rig.card();
  rig.Write(reg::RemoteWord(1, 2, 3), 0xBEEF);
  EXPECT_EQ(card.RemoteOutput(1, 2, 3), 0xBEEF);
  // Output and input share one address: the write of 0xBEEF went to the output, and the input word
  // is still 0.
  EXPECT_EQ(rig.Read(reg::RemoteWord(1, 2, 3)), 0) << "a read gives the input word";
  card.SetRemoteInput(0, 1, 2, 0x1234);
  EXPECT_EQ(rig.Read(reg::RemoteWord(0, 1, 2)), 0x1234);

  // Input 6 (port 1, word 2) sits in type register 1: control word 1 bits 12-13.
  rig.Write(reg::RemoteControl(0, 1), 0x1000);  // rising
  // From 0x1234 only bit 2 changes, and it falls, so the rising type raises nothing. The next
  // value raises bit 0.
  card.SetRemoteInput(0, 1, 2, 0x1230);
  EXPECT_EQ(rig.Read(reg::RemoteControl(0, 1)), 0);
  card.SetRemoteInput(0, 1, 2, 0x1231);
  EXPECT_EQ(rig.Read(reg::kResetAndSource), 1u << reg::kSourceRio0);
  // The control word takes types when written and gives flags when read, here the flag of input 6.
  EXPECT_EQ(rig.Read(reg::RemoteControl(0, 1)), 1u << 6);

  card.SetRemoteStatus(1, 0x0014);
  EXPECT_EQ(rig.Read(reg::RemoteControl(1, 0)), 0x0014);
  rig.Write(reg::RemoteControl(1, 1), 0x0008);  // set control
  rig.Write(reg::RemoteControl(1, 2), 0x0100);  // transmission interrupt
  rig.bus().Advance(1);
  EXPECT_EQ(rig.Read(reg::RemoteControl(1, 1)), 0x1000);
  // Only bit 4 of the status is dropped, and without it the next cycle raises no transmission
  // flag. The read above has already cleared the earlier one.
  card.SetRemoteStatus(1, 0x0004);  // link not transmitting
  rig.bus().Advance(1);
  EXPECT_EQ(rig.Read(reg::RemoteControl(1, 1)), 0);
}

}  // namespace
}  // namespace marvek_sim
