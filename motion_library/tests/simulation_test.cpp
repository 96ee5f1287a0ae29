// Simulation mode: the whole cycle against the ideal in-process card, driven
// by the caller.
#include "cycle.h"
#include "library_fixture.h"
#include "lookups.h"
#include "motion_control.h"
#include "pulse_output.h"
#include "waits.h"

namespace qmx::test {
namespace {

// Each test runs the library with simulation on and drives the cycle itself: it opens the system,
// queues moves or posts a request, and steps until State() or a status call shows the result.
// Simulation is switched on before a test opens the system, since the open then needs no card.
class SimulationTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    QMX_EnableSimulation();
  }
  // The condition is tested before each step, so one that already holds costs no cycle, and the
  // limit turns a motion that never ends into a failure instead of a hang. Being a plain function
  // pointer, done cannot capture locals and has to read global state.
  bool StepUntil(bool (*done)(), int limit = 5000) {
    for (int n = 0; n < limit; ++n) {
      if (done()) return true;
      QMX_SimulationRoutine();
    }
    return done();
  }
};

TEST_F(SimulationTest, OpensWithoutACardAtThePeriodAsked) {
  ASSERT_EQ(QMX_InitSystem(5, nullptr, 0), 0);
  EXPECT_EQ(State().interpolationPeriod.Load(), 5.0);
  EXPECT_TRUE(IsReady());
  EXPECT_TRUE(IsGroupOpen(0));
  for (int axis = 0; axis < 6; ++axis) EXPECT_TRUE(IsAxisMapped(0, axis));
  EXPECT_FALSE(card.IsOpen(0)) << "no card is touched";
}

TEST_F(SimulationTest, AMoveRunsToStoppedAndItsPositionReadsBack) {
  ASSERT_EQ(QMX_InitSystem(5, nullptr, 0), 0);
  ASSERT_GE(QueueLine({2.0, -1.0}, 10.0), 0);  // 40 cycles, far more than 60 records in all
  ASSERT_GE(QueueLine({0.0, 3.0}, 10.0), 0);
  ASSERT_TRUE(StepUntil([] { return MotionStatus(0) == QMX_STOPPED; }));
  // Starting at -1 means the 0 expected in x can only come from the read.
  std::int32_t x = -1, y = -1;
  ASSERT_TRUE(ReadPulsePosition(0, &x, 0));
  ASSERT_TRUE(ReadPulsePosition(1, &y, 0));
  EXPECT_EQ(x, 0);
  // Line ends are absolute: 3.0 units at 1000 pulses per unit read 3000, where relative moves
  // would have left 2000 on both axes.
  EXPECT_EQ(y, 3000);
  EXPECT_EQ(State().systemState.Load(), kSysIdle);
}

TEST_F(SimulationTest, AnAbortsResyncCompletes) {
  ASSERT_EQ(QMX_InitSystem(5, nullptr, 0), 0);
  ASSERT_GE(QueueLine({5.0, 0.0}, 10.0), 0);
  // Twenty cycles of 5 ms are 100 ms, while 5 units at 10 per second need 500 ms, so the abort
  // falls inside the move.
  for (int n = 0; n < 20; ++n) QMX_SimulationRoutine();
  AbortMotion(0);
  // One bit for each of six axes. It has to be seen set here, or the wait for zero below would
  // pass without a resync.
  ASSERT_EQ(State().groups[0].resyncMask.Load(), 0x3F);
  ASSERT_TRUE(StepUntil([] { return State().groups[0].resyncMask.Load() == 0; }));
  ASSERT_TRUE(StepUntil([] { return MotionStatus(0) == QMX_STOPPED; }));
  std::int32_t x = 0;
  ASSERT_TRUE(ReadPulsePosition(0, &x, 0));
  EXPECT_GT(x, 0);
  // The resync replaces the move's planned end of 5.0 with the place actually reached, converted
  // from pulses.
  EXPECT_DOUBLE_EQ(State().groups[0].target[0].Load(), x / 1000.0);
}

TEST_F(SimulationTest, WaitsStepTheSimulatedCycle) {
  ASSERT_EQ(QMX_InitSystem(5, nullptr, 0), 0);
  const std::int32_t speeds[6] = {10, 20, 30, 40, 50, 60};
  // Nothing here steps the cycle, so the wait inside PostRequest must do it for the request to be
  // taken.
  EXPECT_EQ(PostRequest(kPostMaxPulseSpeed, 0, speeds), 0);
  EXPECT_EQ(State().channels[5].maxPulseSpeed.Load(), 60) << "the ideal card takes the request";
}

TEST_F(SimulationTest, OpenByGroupsWorksOnlyInSimulation) {
  EXPECT_EQ(QMX_InitPCI(5), 0);
  ASSERT_EQ(QMX_CloseSystem(), 0);
  QMX_DisableSimulation();
  EXPECT_EQ(QMX_InitPCI(5), QMX_FAILED);
}

TEST_F(SimulationTest, ACycleRoutineThatAsksForACycleGetsNone) {
  ASSERT_EQ(QMX_InitSystem(5, nullptr, 0), 0);
  // Static because a routine passed as a plain function cannot capture; it is zeroed separately
  // since a static keeps its value if the test is repeated.
  static int calls;
  calls = 0;
  QMX_SetCycleInterruptRoutine([] {
    ++calls;
    // Were either nested call to run a cycle, this routine would be entered again from within
    // itself.
    QMX_SimulationRoutine();
    QMX_TimeDelay(1);
  });
  const std::uint32_t before = State().cycleCounter.Load();
  QMX_SimulationRoutine();
  QMX_SetCycleInterruptRoutine(nullptr);
  EXPECT_EQ(State().cycleCounter.Load() - before, 1u);
  EXPECT_EQ(calls, 1);
}

TEST_F(SimulationTest, RoutineDoesNothingOutsideSimulation) {
  QMX_DisableSimulation();
  const std::uint32_t before = State().cycleCounter.Load();
  QMX_SimulationRoutine();
  EXPECT_EQ(State().cycleCounter.Load(), before);
}

}  // namespace
}  // namespace qmx::test
