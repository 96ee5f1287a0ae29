// drive_sim: a simulated servo drive on a pseudo-terminal, published as COMk
// for the tuning host to open. Control commands on standard input.
#include <QCoreApplication>
#include <iostream>
#include <memory>
#include <string>

#include "kerv_sim/drive_engine.h"
#include "kerv_sim/sim_control.h"
#include "kerv_sim/sim_program.h"

namespace {

// Turns the command line into a drive configuration and line options, builds the engine and serves
// it until PublishAndServe returns the exit code. Wrong arguments end with 2, a failed engine
// construction with 1.
void Usage() {
  std::cerr << "usage: drive_sim [--dir DIR] [--port K] [--params FILE] [--pace SETTINGS] [--monitor]\n"
               "  --dir DIR       directory for the COMk link (default: $MCP_COM_DIR)\n"
               "  --port K        publish as COMK (default: the lowest free number)\n"
               "  --params FILE   parameter file in the host's text format; \"WE\" writes it\n"
               "  --pace SETTINGS pace the line, e.g. 9600,o,8,2 (default: no line delay)\n"
               "  --monitor       start in the boot monitor\n";
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  kerv_sim::DriveConfig config;
  kerv_sim::PtyOptions options;
  // No increment here: TakeLineOption moves i through its pointer, and the options below use
  // argv[i++].
  for (int i = 1; i < argc;) {
    const kerv_sim::LineOption line = kerv_sim::TakeLineOption("drive_sim", argc, argv, &i, &options);
    if (line == kerv_sim::LineOption::kBad) return 2;
    if (line == kerv_sim::LineOption::kTaken) continue;
    const std::string arg = argv[i++];
    // As the last argument, without a file, --params falls through to the usage text and exit code
    // 2.
    if (arg == "--params" && i < argc) {
      config.parameter_file = argv[i++];
    } else if (arg == "--monitor") {
      config.start_in_boot_monitor = true;
    } else {
      Usage();
      return arg == "--help" ? 0 : 2;
    }
  }

  // Declared outside the try block because the call below and its lambda use the engine by
  // reference.
  std::unique_ptr<kerv_sim::DriveEngine> engine;
  try {
    engine = std::make_unique<kerv_sim::DriveEngine>(config);
  } catch (const std::exception& e) {
    std::cerr << "drive_sim: " << e.what() << "\n";
    return 1;
  }
  return kerv_sim::PublishAndServe(app, "drive_sim", "simulated drive", *engine, options,
                                   [&](std::string_view line, bool* quit) {
                                     // Hands each control line to the engine; quit is passed on so
                                     // that a command can set it.
                                     return kerv_sim::RunControlCommand(*engine, line, quit);
                                   });
}
