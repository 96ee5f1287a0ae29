// Blends and the replanning of overrides run in the cycle and allocate
// nothing: every operator new of the process is counted while blended lines
// and arcs run and overrides are applied to a line, a jog and a
// point-to-point move.
#include <gtest/gtest.h>

#include "platform/allocation_count.h"
#include "support/simulated_group.h"

namespace qmx::test {
namespace {

using platform::testing::AllocationCount;

void Cycles(int n) {
  for (int i = 0; i < n; ++i) QMX_SimulationRoutine();
}

// Cycles until the command of `code` runs with the axis beyond `at`; false
// when it never does.
bool RunUntilRunning(GroupKernel& k, std::uint16_t code, int axis, double at) {
  for (int i = 0; i < 20000; ++i) {
    if (k.currentCommand.code == code && k.commandDone == 0 && k.outputPosition.machine[axis] > at) return true;
    QMX_SimulationRoutine();
  }
  return false;
}

TEST(BlendOverrideAllocation, BlendsAndReplansAllocateNothing) {
  SimulatedGroup g;
  InstallInterpolators(nullptr);  // the library's own, without the recording
  ASSERT_TRUE(g.Queue(SwitchRecord(QMX_CMD_BLEND_ON)));
  ASSERT_TRUE(g.Queue(LineRecord({50, 0, 0, 0, 0, 0}, 50.0)));
  ASSERT_TRUE(g.Queue(ArcRecord({70, 20, 0, 0, 0, 0}, {50, 20, 0}, 1, QMX_PLANE_XY, 50.0)));
  ASSERT_TRUE(g.Queue(LineRecord({70, 60, 0, 0, 0, 0}, 50.0)));
  ASSERT_TRUE(g.Queue(LineRecord({20, 60, 0, 0, 0, 0}, 50.0)));
  ASSERT_TRUE(g.Queue(SwitchRecord(QMX_CMD_BLEND_OFF)));
  ASSERT_TRUE(g.Queue(JogRecord({20, 60, 0, 40, 0, 0}, 50.0)));
  ASSERT_TRUE(g.Queue(PointToPointRecord({0, 0, 0, 0, 0, 0}, 50.0)));

  GroupKernel& k = g.kernel();
  AllocationCount count;
  const bool lineRuns = RunUntilRunning(k, QMX_CMD_LINE, 0, 20.0);
  const double line = QMX_OverrideSpeed(60.0, 0);
  const bool jogRuns = RunUntilRunning(k, QMX_CMD_JOG, 3, 10.0);
  const double jog = QMX_OverridePtPSpeed(70.0, 0);
  const bool ptpRuns = RunUntilRunning(k, QMX_CMD_PTP, 0, -1e9);
  Cycles(20);
  const double ptp = QMX_OverridePtPSpeed(40.0, 0);
  Cycles(3000);
  const long allocations = count.Allocations();

  EXPECT_TRUE(lineRuns && jogRuns && ptpRuns) << "each override reached a running command";
  EXPECT_EQ(line, 60.0);
  EXPECT_EQ(jog, 70.0);
  EXPECT_EQ(ptp, 40.0);
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(g.kernel().state.Load(), kGroupIdle) << "the cycles ran the whole program";
  EXPECT_EQ(g.Position(), Axes{});
}

}  // namespace
}  // namespace qmx::test
