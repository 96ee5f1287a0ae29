// A system opened without groups makes group 0 itself; its moves ramp over the
// library's default ramp time like those of a defined group.
#include <gtest/gtest.h>

#include "kernel.h"
#include "library_state.h"
#include "queues.h"
#include "support/path_checks.h"
#include "support/simulated_group.h"

namespace qmx::test {
namespace {

TEST(ImplicitGroup, RampsOverTheDefaultTime) {
  ResetLibraryStateForTests();
  StepRecorder recorder;
  QMX_EnableSimulation();
  ASSERT_EQ(QMX_InitSystem(5, nullptr, 0), 0);
  InstallInterpolators(&recorder);
  IpoCommand line{};
  line.code = QMX_CMD_LINE;
  line.speed = 10.0;
  line.target[0] = 20.0;
  ASSERT_GE(EnqueueMotionCommand(line, 0), 0);
  for (int n = 0; n < 2000 && (State().kernel[0].state.Load() != kGroupIdle || CommandCount(0) > 0); ++n)
    QMX_SimulationRoutine();

  const std::vector<Step>& steps = recorder.steps;
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(steps[0].accTime, 300.0);
  EXPECT_EQ(steps[0].decTime, 300.0);
  EXPECT_EQ(steps.back().position[0], 20.0);
  ExpectSmoothTravel(Axes{}, steps, Along({0}), 5.0, PeakAcceleration(10.0, 300, 1, 300, 1), "implicit group 0");
  InstallInterpolators(nullptr);
  QMX_CloseSystem();
  QMX_DisableSimulation();
  ResetLibraryStateForTests();
}

}  // namespace
}  // namespace qmx::test
