/*
 * Keeps every group busy with alternating out and back moves and times the cycle interrupt under
 * that load. TimeMotionCycles() builds the rig, swaps in the baseline handler if asked, warms up
 * and hands the rig to TimeCycles(). Feed() tops up the queues, and back_ remembers each group's
 * next direction between calls.
 */
#include "motion_rig.h"

#include <algorithm>

#include "QMXLPCI_50.h"
#include "baseline_cycle.h"
#include "library_state.h"
#include "queues.h"

namespace qmx::bench {

IpoCommand Move(Motion motion, int axes, bool back) {
  IpoCommand c{};
  const double reach = back ? 0.0 : 40.0;
  // Axes get unequal distances: going out, axis 0 ends at 6.67 and axis 5 at 40.
  for (int axis = 0; axis < axes; ++axis) c.target[axis] = reach * (axis + 1) / 6.0;
  switch (motion) {
    case Motion::kLine:
      c.code = QMX_CMD_LINE;
      c.speed = 10.0;
      break;
    case Motion::kArc:
      c.code = QMX_CMD_ARC;
      c.speed = 10.0;
      // The end equals the start in XYZ, which makes the arc a full circle about (50, 0).
      c.target[0] = c.target[1] = c.target[2] = 0.0;
      c.centre[0] = 50.0;
      c.direction = 1;
      c.plane = QMX_PLANE_XY;
      break;
    case Motion::kPointToPoint:
      c.code = QMX_CMD_PTP;
      c.speed = 50.0;  // percent of each axis's top speed
      break;
    case Motion::kJog:
      c.code = QMX_CMD_JOG;
      c.speed = 50.0;
      break;
  }
  return c;
}

MotionRig::MotionRig(int axes, Motion motion, bool simulatedCard)
    : axes_(axes), motion_(motion), system_(axes, simulatedCard) {
  // Sized before Feed(), which indexes it by group.
  back_.assign(static_cast<std::size_t>(system_.groups()), false);
  Feed();
}

void MotionRig::Feed() {
  for (int g = 0; g < system_.groups(); ++g) {
    // With 1 axis, group 0 maps 1; with 24, each of four groups maps 6.
    const int mapped = std::min(6, axes_ - g * 6);
    while (CommandCount(g) < 2) {
      EnqueueMotionCommand(Move(motion_, mapped, back_[g]), g);
      back_[g] = !back_[g];
    }
  }
}

void TimeMotionCycles(benchmark::State& state, Motion motion, bool simulatedCard, bool baseline) {
  const int axes = static_cast<int>(state.range(0));
  MotionRig rig(axes, motion, simulatedCard);
  if (!rig.ok()) {
    state.SkipWithError("the system did not open");
    return;
  }
  if (baseline) {
    if (!rig.system().fake()) {
      state.SkipWithError("the old bookkeeping runs on the fake card only");
      return;
    }
    // Swapped before the warm-up, so no cycle of the old bookkeeping is timed cold.
    rig.system().fake()->ReplaceCycleHandler(0, BaselineCycleIsrEntry);
  }
  for (int n = 0; n < 200; ++n) rig.Tick();  // FIFOs fill, the motion settles into its pattern
  if (State().kernel[0].state.Load() != kGroupRunning) state.SkipWithError("the moves do not run");
  TimeCycles(state, rig, axes, 100);
  if (State().kernel[0].interpolationError.Load() != 0 || QMX_GetErrorCode(0) != 0)
    state.SkipWithError("the motion was refused");
}

}  // namespace qmx::bench
