/*
 * Runs the Qt event loop while reading control commands from standard input and turning SIGINT and
 * SIGTERM into a normal quit. The signal handler only writes a byte to a socket pair; a notifier
 * on the other end calls quit from the event loop, because Qt functions must not run inside a
 * signal handler.
 */
#include "kerv_sim/sim_console.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <iostream>

namespace kerv_sim {
namespace {

// Global because a signal handler receives no context. The handler writes to end 1 and the
// notifier watches end 0.
int g_signal_pipe[2] = {-1, -1};

void OnSignal(int) {
  const char c = 1;
  [[maybe_unused]] const ssize_t n = ::write(g_signal_pipe[1], &c, 1);
}

}  // namespace

int RunWithConsole(QCoreApplication& app, const ControlRunner& run_control) {
  ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signal_pipe);
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  QSocketNotifier stop_request(g_signal_pipe[0], QSocketNotifier::Read);
  QObject::connect(&stop_request, &QSocketNotifier::activated, [&] { app.quit(); });

  // Keeps an unfinished line between reads: "mu" followed by "te on\n" runs as one command.
  std::string pending;
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char buf[512];
    const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n <= 0) {  // end of input: keep serving the line until interrupted
      // A descriptor at its end stays readable, so the notifier would otherwise fire without
      // pause.
      input.setEnabled(false);
      return;
    }
    pending.append(buf, static_cast<std::size_t>(n));
    for (std::size_t nl = pending.find('\n'); nl != std::string::npos; nl = pending.find('\n')) {
      const std::string line = pending.substr(0, nl);
      pending.erase(0, nl + 1);
      bool quit = false;
      std::cout << run_control(line, &quit) << std::flush;
      if (quit) app.quit();
    }
  });
  return app.exec();
}

}  // namespace kerv_sim
