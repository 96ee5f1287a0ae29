#pragma once
// Pulse output: the per-service-step dispatch of pulse records to the card
// FIFOs, paced by the FIFO stock, and the library's position bookkeeping.
#include <cstdint>

namespace qmx {

void DispatchPulses();
// At a switch poll: stops each group that still has pulses on the card toward
// a pressed switch of one of its axes.
void StopPulsesIntoPressedSwitches();
bool EraseFifo(int group, int axisMask);
bool ReadPulsePosition(int channel, std::int32_t* out, int card);
bool ReferencePosition(int group, int axis, std::int32_t* out, bool signedByDirection);
std::int32_t GetMaxPulseSpeed(int card, int channel);
std::int32_t GetMaxPulseAcc(int card, int channel);
std::int32_t SetStockThreshold(std::int32_t value);
std::uint16_t GetStockThreshold();
bool DefineOriginAxis(int group, int axis);
bool DefinePositionFromEncoder(int group, int axis, std::int32_t* out);
bool ResyncAxisPosition(int group, int axis, std::int32_t* out, bool raw);
void DryRunStep();

}  // namespace qmx
