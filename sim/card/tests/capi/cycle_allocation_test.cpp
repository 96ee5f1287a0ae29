// The real-time path below the motion library allocates nothing: the
// simulated card's cycles, the interrupt delivered through the kernel-driver
// interface, the card driver's dispatch and what a cycle callback calls.
#include <gtest/gtest.h>

#include "RAVODrv.h"
#include "card_rig.h"
#include "marvek_sim/bus.h"
#include "platform/allocation_count.h"
#include "platform/kernel_driver.h"

namespace marvek_sim {
namespace {

// What the motion library's cycle reads and writes, on axis 0.
void OnCycle(char*) {
  short stock = 0;
  RAVO_DDA_GetStockCount(0, &stock, 0);
  if (stock < 3) RAVO_DDA_SendPulse(0, 40, 0);
  int value = 0;
  RAVO_ENC_GetValue(0, &value, 0);
  RAVO_DDA_GetOutputPulse(0, &value, 0);
  unsigned int inputs = 0;
  RAVO_LIO_GetLDIInput(&inputs, 0);
}

void OnLocalIo(char*) {}

TEST(CycleAllocation, InterruptDispatchAndSimulatedCyclesAllocateNothing) {
  BusConfig config = testing::LockstepConfig();
  config.trace_capacity = 64;  // the trace records in place as well
  auto bus = Bus::Create(config);
  platform::kdrv::InstallKernelDriver(bus);
  ASSERT_EQ(RAVO4000_Init(&OnCycle, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &OnLocalIo, nullptr, 0), 1);
  RAVO_DDA_AuxSetTime(1.0f, 0, 0);
  RAVO_DDA_EnableOutputChannel(0, 0);
  RAVO_DDA_EnablePulseCounter(0, 0);
  RAVO_ENC_StartInput(0);
  RAVO_LIO_SetTimer(500, 0);  // the local timer interrupts between the cycles too
  RAVO_LIO_EnableTimerInt(0);
  RAVO_LIO_EnableTimer(0);
  RAVO_DDA_EnableCycleInt(0);
  RAVO_DDA_StartEngine(0);
  ASSERT_TRUE(bus->Advance(5));
  long allocations = 0;
  {
    platform::testing::AllocationCount count;
    ASSERT_TRUE(bus->Advance(200));
    allocations = count.Allocations();
  }
  EXPECT_EQ(allocations, 0);
  EXPECT_GT(bus->card(0).AxisPosition(0), 7000) << "the cycles did move the axis";
  EXPECT_EQ(RAVO_Close(0), 1);
  platform::kdrv::InstallKernelDriver(nullptr);
}

}  // namespace
}  // namespace marvek_sim
