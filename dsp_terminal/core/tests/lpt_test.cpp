// The LPT download and the test bar on the simulated parallel port.
#include <gtest/gtest.h>
#include <sys/stat.h>  // mkfifo
#include <unistd.h>    // getpid

#include <filesystem>
#include <fstream>

#include "comtera/lpt_download.h"
#include "comtera/test_bar.h"
#include "parallel_port_sim/simulated_parallel_port.h"
#include "platform/ui/message_service.h"

namespace comtera {
namespace {

using parallel_port_sim::Access;
using parallel_port_sim::SimulatedParallelPort;
using platform::ui::MessageAnswer;

// Progress is kept as the last percent only, outside events, so the exact event lists in the tests
// do not depend on how many steps a download took.
class LoggingView final : public FrameView {
 public:
  void ShowProgress(const std::string& c) override { events.push_back("show:" + c); }
  void SetProgress(int p) override { percent = p; }
  void HideProgress() override { events.push_back("hide"); }
  void EnableFrame(bool e) override { events.push_back(e ? "enable" : "disable"); }
  void FocusTerminal() override {}
  void TerminalChanged() override {}
  void HistoryChanged() override {}
  std::vector<std::string> events;
  int percent = -1;
};

// Lays each word out with its lowest byte first: 0x12345678 becomes 78 56 34 12.
std::vector<std::uint8_t> Le(std::initializer_list<std::uint32_t> words) {
  std::vector<std::uint8_t> out;
  for (const auto w : words)
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(w >> (8 * k)));
  return out;
}

class Lpt : public ::testing::Test {
 protected:
  // Builds a new access and download on the same port, messages, view and history. What those have
  // recorded stays, so a test that calls this twice clears what it wants to compare afresh.
  // Without a device the access gets a null port.
  void Make(LptPath path, bool device = true) {
    access = std::make_unique<LptAccess>(device ? &port : nullptr, path, messages);
    download = std::make_unique<LptDownload>(*access, messages, view, [this](const std::string& l) { history.push_back(l); });
  }
  // The process id in the name keeps test processes running side by side apart. A second call in
  // the same test overwrites the first file; its path is then listed twice, which does no harm
  // because remove just returns false for a file already gone.
  void File(const std::vector<std::uint8_t>& bytes) {
    const auto p = std::filesystem::temp_directory_path() / ("comtera_lpt_" + std::to_string(::getpid()) + ".cod");
    // The stream is a temporary, so the file is flushed and closed by the end of this statement,
    // before a download can open it.
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<std::streamsize>(bytes.size()));
    settings.selected_path = p.string();
    files.push_back(p);
  }
  // Runs the download to its end; the number of steps it took.
  int Run() {
    if (!download->Begin(settings)) return 0;
    int steps = 0;
    while (download->Step()) ++steps;
    // The Step that returns false has sent data too, so it is counted: 10000 bytes in blocks of
    // 4000 take two true calls and a last false one, 3 in all. A refused Begin gives 0.
    return steps + 1;
  }
  ~Lpt() override {
    for (const auto& f : files) std::filesystem::remove(f);
  }

  SimulatedParallelPort port;
  platform::ui::ScriptedMessageService messages;
  LoggingView view;
  std::vector<std::string> history;
  CSysState settings;
  // The download is built on *access, so access is declared first and destroyed last.
  std::unique_ptr<LptAccess> access;
  std::unique_ptr<LptDownload> download;
  std::vector<std::filesystem::path> files;
};

TEST_F(Lpt, RegisterPathSendsEachWordAsStartPairAndBitPairs) {
  Make(LptPath::kRegisters);
  // The first four bytes of a program file are not sent; these nines must not turn up among the
  // port's words.
  std::vector<std::uint8_t> file{9, 9, 9, 9};
  const auto words = Le({0x80000001u, 0x12345678u});
  file.insert(file.end(), words.begin(), words.end());
  File(file);
  EXPECT_EQ(Run(), 2);
  const auto bytes = port.DataBytes();
  // One idle byte, then 66 bytes for each of the two words: a start pair and 32 bits of two bytes
  // each.
  ASSERT_EQ(bytes.size(), 1u + 2 * 66);
  EXPECT_EQ(bytes[0], 0x16);  // the idle byte before the confirmation
  const std::vector<std::uint8_t> first(bytes.begin() + 1, bytes.begin() + 67);
  // The start pair 2A 1A, then the top bit of 0x80000001 as the pair 25 15. Thirty zero bits
  // follow as 26 16 and the last one bit as 25 15 again. This word reads the same from either end,
  // so the bit order is checked by the second word, through Words().
  std::vector<std::uint8_t> expected{0x2A, 0x1A, 0x25, 0x15};
  for (int i = 0; i < 30; ++i) expected.insert(expected.end(), {0x26, 0x16});
  expected.insert(expected.end(), {0x25, 0x15});
  EXPECT_EQ(first, expected);
  EXPECT_EQ(port.Words(), (std::vector<std::uint32_t>{0x80000001u, 0x12345678u}));
  EXPECT_EQ(history, (std::vector<std::string>{"Loading finished"}));
  EXPECT_EQ(view.events, (std::vector<std::string>{"disable", "show:Download DSP program to RAM via LPT", "enable", "hide"}));
  EXPECT_EQ(view.percent, 100);
  ASSERT_EQ(messages.Shown().size(), 1u);
  EXPECT_EQ(messages.Shown()[0].text, "Turn on the DSP board supply and press OK");
  EXPECT_EQ(messages.Shown()[0].caption, "Download via LPT");
}

TEST_F(Lpt, DriverPathSendsBlocksOf4000AndBothPathsCarryTheSameWords) {
  std::vector<std::uint8_t> file(10004);
  // 10004 bytes less the first four leave 10000, sent as 4000, 4000 and 2000, or 2500 words. The
  // pattern repeats every 256 bytes, which does not divide 4000, so blocks sent in the wrong order
  // would change the words.
  for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<std::uint8_t>(i * 31 + 7);
  File(file);
  Make(LptPath::kDriver);
  EXPECT_EQ(Run(), 3);
  EXPECT_EQ(port.Blocks(), (std::vector<std::size_t>{4000, 4000, 2000}));
  EXPECT_EQ(messages.Shown().back().text, "   Download via LPT\r\nTurn on the DSP board supply and press OK");
  const auto by_driver = port.Words();
  EXPECT_EQ(by_driver.size(), 2500u);

  port.ClearLog();
  Make(LptPath::kRegisters);
  Run();
  EXPECT_EQ(port.Words(), by_driver);
}

TEST_F(Lpt, IncompleteLastWordIsPaddedAndShortFilesSendNothing) {
  for (const LptPath path : {LptPath::kRegisters, LptPath::kDriver}) {
    port.ClearLog();
    Make(path);
    // Six bytes follow the first four: 1 2 3 4 make 0x04030201, and 5 6 are filled up with zeros
    // in the high bytes to 0x00000605.
    File({0, 0, 0, 0, 1, 2, 3, 4, 5, 6});
    Run();
    EXPECT_EQ(port.Words(), (std::vector<std::uint32_t>{0x04030201u, 0x00000605u}));
    // Files of 0, 3 and 4 bytes have nothing after the first four bytes, so no word goes out, yet
    // the bar must still reach 100.
    for (const auto& short_file : {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>{1, 2, 3},
                                   std::vector<std::uint8_t>{1, 2, 3, 4}}) {
      port.ClearLog();
      // Set back each time, or the 100 left by the run before would satisfy the check below.
      view.percent = -1;
      File(short_file);
      Run();
      EXPECT_TRUE(port.Words().empty());
      EXPECT_EQ(view.percent, 100) << short_file.size();
    }
  }
}

// Nothing went: the box, then the History says so with the reason, never
// "Loading finished".
TEST_F(Lpt, NoDriverIsReportedOnceAndTheHistorySaysNothingWent) {
  File(Le({0, 1, 2, 3}));
  Make(LptPath::kDriver, /*device=*/false);
  EXPECT_EQ(Run(), 0);
  ASSERT_EQ(messages.Shown().size(), 1u);
  EXPECT_EQ(messages.Shown()[0].text, "ERROR opening device.");
  EXPECT_EQ(history, (std::vector<std::string>{"Loading not started: no parallel-port driver"}));
  // The frame is not disabled before the device is known to be there, so there is nothing to
  // enable again on this way out.
  EXPECT_TRUE(view.events.empty());

  access->SetNoDeviceReason("no parallel-port driver (/dev/parport0: No such file or directory)");
  history.clear();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(history, (std::vector<std::string>{
                         "Loading not started: no parallel-port driver (/dev/parport0: No such file or directory)"}));
}

TEST_F(Lpt, AFailingBlockRequestStopsTheLoopAndIsSaidAsAFailure) {
  // 12000 bytes after the first four make three blocks. The second one fails, hence 4000 of 12000
  // in the History line.
  File(std::vector<std::uint8_t>(4 + 12000, 0x55));
  Make(LptPath::kDriver);
  port.FailAfter(2);  // the idle byte and the first block go through
  Run();
  EXPECT_EQ(port.Blocks(), (std::vector<std::size_t>{4000}));
  EXPECT_EQ(messages.Shown().back().text, "ERROR: DeviceIoControl returns.");
  EXPECT_EQ(messages.Shown().size(), 2u);  // the confirmation and this one
  EXPECT_EQ(history,
            (std::vector<std::string>{"Loading stopped: the driver did not take a block (4000 of 12000 bytes sent)"}));
  // The failure takes the same way out as a finished download: the progress display must not stay
  // up.
  EXPECT_EQ(view.events.back(), "hide");
}

TEST_F(Lpt, AFailedFirstRequestStopsUnlogged) {
  File(Le({0, 1}));
  Make(LptPath::kDriver);
  // Here the idle byte itself fails, before the confirmation and before the download counts as
  // started. The box is shown, but unlike a block that fails later, it leaves no History line.
  port.FailAfter(0);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(messages.Shown().back().text, "ERROR: DeviceIoControl returns.");
  EXPECT_TRUE(history.empty());
}

TEST_F(Lpt, CancellingTheConfirmationSendsOnlyTheIdleByte) {
  for (const LptPath path : {LptPath::kRegisters, LptPath::kDriver}) {
    port.ClearLog();
    File(Le({0, 1, 2}));
    Make(path);
    // The idle byte goes out before the box is shown, so it is on the port whatever the answer.
    // The frame is disabled only after OK, so a Cancel leaves no view event.
    messages.Script(MessageAnswer::Cancel);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(port.DataBytes(), (std::vector<std::uint8_t>{0x16}));
    EXPECT_TRUE(history.empty());
    EXPECT_TRUE(view.events.empty());
  }
}

TEST_F(Lpt, CancelStopsTheDownloadAtItsNextStep) {
  // 400 bytes are 100 words, and the register path sends one word a step. Two steps send two
  // words; the step after Cancel sends none and returns false.
  File(std::vector<std::uint8_t>(4 + 400, 1));
  Make(LptPath::kRegisters);
  ASSERT_TRUE(download->Begin(settings));
  EXPECT_TRUE(download->Step());
  EXPECT_TRUE(download->Step());
  download->Cancel();
  EXPECT_FALSE(download->Step());
  EXPECT_EQ(port.Words().size(), 2u);
  EXPECT_EQ(history, (std::vector<std::string>{"Loading cancelled"}));
  EXPECT_FALSE(download->Running());
  // The next download starts afresh.
  EXPECT_GT(Run(), 1);
  EXPECT_EQ(history.back(), "Loading finished");
}

// What is no program file is refused before anything goes to the port,
// with the reason: a FIFO without a writer would hold the window for good.
TEST_F(Lpt, WhatIsNotARegularFileIsRefusedAtOnceWithItsReason) {
  const auto dir = std::filesystem::temp_directory_path() / ("comtera_lpt_dir_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The FIFO is listed before its directory because the destructor removes in this order and
  // remove takes only an empty directory.
  files.push_back(fifo);
  files.push_back(dir);
  const struct Case {
    std::filesystem::path file;
    const char* reason;
  } cases[] = {
      {"/nonexistent/prog.cod", "No such file or directory"},
      {dir, "is not a regular file"},
      {fifo, "is not a regular file"},
      {"/dev/zero", "is not a regular file"},
      {"/proc/self/status", "is a kernel file"},
  };
  for (const LptPath path : {LptPath::kRegisters, LptPath::kDriver}) {
    Make(path);
    for (const auto& c : cases) {
      const std::string said = c.file.string() + ": " + c.reason;
      SCOPED_TRACE(said);
      settings.selected_path = c.file.string();
      history.clear();
      EXPECT_EQ(Run(), 0);
      EXPECT_EQ(messages.Shown().back(),
                (platform::ui::Message{"Cannot open file\r\n" + said, "Error", platform::ui::MessageIcon::Critical}));
      EXPECT_EQ(history, (std::vector<std::string>{"Cannot open file (" + said + ")"}));
    }
  }
  // Checked after all ten runs: the file is examined before the idle byte is written, so not even
  // that reached the port.
  EXPECT_TRUE(port.Log().empty());
  EXPECT_TRUE(view.events.empty());
}

// A program cut while it is sent ends as a failure, said once, never as
// "Loading finished".
TEST_F(Lpt, AProgramCutWhileItIsSentEndsAsAFailure) {
  File(std::vector<std::uint8_t>(40004, 0x5A));
  Make(LptPath::kDriver);
  ASSERT_TRUE(download->Begin(settings));
  // Cut only after Begin, which has already taken the size as 40004; the message reports the
  // shortfall against that size.
  std::filesystem::resize_file(settings.selected_path, 20000);
  while (download->Step()) {
  }
  const std::string said =
      "Cannot read file " + settings.selected_path + ": is shorter than expected (20000 of 40004 bytes read)";
  EXPECT_EQ(messages.Shown().back().text, said);
  EXPECT_EQ(history, std::vector<std::string>{said});
  std::size_t sent = 0;
  for (const std::size_t b : port.Blocks()) sent += b;
  // The 20000 bytes in the message count the file's first four, which are read but not sent, so
  // 19996 reach the port.
  EXPECT_EQ(sent, 20000u - 4);
  EXPECT_FALSE(download->Running());
  EXPECT_EQ(view.events.back(), "hide");
}

// --- The test bar.

class TestBar : public ::testing::Test {
 protected:
  // The address must be set before Show, because showing the bar writes to the control register at
  // once. With 278 the data register is 0x278 and the control register 0x27A.
  TestBar() {
    access.SetPorts(ParseLptAddress("278"));
    bar.Show();
  }
  // Picks the values written to one register, in order, so that data and control writes can be
  // checked apart and reads are left out.
  std::vector<std::uint8_t> Written(std::uint16_t address) const {
    std::vector<std::uint8_t> out;
    for (const auto& a : port.Log())
      if (a.kind == Access::kWrite && a.address == address) out.push_back(a.value);
    return out;
  }
  // Counts only the rounds that returned true, so a run with no steps and no delay gives 0.
  int RunAll() {
    int rounds = 0;
    while (bar.Round()) ++rounds;
    return rounds;
  }
  SimulatedParallelPort port;
  platform::ui::ScriptedMessageService messages;
  LptAccess access{&port, LptPath::kDriver, messages};
  TestBarModel bar{access};
};

TEST_F(TestBar, InputMustBeAnExactIntegerInRange) {
  // Both limits are allowed, 0 and 1000000. Leading zeros, signs and spaces are refused even where
  // a lenient parser would find a number.
  for (const auto& [text, ok] : std::vector<std::pair<std::string, bool>>{
           {"0", true}, {"1000000", true}, {"12a", false}, {"-1", false}, {"1000001", false}, {"007", false},
           {"", false}, {" 5", false}}) {
    EXPECT_EQ(TestBarValue(text).has_value(), ok) << text;
  }
  int steps = 0, delay = 0;
  // The result names the field at fault; nullopt means both are good and the two outputs hold the
  // values.
  EXPECT_EQ(bar.CheckInput("5", "x", &steps, &delay), control::kDelay);
  EXPECT_EQ(bar.CheckInput("-1", "0", &steps, &delay), control::kSteps);
  EXPECT_EQ(bar.CheckInput("5", "2", &steps, &delay), std::nullopt);
  EXPECT_EQ(steps, 5);
  EXPECT_EQ(delay, 2);
}

TEST_F(TestBar, ShowingIdlesTheControlRegisterAtTheSetAddress) {
  EXPECT_EQ(Written(0x27A), (std::vector<std::uint8_t>{0xC4}));
}

TEST_F(TestBar, ZeroStepsWritesOnlyTheDirection) {
  bar.BeginRun(TestDirection::kForward, 0, 0);
  EXPECT_EQ(RunAll(), 0);
  EXPECT_EQ(Written(0x278), (std::vector<std::uint8_t>{0x02}));
  EXPECT_EQ(bar.Position(), 0);
}

TEST_F(TestBar, RunsStepTheAxisAndCountRounds) {
  bar.SelectAxis(TestAxis::kZ);
  bar.BeginRun(TestDirection::kForward, 2, 3);
  // delay, then per step: delay after on, delay after off, one round
  EXPECT_EQ(RunAll(), 3 + 2 * (3 + 3 + 1));
  // For Z, 0x20 is the direction and 0x10 the step bit: direction first, then on and off for each
  // step. The last byte leaves the step bit off.
  EXPECT_EQ(Written(0x278), (std::vector<std::uint8_t>{0x20, 0x30, 0x20, 0x30, 0x20}));
  EXPECT_EQ(bar.Position(), 2);
  EXPECT_EQ(bar.Counters()[2], 2);

  port.ClearLog();
  // Backward clears the direction bit, so only 0x10 comes and goes. The counter runs on from the
  // run before and may go below zero: 2 - 3 = -1.
  bar.BeginRun(TestDirection::kBackward, 3, 0);
  RunAll();
  EXPECT_EQ(Written(0x278), (std::vector<std::uint8_t>{0x00, 0x10, 0x00, 0x10, 0x00, 0x10, 0x00}));
  EXPECT_EQ(bar.Position(), -1);
  EXPECT_EQ(bar.Counters()[2], -1);

  // Other axes keep their own counters and bits; the shadow keeps Z's direction.
  port.ClearLog();
  bar.SelectAxis(TestAxis::kW);
  bar.BeginRun(TestDirection::kForward, 1, 0);
  RunAll();
  // 0x80 is W's direction and 0x40 its step bit. Z's bit 0x20 stays clear because Z last ran
  // backward.
  EXPECT_EQ(Written(0x278), (std::vector<std::uint8_t>{0x80, 0xC0, 0x80}));
  bar.Tick();
  EXPECT_EQ(bar.Position(), 1);
  // After a tick, Position gives the selected axis's own count: 1 for W, and still -1 for Z.
  bar.SelectAxis(TestAxis::kZ);
  bar.Tick();
  EXPECT_EQ(bar.Position(), -1);
}

TEST_F(TestBar, ResetBytesGoToTheControlRegister) {
  // Each reset byte differs from the idle 0xC4 in a single bit, which Y clears and the others set:
  // 0xC6 for X is 0xC4 with 0x02. The idle value must follow, or the reset would stay applied.
  for (const auto& [axis, byte] : std::vector<std::pair<TestAxis, std::uint8_t>>{
           {TestAxis::kX, 0xC6}, {TestAxis::kY, 0xC0}, {TestAxis::kZ, 0xCC}, {TestAxis::kW, 0xC5}}) {
    port.ClearLog();
    bar.SelectAxis(axis);
    bar.Reset();
    EXPECT_EQ(Written(0x27A), (std::vector<std::uint8_t>{byte, 0xC4}));
  }
}

TEST_F(TestBar, StatusBitsGiveTheAxesLines) {
  // The first line is inverted: it reads 1 while bit 0x80 is clear, which is why status 0x00 gives
  // 1 0 0 0 and 0xFF gives 0 1 1 1. The other three follow bits 0x08, 0x40 and 0x10 directly.
  for (const auto& [status, lines] : std::vector<std::pair<std::uint8_t, std::array<int, 4>>>{
           {0x00, {1, 0, 0, 0}}, {0x80, {0, 0, 0, 0}}, {0x08, {1, 1, 0, 0}}, {0x40, {1, 0, 1, 0}},
           {0x10, {1, 0, 0, 1}}, {0xFF, {0, 1, 1, 1}}}) {
    port.SetStatus(status);
    bar.Tick();
    EXPECT_EQ(bar.Status(), lines) << int(status);
  }
}

TEST_F(TestBar, APortErrorOfTheTimerIsShownOncePerShowing) {
  port.FailAfter(0);
  for (int i = 0; i < 5; ++i) bar.Tick();
  EXPECT_EQ(messages.Shown().size(), 1u);
  bar.Hide();
  bar.Show();  // its own write fails too, and says so
  // Counted after Show, whose own failing write adds a message, so the check below sees only what
  // the ticks add: one more, as a new showing lets the timer report again.
  const std::size_t after_show = messages.Shown().size();
  for (int i = 0; i < 5; ++i) bar.Tick();
  EXPECT_EQ(messages.Shown().size(), after_show + 1);
}

}  // namespace
}  // namespace comtera
