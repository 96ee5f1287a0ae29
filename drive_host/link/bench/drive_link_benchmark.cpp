// Cost of the host's exchanges with the drive.
//
// BM_HostExchange: one group query against an in-memory peer that answers at
//   once: the host's own cost (write, notifications, receive handler, wait).
// BM_SimulatorExchangeOverPty: the same query to the simulated drive over a
//   pseudo-terminal with no line delay: host, kernel and simulator together.
// BM_Load51GroupsAt9600: the 51-group bulk read over a line paced at
//   9600,o,8,2; counter line_s is the line's own time for the bytes that
//   must pass one after the other (the queries, then each answer after its
//   echo), ratio the measured time over it, averaged over ten loads so that
//   one late wake-up of a loaded machine does not decide it. (It reads with
//   the test helper until the parameter load of the main window lands.)
#include <benchmark/benchmark.h>

#include <chrono>

#include "../tests/answered_code.h"
#include "../tests/drive_on_pty.h"
#include "drive_link/drive_link.h"
#include "platform/fake_serial_port.h"
#include "platform/testing/qt_app.h"

namespace drivara2 {
namespace {

constexpr const char* kQuery = "KX\r";
constexpr const char* kReply = "KX 10 2 0 0 0 0\r\n>";

void BM_HostExchange(benchmark::State& state) {
  platform::testing::EnsureQtApplication();
  platform::FakeSerialPort port;
  port.Open();
  port.on_output = [&](std::string_view) { port.InjectInput(kReply); };
  DriveLink link(port);
  for (auto _ : state) {
    if (!DriveAnswered(link.Exchange(kQuery, 10))) state.SkipWithError("exchange failed");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HostExchange);

void BM_SimulatorExchangeOverPty(benchmark::State& state) {
  testing::DriveOnPty drive({}, 1000);
  if (drive.open_error.failed()) return state.SkipWithError(drive.open_error.description.c_str());
  for (auto _ : state) {
    if (!DriveAnswered(drive.link->Exchange(kQuery, 10))) state.SkipWithError("exchange failed");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SimulatorExchangeOverPty)->UseRealTime();

void BM_Load51GroupsAt9600(benchmark::State& state) {
  platform::testing::EnsureQtApplication();
  platform::testing::TempComDir dir;
  kerv_sim::DriveEngine engine;
  std::string error;
  kerv_sim::PtyOptions options;
  options.pace = platform::ParseSerialSettings("9600,o,8,2", &error);
  kerv_sim::PtyDriveTransport transport(engine, options);
  platform::TermiosSerialPort port;
  port.SetPortNumber(transport.port());
  port.SetSettings("9600,o,8,2");
  if (port.Open().failed()) return state.SkipWithError("cannot open the simulated drive");
  DriveLink link(port);
  const std::vector<std::string> keywords =
      SplitAtBlanks(std::string(StandardGroupList) + " " + std::string(StandAloneGroupList));

  double line_s = 0, measured_s = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const auto from_host = transport.bytes_from_host();
    const auto to_host = transport.bytes_to_host();
    if (testing::BulkRead(link, keywords) != 0) return state.SkipWithError("bulk read failed");
    measured_s += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double host_bytes = static_cast<double>(transport.bytes_from_host() - from_host);
    const double drive_bytes = static_cast<double>(transport.bytes_to_host() - to_host);
    // The echo (all but each query's CR) travels while the query is still sent.
    const double echo_bytes = host_bytes - static_cast<double>(keywords.size());
    line_s = (host_bytes + drive_bytes - echo_bytes) * options.pace->BitsPerCharacter() /
             options.pace->baud;
  }
  state.counters["line_s"] = line_s;
  state.counters["ratio"] = measured_s / static_cast<double>(state.iterations()) / line_s;
}
BENCHMARK(BM_Load51GroupsAt9600)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace
}  // namespace drivara2

BENCHMARK_MAIN();
