// The interpolators allocate nothing: every operator new of the process is
// counted while cycles run lines, arcs, helices, point-to-point moves, blended
// jogs and a hold with its resume.
#include <gtest/gtest.h>

#include "platform/allocation_count.h"
#include "support/simulated_group.h"

namespace qmx::test {
namespace {

using platform::testing::AllocationCount;

void Cycles(int n) {
  for (int i = 0; i < n; ++i) QMX_SimulationRoutine();
}

TEST(InterpolationAllocation, CyclesOfEveryMotionAllocateNothing) {
  SimulatedGroup g;
  InstallInterpolators(nullptr);  // the library's own, without the recording
  ASSERT_TRUE(g.Queue(LineRecord({10, -5, 2, 1, 0, 0}, 60.0, {20, 30, 0, 1})));
  ASSERT_TRUE(g.Queue(ArcRecord({10, -5, 2, 1, 0, 0}, {15, -5, 2}, 1, QMX_PLANE_XY, 60.0, {20, 20, 1, 1})));
  ASSERT_TRUE(g.Queue(HelixRecord({10, -5, 4, 1, 0, 0}, {12, -5, 0}, 0, QMX_PLANE_XY, 1.0, 60.0, {20, 20, 1, 1})));
  ASSERT_TRUE(g.Queue(PointToPointRecord({0, 0, 0, 0, 0, 3}, 60.0, Ramps{20, 25, 1, 0})));
  ASSERT_TRUE(g.Queue(SwitchRecord(QMX_CMD_BLEND_ON)));
  ASSERT_TRUE(g.Queue(JogRecord({5, 0, 0, 0, 0, 3}, 80.0, {20, 20, 1, 1})));
  ASSERT_TRUE(g.Queue(JogRecord({5, 5, 0, 0, 0, 3}, 80.0, {20, 20, 1, 1})));
  ASSERT_TRUE(g.Queue(SwitchRecord(QMX_CMD_BLEND_OFF)));
  ASSERT_TRUE(g.Queue(LineRecord({0, 0, 0, 0, 0, 0}, 60.0)));

  bool held = false;
  {
    AllocationCount count;
    Cycles(150);
    g.RaiseHold();
    Cycles(200);
    held = g.kernel().state.Load() == kGroupHeld;
    g.RaiseContinue();
    Cycles(3000);
    EXPECT_EQ(count.Allocations(), 0);
  }

  EXPECT_TRUE(held);
  EXPECT_EQ(g.kernel().state.Load(), kGroupIdle) << "the cycles ran the whole program";
  EXPECT_EQ(g.Position(), Axes{});
}

}  // namespace
}  // namespace qmx::test
