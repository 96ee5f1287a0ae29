// Cost of the terminal's firmware download, one byte per write with one pass
// of event processing and a progress update after each.
//
// BM_Download16KiBAt38400: a 16 KiB image to the simulated boot monitor over
//   a line paced at 38400,o,8,2. Timed from the first byte of the image to
//   the monitor's final prompt; line_s is the line's own time for the image
//   and the prompt's answer, ratio the measured time over it (1 would be a
//   host that never lets the line idle).
// BM_DownloadPerByteUnpaced: the same image over a pseudo-terminal with no
//   line delay; us_per_byte is the byte loop's cost per byte, host and
//   simulator together.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "../tests/host_on_pty.h"
#include "drivara2_host/clipboard.h"
#include "drivara2_host/terminal.h"

namespace drivara2 {
namespace {

using Clock = std::chrono::steady_clock;
constexpr long kImageBytes = 16 * 1024;

class FixedFileDialog final : public platform::ui::FileDialogService {
 public:
  explicit FixedFileDialog(std::filesystem::path path) : path_(std::move(path)) {}
  std::optional<std::filesystem::path> OpenFile(const platform::ui::FileRequest&) override { return path_; }
  std::optional<std::filesystem::path> SaveFile(const platform::ui::FileRequest&) override { return {}; }

 private:
  std::filesystem::path path_;
};

struct Download {
  double byte_phase_s = 0;  // first image byte to the final prompt
  bool ok = false;
};

// One download of the image on `settings` (empty: unpaced).
Download RunDownload(const std::string& settings) {
  platform::testing::EnsureQtApplication();
  platform::testing::TempComDir dir;
  kerv_sim::DriveConfig config;
  config.start_in_boot_monitor = true;
  config.erase_ms = 10;
  kerv_sim::DriveEngine engine(config);
  kerv_sim::PtyOptions options;
  std::string error;
  if (!settings.empty()) options.pace = platform::ParseSerialSettings(settings, &error);
  kerv_sim::PtyDriveTransport transport(engine, options);

  const std::filesystem::path image = std::filesystem::path(dir.path()) / "bench.cod";
  {
    std::ofstream out(image, std::ios::binary);
    for (long i = 0; i < kImageBytes; ++i) out.put(static_cast<char>(i * 13 % 256));
  }
  platform::TermiosSerialPort port;
  port.SetPortNumber(transport.port());
  port.SetSettings(settings.empty() ? "38400,o,8,2" : settings);
  if (port.Open().failed()) return {};
  DriveLink link(port);
  ParameterTable table;
  CaptureData capture;
  platform::ui::ScriptedMessageService messages;
  FixedFileDialog files(image);
  MemorySettingsStore store;
  Drivara2Host host(link, table, capture, messages, files, store);
  MemoryClipboard clipboard;
  Terminal terminal(host, clipboard, files);

  Clock::time_point first{}, last{};
  host.on_changed = [&] {
    const FormControl& bar = terminal.Form()["prbTerminal"];
    if (bar.value == 1 && first == Clock::time_point{}) first = Clock::now();
  };
  terminal.Form_Load();
  terminal.mnuFirmware_Change_Click();
  last = Clock::now();
  Download d;
  d.ok = messages.Shown().size() == 1 && messages.Shown()[0].text == kFirmwareDone &&
         engine.FlashImage().size() == static_cast<std::size_t>(kImageBytes);
  // The success box comes right after the final prompt.
  d.byte_phase_s = std::chrono::duration<double>(last - first).count();
  return d;
}

void BM_Download16KiBAt38400(benchmark::State& state) {
  const std::string settings = "38400,o,8,2";
  std::string error;
  const auto line = platform::ParseSerialSettings(settings, &error);
  const double line_s = static_cast<double>(kImageBytes + 3) * line->BitsPerCharacter() / line->baud;
  double measured_s = 0;
  for (auto _ : state) {
    const Download d = RunDownload(settings);
    if (!d.ok) return state.SkipWithError("download failed");
    measured_s += d.byte_phase_s;
  }
  state.counters["line_s"] = line_s;
  state.counters["ratio"] = measured_s / static_cast<double>(state.iterations()) / line_s;
}
BENCHMARK(BM_Download16KiBAt38400)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_DownloadPerByteUnpaced(benchmark::State& state) {
  double measured_s = 0;
  for (auto _ : state) {
    const Download d = RunDownload("");
    if (!d.ok) return state.SkipWithError("download failed");
    measured_s += d.byte_phase_s;
  }
  state.counters["us_per_byte"] = measured_s / static_cast<double>(state.iterations()) / kImageBytes * 1e6;
}
BENCHMARK(BM_DownloadPerByteUnpaced)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace drivara2

BENCHMARK_MAIN();
