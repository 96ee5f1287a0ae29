// A peer that goes away and comes back: the reader's cost while it is away
// (counted on a fake port's virtual clock), the typed-key path's outcomes,
// and the program against the simulated monitor killed and started again.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "comtera/workers.h"
#include "platform/fake_timed_serial_port.h"
#include "platform/lost_line.h"
#include "support/core_rig.h"

namespace comtera {
namespace {

using namespace std::chrono_literals;
using platform::FakeTimedSerialPort;
using platform::LostLineRule;
using platform::PeerOutcome;

// The workers on a fake port; what they reported.
struct FakeRig {
  FakeRig() {
    port.SetTimeouts(timings.normal);
    EXPECT_FALSE(port.Open(2).failed());
    workers.SetLineReport([this](const std::string& t) {
      std::lock_guard lock(mutex);
      reports.push_back(t);
    });
  }
  ~FakeRig() { workers.Exit(); }
  std::vector<std::string> Reports() {
    std::lock_guard lock(mutex);
    return reports;
  }
  // Moves the virtual clock on by `ms` in read-sized steps, letting the
  // reader settle after each; false when it never settles (it spins).
  bool RunVirtual(std::int64_t ms, long max_reads) {
    for (std::int64_t t = 0; t < ms; t += 10) {
      port.Advance(10);
      if (!port.WaitSettled(1, max_reads)) return false;
    }
    return true;
  }

  Timings timings = Timings{}.Shortened(10);
  FakeTimedSerialPort port;
  TransferShared shared;
  std::mutex mutex;
  std::vector<std::string> reports;
  Workers workers{port, shared, [](const ThreadNotification&) {}, [](const std::string&) {},
                  timings};
};

TEST(LostLine, ADeadPeerCostsTheReaderNoMoreThanItsReadTimeOuts) {
  FakeRig rig;
  const long per_second = 1000 / rig.timings.normal.read_total_constant + 1;
  rig.workers.Start();
  ASSERT_TRUE(rig.port.WaitSettled(1, 10));
  const std::int64_t live_from = rig.port.NowMs();
  ASSERT_TRUE(rig.RunVirtual(1000, 1000));
  EXPECT_LE(rig.port.ReadsSince(live_from), per_second);

  rig.port.HangUp();
  const long before = rig.port.Reads();
  // A reader that reads the hung-up line again at once never settles.
  ASSERT_TRUE(rig.port.WaitSettled(1, before + 1000)) << rig.port.Reads() - before << " reads";
  const std::int64_t dead_from = rig.port.NowMs();
  ASSERT_TRUE(rig.RunVirtual(1000, before + 1000)) << rig.port.Reads() - before << " reads";
  EXPECT_LE(rig.port.ReadsSince(dead_from), per_second);
  EXPECT_FALSE(rig.port.IsOpen());
  EXPECT_TRUE(rig.workers.LineLostPending());
  EXPECT_EQ(rig.Reports(), std::vector<std::string>{LostLineRule::LostText("the peer hung up")});
}

TEST(LostLine, TypedKeysHangUpMidExchangeFailedWriteAndThePeerBack) {
  FakeRig rig;  // the workers are not started: the window thread alone uses the port
  const auto lost = LostLineRule::LostText("the peer hung up");
  const auto back = LostLineRule::ReopenedText();
  const struct Step {
    const char* name;
    std::function<void(FakeTimedSerialPort&)> before;
    PeerOutcome expect;
    const char* written;
    std::size_t reports;
  } steps[] = {
      {"written", [](FakeTimedSerialPort&) {}, PeerOutcome::kDone, "a", 0},
      {"write refused", [](FakeTimedSerialPort& p) { p.FailWrites(true); }, PeerOutcome::kWriteFailed, "", 0},
      {"written again", [](FakeTimedSerialPort& p) { p.FailWrites(false); }, PeerOutcome::kDone, "a", 0},
      {"hang-up mid-exchange", [](FakeTimedSerialPort& p) { p.HangUp(); }, PeerOutcome::kLineLost, "", 2},
      {"still away", [](FakeTimedSerialPort&) {}, PeerOutcome::kLineLost, "", 2},
      {"the peer back", [](FakeTimedSerialPort& p) { p.PeerBack(); }, PeerOutcome::kDone, "a", 3},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    s.before(rig.port);
    EXPECT_EQ(rig.workers.WriteTypedByte('a', 0).outcome, s.expect);
    EXPECT_EQ(rig.port.TakeWritten(), s.written);
    EXPECT_EQ(rig.Reports().size(), s.reports);
  }
  const auto reports = rig.Reports();
  EXPECT_EQ(reports.front(), lost);
  EXPECT_EQ(reports.back(), back);
  EXPECT_EQ(rig.port.Opens(), 2);
}

std::size_t HistoryCount(testing::CoreRig& rig, const std::string& start) {
  std::size_t n = 0;
  for (const auto& l : rig.core->Frame().History().Lines()) n += l.rfind(start, 0) == 0;
  return n;
}

TEST(LostLine, TheMonitorKilledAndStartedAgain) {
  testing::CoreRig rig;
  rig.core->Start();
  ASSERT_TRUE(rig.core->PortOpen());
  rig.core->TypeCharacter(U'a');
  ASSERT_TRUE(rig.ServeUntil([&] { return rig.HostBytes() == "a"; }, 5s));

  rig.monitor.reset();  // killed
  ASSERT_TRUE(rig.ServeUntil([&] { return HistoryCount(rig, "Line lost") == 1; }, 5s));
  EXPECT_TRUE(rig.core->PortUsable());
  EXPECT_TRUE(rig.core->CanStart(TransferMode::kRam) || rig.core->Settings().dsp_program_flag == 0);

  // Keys while it is away: said once, not once per key.
  rig.core->TypeCharacter(U'b');
  rig.core->TypeCharacter(U'c');
  EXPECT_EQ(HistoryCount(rig, "Typed key not sent: line lost"), 1u);
  EXPECT_EQ(HistoryCount(rig, "The port could not be opened again"), 1u);
  rig.WriteFile("prog.cod", "xyz");
  rig.core->StartTransfer(TransferMode::kFlash);
  EXPECT_EQ(rig.LastHistory().rfind("Loading not started: line lost", 0), 0u) << rig.LastHistory();
  EXPECT_TRUE(rig.view.frame_enabled);
  rig.ServeFor(200ms);
  EXPECT_EQ(HistoryCount(rig, "Line lost"), 1u);

  kerv_sim::PtyOptions pty;
  pty.port = 2;
  rig.monitor = std::make_unique<dsp_monitor_sim::MonitorThread>(pty);  // started again
  ASSERT_TRUE(rig.monitor->ok()) << rig.monitor->error();
  rig.core->TypeCharacter(U'd');
  EXPECT_EQ(HistoryCount(rig, "The port was opened again"), 1u);
  ASSERT_TRUE(rig.ServeUntil([&] { return rig.HostBytes() == "d"; }, 5s));
  rig.Monitor([](auto& e) { return e.SendText("back\r\n"), 0; });
  ASSERT_TRUE(rig.ServeUntil([&] { return rig.Terminal().ends_with("back\r\n"); }, 5s));
  EXPECT_TRUE(rig.messages.Shown().empty());
}

TEST(LostLine, AHangUpMidTransferEndsItAndTheNextTransferOpensTheLineAgain) {
  platform::SerialSettings slow;
  slow.baud = 1200;  // the image takes minutes on this line
  testing::CoreRig rig({slow, 10});
  rig.core->Start();
  ASSERT_TRUE(rig.core->PortOpen());
  rig.WriteFile("big.cod", std::string(64 * 1024, 'x'));
  rig.core->StartTransfer(TransferMode::kRam);
  ASSERT_TRUE(rig.ServeUntil([&] { return rig.HostBytes().size() > 10; }, 5s));  // under way

  rig.monitor.reset();  // killed mid-transfer
  ASSERT_TRUE(rig.ServeUntil(
      [&] { return !rig.core->Threads().TransferRunning() && HistoryCount(rig, "Line lost") == 1; }, 10s));
  EXPECT_TRUE(rig.view.frame_enabled);
  EXPECT_GT(rig.core->Shared().progress_remaining, 0);
  // Said as the hang-up it was, with the port's words, once; no time-out.
  ASSERT_EQ(rig.messages.Shown().size(), 1u);
  EXPECT_EQ(rig.messages.Shown()[0].text, "Loading stopped: line lost (COM2: the line has hung up)");
  EXPECT_EQ(HistoryCount(rig, "Loading stopped: line lost (COM2: the line has hung up)"), 1u);
  EXPECT_EQ(HistoryCount(rig, "Write timeout error"), 0u);

  kerv_sim::PtyOptions pty;
  pty.port = 2;
  rig.monitor = std::make_unique<dsp_monitor_sim::MonitorThread>(pty);  // started again
  rig.WriteFile("small.cod", "abc");
  ASSERT_TRUE(rig.Transfer(TransferMode::kRam));
  EXPECT_EQ(rig.LastHistory(), "Loading finished");
  EXPECT_EQ(HistoryCount(rig, "The port was opened again"), 1u);
  EXPECT_EQ(HistoryCount(rig, "Line lost"), 1u);
  ASSERT_TRUE(rig.ServeUntil([&] { return rig.HostBytes() == "\r\rL\rabc"; }, 5s)) << rig.HostBytes();
}

// The monitor killed while a transfer waits for it: after the last byte of a
// load (its answer not come yet), or while a prompt or echo is awaited. Each
// is the lost line, said once, never "Loading finished" or a time-out.
struct KilledWhileWaiting {
  const char* name;
  TransferMode mode;
  void (*fault)(dsp_monitor_sim::DspMonitorEngine&);
  const char* host;  // what the monitor has taken when it is killed
};

void PrintTo(const KilledWhileWaiting& c, std::ostream* os) { *os << c.name; }

class KilledMonitor : public ::testing::TestWithParam<KilledWhileWaiting> {};

TEST_P(KilledMonitor, AMonitorKilledWhileATransferWaitsForItIsTheLineLoss) {
  const KilledWhileWaiting& c = GetParam();
  testing::CoreRig rig;
  rig.core->Start();
  ASSERT_TRUE(rig.core->PortOpen());
  rig.WriteFile("prog", "abcd");
  rig.Monitor([&](auto& e) { return c.fault(e), 0; });
  rig.core->StartTransfer(c.mode);
  ASSERT_TRUE(rig.ServeUntil([&] { return rig.HostBytes() == c.host; }, 5s)) << rig.HostBytes();
  rig.monitor.reset();  // killed
  ASSERT_TRUE(rig.ServeUntil([&] { return !rig.core->Threads().TransferRunning(); }, 10s));
  const std::string said = "Loading stopped: line lost (COM2: the line has hung up)";
  ASSERT_EQ(rig.messages.Shown().size(), 1u);
  EXPECT_EQ(rig.messages.Shown()[0].text, said);
  EXPECT_EQ(HistoryCount(rig, said), 1u);
  EXPECT_EQ(HistoryCount(rig, "Loading finished"), 0u);
  EXPECT_EQ(HistoryCount(rig, "Echo timeout error"), 0u);
  EXPECT_TRUE(rig.view.frame_enabled);
}

INSTANTIATE_TEST_SUITE_P(
    LostLine, KilledMonitor,
    ::testing::Values(
        KilledWhileWaiting{"AfterTheLastByteOfAFlashLoad", TransferMode::kFlash,
                           [](dsp_monitor_sim::DspMonitorEngine& e) {
                             e.Faults().late_prompt_after = "PF";
                             e.Faults().late_prompt_ms = 60000;
                           },
                           "\r\rEF 4\rPF\rabcd"},
        KilledWhileWaiting{"AfterTheLastByteOfARamLoad", TransferMode::kRam,
                           [](dsp_monitor_sim::DspMonitorEngine& e) { e.SetRamIdleGapMs(60000); },
                           "\r\rL\rabcd"},
        KilledWhileWaiting{"WaitingForThePromptAfterEf", TransferMode::kFlash,
                           [](dsp_monitor_sim::DspMonitorEngine& e) { e.Faults().no_prompt_after = "EF"; },
                           "\r\rEF 4\r"},
        KilledWhileWaiting{"WaitingForTheFirstPrompt", TransferMode::kSymbol,
                           [](dsp_monitor_sim::DspMonitorEngine& e) { e.Faults().mute = true; }, "\r"}),
    [](const ::testing::TestParamInfo<KilledWhileWaiting>& info) { return std::string(info.param.name); });

// A settings change while the port cannot be had (here: held by the test
// as a worker would hold it) is said and undone, not silently skipped.
TEST(LostLine, ASettingsChangeThatCannotTakeThePortIsSaidAndUndone) {
  testing::CoreRig rig;
  rig.core->Start();
  ASSERT_TRUE(rig.core->PortOpen());
  {
    std::unique_lock held(rig.core->Threads().PortLock());
    rig.core->Settings().baud_index = 8;
    rig.core->ReopenPort();
  }
  ASSERT_EQ(rig.messages.Shown().size(), 1u);
  EXPECT_EQ(rig.messages.Shown()[0].text, "The port is busy: the new port settings were not applied");
  EXPECT_EQ(rig.core->Settings().baud_index, 6);
  EXPECT_EQ(rig.core->Port().Settings().baud, 9600);
  rig.core->TypeCharacter(U'z');  // the reader runs again and the port is there
  ASSERT_TRUE(rig.ServeUntil([&] { return rig.HostBytes() == "z"; }, 5s));
  rig.Monitor([](auto& e) { return e.SendText("still here\r\n"), 0; });
  ASSERT_TRUE(rig.ServeUntil([&] { return rig.Terminal().ends_with("still here\r\n"); }, 5s));
}

}  // namespace
}  // namespace comtera
