#pragma once
// The simulated monitor's control commands, typed at the dsp_monitor_sim
// program (one per line) or given by tests.
#include <string>
#include <string_view>
#include <vector>

#include "dsp_monitor_sim/monitor_engine.h"

namespace dsp_monitor_sim {

// Runs one control line and returns what to show. `quit` is set by "quit".
std::string RunControlCommand(DspMonitorEngine& engine, std::string_view line, bool* quit = nullptr);

std::string ControlHelp();

// The data bytes of a capture block the "block" command sends: 0, 1, 2, ...
std::vector<std::uint8_t> BlockPattern(std::size_t count);

}  // namespace dsp_monitor_sim
