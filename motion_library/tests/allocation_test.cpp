// The real-time cycle allocates nothing: every operator new of the process is
// counted while cycles with motion, dwells, dispatch and checks run.
#include "library_fixture.h"
#include "motion_common/default_axis.h"
#include "motion_control.h"
#include "platform/allocation_count.h"

namespace qmx::test {
namespace {

using platform::testing::AllocationCount;

using AllocationTest = LibraryTest;

TEST_F(AllocationTest, CyclesAllocateNothing) {
  ASSERT_EQ(Open(), 0);
  ASSERT_EQ(QMX_EnableTrackError(0, 0x0F), 0);
  ASSERT_GE(QMX_EnableInPos(0), 0);
  ASSERT_GE(QueueLine({1.0, 0.5, 0.2, 0.1}), 0);
  ASSERT_GE(QueueDwell(30.0), 0);
  ASSERT_GE(QueueLine({0.0, 0.0, 0.0, 0.0}), 0);
  {
    AllocationCount count;
    Cycles(400);
    EXPECT_EQ(count.Allocations(), 0);
  }
  EXPECT_EQ(MotionStatus(0), QMX_STOPPED) << "the cycles did the whole program";
  EXPECT_EQ(card.Output(0, 0), 0);
}

TEST_F(AllocationTest, SimulatedCyclesAllocateNothing) {
  QMX_EnableSimulation();
  ASSERT_EQ(QMX_InitSystem(5, nullptr, 0), 0);
  ASSERT_GE(QueueLine({0.5, 0.5}), 0);
  {
    AllocationCount count;
    for (int n = 0; n < 200; ++n) QMX_SimulationRoutine();
    EXPECT_EQ(count.Allocations(), 0);
  }
  EXPECT_EQ(MotionStatus(0), QMX_STOPPED);
}

TEST_F(AllocationTest, HomingCyclesAllocateNothing) {
  // Mode 1 on the fake card: the sensor is on at the start, the axis leaves it,
  // settles, makes its home move and settles again.
  MACH_PARAM record = MotionDefaultAxisRecord();
  record.wRPM = 3000;
  record.HomeConfig.wType = 1;
  record.HomeConfig.dfOffset = 0.5;
  ASSERT_EQ(QMX_SetMachParam(&record, 0, 0), 0);
  ASSERT_EQ(Open(), 0);
  card.homeInputs[0] = 0b1110;  // channel 0 on its sensor (logic 0)
  ASSERT_EQ(QMX_GoHome(4.0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255, 255, 0), 0);
  {
    AllocationCount count;
    Cycles(50);
    card.homeInputs[0] = 0b1111;
    int cycles = 0;
    while (QMX_GetGoHomeStatus() == 0 && cycles++ < 2000) Cycles(1);
    EXPECT_EQ(count.Allocations(), 0);
  }
  EXPECT_EQ(QMX_GetGoHomeStatus(), 1);
}

}  // namespace
}  // namespace qmx::test
