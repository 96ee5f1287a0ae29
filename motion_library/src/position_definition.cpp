#include "position_definition.h"

#include "conversions.h"
#include "position_checks.h"
#include "queues.h"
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
  s.groups[group].target[axis].Store(0.0);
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
    s.groups[group].target[axis].Store(machine);
  }
  k.nominalPosition = k.previousOutput;
  k.outputPosition = k.previousOutput;
}

std::int32_t ApplyPulseJog(int group, int axis, std::int32_t pulses) {
  LibraryState& s = State();
  PulseRecord step{};
  step.pulses[axis] = pulses;
  step.exact[axis] = pulses;
  if (!PushPulseRecord(group, step)) return QMX_QUEUE_FULL;
  PushPulseRecord(group, PulseRecord{});  // the jog ends at standstill
  const double travel = pulses / s.copies[AxisSlot(group, axis)].pulsesPerUnit.Load();
  Shared<double>& target = s.groups[group].target[axis];
  target.Store(target.Load() + travel);
  SetInPositionTarget(target.Load(), axis, group);
  // The pulses bypass the kernel; its positions follow them, so that the next
  // command starts where the axis stands. The kernel leaves them alone while
  // the group stands.
  GroupKernel& k = s.kernel[group];
  for (PositionSet* set : {&k.previousOutput, &k.nominalPosition, &k.outputPosition}) {
    set->program[axis] += travel;
    set->machine[axis] += travel;
    set->pulses[axis] += pulses;
  }
  k.sentPulses[axis] = WrapAdd(k.sentPulses[axis], pulses);
  return QMX_OK;
}

}  // namespace qmx
