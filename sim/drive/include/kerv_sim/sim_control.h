#pragma once
// The simulator's control commands, typed by a person at the drive_sim
// program (one per line) or given by tests: firmware mode, fault injection,
// procedure settings, the command log.
#include <string>
#include <string_view>

#include "kerv_sim/drive_engine.h"

namespace kerv_sim {

// Runs one control line and returns what to show. `quit` is set by "quit".
std::string RunControlCommand(DriveEngine& engine, std::string_view line, bool* quit = nullptr);

// The list of control commands.
std::string ControlHelp();

}  // namespace kerv_sim
