// Start-up of the tuning host through its own path: the probe (CR, "ID",
// "VER", "VER2"), the load question answered Yes, "SD" and the 51-group
// bulk read, over a line paced at 9600,o,8,2. Counter line_s is the line's
// own time for the bytes that must pass one after the other (each query, then
// its answer after the echo), ratio the measured time over it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "drivara2_host/capture_data.h"
#include "drivara2_host/drivara2_host.h"
#include "kerv_sim/drive_engine.h"
#include "kerv_sim/pty_transport.h"
#include "platform/termios_serial_port.h"
#include "platform/testing/com_dir.h"
#include "platform/testing/qt_app.h"

namespace drivara2 {
namespace {

void BM_ProbeAndLoad51GroupsAt9600(benchmark::State& state) {
  platform::testing::EnsureQtApplication();
  kerv_sim::PtyOptions options;
  options.pace = platform::ParseSerialSettings("9600,o,8,2", nullptr);
  double line_s = 0, measured_s = 0;
  for (auto _ : state) {
    // A fresh drive and program each time (set up outside the measured part).
    platform::testing::TempComDir dir;
    kerv_sim::DriveEngine engine;
    kerv_sim::PtyDriveTransport transport(engine, options);
    platform::TermiosSerialPort port;
    DriveLink link(port);
    ParameterTable table;
    CaptureData capture;
    platform::ui::ScriptedMessageService messages;  // Yes to the load question
    platform::ui::ScriptedFileDialogService files;
    MemorySettingsStore store;
    Drivara2Host host(link, table, capture, messages, files, store);

    const auto start = std::chrono::steady_clock::now();
    host.Form_Load();
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(elapsed);
    if (host.ParametersLoaded != kTrue) return state.SkipWithError("the load failed");
    measured_s += elapsed;
    const double host_bytes = static_cast<double>(transport.bytes_from_host());
    const double drive_bytes = static_cast<double>(transport.bytes_to_host());
    const double lines = static_cast<double>(engine.CommandLog().size());
    // The echo (all but each line's CR) travels while the line is still sent.
    const double echo_bytes = host_bytes - lines;
    line_s = (host_bytes + drive_bytes - echo_bytes) * options.pace->BitsPerCharacter() / options.pace->baud;
  }
  state.counters["line_s"] = line_s;
  state.counters["ratio"] = measured_s / static_cast<double>(state.iterations()) / line_s;
}
BENCHMARK(BM_ProbeAndLoad51GroupsAt9600)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
}  // namespace drivara2

BENCHMARK_MAIN();
