// How fast the terminal's serial paths run against their line.
//
// BM_SymbolFile64kAt115200: a 64 KB user program sent in line mode to the
//   simulated monitor over a line paced at 115200,n,8,1, with the real
//   pauses and time-outs. line_s is the line's own time: every byte of the
//   file, the CR that opens the exchange and each answer's CR LF and prompt,
//   one after the other (the echo travels while the line is still sent);
//   fixed_s the pause before a transfer and the empty read that ends the
//   drain. ratio = measured / (line_s + fixed_s).
// BM_SymbolFile64kUnpaced: the same over a line without delay: the host's
//   and the simulator's own time; host_s = measured - fixed_s.
// BM_ReaderAndTerminalCpu: a continuous stream of text lines with a capture
//   block now and then, read in 64-byte chunks through the reader's state
//   machine into the frame's terminal. cpu_share is the processor time per
//   byte over the time one byte takes on a 115200-baud line.
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>

#include "comtera/frame_model.h"
#include "comtera/serial_reader.h"
#include "support/core_rig.h"
#include "support/null_view.h"

namespace comtera {
namespace {

using Clock = std::chrono::steady_clock;
constexpr double kBitsPerByte = 10;  // 115200,n,8,1
constexpr double kBaud = 115200;

std::string ProgramText(std::size_t size, std::size_t* lines) {
  std::string text;
  *lines = 0;
  while (text.size() + 64 <= size) {
    std::string line = "MOVE X" + std::to_string(*lines) + " Y" + std::to_string(*lines * 3);
    line.resize(63, ' ');
    text += line + "\r";
    ++*lines;
  }
  return text;
}

void SymbolFile64k(benchmark::State& state, bool paced) {
  std::optional<platform::SerialSettings> pace;
  if (paced) pace = platform::SerialSettings{115200, 'n', 8, platform::StopBits::kOne};
  testing::CoreRig rig({pace, 1});
  rig.core->Start();
  if (!rig.core->PortOpen()) return state.SkipWithError("cannot open the simulated monitor");
  std::size_t lines = 0;
  const std::string program = ProgramText(64 * 1024, &lines);
  rig.WriteFile("program.prg", program);
  const Timings& t = rig.core->Threads().timing();
  const double line_s =
      (static_cast<double>(program.size()) + 1 + 3.0 * static_cast<double>(lines + 1)) *
      kBitsPerByte / kBaud;
  const double fixed_s = (t.before_transfer_ms + t.normal.read_total_constant) / 1000.0;
  double measured_s = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    if (!rig.Transfer(TransferMode::kSymbol)) return state.SkipWithError("transfer did not end");
    measured_s += std::chrono::duration<double>(Clock::now() - start).count();
    if (rig.LastHistory() != "Loading finished. Lines sent: " + std::to_string(lines))
      return state.SkipWithError(rig.LastHistory().c_str());
  }
  const double per_run_s = measured_s / static_cast<double>(state.iterations());
  state.counters["fixed_s"] = fixed_s;
  if (paced) {
    state.counters["line_s"] = line_s;
    state.counters["ratio"] = per_run_s / (line_s + fixed_s);
  } else {
    state.counters["host_s"] = per_run_s - fixed_s;
  }
}

void BM_SymbolFile64kAt115200(benchmark::State& state) { SymbolFile64k(state, true); }
void BM_SymbolFile64kUnpaced(benchmark::State& state) { SymbolFile64k(state, false); }
BENCHMARK(BM_SymbolFile64kAt115200)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SymbolFile64kUnpaced)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);

double ProcessCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

void BM_ReaderAndTerminalCpu(benchmark::State& state) {
  std::string stream;
  for (int i = 0; stream.size() < (1u << 20); ++i) {
    stream += "pos " + std::to_string(i * 17) + " vel " + std::to_string(i % 300) + " err 0.0\r\n";
    if (i % 500 == 499) {  // a 2 KB capture block, then the prompt
      stream += std::string("\0\x00\x08", 3) + std::string(2048, '\x41') + "\r\n>";
    }
  }
  comtera::testing::NullView view;
  TransferShared shared;
  FrameModel frame(view, shared);
  SerialReaderMachine reader(shared, [&](const ThreadNotification& n) { frame.OnNotification(n); },
                             [](bool) {});
  double cpu_s = 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    const double start = ProcessCpuSeconds();
    const auto* data = reinterpret_cast<const std::uint8_t*>(stream.data());
    for (std::size_t at = 0; at < stream.size(); at += 64)
      reader.OnRead(data + at, std::min<std::size_t>(64, stream.size() - at));
    cpu_s += ProcessCpuSeconds() - start;
    bytes += stream.size();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  state.counters["cpu_share"] = cpu_s / static_cast<double>(bytes) / (kBitsPerByte / kBaud);
}
BENCHMARK(BM_ReaderAndTerminalCpu)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace comtera

BENCHMARK_MAIN();
