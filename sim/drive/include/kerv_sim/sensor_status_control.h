#pragma once
// Control commands for what the drive reports about its sensors and faults
// (see sensor_status.h), part of drive_sim's control commands.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kerv_sim/drive_engine.h"

namespace kerv_sim {

// Runs the control line when it is one of these; nothing otherwise.
std::optional<std::string> RunSensorStatusControl(DriveEngine& engine, const std::vector<std::string>& words,
                                                  std::string_view line);
std::string SensorStatusControlHelp();

}  // namespace kerv_sim
