// Encoders: counting, index latch, compare, faults.
#include <gtest/gtest.h>

#include "card_rig.h"

namespace marvek_sim {
namespace {

using testing::CardRig;
using testing::LockstepConfig;

// Drives the simulated card's encoder channels in lockstep and checks what their registers show. A
// test starts the inputs, moves an axis either directly with PushAxis or with pulse commands
// queued by Drive, advances the bus and reads the count, latch or status back. Drive moves an axis
// only after the engine was started through reg::kDdaControl; PushAxis needs no engine. The same
// encoder addresses mean different things when read and written: a read gives count and latch, a
// write sets compare value, input rate and latch trigger.
constexpr std::uint16_t kStartInputs = 0x8000;
constexpr std::uint16_t kStartEngine = 0x0080 | 0x003F;

// The cast to a signed type makes counts below zero compare as negative numbers.
std::int32_t Count(CardRig& rig, int ch) { return static_cast<std::int32_t>(rig.Read32(reg::EncoderBase(ch))); }
std::int32_t Latch(CardRig& rig, int ch) { return static_cast<std::int32_t>(rig.Read32(reg::EncoderBase(ch) + 4)); }

// Sends the same count on an axis for some cycles and runs them.
void Drive(CardRig& rig, int axis, int per_cycle, int cycles) {
  // A command is sign and magnitude, not two's complement: bit 15 is the direction and the rest
  // the pulses, so -3333 goes out as 0x8D05. One command is used up per cycle, so all are queued
  // before the bus advances.
  for (int i = 0; i < cycles; ++i)
    rig.Write(reg::PulseCommand(axis), static_cast<std::uint16_t>(per_cycle < 0 ? 0x8000 | -per_cycle : per_cycle));
  rig.bus().Advance(static_cast<unsigned>(cycles));
}

// Replaces the whole axis entry, so a field the test leaves alone has AxisConfig's default,
// whatever LockstepConfig put there.
BusConfig WithAxis(const AxisConfig& axis, int index = 0) {
  BusConfig config = LockstepConfig();
  config.cards[0].axes[index] = axis;
  return config;
}

TEST(Encoders, CountFollowsTheAxisWithItsRatioAndSign) {
  struct Case {
    std::int32_t numerator, denominator;
    int sign;
    std::int64_t move;
    std::int32_t expected;
  };
  // Fractions are dropped towards zero: 30001 at 1/2 is 15000.5, which counts as 15000 and with
  // sign -1 reads -15000. At 3/7 a move of 7 gives exactly 3.
  const Case cases[] = {
      {1, 1, 1, 30000, 30000}, {2, 1, 1, 30000, 60000},  {1, 2, -1, 30001, -15000},
      {4, 3, 1, -3000, -4000}, {1, 1, -1, -30000, 30000}, {3, 7, 1, 7, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.numerator << "/" << c.denominator << " sign " << c.sign);
    AxisConfig axis;
    axis.encoder_numerator = c.numerator;
    axis.encoder_denominator = c.denominator;
    axis.encoder_sign = c.sign;
    CardRig rig(WithAxis(axis));
    rig.Write(reg::kEncoderControl, kStartInputs);
    rig.card().PushAxis(0, c.move);
    rig.bus().Advance(1);
    EXPECT_EQ(Count(rig, 0), c.expected);
  }
}

TEST(Encoders, CountOnlyWhileStartedAndClearingMovesTheZeroNotTheAxis) {
  CardRig rig(LockstepConfig());
  // These 500 pulses move the axis but are lost to the count, which is why the next 100 read as
  // 100 and not 600.
  rig.card().PushAxis(1, 500);
  rig.bus().Advance(1);
  EXPECT_EQ(Count(rig, 1), 0) << "inputs not started";

  rig.Write(reg::kEncoderControl, kStartInputs | 10);
  rig.card().PushAxis(1, 100);
  rig.bus().Advance(1);
  EXPECT_EQ(Count(rig, 1), 100);

  // The register has one bit per channel, here bit 1 for channel 1; the second write takes the bit
  // away again.
  rig.Write(reg::kEncoderClear, 1u << 1);
  rig.Write(reg::kEncoderClear, 0);
  EXPECT_EQ(Count(rig, 1), 0);
  EXPECT_EQ(rig.card().AxisPosition(1), 600);
  rig.card().PushAxis(1, -50);
  rig.bus().Advance(1);
  EXPECT_EQ(Count(rig, 1), -50);
}

// The rate code sits in bits 6 and 7. For 1000 pulses code 3 gives the full count, 2 half and 1 a
// quarter; code 0 counts like 3.
TEST(Encoders, InputRateDividesTheFourFoldCount) {
  const struct {
    std::uint16_t code;
    std::int32_t count;
  } cases[] = {{3, 1000}, {2, 500}, {1, 250}, {0, 1000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    CardRig rig(LockstepConfig());
    rig.Write(reg::kEncoderControl, kStartInputs);
    rig.Write(reg::EncoderBase(2) + 4, static_cast<std::uint16_t>(c.code << 6));
    rig.card().PushAxis(2, 1000);
    rig.bus().Advance(1);
    EXPECT_EQ(Count(rig, 2), c.count);
  }
}

// Marks lie at 1000 plus multiples of 4000, and the count is 0 at the start position 200, so mark
// 1000 latches as 800. The first cycle runs from 200 to 3533, so taking the count at the end of
// the cycle would give 3333 instead. Downwards the axis ends at -33130, passing -3000 first and
// -31000 last. Mode 0 keeps the first mark, mode 1 takes each new one.
TEST(Encoders, IndexLatchHoldsTheExactCountOfTheMarkAtSpeed) {
  AxisConfig axis;
  axis.index_period = 4000;
  axis.index_offset = 1000;
  struct Case {
    const char* name;
    std::uint16_t trigger;
    int per_cycle;
    std::int64_t start;
    std::int32_t expected;  // count of the latched mark
  };
  // From 200 at 3333 pulses per cycle for 10 cycles: marks 1000 .. 33000 pass.
  const Case cases[] = {
      {"first mark, mode 0", 0x0001, 3333, 200, 1000 - 200},
      {"every mark, mode 1", 0x8001, 3333, 200, 33000 - 200},
      {"downwards, mode 0", 0x0001, -3333, 200, -3000 - 200},
      {"downwards, mode 1", 0x8001, -3333, 200, -31000 - 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AxisConfig a = axis;
    a.start_position = c.start;
    CardRig rig(WithAxis(a));
    rig.Write(reg::kEncoderControl, kStartInputs);
    rig.Write(reg::kDdaControl, kStartEngine);
    rig.Write(reg::EncoderGroup(0), 0x0008);  // index interrupt of channel 0
    rig.Write(reg::EncoderBase(0) + 6, c.trigger);
    Drive(rig, 0, c.per_cycle, 10);
    EXPECT_EQ(Latch(rig, 0), c.expected);
    EXPECT_EQ(rig.Read(reg::EncoderGroup(0)) & 0x01F8, 0x0040) << "index condition of member 0";
  }
}

TEST(Encoders, OneShotLatchWaitsForItsTriggerToBeWrittenAgain) {
  AxisConfig axis;
  axis.index_period = 1000;
  axis.index_offset = 0;
  axis.start_position = 10;
  CardRig rig(WithAxis(axis, 4));
  rig.Write(reg::kEncoderControl, kStartInputs);
  rig.Write(reg::kDdaControl, kStartEngine);
  // Goes from 10 to 1010 and so passes the mark at 1000 with no trigger set.
  Drive(rig, 4, 500, 2);
  EXPECT_EQ(rig.card().EncoderLatch(4), 0) << "no trigger source: nothing latches";

  rig.Write(reg::EncoderBase(4) + 6, 1u << 4);
  Drive(rig, 4, 500, 2);  // passes 2000
  EXPECT_EQ(Latch(rig, 4), 1990);
  Drive(rig, 4, 500, 2);  // passes 3000: already taken
  EXPECT_EQ(Latch(rig, 4), 1990);
  // Writing the same trigger value arms the latch again. The axis goes on from 3010 to 4010, and
  // mark 4000 less the start of 10 gives 3990.
  rig.Write(reg::EncoderBase(4) + 6, 1u << 4);
  Drive(rig, 4, 500, 2);
  EXPECT_EQ(Latch(rig, 4), 3990);

  // Another channel's mark latches this channel's count at the end of the cycle.
  rig.Write(reg::EncoderBase(5) + 6, 1u << 4);
  Drive(rig, 4, 500, 2);
  EXPECT_EQ(rig.card().EncoderLatch(5), rig.card().EncoderCount(5));
}

// The low three bits are a live level, one bit per channel of the group, set only while the axis
// stands on a mark. With the mark at 7, positions 6, 7 and 8 give 0, bit 1 and 0 again. The inputs
// need not be started for this.
TEST(Encoders, IndexStatusShowsTheMarkUnderTheEncoder) {
  AxisConfig axis;
  axis.index_period = 1000;
  axis.index_offset = 7;
  axis.start_position = 6;
  CardRig rig(WithAxis(axis, 1));
  EXPECT_EQ(rig.Read(reg::EncoderGroup(0)) & 0x7, 0);
  rig.card().PushAxis(1, 1);
  rig.bus().Advance(1);
  EXPECT_EQ(rig.Read(reg::EncoderGroup(0)) & 0x7, 0x2);
  rig.card().PushAxis(1, 1);
  rig.bus().Advance(1);
  EXPECT_EQ(rig.Read(reg::EncoderGroup(0)) & 0x7, 0);
}

TEST(Encoders, CompareConditionWhenTheCountPassesTheCompareValue) {
  CardRig rig(LockstepConfig());
  rig.Write(reg::kEncoderControl, kStartInputs);
  // The compare value goes in as two halves: 70000 is 1 * 65536 + 4464.
  rig.Write(reg::EncoderBase(3), static_cast<std::uint16_t>(70000 & 0xFFFF));
  rig.Write(reg::EncoderBase(3) + 2, static_cast<std::uint16_t>(70000 >> 16));
  rig.Write(reg::EncoderGroup(1), 0x0001);  // compare of member 0 = channel 3
  rig.card().PushAxis(3, 69999);
  rig.bus().Advance(1);
  EXPECT_EQ(rig.Read(reg::EncoderGroup(1)) & 0x01F8, 0);
  // Takes the count from 69999 to 70004, so the condition must come from passing the value, not
  // from stopping on it.
  rig.card().PushAxis(3, 5);
  rig.bus().Advance(1);
  // The source register is read first, because reading the group register clears the condition.
  EXPECT_EQ(rig.Read(reg::kResetAndSource), 1u << reg::kSourceEnc345);
  EXPECT_EQ(rig.Read(reg::EncoderGroup(1)) & 0x01F8, 0x0008);
  EXPECT_EQ(rig.Read(reg::EncoderGroup(1)) & 0x01F8, 0) << "cleared by the read";
}

TEST(Encoders, ReadingTheLowWordFreezesTheHighWord) {
  CardRig rig(LockstepConfig());
  rig.Write(reg::kEncoderControl, kStartInputs);
  rig.card().PushAxis(0, 0xFFFF);
  rig.bus().Advance(1);
  // Reading the low word 0xFFFF also holds the high word at 0. Without that, the carry would make
  // the pair read 0x1FFFF. The hold lasts for one high read.
  const std::uint16_t low = rig.Read(reg::EncoderBase(0));
  rig.card().PushAxis(0, 1);  // carries into the high word between the two reads
  rig.bus().Advance(1);
  const std::uint16_t high = rig.Read(reg::EncoderBase(0) + 2);
  EXPECT_EQ((std::uint32_t{high} << 16) | low, 0xFFFFu);
  EXPECT_EQ(rig.Read(reg::EncoderBase(0) + 2), 1) << "a high read alone is live";
}

TEST(Encoders, InjectedEncoderFaults) {
  CardRig rig(LockstepConfig());
  rig.Write(reg::kEncoderControl, kStartInputs);
  rig.Write(reg::kDdaControl, kStartEngine);
  Card& card = rig.card();

  card.SetEncoderFault(0, EncoderFault::Stall);
  Drive(rig, 0, 100, 3);
  EXPECT_EQ(card.EncoderCount(0), 0);
  EXPECT_EQ(card.AxisPosition(0), 300);

  card.SetEncoderFault(1, EncoderFault::Lag, 3);
  Drive(rig, 1, 100, 5);
  // Five cycles of 100 make 500, and the count shows where the axis was three cycles earlier.
  EXPECT_EQ(card.EncoderCount(1), 200) << "three cycles behind";

  card.SetEncoderFault(2, EncoderFault::Reversed);
  Drive(rig, 2, 100, 2);
  EXPECT_EQ(card.EncoderCount(2), -200);
  // After healing, the next 100 pulses take the count from -200 to -100; it does not jump to the
  // axis position.
  card.SetEncoderFault(2, EncoderFault::None);
  Drive(rig, 2, 100, 1);
  EXPECT_EQ(card.EncoderCount(2), -100) << "healed: counts on from where it stood";
}

TEST(Encoders, AuxiliaryChannelsCountWhatTheTestFeeds) {
  CardRig rig(LockstepConfig());
  // Channels 6 and 7 lie beyond the six axes, so their counts come from SetAuxEncoder.
  rig.Write(reg::kEncoderControl, kStartInputs);
  rig.card().SetAuxEncoder(7, -1234);
  rig.bus().Advance(1);
  EXPECT_EQ(Count(rig, 7), -1234);
  EXPECT_EQ(Count(rig, 6), 0);
}

}  // namespace
}  // namespace marvek_sim
