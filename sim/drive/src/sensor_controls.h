#pragma once
// Control commands for the sensors as mounted and the alignment's
// sub-period offsets (see sim_control.h).
#include <optional>
#include <string>
#include <vector>

#include "kerv_sim/drive_engine.h"

namespace kerv_sim {

// The answer when `words` is one of these commands, nothing otherwise.
std::optional<std::string> RunSensorControl(DriveEngine& engine, const std::vector<std::string>& words);
std::string SensorControlHelp();

}  // namespace kerv_sim
