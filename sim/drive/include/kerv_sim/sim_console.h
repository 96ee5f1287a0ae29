#pragma once
// The console of a simulator program: control commands typed on standard
// input, one a line, until "quit", end of input (the line is then served
// until interrupted), Ctrl-C or a kill; the event loop then ends, so the
// program removes its COM link on the way out.
#include <functional>
#include <string>
#include <string_view>

class QCoreApplication;

namespace kerv_sim {

// Runs one control line; returns what to show and sets *quit on "quit".
using ControlRunner = std::function<std::string(std::string_view line, bool* quit)>;

// Runs the application's event loop with the console attached; returns its
// exit code.
int RunWithConsole(QCoreApplication& app, const ControlRunner& run_control);

}  // namespace kerv_sim
