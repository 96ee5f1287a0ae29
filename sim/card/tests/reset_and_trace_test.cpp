// Module resets and the register trace.
#include <gtest/gtest.h>

#include "card_rig.h"

namespace marvek_sim {
namespace {

using testing::CardRig;
using testing::LockstepConfig;

// Drives a busy simulated card through its reset register and checks which state goes and which
// stays; a separate test reads back the register trace. Reset raises bit module - 1 and then
// writes 0, so module 10 is 0x0200 followed by a release. Both reset tests start from Busy, whose
// three bus cycles fix the numbers they expect. Counts and stock go, while the settings checked
// survive until module 10 is reset.
void Reset(CardRig& rig, int module) {
  rig.Write(reg::kResetAndSource, static_cast<std::uint16_t>(1u << (module - 1)));
  rig.Write(reg::kResetAndSource, 0);
}

// A card with a bit of everything running: FIFO stock, counters, pending
// conditions.
void Busy(CardRig& rig) {
  rig.Write(reg::kCycle, 0x5005);
  rig.Write(reg::kEncoderControl, 0x8000);
  rig.Write(reg::kCounterEnable, 0x003F);
  rig.Write(reg::kDdaControl, 0x40BF);
  // One command is used per cycle: three of the five run in the 2 + 1 cycles below, giving 300
  // pulses and a stock of 2.
  for (int i = 0; i < 5; ++i) rig.Write(reg::PulseCommand(0), 100);
  rig.Write(reg::kLoopControl, 0x0010);  // error counter of axis 4
  rig.card().SetEncoderFault(3, EncoderFault::Stall);
  rig.bus().Advance(2);
  rig.card().PushAxis(3, 50);
  rig.card().PushAxis(4, 70);
  rig.bus().Advance(1);
}

TEST(ModuleReset, ModulesLoseTheirRunningStateAndKeepTheirSettings) {
  CardRig rig(LockstepConfig());
  Busy(rig);
  ASSERT_EQ(rig.card().FifoStock(0), 2);
  Reset(rig, 1);
  EXPECT_EQ(rig.card().FifoStock(0), 0);
  EXPECT_EQ(rig.card().OutputCounter(0), 0);
  EXPECT_EQ(rig.Read(reg::kDdaCondition), 0);
  EXPECT_TRUE(rig.card().EngineRunning()) << "the control register is a setting";
  EXPECT_EQ(rig.card().AxisPosition(0), 300);
  EXPECT_EQ(rig.card().EncoderCount(0), 300) << "another module";

  Reset(rig, 2);  // encoders 0-2
  EXPECT_EQ(rig.card().EncoderCount(0), 0);
  EXPECT_EQ(rig.card().EncoderCount(4), 70);
  Reset(rig, 3);  // encoders 3-5
  EXPECT_EQ(rig.card().EncoderCount(4), 0);
  rig.card().PushAxis(4, 5);
  rig.bus().Advance(1);
  EXPECT_EQ(rig.card().EncoderCount(4), 5) << "still started";

  // 70 from Busy plus the 5 above: the error counter kept its 70 through the reset of module 3,
  // which cleared only the encoder's count.
  ASSERT_EQ(rig.card().LoopError(4), -75) << "pushed by hand: counts without pulses";
  Reset(rig, 9);
  EXPECT_EQ(rig.card().LoopError(4), 0);
}

TEST(ModuleReset, ModuleTenReturnsTheChipToPowerOn) {
  CardRig rig(LockstepConfig());
  Busy(rig);
  rig.Write(reg::kLocalControl, 0x0010);
  rig.Write(reg::kLocalHigh, 0);
  ASSERT_TRUE(rig.card().ServoOn(0));
  rig.WriteBridge(reg::kBridgeIntCsr, 0x41);
  Reset(rig, 10);
  EXPECT_FALSE(rig.card().EngineRunning());
  EXPECT_FALSE(rig.card().ServoOn(0));
  EXPECT_EQ(rig.card().FifoStock(0), 0);
  EXPECT_EQ(rig.card().EncoderCount(4), 0);
  EXPECT_EQ(rig.card().AxisPosition(4), 70) << "the stage does not move";
  EXPECT_EQ(rig.Read(reg::kResetAndSource), 0);
  EXPECT_EQ(rig.ReadBridge(reg::kBridgeIntCsr), 0x41) << "the bridge is not part of the chip";
  rig.bus().Advance(1);  // the 4.9 ms cycle under way ends first
  // Taken at the cycle boundary, since a new length applies from the next cycle on.
  const std::uint64_t start = rig.bus().NowTicks();
  rig.bus().Advance(1);
  EXPECT_EQ(rig.bus().NowTicks() - start, 256u) << "power-on cycle";
}

TEST(Trace, RecordsRegisterAccessesWithSimulatedTime) {
  CardRig rig(LockstepConfig());
  // Four accesses follow into a ring of three, so the opening write drops out and trace[0] is the
  // status read.
  rig.card().EnableTrace(3);
  rig.Write(reg::PulseCommand(2), 0x8005);
  rig.bus().Advance(1);
  rig.Read(reg::kFifoStatus);
  rig.ReadBridge(reg::kBridgeIntCsr);
  rig.Read(reg::FifoStock(2));
  const auto trace = rig.card().Trace();
  ASSERT_EQ(trace.size(), 3u) << "the ring keeps the newest";
  EXPECT_EQ(trace[0].offset, reg::kFifoStatus);
  EXPECT_FALSE(trace[0].write);
  EXPECT_EQ(trace[0].value, 0x003B);
  EXPECT_EQ(trace[0].time_ticks, 256u);
  EXPECT_EQ(trace[1].space, 1);
  EXPECT_EQ(trace[1].width, 1u);
  // The engine was not started, so the command is still queued after the cycle.
  EXPECT_EQ(trace[2].value, 0x0001);
  rig.card().ClearTrace();
  EXPECT_TRUE(rig.card().Trace().empty());
  rig.card().EnableTrace(0);
  rig.Read(reg::kFifoStatus);
  EXPECT_TRUE(rig.card().Trace().empty());
}

}  // namespace
}  // namespace marvek_sim
