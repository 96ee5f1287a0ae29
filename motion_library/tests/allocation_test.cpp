// The real-time cycle allocates nothing: every operator new of the process is
// counted while cycles with motion, dwells, dispatch and checks run.
#include <atomic>
#include <cstdlib>
#include <new>

#include "library_fixture.h"
#include "motion_control.h"

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace qmx::test {
namespace {

using AllocationTest = LibraryTest;

TEST_F(AllocationTest, CyclesAllocateNothing) {
  ASSERT_EQ(Open(), 0);
  ASSERT_EQ(QMX_EnableTrackError(0, 0x0F), 0);
  ASSERT_GE(QMX_EnableInPos(0), 0);
  ASSERT_GE(QueueLine({1.0, 0.5, 0.2, 0.1}), 0);
  ASSERT_GE(QueueDwell(30.0), 0);
  ASSERT_GE(QueueLine({0.0, 0.0, 0.0, 0.0}), 0);
  g_counting = true;
  Cycles(400);
  g_counting = false;
  EXPECT_EQ(g_allocations.load(), 0);
  EXPECT_EQ(MotionStatus(0), QMX_STOPPED) << "the cycles did the whole program";
  EXPECT_EQ(card.Output(0, 0), 0);
}

TEST_F(AllocationTest, SimulatedCyclesAllocateNothing) {
  QMX_EnableSimulation();
  ASSERT_EQ(QMX_InitSystem(5, nullptr, 0), 0);
  ASSERT_GE(QueueLine({0.5, 0.5}), 0);
  g_counting = true;
  for (int n = 0; n < 200; ++n) QMX_SimulationRoutine();
  g_counting = false;
  EXPECT_EQ(g_allocations.load(), 0);
  EXPECT_EQ(MotionStatus(0), QMX_STOPPED);
}

TEST_F(AllocationTest, HomingCyclesAllocateNothing) {
  // Mode 1 on the fake card: the sensor is on at the start, the axis leaves it,
  // settles, makes its home move and settles again.
  MACH_PARAM record{};
  record.wRPM = 3000;
  record.dwPPR = 1000;
  record.dfPitch = 1.0;
  record.dfGearRatio = 1.0;
  record.wPulseWidth = 64;
  record.HomeConfig.wType = 1;
  record.HomeConfig.wPhase1Dir = 1;
  record.HomeConfig.dfOffset = 0.5;
  record.EncoderConfig.wInputRate = 4;
  record.wOverTravelUpSensorMode = record.wOverTravelDownSensorMode = 2;
  ASSERT_EQ(QMX_SetMachParam(&record, 0, 0), 0);
  ASSERT_EQ(Open(), 0);
  card.homeInputs[0] = 0b1110;  // channel 0 on its sensor (logic 0)
  ASSERT_EQ(QMX_GoHome(4.0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255, 255, 0), 0);
  g_counting = true;
  Cycles(50);
  card.homeInputs[0] = 0b1111;
  int cycles = 0;
  while (QMX_GetGoHomeStatus() == 0 && cycles++ < 2000) Cycles(1);
  g_counting = false;
  EXPECT_EQ(g_allocations.load(), 0);
  EXPECT_EQ(QMX_GetGoHomeStatus(), 1);
}

}  // namespace
}  // namespace qmx::test
