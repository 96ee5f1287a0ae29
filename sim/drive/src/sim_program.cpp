/*
 * Provides the start-up steps of a simulator program: taking the link directory, COM number and
 * pacing from the command line, then publishing the engine on a pseudo-terminal and serving it
 * until the console loop ends.
 */
#include "kerv_sim/sim_program.h"

#include <charconv>
#include <iostream>
#include <string>

namespace kerv_sim {

// On kTaken, *i has moved past option and value, from 1 to 3 for "--port 7", so the caller must
// not advance it again. On kNotOurs it is unchanged.
LineOption TakeLineOption(const char* program, int argc, char** argv, int* i, PtyOptions* options) {
  const std::string arg = argv[*i];
  if (arg != "--dir" && arg != "--port" && arg != "--pace") return LineOption::kNotOurs;
  if (*i + 1 >= argc) return LineOption::kNotOurs;  // no value: the program shows its usage
  const std::string value = argv[++*i];
  if (arg == "--dir") {
    options->link_dir = value;
  } else if (arg == "--port") {
    int port = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), port);
    // from_chars stops at the first character that does not fit, so comparing `end` with the end
    // of the text refuses "7x".
    if (ec != std::errc{} || end != value.data() + value.size() || port < 1 || port > 255) {
      std::cerr << program << ": --port takes a COM number from 1 to 255, not \"" << value << "\"\n";
      return LineOption::kBad;
    }
    options->port = port;
  } else {
    std::string error;
    options->pace = platform::ParseSerialSettings(value, &error);
    if (!options->pace) {
      std::cerr << error << "\n";
      return LineOption::kBad;
    }
  }
  ++*i;
  return LineOption::kTaken;
}

int PublishAndServe(QCoreApplication& app, const char* program, const char* device, LineEngine& engine,
                    const PtyOptions& options, const ControlRunner& run_control) {
  // The constructor publishes the link and reports failure through ok(). The object must outlive
  // RunWithConsole, because its destructor removes the link.
  PtyDriveTransport transport(engine, options);
  if (!transport.ok()) {
    std::cerr << program << ": " << transport.error() << "\n";
    return 1;
  }
  std::cout << device << " on COM" << transport.port() << " (" << transport.link_path() << " -> "
            << transport.slave_path() << ")\n"
            << "type 'help' for the control commands\n"
            << std::flush;
  return RunWithConsole(app, run_control);
}

}  // namespace kerv_sim
