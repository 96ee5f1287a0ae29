// halvesto_line_benchmark: the terminal page on a real line. The simulated
// drive runs as a process of its own on a pseudo-terminal paced at
// 9600,o,8,2 (800 characters a second) and streams numbered alarm lines; the
// tool opens it through the real serial port and shows the real main window
// on the platform QT_QPA_PLATFORM names (offscreen, or xcb on a display).
//
// Figures of one run: cpu_us_per_char is this process's CPU time (every
// thread: the event loop, painting, Qt's helper threads) over the characters
// the box received; core_percent what that is of one core over the span;
// wakeups_per_s the main thread's context switches a second;
// idle_core_percent the same window with the line quiet. The box's lines are
// checked to be every line sent, in order.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTabWidget>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "halvesto/halvesto_tool.h"
#include "main_window.h"
#include "platform/termios_serial_port.h"
#include "platform/ui/file_dialog_service.h"
#include "platform/ui/message_service.h"
#include "platform/ui/testing/test_app.h"

extern char** environ;

namespace halvesto {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kCharsPerSecond = 800;  // 9600 baud, 12 bits a character (odd parity, two stop bits)
constexpr int kIdleSeconds = 5;
constexpr int kWarmUpSeconds = 2;
constexpr int kFeedMs = 500;
constexpr double kFeedAheadSeconds = 1.0;

double ProcessCpuSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The main thread's context switches so far (each a wake-up after a sleep, or
// a preemption).
long MainThreadSwitches() {
  std::ifstream status("/proc/self/task/" + std::to_string(::getpid()) + "/status");
  long total = 0;
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
      total += std::stol(line.substr(line.find(':') + 1));
  }
  return total;
}

// Each alarm the drive prints is CR LF, "ALARM ", the text, CR LF; numbered
// texts of one length tell from the box's end how many characters came.
constexpr int kNumberDigits = 6;
const std::string kAlarmTail = " following error exceeded, axis X, 1234 counts";
const std::size_t kRecordLength = 2 + 6 + kNumberDigits + kAlarmTail.size() + 2;

std::string AlarmText(long n) {
  char number[16];
  std::snprintf(number, sizeof number, "%0*ld", kNumberDigits, n);
  return number + kAlarmTail;
}
std::string Record(long n) { return "\r\nALARM " + AlarmText(n) + "\r\n"; }

// Characters received so far by what the box ends with; nullopt before the
// first whole number.
std::optional<long> CharactersReceived(const std::string& box) {
  for (std::size_t end = box.size(); end > 0;) {
    const std::size_t p = box.rfind("ALARM ", end - 1);
    if (p == std::string::npos || p < 2) return std::nullopt;
    if (box.size() - p >= 6 + kNumberDigits) {
      const long n = std::stol(box.substr(p + 6, kNumberDigits));
      return n * static_cast<long>(kRecordLength) + 2 + static_cast<long>(box.size() - p);
    }
    end = p;
  }
  return std::nullopt;
}

// The whole records the box holds follow each other, each exactly as sent.
bool RecordsInOrder(const std::string& box) {
  std::size_t p = box.find("\r\nALARM ");
  if (p == std::string::npos) return true;
  long n = std::stol(box.substr(p + 8, kNumberDigits));
  for (; p + kRecordLength <= box.size(); p += kRecordLength, ++n)
    if (box.compare(p, kRecordLength, Record(n)) != 0) return false;
  return box.compare(p, std::string::npos, Record(n), 0, box.size() - p) == 0;
}

// The simulated drive as a child process; its control commands go to its
// standard input.
class DriveProcess {
 public:
  explicit DriveProcess(const fs::path& dir) {
    int in[2];
    if (::pipe(in) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const std::string dir_text = dir.string();
    const char* argv[] = {DRIVE_SIM_PATH, "--dir", dir_text.c_str(), "--port", "1", "--pace", "9600,o,8,2", nullptr};
    if (::posix_spawn(&pid_, DRIVE_SIM_PATH, &actions, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    control_ = in[1];
  }
  ~DriveProcess() {
    if (control_ >= 0) ::close(control_);
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  bool Started() const { return pid_ > 0; }
  void Control(const std::string& line) {
    const std::string text = line + "\n";
    for (std::size_t done = 0; done < text.size();) {
      const ssize_t n = ::write(control_, text.data() + done, text.size() - done);
      if (n <= 0) return;
      done += static_cast<std::size_t>(n);
    }
  }

 private:
  pid_t pid_ = -1;
  int control_ = -1;
};

void RunLoopFor(std::chrono::milliseconds span) {
  QEventLoop loop;
  QTimer::singleShot(span, &loop, &QEventLoop::quit);
  loop.exec();
}

struct LineRun {
  fs::path dir;
  bool ready;
  DriveProcess drive;
  platform::TermiosSerialPort port;
  platform::ui::ScriptedMessageService messages;
  platform::ui::ScriptedFileDialogService files;
  std::optional<HalvestoTool> tool;
  std::optional<views::MainWindow> window;
  long commanded = 0;  // alarm records handed to the drive

  LineRun()
      : dir(MakeDir()),
        ready((::setenv("MCP_COM_DIR", dir.c_str(), 1), platform::ui::test_support::TestApp(), true)),
        drive(dir) {
    for (auto until = Clock::now() + std::chrono::seconds(10); !fs::exists(dir / "COM1") && Clock::now() < until;)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    port.SetPortNumber(1);
    port.SetSettings("9600,o,8,2");
    tool.emplace(ToolServices{.port = port,
                              .ticks = QtTicks(),
                              .messages = messages,
                              .files = files,
                              .raw_data_folder = {},
                              .dialog_folder = {}});
    window.emplace(*tool, QtTicks());
    tool->Load();
    window->show();
    window->Pages()->setCurrentIndex(0);
  }
  ~LineRun() {
    window.reset();
    tool.reset();
    port.Close();
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
  static fs::path MakeDir() {
    std::string pattern = (fs::temp_directory_path() / "halvesto_line_XXXXXX").string();
    return ::mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
  }
  bool Opened() const { return drive.Started() && port.IsOpen(); }
  const std::string& Box() const { return tool->Terminal().Text; }

  // Keeps the drive's output queue some way ahead of the line.
  void Feed(Clock::time_point start) {
    const double ahead = std::chrono::duration<double>(Clock::now() - start).count() + kFeedAheadSeconds;
    while (static_cast<double>(commanded * kRecordLength) < ahead * kCharsPerSecond)
      drive.Control("alarm " + AlarmText(commanded++));
  }
};

struct Span {
  double cpu = 0;
  double wall = 0;
  long switches = 0;
};

template <typename Run>
Span Measure(Run run) {
  const double cpu = ProcessCpuSeconds();
  const long switches = MainThreadSwitches();
  const auto wall = Clock::now();
  run();
  return {ProcessCpuSeconds() - cpu, std::chrono::duration<double>(Clock::now() - wall).count(),
          MainThreadSwitches() - switches};
}

void BM_PacedAlarmLinesOnAPseudoTerminal(benchmark::State& state) {
  const auto seconds = std::chrono::seconds(state.range(0));
  LineRun run;
  if (!run.Opened()) return state.SkipWithError("the simulated drive's line did not open");
  RunLoopFor(std::chrono::seconds(1));
  const Span idle = Measure([] { RunLoopFor(std::chrono::seconds(kIdleSeconds)); });

  const auto start = Clock::now();
  QTimer feed;
  QObject::connect(&feed, &QTimer::timeout, [&] { run.Feed(start); });
  run.Feed(start);
  feed.start(kFeedMs);
  RunLoopFor(std::chrono::seconds(kWarmUpSeconds));

  for (auto _ : state) {
    const long before = CharactersReceived(run.Box()).value_or(0);
    const Span stream = Measure([&] { RunLoopFor(seconds); });
    const long chars = CharactersReceived(run.Box()).value_or(0) - before;
    if (chars <= 0) return state.SkipWithError("nothing received");
    state.SetIterationTime(stream.cpu / static_cast<double>(chars));
    state.counters["chars"] = static_cast<double>(chars);
    state.counters["cpu_us_per_char"] = 1e6 * stream.cpu / static_cast<double>(chars);
    state.counters["core_percent"] = 100 * stream.cpu / stream.wall;
    state.counters["wakeups_per_s"] = static_cast<double>(stream.switches) / stream.wall;
    state.counters["idle_core_percent"] = 100 * idle.cpu / idle.wall;
    state.counters["idle_wakeups_per_s"] = static_cast<double>(idle.switches) / idle.wall;
  }
  feed.stop();
  if (!RecordsInOrder(run.Box())) state.SkipWithError("the box lost or reordered characters");
  state.SetLabel(QGuiApplication::platformName().toStdString());
}
BENCHMARK(BM_PacedAlarmLinesOnAPseudoTerminal)->Arg(20)->Iterations(1)->Unit(benchmark::kMicrosecond)->UseManualTime();

}  // namespace
}  // namespace halvesto

BENCHMARK_MAIN();
