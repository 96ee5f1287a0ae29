// Cost of the capture download.
//
// BM_StoreBlockAgainstBareLdexp: converting and sorting one 32000-byte block
//   (8000 words, three channels, value and difference planes and the record)
//   against a bare loop that turns the same 8000 words into floats with
//   ldexp, the two alternately in each iteration; ratio_to_bare is the first
//   over the second.
// BM_DownloadAt115200: "Plot" against the simulated drive over a line paced
//   at 115200,o,8,2, timed from the click to the stored samples; line_s is
//   the line's own time for the echo, the block and its end mark, ratio the
//   measured time over it.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "../../link/tests/answered_code.h"
#include "../../host/tests/host_on_pty.h"
#include "drive_capture/capture_controls.h"
#include "kerv_sim/c32_float.h"

namespace drivara2 {
namespace {

using Clock = std::chrono::steady_clock;

CaptureDownloadState RandomBlock() {
  CaptureDownloadState block;
  std::mt19937 random(7);
  std::uniform_real_distribution<double> value(-1e4, 1e4);
  for (int k = 0; k < 8000; ++k) {
    const std::array<std::uint8_t, 4> b = kerv_sim::EncodeC32Float(value(random));
    for (int i = 0; i < 4; ++i) block.CaptureBytes[static_cast<std::size_t>(4 * k + i + 1)] = b[static_cast<std::size_t>(i)];
  }
  block.ByteCount = 32000;
  return block;
}

// The same 8000 words into floats, with nothing else done.
void BareLdexp(const CaptureDownloadState& block, std::vector<float>& out) {
  for (std::size_t k = 1; k <= 8000; ++k) {
    const std::size_t at = 4 * k - 3;
    const std::uint32_t w = block.CaptureBytes[at] | (block.CaptureBytes[at + 1] << 8) |
                            (block.CaptureBytes[at + 2] << 16) |
                            (static_cast<std::uint32_t>(block.CaptureBytes[at + 3]) << 24);
    const int e = static_cast<std::int8_t>(w >> 24);
    const double f = (w & 0x7FFFFFu) / 8388608.0;
    out[k] = static_cast<float>(std::ldexp((w & 0x800000u) ? f - 2 : f + 1, e));
  }
}

// Both, alternately in every iteration, so that a busy machine slows both alike.
void BM_StoreBlockAgainstBareLdexp(benchmark::State& state) {
  const CaptureDownloadState block = RandomBlock();
  auto capture = std::make_unique<CaptureData>();
  capture->SetStartupValues();
  std::vector<float> out(8001);
  double store_ns = 0, bare_ns = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(StoreCaptureBlock(*capture, block, 32000));
    benchmark::ClobberMemory();
    const auto t1 = Clock::now();
    BareLdexp(block, out);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
    const auto t2 = Clock::now();
    store_ns += std::chrono::duration<double, std::nano>(t1 - t0).count();
    bare_ns += std::chrono::duration<double, std::nano>(t2 - t1).count();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["store_us"] = store_ns / n / 1000;
  state.counters["bare_us"] = bare_ns / n / 1000;
  state.counters["ratio_to_bare"] = store_ns / bare_ns;
}
BENCHMARK(BM_StoreBlockAgainstBareLdexp)->Unit(benchmark::kMicrosecond);

void BM_DownloadAt115200(benchmark::State& state) {
  const std::string settings = "115200,o,8,2";
  std::string error;
  const auto line = platform::ParseSerialSettings(settings, &error);
  // The echo "O", marker, count, 32000 data bytes, CR LF ">".
  const double line_s = (1.0 + 3 + 32000 + 3) * line->BitsPerCharacter() / line->baud;
  double measured_s = 0;
  for (auto _ : state) {
    platform::testing::EnsureQtApplication();
    platform::testing::TempComDir dir;
    kerv_sim::DriveEngine engine;
    kerv_sim::PtyOptions options;
    options.pace = line;
    kerv_sim::PtyDriveTransport transport(engine, options);
    engine.Parameters().Write("NS", {"7", "9", "10", "8004", "1"});
    platform::TermiosSerialPort port;
    port.SetPortNumber(transport.port());
    port.SetSettings(settings);
    if (port.Open().failed()) return state.SkipWithError("no port");
    DriveLink link(port);
    ParameterTable table;
    CaptureData capture;
    platform::ui::ScriptedMessageService messages;
    platform::ui::ScriptedFileDialogService files;
    MemorySettingsStore store;
    Drivara2Host host(link, table, capture, messages, files, store);
    CaptureControls controls(host);
    capture.SetStartupValues();
    capture.channels[1].SignalNumber = 7;
    capture.channels[2].SignalNumber = 9;
    capture.channels[3].SignalNumber = 10;
    if (!DriveAnswered(link.Exchange("CB\r", 5))) return state.SkipWithError("no answer to CB");
    const auto t0 = Clock::now();
    controls.cmdPlot_Click();
    measured_s += std::chrono::duration<double>(Clock::now() - t0).count();
    if (capture.setup.DataCaptured != kTrue || !messages.Shown().empty())
      return state.SkipWithError("download failed");
  }
  state.counters["line_s"] = line_s;
  state.counters["ratio"] = measured_s / static_cast<double>(state.iterations()) / line_s;
}
BENCHMARK(BM_DownloadAt115200)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace
}  // namespace drivara2

BENCHMARK_MAIN();
