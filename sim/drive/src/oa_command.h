#pragma once
#include "kerv_sim/drive_engine.h"

namespace kerv_sim {

// "OA a b" stores two numbers (answered with the prompt); "OA" alone answers
// them (power-on: 0 0). Any other form is refused with "?".
void AddOaCommand(DriveEngine& engine);

}  // namespace kerv_sim
