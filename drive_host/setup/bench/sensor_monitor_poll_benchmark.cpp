// Cost of the sensor-signal monitor's polls.
//
// BM_SensorMonitorPoll: the monitor polls "G" back to back against the
//   simulated drive on a pseudo-terminal with no line delay, alternating in
//   the same run with blocks of bare Exchange calls of "G" on the same
//   link; counter ratio is the time per poll over the time per bare exchange
//   (what the loop's own pass, the token cut and the label updates add).
#include <benchmark/benchmark.h>

#include <chrono>

#include "../../link/tests/answered_code.h"
#include "../../link/tests/drive_on_pty.h"
#include "drivara2_host/capture_data.h"
#include "drivara2_host/drivara2_host.h"
#include "drive_setup/sensor_signal_monitor.h"
#include "platform/ui/file_dialog_service.h"
#include "platform/ui/message_service.h"

namespace drivara2::setup {
namespace {

constexpr int kBlock = 200;  // exchanges per block, polls per block

void BM_SensorMonitorPoll(benchmark::State& state) {
  testing::DriveOnPty drive({}, 1000);
  if (drive.open_error.failed()) return state.SkipWithError(drive.open_error.description.c_str());
  ParameterTable table;
  CaptureData capture;
  platform::ui::ScriptedMessageService messages;
  platform::ui::ScriptedFileDialogService files;
  MemorySettingsStore store;
  Drivara2Host host(*drive.link, table, capture, messages, files, store);
  host.ParametersLoaded = kTrue;
  SensorSignalMonitor monitor(host);
  monitor.Form_Load();

  using Clock = std::chrono::steady_clock;
  double bare_s = 0, poll_s = 0;
  std::uint64_t bare_count = 0, poll_count = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    for (int i = 0; i < kBlock; ++i)
      if (!DriveAnswered(drive.link->Exchange("G\r", 5))) return state.SkipWithError("exchange failed");
    bare_s += std::chrono::duration<double>(Clock::now() - start).count();
    bare_count += kBlock;

    // Stop once the block's values have been shown.
    int shown = 0;
    monitor.on_changed = [&] {
      if (monitor.Polling() && ++shown > kBlock) monitor.cmdSTOP_Click();
    };
    const std::uint64_t sent_before = drive.transport.bytes_from_host();
    start = Clock::now();
    monitor.cmdG_Click();
    poll_s += std::chrono::duration<double>(Clock::now() - start).count();
    poll_count += (drive.transport.bytes_from_host() - sent_before) / 2;  // "G" CR each
    if (!messages.Shown().empty()) return state.SkipWithError("a poll timed out");
  }
  state.counters["poll_us"] = poll_s / static_cast<double>(poll_count) * 1e6;
  state.counters["bare_us"] = bare_s / static_cast<double>(bare_count) * 1e6;
  state.counters["ratio"] = (poll_s / static_cast<double>(poll_count)) / (bare_s / static_cast<double>(bare_count));
}
BENCHMARK(BM_SensorMonitorPoll)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace
}  // namespace drivara2::setup

BENCHMARK_MAIN();
