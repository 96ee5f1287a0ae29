// dsp_monitor_sim: a simulated DSP board's monitor on a pseudo-terminal,
// published as COMk (COM2 unless told otherwise) for the terminal program to
// open. Control commands on standard input.
#include <QCoreApplication>
#include <cstdlib>
#include <iostream>
#include <string>

#include "dsp_monitor_sim/monitor_control.h"
#include "dsp_monitor_sim/monitor_engine.h"
#include "kerv_sim/pty_transport.h"
#include "kerv_sim/sim_console.h"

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
  options.port = 2;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--dir" && has_value) {
      options.link_dir = argv[++i];
    } else if (arg == "--port" && has_value) {
      options.port = std::atoi(argv[++i]);
    } else if (arg == "--pace" && has_value) {
      std::string error;
      options.pace = platform::ParseSerialSettings(argv[++i], &error);
      if (!options.pace) {
        std::cerr << error << "\n";
        return 2;
      }
    } else if (arg == "--prompt" && has_value && std::string(argv[i + 1]).size() == 1) {
      engine.SetPrompt(argv[++i][0]);
    } else {
      Usage();
      return arg == "--help" ? 0 : 2;
    }
  }

  kerv_sim::PtyDriveTransport transport(engine, options);
  if (!transport.ok()) {
    std::cerr << "dsp_monitor_sim: " << transport.error() << "\n";
    return 1;
  }
  std::cout << "simulated DSP monitor on COM" << transport.port() << " (" << transport.link_path()
            << " -> " << transport.slave_path() << ")\n"
            << "type 'help' for the control commands\n"
            << std::flush;

  return kerv_sim::RunWithConsole(app, [&](std::string_view line, bool* quit) {
    return dsp_monitor_sim::RunControlCommand(engine, line, quit);
  });
}
