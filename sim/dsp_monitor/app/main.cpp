// dsp_monitor_sim: a simulated DSP board's monitor on a pseudo-terminal,
// published as COMk (COM2 unless told otherwise) for the terminal program to
// open. Control commands on standard input.
#include <QCoreApplication>
#include <iostream>
#include <string>

#include "dsp_monitor_sim/monitor_control.h"
#include "dsp_monitor_sim/monitor_engine.h"
#include "kerv_sim/sim_program.h"

namespace {

void Usage() {
  std::cerr << "usage: dsp_monitor_sim [--dir DIR] [--port K] [--pace SETTINGS] [--prompt C]\n"
               "  --dir DIR        directory for the COMk link (default: $MCP_COM_DIR)\n"
               "  --port K         publish as COMK (default: 2)\n"
               "  --pace SETTINGS  pace the line, e.g. 115200,n,8,1 (default: no line delay)\n"
               "  --prompt C       the monitor's prompt character (default: >)\n";
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  dsp_monitor_sim::DspMonitorEngine engine;
  kerv_sim::PtyOptions options;
  // Set before the options are read, so that --port can replace it.
  options.port = 2;
  // The loop has no step of its own: i moves on either inside TakeLineOption, which gets its
  // address, or where an argument is read below.
  for (int i = 1; i < argc;) {
    const kerv_sim::LineOption line = kerv_sim::TakeLineOption("dsp_monitor_sim", argc, argv, &i, &options);
    if (line == kerv_sim::LineOption::kBad) return 2;
    if (line == kerv_sim::LineOption::kTaken) continue;
    const std::string arg = argv[i++];
    // The value must be there and be exactly one character. A missing, empty or longer one falls
    // through to the usage text and status 2.
    if (arg == "--prompt" && i < argc && std::string(argv[i]).size() == 1) {
      engine.SetPrompt(argv[i++][0]);
    } else {
      Usage();
      // Asking for help counts as success, any other argument that gets here as a usage error.
      return arg == "--help" ? 0 : 2;
    }
  }
  // The control lines act on the same engine that serves the line. The lambda holds it by
  // reference, which works because engine lives in main until this call returns.
  return kerv_sim::PublishAndServe(app, "dsp_monitor_sim", "simulated DSP monitor", engine, options,
                                   [&](std::string_view line, bool* quit) {
                                     return dsp_monitor_sim::RunControlCommand(engine, line, quit);
                                   });
}
