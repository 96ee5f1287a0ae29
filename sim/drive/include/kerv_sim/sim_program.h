#pragma once
// What the simulator programs (drive_sim, dsp_monitor_sim) share: the line
// options, and publishing the device and serving its console.
#include <QCoreApplication>

#include "kerv_sim/line_engine.h"
#include "kerv_sim/pty_transport.h"
#include "kerv_sim/sim_console.h"

namespace kerv_sim {

enum class LineOption {
  kTaken,    // argv[*i] (and its value) was --dir, --port or --pace; *i is past it
  kNotOurs,  // another option: the program looks at it
  kBad,      // ours, but its value is refused; the reason went to standard error
};

// Takes --dir DIR, --port K (a COM number from 1 to 255) and --pace SETTINGS.
LineOption TakeLineOption(const char* program, int argc, char** argv, int* i, PtyOptions* options);

// Publishes `engine` as COMk, says where, and serves the console until quit;
// returns the program's exit code.
int PublishAndServe(QCoreApplication& app, const char* program, const char* device, LineEngine& engine,
                    const PtyOptions& options, const ControlRunner& run_control);

}  // namespace kerv_sim
