#include "position_definition.h"

#include "conversions.h"
#include "lookups.h"
#include "pulse_output.h"

namespace qmx {

void DefineOrigin(int group, int axis) {
  LibraryState& s = State();
  DefineOriginAxis(group, axis);  // nothing to clear on the card while none is open
  GroupKernel& k = s.kernel[group];
  for (PositionSet* set : {&k.previousOutput, &k.nominalPosition, &k.outputPosition}) {
    set->program[axis] = 0.0;
    set->machine[axis] = 0.0;
    set->pulses[axis] = 0.0;
  }
  k.sentPulses[axis] = 0;
  s.groups[group].target[axis] = 0.0;
}

void DefinePositionsFromEncoders(int group, std::uint32_t axisMask) {
  LibraryState& s = State();
  GroupKernel& k = s.kernel[group];
  for (int axis = 0; axis < kAxes; ++axis) {
    if (!(axisMask & (1u << axis)) || !IsAxisMapped(group, axis)) continue;
    std::int32_t encoder = 0;
    if (!DefinePositionFromEncoder(group, axis, &encoder)) continue;
    const int sign = DirectionSign(s.axisRecords[AxisSlot(group, axis)]);
    const double machine = PulsesToUnits(group, axis, encoder, true);
    k.previousOutput.program[axis] = machine;
    k.previousOutput.machine[axis] = machine;
    k.previousOutput.pulses[axis] = static_cast<double>(encoder) * sign;
    k.sentPulses[axis] = WrapSigned(encoder, sign);
    s.groups[group].target[axis] = machine;
  }
  k.nominalPosition = k.previousOutput;
  k.outputPosition = k.previousOutput;
}

}  // namespace qmx
