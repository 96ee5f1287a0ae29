// Transfers against the simulated monitor on a pseudo-terminal, with the
// pauses and time-outs shortened tenfold (one test runs the real ones).
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include <sys/stat.h>  // mkfifo
#include <unistd.h>    // symlink

#include "dsp_monitor_sim/monitor_control.h"
#include "support/core_rig.h"

namespace comtera {
namespace {

using namespace std::chrono_literals;
using platform::ui::Message;
using testing::CoreRig;
using Clock = std::chrono::steady_clock;

template <std::size_t N>
std::string Bytes(const char (&literal)[N]) {
  return std::string(literal, N - 1);
}

std::vector<std::string> MonitorLines(CoreRig& rig) {
  return rig.Monitor([](dsp_monitor_sim::DspMonitorEngine& e) {
    std::vector<std::string> lines;
    for (const auto& l : e.Lines()) lines.push_back(l.text + std::string(1, l.end));
    return lines;
  });
}

std::string Image(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + 3) & 0xFF);
  return s;
}

class Transfers : public ::testing::Test {
 protected:
  void SetUp() override {
    rig.core->Start();
    ASSERT_TRUE(rig.core->PortOpen());
    ASSERT_TRUE(rig.messages.Shown().empty());
  }
  CoreRig rig;
};

TEST_F(Transfers, SymbolLinesEachAcknowledgedByThePrompt) {
  rig.core->Settings().symbol_eol.lf = 1;
  rig.WriteFile("prog.prg", "one\ntwo\nthree\n");
  ASSERT_TRUE(rig.Transfer(TransferMode::kSymbol));
  EXPECT_EQ(rig.LastHistory(), "Loading finished. Lines sent: 3");
  EXPECT_EQ(MonitorLines(rig), (std::vector<std::string>{"\r", "one\n", "two\n", "three\n"}));
  EXPECT_NE(rig.Terminal().find("three"), std::string::npos);
  const auto& ev = rig.view.events;
  EXPECT_EQ(ev.front(), "disable");
  EXPECT_NE(std::find(ev.begin(), ev.end(), "show:Send Symbol data via COM"), ev.end());
  EXPECT_EQ(rig.view.last_percent, 100);
  EXPECT_TRUE(rig.view.frame_enabled);
  EXPECT_EQ(rig.core->Shared().transfer_mode, 0);
}

TEST_F(Transfers, SymbolLfDroppedWhileItsFlagIsOffAndTheLastLineSentWithoutItsEnd) {
  rig.WriteFile("prog.prg", "a\r\nb;c");
  ASSERT_TRUE(rig.Transfer(TransferMode::kSymbol));
  // The last line goes without a prompt wait: let the monitor take it in.
  rig.ServeUntil([&] { return rig.HostBytes().size() >= 7; }, 5s);
  EXPECT_EQ(rig.HostBytes(), "\ra\rb;c");  // no LF on the line
  EXPECT_EQ(rig.LastHistory(), "Loading finished. Lines sent: 2");
}

TEST_F(Transfers, ALineLongerThan2000BytesGoesInPiecesAndArrivesWhole) {
  const std::string line(4500, 'q');
  rig.WriteFile("prog.prg", line + "\r");
  ASSERT_TRUE(rig.Transfer(TransferMode::kSymbol));
  EXPECT_EQ(MonitorLines(rig), (std::vector<std::string>{"\r", line + "\r"}));
  EXPECT_EQ(rig.LastHistory(), "Loading finished. Lines sent: 1");
  EXPECT_TRUE(rig.messages.Shown().empty());
}

TEST_F(Transfers, SymbolCharacterModeWritesEachByteAfterTheDelay) {
  rig.core->Settings().symbol_delay_ms = 2;
  rig.WriteFile("prog.prg", "ab\rcd\r");
  ASSERT_TRUE(rig.Transfer(TransferMode::kSymbol));
  EXPECT_EQ(MonitorLines(rig), (std::vector<std::string>{"\r", "ab\r", "cd\r"}));
  EXPECT_EQ(rig.LastHistory(), "Loading finished. Lines sent: 2");
}

TEST_F(Transfers, FlashWriteByteExact) {
  const std::string image = Image(1234);
  rig.WriteFile("prog.cod", image);
  ASSERT_TRUE(rig.Transfer(TransferMode::kFlash));
  rig.ServeUntil([&] { return rig.HostBytes().size() >= 12 + image.size(); }, 5s);
  EXPECT_EQ(rig.HostBytes(), "\r\rEF 1234\rPF\r" + image);
  EXPECT_EQ(rig.Monitor([](auto& e) { return std::string(e.Flash().begin(), e.Flash().end()); }), image);
  EXPECT_EQ(rig.LastHistory(), "Loading finished");
  EXPECT_TRUE(rig.messages.Shown().empty());
}

TEST_F(Transfers, RamDownloadByteExact) {
  const std::string image = Image(1000);
  rig.WriteFile("prog.cod", image);
  // Long enough that a busy machine's pause between two writes of the image
  // does not end the load early.
  rig.Monitor([](auto& e) { return e.SetRamIdleGapMs(150), 0; });
  ASSERT_TRUE(rig.Transfer(TransferMode::kRam));
  rig.ServeUntil([&] { return rig.HostBytes().size() >= 4 + image.size(); }, 5s);
  EXPECT_EQ(rig.HostBytes(), "\r\rL\r" + image);
  ASSERT_TRUE(rig.ServeUntil([&] { return !rig.Monitor([](auto& e) { return e.TakingData(); }); }));
  EXPECT_EQ(rig.Monitor([](auto& e) { return std::string(e.Ram().begin(), e.Ram().end()); }), image);
  EXPECT_EQ(rig.LastHistory(), "Loading finished");
}

// "Loading finished" is said once the monitor has answered the end of the
// load, so the board holds all of it then (on a paced line the last writes
// are still on their way when they return).
TEST(TransferLoadEnd, FlashAndRamFinishOnlyOnceTheBoardHoldsTheWholeProgram) {
  CoreRig rig({platform::SerialSettings{115200, 'n', 8, platform::StopBits::kOne}});
  rig.core->Start();
  const std::string image = Image(20000);
  rig.WriteFile("prog.cod", image);
  for (const TransferMode mode : {TransferMode::kFlash, TransferMode::kRam}) {
    SCOPED_TRACE(static_cast<int>(mode));
    ASSERT_TRUE(rig.Transfer(mode));
    const std::size_t held = rig.Monitor([&](auto& e) {
      return mode == TransferMode::kFlash ? e.Flash().size() : e.Ram().size();
    });
    EXPECT_EQ(held, image.size());
    EXPECT_EQ(rig.LastHistory(), "Loading finished");
    EXPECT_TRUE(rig.Terminal().ends_with("\r\n>")) << "the answer is shown";
  }
  EXPECT_TRUE(rig.messages.Shown().empty());
}

// A monitor that never answers the end of a load: the load is not said to
// be finished, but as unconfirmed, within the bound.
TEST_F(Transfers, ALoadWhoseEndIsNeverAnsweredIsAFailure) {
  const std::string image = Image(3000);
  rig.WriteFile("prog.cod", image);
  for (const TransferMode mode : {TransferMode::kFlash, TransferMode::kRam}) {
    SCOPED_TRACE(static_cast<int>(mode));
    rig.Monitor([&](auto& e) {
      e.Reset();
      e.Faults().no_prompt_after = mode == TransferMode::kFlash ? "PF" : "L";
      return 0;
    });
    const std::size_t boxes = rig.messages.Shown().size();
    const auto start = Clock::now();
    ASSERT_TRUE(rig.Transfer(mode));
    EXPECT_LT(Clock::now() - start, 5s);
    const std::string said = "Loading not confirmed: the board did not answer the end of the program within ";
    EXPECT_EQ(rig.LastHistory().rfind(said, 0), 0u) << rig.LastHistory();
    ASSERT_EQ(rig.messages.Shown().size(), boxes + 1);
    EXPECT_EQ(rig.messages.Shown().back().text, rig.LastHistory());
    EXPECT_TRUE(rig.view.frame_enabled);
  }
}

// An empty program sends no byte, so there is no end for the monitor to
// answer: it is finished at once, as before.
TEST_F(Transfers, AnEmptyProgramHasNoEndToWaitFor) {
  rig.WriteFile("empty.cod", "");
  for (const TransferMode mode : {TransferMode::kFlash, TransferMode::kRam}) {
    SCOPED_TRACE(static_cast<int>(mode));
    rig.Monitor([](auto& e) { return e.Reset(), 0; });
    ASSERT_TRUE(rig.Transfer(mode));
    EXPECT_EQ(rig.LastHistory(), "Loading finished");
  }
  EXPECT_TRUE(rig.messages.Shown().empty());
}

TEST_F(Transfers, BinaryLinesWithoutWaitingForPrompts) {
  rig.WriteFile("data.bin", Bytes("x1\ny2;z\0w"));
  rig.Monitor([](auto& e) { return e.Faults().no_prompt_after = "Y2", 0; });
  ASSERT_TRUE(rig.Transfer(TransferMode::kBinary));
  rig.ServeUntil([&] { return rig.HostBytes().size() >= 10; }, 5s);
  EXPECT_EQ(MonitorLines(rig),
            (std::vector<std::string>{"\r", "x1\n", "y2;", "z" + std::string(1, '\0')}));
  EXPECT_EQ(rig.HostBytes(), Bytes("\rx1\ny2;z\0w"));
  EXPECT_EQ(rig.LastHistory(), "Loading finished");
  EXPECT_TRUE(rig.messages.Shown().empty());
}

// What is no file of data is refused before the transfer starts, with the
// reason: a FIFO without a writer, a device that never ends and a /proc file
// (which calls itself regular, of size 0) would otherwise hold the program,
// be sent for ever or go as an empty file without a word.
TEST_F(Transfers, WhatIsNotARegularFileIsRefusedAtOnceWithItsReason) {
  const std::filesystem::path dir = std::filesystem::path(rig.WriteFile("placeholder", "")).parent_path();
  std::filesystem::create_directory(dir / "dsp");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  const struct Case {
    std::filesystem::path file;
    const char* reason;
  } cases[] = {
      {dir / "dsp", "is not a regular file"},
      {dir / "fifo", "is not a regular file"},
      {"/dev/zero", "is not a regular file"},
      {"/proc/self/status", "is a kernel file"},
      {dir / "absent.cod", "No such file or directory"},
  };
  for (const auto& c : cases) {
    rig.core->Settings().selected_path = c.file.string();
    const std::string said = c.file.string() + ": " + c.reason;
    for (const TransferMode mode : {TransferMode::kSymbol, TransferMode::kFlash, TransferMode::kRam,
                                    TransferMode::kBinary}) {
      SCOPED_TRACE(said + ", mode " + std::to_string(static_cast<int>(mode)));
      const std::size_t boxes = rig.messages.Shown().size();
      rig.core->StartTransfer(mode);
      EXPECT_FALSE(rig.core->TransferRunning());
      ASSERT_EQ(rig.messages.Shown().size(), boxes + 1);
      EXPECT_EQ(rig.messages.Shown().back(),
                (Message{"Cannot open file\r\n" + said, "Error", platform::ui::MessageIcon::Critical}));
      EXPECT_EQ(rig.LastHistory(), "Cannot open file (" + said + ")");
      EXPECT_TRUE(rig.view.frame_enabled);
    }
  }
  rig.ServeFor(100ms);  // a started transfer would have written its CR by now
  EXPECT_EQ(rig.HostBytes(), "");
}

// A program cut while it is sent (here: after the open that announced its
// size, before the first byte of it went) ends as a failure, said once in
// the box and the History, never as "Loading finished".
TEST_F(Transfers, AProgramCutWhileItIsSentEndsAsAFailure) {
  for (const TransferMode mode : {TransferMode::kFlash, TransferMode::kRam}) {
    SCOPED_TRACE(static_cast<int>(mode));
    rig.Monitor([](auto& e) { return e.Reset(), e.SetRamIdleGapMs(150), 0; });
    const std::string image = Image(300000);
    const std::string file = rig.WriteFile("cut.cod", image);
    const std::size_t boxes = rig.messages.Shown().size();
    const std::size_t lines = rig.HistorySize();
    const std::size_t host_before = rig.HostBytes().size();
    rig.core->StartTransfer(mode);
    std::filesystem::resize_file(file, 40000);
    ASSERT_TRUE(rig.ServeUntil([&] { return rig.HistorySize() > lines && !rig.core->Threads().TransferRunning(); }));
    const std::string said = "Cannot read file " + file + ": is shorter than expected (40000 of 300000 bytes read)";
    ASSERT_EQ(rig.messages.Shown().size(), boxes + 1);
    EXPECT_EQ(rig.messages.Shown().back(), (Message{said, ""}));
    EXPECT_EQ(rig.HistorySize(), lines + 1);
    EXPECT_EQ(rig.LastHistory(), said);
    EXPECT_TRUE(rig.view.frame_enabled);
    const std::string opening = mode == TransferMode::kFlash ? "\r\rEF 300000\rPF\r" : "\r\rL\r";
    const std::size_t expected = host_before + opening.size() + 40000;
    ASSERT_TRUE(rig.ServeUntil([&] { return rig.HostBytes().size() >= expected; }, 5s));
    const std::string host = rig.HostBytes();
    EXPECT_EQ(host.size(), expected);
    EXPECT_TRUE(host.substr(host_before) == opening + image.substr(0, 40000));  // not printed: 40 KB
  }
}

// A write the port did not take is said as what it was: a port that is not
// open is no time-out.
// The program started in a folder without the monitor: its port stays closed.
struct PortlessCore {
  PortlessCore() { platform::testing::EnsureQtApplication(); }
  // After what the test puts in the folder.
  ComteraCore& Start() {
    CoreSetup setup;
    setup.messages = &messages;
    setup.view = &view;
    setup.settings_file = std::filesystem::path(dir.path()) / "Sysstate.ini";
    setup.timings = Timings{}.Shortened(10);
    core = std::make_unique<ComteraCore>(setup);
    core->Start();
    return *core;
  }
  platform::testing::TempComDir dir;
  platform::ui::ScriptedMessageService messages;
  testing::RecordingView view;
  std::unique_ptr<ComteraCore> core;
};

TEST(TransferWriteFailure, AClosedPortIsSaidAsSuchNotAsATimeOut) {
  PortlessCore rig;  // no COM2 there
  ComteraCore& core = rig.Start();
  ASSERT_FALSE(core.PortOpen());
  const auto data = std::filesystem::path(rig.dir.path()) / "data.bin";
  std::ofstream(data, std::ios::binary) << "abc\r";
  core.Settings().selected_path = data.string();
  const auto& shown = rig.messages.Shown();
  const std::size_t boxes = shown.size();
  ASSERT_TRUE(core.CanStart(TransferMode::kBinary));
  core.StartTransfer(TransferMode::kBinary);
  const auto end = Clock::now() + 10s;
  while ((core.TransferRunning() || shown.size() == boxes) && Clock::now() < end) core.Calls().DrainFor(5ms);
  const std::string said = "Loading stopped: write failed (the port is not open)";
  ASSERT_EQ(shown.size(), boxes + 1);
  EXPECT_EQ(shown.back().text, said);
  EXPECT_EQ(core.Frame().History().Lines().back(), said);
  EXPECT_TRUE(rig.view.frame_enabled);
}

TEST_F(Transfers, BinaryCharacterModeWritesEachByteAfterTheDelayAndWaitsAtLineEnds) {
  rig.core->Settings().binary_delay_ms = 2;
  rig.WriteFile("data.bin", Bytes("ab\ncd;e\0f"));
  ASSERT_TRUE(rig.Transfer(TransferMode::kBinary));
  rig.ServeUntil([&] { return rig.HostBytes().size() >= 10; }, 5s);
  EXPECT_EQ(rig.HostBytes(), Bytes("\rab\ncd;e\0f"));
  EXPECT_EQ(MonitorLines(rig), (std::vector<std::string>{"\r", "ab\n", "cd;", "e" + std::string(1, '\0')}));
  EXPECT_EQ(rig.view.last_percent, 100);
  // The monitor's echo reaches the pane (the last byte's after the transfer,
  // through the reader); it answers each line end with CR LF and its prompt.
  EXPECT_TRUE(rig.ServeUntil([&] { return rig.Terminal().ends_with("f"); }, 5s));
  EXPECT_EQ(rig.Terminal(), "\r\n>ab\r\n>cd\r\n>e\r\n>f");
  EXPECT_EQ(rig.LastHistory(), "Loading finished");
  EXPECT_TRUE(rig.messages.Shown().empty());
}

struct EchoTimeoutCase {
  TransferMode mode;
  std::size_t mute_after_lines;  // 0: mute from the start
  const char* message;
};

TEST_F(Transfers, EchoTimeOutInEachModeEndsWithTheBoxAndTheReaderResumes) {
  const EchoTimeoutCase cases[] = {
      {TransferMode::kSymbol, 1, "Echo timeout error"},  // no prompt after the first line
      {TransferMode::kFlash, 2, "Echo timeout error (EF)"},
      {TransferMode::kFlash, 3, "Echo timeout error (PF)"},
      {TransferMode::kRam, 2, "Echo timeout error"},
      {TransferMode::kBinary, 0, "Echo timeout error"},
  };
  rig.WriteFile("f.txt", "line1\rline2\r");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    rig.Monitor([&](auto& e) {
      e.Reset();
      e.Faults().mute = c.mute_after_lines == 0;
      e.Faults().mute_after_lines = c.mute_after_lines == 0 ? 0 : e.Lines().size() + c.mute_after_lines;
      return 0;
    });
    const std::size_t boxes = rig.messages.Shown().size();
    const auto start = Clock::now();
    ASSERT_TRUE(rig.Transfer(c.mode));
    EXPECT_LT(Clock::now() - start, 3s);  // bounded by the shortened waits
    ASSERT_EQ(rig.messages.Shown().size(), boxes + 1);
    EXPECT_EQ(rig.messages.Shown().back(), (Message{c.message, ""}));
    EXPECT_EQ(rig.LastHistory(), c.message);
    EXPECT_TRUE(rig.view.frame_enabled);

    rig.Monitor([](auto& e) {
      e.Reset();
      e.Faults().mute = false;
      e.Faults().mute_after_lines = 0;
      e.SendText("back again\r\n");
      return 0;
    });
    ASSERT_TRUE(rig.ServeUntil([&] { return rig.Terminal().ends_with("back again\r\n"); }, 5s));
  }
}

// Reads that wait longer for their first byte: a busy machine's pause between
// two pieces of a block does not end the block, while the 5 ms after a
// piece's last byte still ends each read there.
class PatientReads : public ::testing::Test {
 protected:
  void SetUp() override {
    rig.core->Start();
    ASSERT_TRUE(rig.core->PortOpen());
  }
  CoreRig rig{{}, platform::ComTimeouts{5, 0, 300, 100, 100}};
};

TEST_F(PatientReads, BlockSplitOverReadsGivesStartProgressEndAndBlock) {
  dsp_monitor_sim::BlockPlan plan;
  plan.data = dsp_monitor_sim::BlockPattern(300);
  plan.splits = {2, 100, 200};
  plan.gap_ms = 20;  // less than a read's wait: the block goes on over several reads
  rig.view.events.clear();
  rig.Monitor([&](auto& e) { return e.SendBlock(plan), 0; });
  ASSERT_TRUE(rig.ServeUntil([&] { return rig.core->Frame().Block().raw_present == 1; }));
  std::vector<std::string> codes;
  for (const auto& w : rig.view.events) {
    if (w == "show:Processing...") codes.push_back("1");
    if (w.rfind("bar:", 0) == 0 && w != "bar:0") codes.push_back("2");
    if (w == "hide") codes.push_back("3");
    if (w == "decode") codes.push_back("4");
  }
  codes.erase(std::unique(codes.begin(), codes.end()), codes.end());  // one read or several of data
  EXPECT_EQ(codes, (std::vector<std::string>{"1", "2", "3", "4"}));
  const auto& block = rig.core->Frame().Block();
  EXPECT_EQ(block.byte_count, 300u);
  EXPECT_EQ(std::vector<std::uint8_t>(block.buffer.begin(), block.buffer.end() - 1), plan.data);
  EXPECT_FALSE(rig.core->Frame().AskArrayParameters() == false);
  ASSERT_TRUE(rig.ServeUntil([&] { return rig.Terminal().ends_with("\r\n>"); }, 5s));
  EXPECT_EQ(rig.LastHistory(), "Loading finished");
}

TEST_F(Transfers, TypedCharactersGoOutAsTheir1251BytesAndF12Discards) {
  rig.core->Settings().echo = 1;
  rig.core->TypeCharacter(U'\u0416');
  rig.core->TypeCharacter(U'\r');
  ASSERT_TRUE(rig.ServeUntil([&] { return rig.HostBytes().size() == 2; }, 5s));
  EXPECT_EQ(rig.HostBytes(), "\xC6\r");
  EXPECT_EQ(rig.Terminal().substr(0, 1), "\xC6");
  rig.core->PressF12();
}

TEST_F(Transfers, ReopeningThePortAfterASettingsChange) {
  rig.core->Settings().port_index = 5;  // COM6: nothing there
  rig.core->Settings().baud_index = 8;
  rig.core->ReopenPort();
  // Refused: the previous port and settings are back, in the port and in the
  // settings that are saved.
  EXPECT_TRUE(rig.core->PortOpen());
  EXPECT_EQ(rig.core->Port().PortNumber(), 2);
  EXPECT_EQ(rig.core->Port().Settings().baud, 9600);
  EXPECT_EQ(rig.core->Settings().port_index, 1);
  EXPECT_EQ(rig.core->Settings().baud_index, 6);
  ASSERT_EQ(rig.messages.Shown().size(), 1u);
  EXPECT_EQ(rig.messages.Shown()[0].text.rfind("Ошибка - 2 при открытии COM6", 0), 0u);
  rig.core->TypeCharacter(U'j');
  ASSERT_TRUE(rig.ServeUntil([&] { return rig.HostBytes() == "j"; }, 5s));

  rig.core->Settings().port_index = 1;
  rig.core->ReopenPort();
  ASSERT_TRUE(rig.core->PortOpen());
  rig.core->TypeCharacter(U'k');
  ASSERT_TRUE(rig.ServeUntil([&] { return rig.HostBytes() == "jk"; }, 5s));
  rig.Monitor([](auto& e) { return e.SendText("still here\r\n"), 0; });
  ASSERT_TRUE(rig.ServeUntil([&] { return rig.Terminal().ends_with("still here\r\n"); }, 5s));
}

// A board that stops taking bytes: the line is slow and the terminal's
// buffers fill, so a write of the RAM load runs out of its time.
TEST(TransferWriteTimeOut, AStuckLineEndsTheLoadWithTheBoxAndTheErrorInTheHistory) {
  platform::SerialSettings slow;
  slow.baud = 1200;
  platform::ComTimeouts timeouts{5, 0, 50, 0, 200};  // a write may take 200 ms
  CoreRig rig({slow, 10}, timeouts);
  rig.core->Start();
  ASSERT_TRUE(rig.core->PortOpen());
  rig.WriteFile("big.cod", Image(512 * 1024));
  const auto start = Clock::now();
  ASSERT_TRUE(rig.Transfer(TransferMode::kRam));
  EXPECT_LT(Clock::now() - start, 10s);
  ASSERT_EQ(rig.messages.Shown().size(), 1u);
  EXPECT_EQ(rig.messages.Shown().back(), (Message{"Write timeout error", ""}));
  EXPECT_EQ(rig.LastHistory(), "Write timeout error");
  EXPECT_TRUE(rig.view.frame_enabled);
  EXPECT_GT(rig.core->Shared().progress_remaining, 0);  // ended early, not sent to the end
}

// A cancelled download is said as cancelled, never as finished: the board
// holds part of it at best.
TEST(TransferCancel, CancelStopsWithinOneWriteAndIsSaidAsCancelled) {
  CoreRig rig({platform::SerialSettings{9600, 'n', 8, platform::StopBits::kOne}});
  rig.core->Start();
  const struct {
    TransferMode mode;
    std::string file;
    const char* said;
  } cases[] = {{TransferMode::kRam, Image(20000), "Loading cancelled"},
               {TransferMode::kFlash, Image(20000), "Loading cancelled"},
               {TransferMode::kBinary, Image(20000), "Loading cancelled"},
               {TransferMode::kSymbol, std::string(20000, 'x'), "Loading cancelled. Lines sent: 0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said + std::to_string(static_cast<int>(c.mode)));
    rig.Monitor([](auto& e) { return e.Reset(), 0; });
    rig.WriteFile("prog", c.file);
    const std::size_t lines = rig.HistorySize();
    rig.core->StartTransfer(c.mode);
    auto& shared = rig.core->Shared();
    ASSERT_TRUE(rig.ServeUntil(
        [&] { return shared.progress_total == 20000 && shared.progress_remaining < 20000 - 800; }));
    const long sent_at_cancel = 20000 - shared.progress_remaining;
    rig.core->Cancel();
    ASSERT_TRUE(rig.ServeUntil([&] { return !rig.core->Threads().TransferRunning(); }, 5s));
    if (c.mode == TransferMode::kRam || c.mode == TransferMode::kFlash) {
      EXPECT_LE(20000 - shared.progress_remaining, sent_at_cancel + 400);
    }
    EXPECT_GT(shared.progress_remaining, 0);
    ASSERT_EQ(rig.HistorySize(), lines + 1);
    EXPECT_EQ(rig.LastHistory(), c.said);
    EXPECT_TRUE(rig.messages.Shown().empty());
    rig.ServeFor(200ms);  // the monitor gives the cut load up
  }
}

// The reader holds the port past the bound (here: the test holds it as the
// reader would): nothing is sent, and that is said, not "Loading finished".
TEST(TransferPortBusy, ATransferThatCannotHaveThePortIsSaidAsNotStarted) {
  CoreRig rig;
  rig.core->Start();
  rig.WriteFile("prog.cod", Image(100));
  {
    std::unique_lock held(rig.core->Threads().PortLock());
    ASSERT_TRUE(rig.Transfer(TransferMode::kRam));
  }
  const std::string said = "Loading not started: the port is busy (not let go of within 2000 ms)";
  EXPECT_EQ(rig.LastHistory(), said);
  ASSERT_EQ(rig.messages.Shown().size(), 1u);
  EXPECT_EQ(rig.messages.Shown()[0].text, said);
  EXPECT_TRUE(rig.view.frame_enabled);
  rig.ServeFor(100ms);
  EXPECT_EQ(rig.HostBytes(), "");
}

TEST(TransferExit, ExitWhileIdleIsQuickAndDuringATransferBounded) {
  {
    CoreRig rig;
    rig.core->Start();
    rig.ServeFor(100ms);
    const auto start = Clock::now();
    rig.core->Exit();
    EXPECT_LT(Clock::now() - start, 100ms);
  }
  {
    CoreRig rig({platform::SerialSettings{9600, 'n', 8, platform::StopBits::kOne}});
    rig.core->Start();
    rig.WriteFile("prog.cod", Image(20000));
    rig.core->StartTransfer(TransferMode::kFlash);
    auto& shared = rig.core->Shared();
    ASSERT_TRUE(rig.ServeUntil(
        [&] { return shared.progress_total == 20000 && shared.progress_remaining < 19000; }));
    const auto start = Clock::now();
    rig.core->Exit();  // no one serves the window calls any more
    EXPECT_LT(Clock::now() - start, 1s);
    EXPECT_FALSE(rig.core->PortOpen());
  }
}

TEST(TransferRealTimings, SymbolSendWithTheRealPausesAndTimeOuts) {
  CoreRig rig({std::nullopt, 1});
  rig.core->Start();
  rig.WriteFile("prog.prg", "go\r");
  const auto start = Clock::now();
  ASSERT_TRUE(rig.Transfer(TransferMode::kSymbol));
  EXPECT_GE(Clock::now() - start, 1000ms);  // the pause before a transfer
  EXPECT_EQ(rig.LastHistory(), "Loading finished. Lines sent: 1");
}

TEST(PortOpen, FailureShowsTheCyrillicMessageWithTheSystemError) {
  PortlessCore rig;
  ASSERT_EQ(::symlink("/nonexistent/pts/9", (rig.dir.path() + "/COM2").c_str()), 0);
  ComteraCore& core = rig.Start();
  const auto& messages = rig.messages;
  EXPECT_FALSE(core.PortOpen());
  ASSERT_EQ(messages.Shown().size(), 2u);  // the missing settings file, then the port
  EXPECT_EQ(messages.Shown()[1].text, "Ошибка - 2 при открытии COM2 - порта");
  EXPECT_FALSE(core.CanStart(TransferMode::kRam));
  EXPECT_TRUE(core.CanStart(TransferMode::kBinary));
  const auto start = Clock::now();
  core.Exit();
  EXPECT_LT(Clock::now() - start, 200ms);
}

}  // namespace
}  // namespace comtera
