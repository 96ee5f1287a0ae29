#pragma once
// The real-time cycle: one card interrupt, the service step with the system
// state machine and the posted hardware request, and the simulated cycle.
#include <cstdint>

namespace qmx {

// One cycle interrupt (the pulse generator's cycle callback of list position 0).
void CycleIsr();
void CycleIsrEntry(char* flags);
// Per-interrupt work installed once the first cycle came: the user's cycle
// routine, position resyncs and the completion of aborts with deceleration.
void CycleCallback();
// One service step: dispatch clears, staged settings, state machine, posted
// request, dry run, and the work of the present system state.
void ServiceStep();
// The service step with the given pulse dispatch in place of DispatchPulses.
void ServiceStepUsing(void (*dispatch)());
void SystemStateStep();
// In simulation mode: one cycle against the ideal card, on the caller's thread.
void SimulationStep();
// Full reset of the cycle's bookkeeping (each open, and a reset while idle).
void ResetAll();

}  // namespace qmx
