#pragma once
// Control commands for the drive's capture (see capture_model.h), part of
// drive_sim's control commands: faults of the "O" block and the axes' loads.
#include <optional>
#include <string>
#include <vector>

#include "kerv_sim/drive_engine.h"

namespace kerv_sim {

// Runs the control line when it is one of these; nothing otherwise.
std::optional<std::string> RunCaptureControl(DriveEngine& engine, const std::vector<std::string>& words);
std::string CaptureControlHelp();

}  // namespace kerv_sim
