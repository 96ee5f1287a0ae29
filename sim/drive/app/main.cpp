// drive_sim: a simulated servo drive on a pseudo-terminal, published as COMk
// for the tuning host to open. Control commands on standard input.
#include <charconv>

#include <QCoreApplication>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "kerv_sim/drive_engine.h"
#include "kerv_sim/pty_transport.h"
#include "kerv_sim/sim_console.h"
#include "kerv_sim/sim_control.h"

namespace {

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
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--dir" && has_value) {
      options.link_dir = argv[++i];
    } else if (arg == "--port" && has_value) {
      const std::string text = argv[++i];
      int port = 0;
      const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
      if (ec != std::errc{} || end != text.data() + text.size() || port < 1 || port > 255) {
        std::cerr << "drive_sim: --port takes a COM number from 1 to 255, not \"" << text << "\"\n";
        return 2;
      }
      options.port = port;
    } else if (arg == "--params" && has_value) {
      config.parameter_file = argv[++i];
    } else if (arg == "--pace" && has_value) {
      std::string error;
      options.pace = platform::ParseSerialSettings(argv[++i], &error);
      if (!options.pace) {
        std::cerr << error << "\n";
        return 2;
      }
    } else if (arg == "--monitor") {
      config.start_in_boot_monitor = true;
    } else {
      Usage();
      return arg == "--help" ? 0 : 2;
    }
  }

  std::unique_ptr<kerv_sim::DriveEngine> engine;
  try {
    engine = std::make_unique<kerv_sim::DriveEngine>(config);
  } catch (const std::exception& e) {
    std::cerr << "drive_sim: " << e.what() << "\n";
    return 1;
  }
  kerv_sim::PtyDriveTransport transport(*engine, options);
  if (!transport.ok()) {
    std::cerr << "drive_sim: " << transport.error() << "\n";
    return 1;
  }
  std::cout << "simulated drive on COM" << transport.port() << " (" << transport.link_path() << " -> "
            << transport.slave_path() << ")\n"
            << "type 'help' for the control commands\n"
            << std::flush;

  return kerv_sim::RunWithConsole(app, [&](std::string_view line, bool* quit) {
    return kerv_sim::RunControlCommand(*engine, line, quit);
  });
}
