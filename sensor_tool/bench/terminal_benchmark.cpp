// halvesto_terminal_benchmark: the terminal page under a steady stream, as a
// drive's alarm lines arrive at 9600 baud: 960 characters a second, one
// character per receive event, into a box already full (so its front is
// trimmed as it goes), through the tool's receive handler to the main window
// and its painting on the offscreen screen. cpu_us_per_char (also the time
// column) is the process's CPU time per character (main thread, painting and
// Qt's helper threads) beyond the same paced loop receiving nothing;
// core_percent what the stream costs a core.
#include <benchmark/benchmark.h>
#include <time.h>

#include <QPlainTextEdit>
#include <QTabWidget>
#include <chrono>
#include <string>
#include <thread>

#include "halvesto/halvesto_tool.h"
#include "main_window.h"
#include "platform/fake_serial_port.h"
#include "platform/ui/file_dialog_service.h"
#include "platform/ui/message_service.h"
#include "platform/ui/testing/test_app.h"

namespace halvesto {
namespace {

using Clock = std::chrono::steady_clock;

double ProcessCpuSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// 9600 baud at ten bits a character.
constexpr int kCharsPerSecond = 960;
constexpr auto kCharPeriod = std::chrono::nanoseconds(1'000'000'000 / kCharsPerSecond);
const std::string kAlarmLine = "ALARM 21: following error exceeded, axis X, 1234 counts\r\n";

struct TerminalPage {
  bool ready = (platform::ui::test_support::TestApp(), true);
  platform::FakeSerialPort port;
  platform::ui::ScriptedMessageService messages;
  platform::ui::ScriptedFileDialogService files;
  HalvestoTool tool{{.port = port,
                     .ticks = QtTicks(),
                     .messages = messages,
                     .files = files,
                     .raw_data_folder = {},
                     .dialog_folder = {}}};
  views::MainWindow window{tool, QtTicks()};
  std::size_t next = 0;

  TerminalPage() {
    tool.Load();
    window.show();
    window.Pages()->setCurrentIndex(0);
    while (tool.Terminal().Text.size() < platform::kTerminalTrimAbove) Receive(kAlarmLine);
  }
  // What one receive event brings, handled, and what it made due painted.
  void Receive(std::string_view text) {
    port.InjectInput(text);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }
  void ReceiveNextCharacter() {
    Receive(std::string_view(&kAlarmLine[next], 1));
    next = (next + 1) % kAlarmLine.size();
  }
};

// The process's CPU time over `chars` periods of the stream, each a wake-up,
// a pass of the event loop and, when `receive`, one character received; a
// stream's block runs on until the box has caught up with its last one.
double PacedCpuSeconds(TerminalPage& page, int chars, bool receive) {
  double spent = 0;
  Clock::time_point due = Clock::now();
  for (int i = 0; i < chars || (receive && page.window.TerminalFramePending()); ++i) {
    due += kCharPeriod;
    std::this_thread::sleep_until(due);
    const double start = ProcessCpuSeconds();
    QCoreApplication::processEvents();  // what fell due meanwhile (a screen update)
    if (receive && i < chars) {
      page.ReceiveNextCharacter();
    } else {
      page.Receive({});
    }
    spent += ProcessCpuSeconds() - start;
  }
  return spent;
}

// Three seconds of the stream (some 50 lines and a trim of the box's front)
// in blocks, each beside as long a block of the same loop with nothing
// received, so that a busy machine weighs on both alike; the time reported
// is the difference per character: what receiving and showing it cost.
void BM_SteadyStreamOneCharacterPerEventIntoAFullBox(benchmark::State& state) {
  TerminalPage page;
  constexpr int kBlocks = 10;
  constexpr int kBlockChars = 3 * kCharsPerSecond / kBlocks;
  for (auto _ : state) {
    double stream = 0;
    double idle = 0;
    for (int b = 0; b < kBlocks; ++b) {
      idle += PacedCpuSeconds(page, kBlockChars, false);
      stream += PacedCpuSeconds(page, kBlockChars, true);
    }
    const double per_char = (stream - idle) / (kBlocks * kBlockChars);
    state.SetIterationTime(per_char);
    state.counters["cpu_us_per_char"] = 1e6 * per_char;
    state.counters["loop_us_per_period"] = 1e6 * idle / (kBlocks * kBlockChars);
    state.counters["core_percent"] = 100 * kCharsPerSecond * per_char;
  }
  if (page.window.Terminal()->toPlainText().size() < 1000) state.SkipWithError("the box did not fill");
}
BENCHMARK(BM_SteadyStreamOneCharacterPerEventIntoAFullBox)
    ->Iterations(1)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime();

}  // namespace
}  // namespace halvesto

BENCHMARK_MAIN();
