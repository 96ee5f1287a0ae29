// The pulse generator: FIFOs, cycle length, counters and its conditions.
#include <gtest/gtest.h>

#include "card_rig.h"

namespace marvek_sim {
namespace {

using testing::CardRig;
using testing::LockstepConfig;

constexpr std::uint16_t kStart = 0x0080;
constexpr std::uint16_t kAllChannels = 0x003F;

// The command is sign and magnitude, not two's complement: -3 becomes 0x8003 and -32767 becomes
// 0xFFFF. The magnitude must not exceed 32767, or it would run into the sign bit.
std::uint16_t PulseWord(int pulses) {
  return static_cast<std::uint16_t>(pulses < 0 ? 0x8000 | -pulses : pulses);
}

// Two axes share a stock word, the odd one in the upper byte. Seven bits are enough for the full
// 127.
int Stock(CardRig& rig, int axis) { return (rig.Read(reg::FifoStock(axis)) >> (axis % 2 ? 8 : 0)) & 0x7F; }

TEST(PulseGenerator, FifoHolds127CommandsAndCountsWhatItDrops) {
  CardRig rig(LockstepConfig());
  for (int i = 0; i < 126; ++i) rig.Write(reg::PulseCommand(3), 1);
  EXPECT_EQ(Stock(rig, 3), 126);
  // Bit 3 is the empty flag of axis 3 and bit 11 its full flag.
  EXPECT_EQ(rig.Read(reg::kFifoStatus) & 0x0808, 0x0000) << "neither empty nor full";
  rig.Write(reg::PulseCommand(3), 1);
  EXPECT_EQ(Stock(rig, 3), 127);
  EXPECT_EQ(rig.Read(reg::kFifoStatus) & 0x0808, 0x0800) << "full";
  // One command too many: it is dropped and counted, and the stock stays at 127.
  rig.Write(reg::PulseCommand(3), 1);
  EXPECT_EQ(Stock(rig, 3), 127);
  EXPECT_EQ(rig.card().FifoOverflows(3), 1u);
  // 0x0037 covers the empty flags of axes 0, 1, 2, 4 and 5.
  EXPECT_EQ(rig.Read(reg::kFifoStatus) & 0x0037, 0x0037) << "the other FIFOs are empty";

  rig.Write(reg::FifoErase(3), 0x1234);  // any value empties it
  EXPECT_EQ(Stock(rig, 3), 0);
  EXPECT_EQ(rig.Read(reg::kFifoStatus) & 0x0808, 0x0008);
}

// Six commands are followed over seven cycles. The position adds up as 5, 5, 2, 32769, 2, 2, and
// in the seventh cycle the FIFO is empty, so the axis stays at 2 and the executing command reads
// 0.
TEST(PulseGenerator, EachCycleTakesOneCommandZeroCountsIncluded) {
  CardRig rig(LockstepConfig());
  rig.Write(reg::kDdaControl, kStart | kAllChannels);
  for (int pulses : {5, 0, -3, 32767, -32767}) rig.Write(reg::PulseCommand(0), PulseWord(pulses));
  rig.Write(reg::PulseCommand(0), 0x8000);  // minus zero moves nothing

  struct Step {
    std::int64_t position;
    std::uint16_t executing;
  };
  const Step steps[] = {{5, 5}, {5, 0}, {2, 0x8003}, {32769, 0x7FFF}, {2, 0xFFFF}, {2, 0x8000}, {2, 0}};
  for (const Step& step : steps) {
    ASSERT_TRUE(rig.bus().Advance(1));
    EXPECT_EQ(rig.card().AxisPosition(0), step.position);
    // A write to this address queues a command; a read gives the one being executed, still in sign
    // and magnitude form.
    EXPECT_EQ(rig.Read(reg::PulseCommand(0)), step.executing);
  }
  // An empty FIFO counts as an underrun only if the axis was moving before it. The last command
  // was minus zero.
  EXPECT_EQ(rig.card().FifoUnderruns(0), 0u) << "the last command did not move the axis";
}

TEST(PulseGenerator, StoppedEngineKeepsItsFifoAndDisabledChannelsPutOutNothing) {
  CardRig rig(LockstepConfig());
  rig.Write(reg::PulseCommand(0), 10);
  rig.Write(reg::PulseCommand(1), 10);
  rig.bus().Advance(3);
  EXPECT_EQ(Stock(rig, 0), 1);
  EXPECT_EQ(rig.card().AxisPosition(0), 0);

  rig.Write(reg::kDdaControl, kStart | 0x0001);  // channel 1 disabled
  // Counter 1 is enabled as well, so its 0 below shows that a disabled channel puts out no pulses
  // to count.
  rig.Write(reg::kCounterEnable, 0x0003);
  rig.bus().Advance(1);
  EXPECT_EQ(rig.card().AxisPosition(0), 10);
  EXPECT_EQ(rig.card().AxisPosition(1), 0);
  EXPECT_EQ(Stock(rig, 1), 0) << "its FIFO runs on all the same";
  EXPECT_EQ(rig.card().OutputCounter(1), 0);
}

// A cycle lasts (divider + 1) x 256 x 2^code ticks: divider 41 with code 0 gives 42 x 256 = 10752.
// Code 7 gives the same factor of 8192 as code 5, so divider 2 gives 3 x 8192.
TEST(PulseGenerator, CycleLengthFollowsDividerAndCode) {
  struct Case {
    std::uint16_t divider, code;
    std::uint64_t ticks;  // of 0.1 us
  };
  const Case cases[] = {{0, 0, 256}, {5, 5, 49152}, {41, 0, 10752}, {4095, 5, 33554432}, {2, 7, 3 * 8192}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.divider << " code " << c.code);
    CardRig rig(LockstepConfig());
    rig.Write(reg::kCycle, static_cast<std::uint16_t>(c.code << 12 | c.divider));
    rig.bus().Advance(1);  // the cycle running when it was written ends first
    const std::uint64_t start = rig.bus().NowTicks();
    rig.bus().Advance(10);
    EXPECT_EQ(rig.bus().NowTicks() - start, 10 * c.ticks);
  }
}

// Two commands of -30000 give -60000, which does not fit in 16 bits, so both halves of the counter
// have to be right. Axis 1 gets the same pulses with its counter disabled.
TEST(PulseGenerator, OutputCountersCountEnabledAxesAndReadAsLatched) {
  CardRig rig(LockstepConfig());
  rig.Write(reg::kDdaControl, kStart | kAllChannels);
  rig.Write(reg::kCounterEnable, 0x0005);  // axes 0 and 2
  for (int axis : {0, 1, 2}) {
    rig.Write(reg::PulseCommand(axis), PulseWord(-30000));
    rig.Write(reg::PulseCommand(axis), PulseWord(-30000));
  }
  rig.bus().Advance(2);
  EXPECT_EQ(rig.Read32(reg::OutputCounterLow(0)), 0u) << "nothing latched yet";

  // Another value in the latch register must leave the latched copy as it was.
  rig.Write(reg::kCounterLatch, 12);  // not the latch command
  EXPECT_EQ(rig.Read32(reg::OutputCounterLow(0)), 0u);
  rig.Write(reg::kCounterLatch, reg::kCounterLatchCommand);
  EXPECT_EQ(static_cast<std::int32_t>(rig.Read32(reg::OutputCounterLow(0))), -60000);
  EXPECT_EQ(static_cast<std::int32_t>(rig.Read32(reg::OutputCounterLow(1))), 0);
  EXPECT_EQ(static_cast<std::int32_t>(rig.Read32(reg::OutputCounterLow(2))), -60000);

  // Setting bit 0 clears the live counter of axis 0, and the next write takes the clear away
  // again. The latched copy is separate and keeps the old value.
  rig.Write(reg::kDdaClear, 0x0001);
  rig.Write(reg::kDdaClear, 0);
  EXPECT_EQ(rig.card().OutputCounter(0), 0);
  EXPECT_EQ(rig.card().AxisPosition(0), -60000) << "clearing a counter never moves the axis";
  EXPECT_EQ(static_cast<std::int32_t>(rig.Read32(reg::OutputCounterLow(0))), -60000) << "until latched again";
}

// The counter is a 32-bit register: a long run in one direction wraps it
// round, as the card's does, and the axis goes on counting.
TEST(PulseGenerator, OutputCounterWrapsAtThirtyTwoBits) {
  CardRig rig(LockstepConfig());
  rig.Write(reg::kDdaControl, kStart | 0x0001);
  rig.Write(reg::kCounterEnable, 0x0001);
  // 66040 cycles x 32767 = 2163932680 pulses, just above 2^31 = 2147483648, so the counter reads
  // negative as a signed value while the axis position does not.
  constexpr int kCycles = 127 * 520;  // 520 full FIFOs of 32767: past 2^31
  for (int fill = 0; fill < kCycles / 127; ++fill) {
    for (int i = 0; i < 127; ++i) rig.Write(reg::PulseCommand(0), 32767);
    // Runs as many cycles as were queued, so the FIFO is empty before the next fill and no command
    // is dropped.
    ASSERT_TRUE(rig.bus().Advance(127));
  }
  // Widened before multiplying, because the product does not fit in a 32-bit int.
  const std::int64_t pulses = std::int64_t{kCycles} * 32767;
  EXPECT_EQ(rig.card().AxisPosition(0), pulses);
  rig.Write(reg::kCounterLatch, reg::kCounterLatchCommand);
  EXPECT_EQ(rig.Read32(reg::OutputCounterLow(0)), static_cast<std::uint32_t>(pulses));
  EXPECT_LT(rig.card().OutputCounter(0), 0);
}

TEST(PulseGenerator, StockAndCycleConditionsClearWhenRead) {
  CardRig rig(LockstepConfig());
  // The condition is raised when the stock goes from 3 to 2, not on reaching 3. Four commands give
  // 3 after the first cycle and 2 after the second.
  rig.Write(reg::kMinStock, 3);
  rig.Write(reg::kDdaControl, kStart | kAllChannels | 0x0100);  // stock interrupt of axis 0
  for (int i = 0; i < 4; ++i) rig.Write(reg::PulseCommand(0), 1);
  rig.bus().Advance(1);
  EXPECT_EQ(rig.Read(reg::kResetAndSource), 0) << "stock 3 is not below 3";
  rig.bus().Advance(1);
  EXPECT_EQ(rig.Read(reg::kResetAndSource), 1u << reg::kSourceDda);
  EXPECT_EQ(rig.Read(reg::kDdaCondition), 0x0001);
  // The first read cleared the condition, and with it the source bit checked next.
  EXPECT_EQ(rig.Read(reg::kDdaCondition), 0x0000);
  EXPECT_EQ(rig.Read(reg::kResetAndSource), 0);
  rig.bus().Advance(1);
  EXPECT_EQ(rig.Read(reg::kDdaCondition), 0x0000) << "raised when the stock falls below, not while below";

  // Changes from the stock interrupt to the cycle interrupt, whose condition is bit 6.
  rig.Write(reg::kDdaControl, kStart | kAllChannels | 0x4000);
  rig.bus().Advance(1);
  EXPECT_EQ(rig.Read(reg::kDdaCondition), 0x0040);
  rig.Write(reg::kDdaControl, kAllChannels | 0x4000);  // no cycle interrupt while stopped
  rig.bus().Advance(1);
  EXPECT_EQ(rig.Read(reg::kDdaCondition), 0x0000);
}

// An underrun needs three things at once: an empty FIFO, an axis that was moving, and a cycle
// condition the host has not read. The three phases of the test leave out the motion, then the
// delay, then nothing.
TEST(PulseGenerator, RunningDryUnderAMovingAxisWhileTheHostIsBehindIsAnUnderrun) {
  CardRig rig(LockstepConfig());
  rig.Write(reg::kDdaControl, kStart | kAllChannels | 0x4000);
  rig.bus().Advance(5);
  EXPECT_EQ(rig.card().FifoUnderruns(0), 0u) << "an idle axis is not underrun";
  // Clears the condition left by the idle cycles, so the host counts as up to date when the move
  // starts.
  rig.Read(reg::kDdaCondition);
  rig.Write(reg::PulseCommand(0), 7);
  rig.Write(reg::PulseCommand(0), 7);
  for (int i = 0; i < 4; ++i) {  // a host that serves every cycle and stops sending
    rig.bus().Advance(1);
    rig.Read(reg::kDdaCondition);
  }
  EXPECT_EQ(rig.card().FifoUnderruns(0), 0u) << "the end of a move";
  rig.Write(reg::PulseCommand(0), 7);
  rig.Write(reg::PulseCommand(0), 7);
  // The two commands last two cycles. The third finds the FIFO empty with the condition unread;
  // the fourth follows a cycle without motion and adds no second underrun.
  rig.bus().Advance(4);  // nobody reads the cycle conditions
  EXPECT_EQ(rig.card().FifoUnderruns(0), 1u);
}

TEST(PulseGenerator, ShiftOutDropsOneCommandOfEveryAxis) {
  CardRig rig(LockstepConfig());
  rig.Write(reg::PulseCommand(0), 9);
  rig.Write(reg::PulseCommand(0), 8);
  rig.Write(reg::PulseCommand(4), 1);
  // The read itself does the shifting: it removes the oldest command from each FIFO and returns
  // the one of axis 0. The engine is stopped, so the removed commands move nothing.
  EXPECT_EQ(rig.Read(reg::kShiftOut), 9);
  EXPECT_EQ(Stock(rig, 0), 1);
  EXPECT_EQ(Stock(rig, 4), 0);
  rig.Write(reg::kDdaControl, kStart | kAllChannels);
  rig.bus().Advance(1);
  // Only the second command of axis 0 is left to execute; the single one of axis 4 is gone.
  EXPECT_EQ(rig.card().AxisPosition(0), 8);
  EXPECT_EQ(rig.card().AxisPosition(4), 0);
}

}  // namespace
}  // namespace marvek_sim
