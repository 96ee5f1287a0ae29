#pragma once
// What the cycle asks of homing. Homing drives the homed channels of one card
// straight into the card FIFOs while the system state is Homing.
#include <cstdint>

namespace qmx {

// The Home request was taken in the idle state: set the homing job up.
void HomingStart(std::uint16_t card);
// One service step of homing; raises the HomeDone request when all are homed.
void HomingStep(std::uint16_t card);
// The Reset request was taken while homing: mark homing aborted, stop its axes.
void HomingAbort(std::uint16_t card);
// Taken and cleared by the abort step.
bool TakeHomingAborted();
// Homing order of a channel of the homing card, 255 = not homed.
std::uint8_t HomingOrder(int channel);
// The staged homing set-up becomes live (every service step).
void LatchStagedHoming();
// The live homing configuration of an axis record is refreshed from its copies.
void RefreshHomingConfig(int slot);
// Open: nothing staged to home.
void ResetHomingOrders();
// The index latch of homing, from an encoder callback: channels 0-2 (block 0)
// or 3-5 (block 1) of the card at a card-list position.
void IndexLatchStep(const char* flags, int block, int listPosition);

}  // namespace qmx
