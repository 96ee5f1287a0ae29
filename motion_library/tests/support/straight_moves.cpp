/*
 * Moves a group in a straight line, one step per call, with its progress kept in the group kernel.
 * The call in the planning phase fixes the start and the number of cycles and takes the first step
 * at once; later calls interpolate until the last one lands on the targets and returns the group
 * to planning.
 */
#include "straight_moves.h"

#include <cmath>

#include "kernel.h"
#include "library_state.h"

namespace qmx::test {

int StraightMoves::Move(GroupKernel& k) {
  const IpoCommand& c = k.currentCommand;
  const int axes = k.geometry.naxes;
  if (k.phase == kPhasePlan) {
    k.commandStart = k.nominalPosition;
    double length = 0.0;
    for (int i = 0; i < axes; ++i) {
      const double d = c.target[i] - k.commandStart.machine[i];
      length += d * d;
    }
    const double step = c.speed * State().periodSeconds;
    // Rounded up to whole cycles: a length of 5 at 2 units per cycle takes 3 cycles, a little
    // slower than asked. A zero length gives 0 and finishes on the first call, before anything is
    // divided by it.
    k.plan.constTime = length > 0.0 ? std::ceil(std::sqrt(length) / step) : 0.0;  // cycles
    k.plan.segmentClock = 0.0;
    k.phase = 42;
    SetGroupStatusBits(k, 0, kStatusCommandFinished);
  }
  k.previousOutput = k.outputPosition;
  k.plan.segmentClock += 1.0;
  const double n = k.plan.constTime;
  const bool last = k.plan.segmentClock >= n;
  for (int i = 0; i < axes; ++i) {
    const double start = k.commandStart.machine[i];
    // The last cycle takes the target itself, so rounding in the fraction cannot leave a
    // remainder.
    const double p = last ? c.target[i] : start + (c.target[i] - start) * (k.plan.segmentClock / n);
    k.nominalPosition.program[i] = k.nominalPosition.machine[i] = p;
    k.outputPosition.program[i] = k.outputPosition.machine[i] = p;
  }
  if (!last) return 42;
  k.phase = kPhasePlan;
  k.commandDone = 1;
  SetGroupStatusBits(k, kStatusCommandFinished, 0);
  return 47;
}

void StraightMoves::DecelerateToStop(GroupKernel& k, std::uint16_t) {
  k.previousOutput = k.outputPosition;
  SetGroupState(k, kGroupHeld);
  SetGroupStatusBits(k, kStatusCommandFinished, 0);
}

}  // namespace qmx::test
