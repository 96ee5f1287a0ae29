#pragma once
// The command interpolators behind the dispatcher.
//
// The dispatcher (InterpolateGroupCycle) calls one of these once per pass for
// the code the fetch returned. Each works on the group's kernel record: it
// reads k.currentCommand (and k.savedCommand), plans on its first call with
// k.phase (or k.axisPhase) at kPhasePlan, writes the new position into
// k.nominalPosition / k.outputPosition (helpers in interpolation_helpers.h),
// sets k.commandDone and status bit 0 at the command's end, and returns its
// result code:
//   Jog           -1 when nothing is to be output, else the segment result
//   PointToPoint  axis 0's entry of k.axisResults, -1 when not planned
//   Line          the segment result (41, 42, 43, 45, 46, 47) or -1
//   Arc           1 feed speed 0 (no output), 144 geometry error, else output
//   Helix         255 cannot be planned (geometry error), else output
// DecelerateToStop replaces the rest of the running command by a stop and
// makes the group held at standstill. ReplanPath and ReplanPointToPoint
// replan a running command after an applied speed override.
#include <cstdint>

#include "group_kernel.h"

namespace qmx {

class Interpolators {
 public:
  virtual ~Interpolators() = default;
  virtual int Jog(GroupKernel& k) = 0;
  virtual int PointToPoint(GroupKernel& k) = 0;
  virtual int Line(GroupKernel& k) = 0;
  virtual int Arc(GroupKernel& k) = 0;
  virtual int Helix(GroupKernel& k) = 0;
  virtual void DecelerateToStop(GroupKernel& k, std::uint16_t runningCode) = 0;
  virtual void ReplanPath(GroupKernel& k) = 0;
  virtual void ReplanPointToPoint(GroupKernel& k) = 0;
};

// The library's own interpolators.
Interpolators& DefaultInterpolators();
// The interpolators in force; tests install their own (nullptr restores the default).
Interpolators& ActiveInterpolators();
void InstallInterpolators(Interpolators* interpolators);

}  // namespace qmx
