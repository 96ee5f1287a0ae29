#pragma once
// What the parts of the homing engine share. Everything here runs inside the
// service step on the cycle's thread, except where a comment says otherwise.
#include <cstdint>

#include "homing/homing_state.h"

namespace qmx::homing {

HomingState& Homing();

// The live home configuration of a channel of a card.
const HomeConfigCopy& ConfigOf(int card, int channel);
int ModeOf(int card, int channel);
// +1 or -1 for a direction field of HOME_CONFIG (1 is the negative direction).
inline int SignOfDirection(std::uint16_t direction) { return direction == 1 ? -1 : 1; }
// The raw home input against the sensor logic.
bool SensorActive(short raw, std::uint16_t logic);

// Reads the six home sensors into the job; the first read after a start puts
// a mode 3-16 channel that stands on its sensor into phase 0.
void ReadHomeSensors(std::uint16_t card);
// True when the channel's FIFO holds T entries or more: nothing for it now.
bool ChannelBlocked(int channel);
// Drops what the card FIFO of the channel still holds (mapped channels only).
void EraseChannelFifo(int channel, std::uint16_t card);
void StopHomeAxis(int channel, std::uint16_t card);
void BeginHomeDecel(int channel);
void ArmIndexLatch(int channel, std::uint16_t card);
void SetIndexInterrupt(int channel, bool on, std::uint16_t card);
std::int32_t ReadEncoder(int channel, std::uint16_t card);
// Homing pulses as the output step sends them: direction sign, FIFO, bookkeeping.
void SendHomingPulses(std::uint16_t card);

// The finishing stage, once all levels have searched; false ends the step
// without the output step.
bool HomingFinishStep(std::uint16_t card);
// Gives the run up: stops the homed channels, has their groups take their
// positions back from the card and ends homing with the failure status.
void FailHoming(std::uint16_t card);

}  // namespace qmx::homing
