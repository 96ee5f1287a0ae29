#pragma once
// The simulator's control commands, typed by a person at the drive_sim
// program (one per line) or given by tests: firmware mode, fault injection,
// procedure settings, the command log.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kerv_sim/drive_engine.h"

namespace kerv_sim {

// Runs one control line and returns what to show. `quit` is set by "quit".
std::string RunControlCommand(DriveEngine& engine, std::string_view line, bool* quit = nullptr);

// The list of control commands.
std::string ControlHelp();

// The controls of the position sensors and the alignment ("sensors",
// "ff-offset"): the answer when `words` is one of them, nothing otherwise.
std::optional<std::string> RunSensorControl(DriveEngine& engine, const std::vector<std::string>& words);

}  // namespace kerv_sim
