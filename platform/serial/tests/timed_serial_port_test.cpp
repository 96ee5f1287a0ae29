// The timed port on pseudo-terminals published the way the simulators publish
// them. These tests measure real time on purpose: the time-outs are the
// behaviour under test. They use short limits and loose upper bounds.
#include "platform/timed_serial_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <thread>

#include "platform/termios_serial_port.h"
#include "platform/testing/com_dir.h"
#include "platform/testing/qt_app.h"

namespace platform {
namespace {

using platform::testing::PtyPair;
using platform::testing::TempComDir;
using Clock = std::chrono::steady_clock;

long MsSince(Clock::time_point start) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// Slack for a loaded machine running sanitizers.
constexpr long kLate = 400;

class TimedPort : public ::testing::Test {
 protected:
  void SetUp() override {
    pty.Publish(dir.path(), 2);
    ASSERT_FALSE(port.Open(2).failed());
    ASSERT_FALSE(port.Configure({115200, 'n', 8, StopBits::kOne}, {}).failed());
  }
  TempComDir dir;
  PtyPair pty;
  TimedSerialPort port;
};

struct ReadCase {
  const char* name;
  ComTimeouts timeouts;
  std::string waiting;   // in the queue before the read
  int late_byte_ms;      // a further byte sent this long after the read began (-1: none)
  std::size_t ask;
  std::size_t expect_count;
  long expect_ms;        // about when the read returns
};

TEST_F(TimedPort, ReadTimeOutSets) {
  const ReadCase cases[] = {
      {"return at once, bytes waiting", {kNoLimit, 0, 0}, "abc", -1, 10, 3, 0},
      {"return at once, nothing waiting", {kNoLimit, 0, 0}, "", -1, 10, 0, 0},
      {"total constant, nothing comes", {0, 0, 60}, "", -1, 10, 0, 60},
      {"total constant, fewer bytes than asked", {0, 0, 60}, "abc", -1, 10, 3, 60},
      {"interval ends the read after the last byte", {5, 0, 200}, "abc", -1, 10, 3, 5},
      {"a full buffer ends it at once", {5, 0, 200}, "abcde", -1, 3, 3, 0},
      {"total multiplier counts the bytes asked", {0, 12, 0}, "", -1, 5, 0, 60},
      {"first byte waited for up to the constant", {kNoLimit, kNoLimit, 300}, "", 30, 10, 1, 30},
      {"nothing within the constant", {kNoLimit, kNoLimit, 60}, "", -1, 10, 0, 60},
      {"interval only: the first byte without limit", {40, 0, 0}, "", 30, 10, 1, 70},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    char drain[256];
    port.SetTimeouts({kNoLimit, 0, 0});
    while (port.Read(drain, sizeof drain) > 0) {
    }
    port.SetTimeouts(c.timeouts);
    if (!c.waiting.empty()) pty.Send(c.waiting);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));  // the terminal passes them on
    std::thread late;
    const auto start = Clock::now();
    if (c.late_byte_ms >= 0)
      late = std::thread([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(c.late_byte_ms));
        pty.Send("z");
      });
    char buf[64];
    const std::size_t got = port.Read(buf, c.ask);
    const long took = MsSince(start);
    if (late.joinable()) late.join();
    EXPECT_EQ(got, c.expect_count);
    EXPECT_GE(took, c.expect_ms - 5);
    EXPECT_LT(took, c.expect_ms + kLate);
  }
}

TEST_F(TimedPort, UnlimitedWaitsAreCutAtTheCap) {
  port.SetTimeouts({100, 0, 0});  // the first byte without limit
  port.SetUnlimitedWaitCap(80);
  char buf[8];
  const auto start = Clock::now();
  EXPECT_EQ(port.Read(buf, sizeof buf), 0u);
  EXPECT_GE(MsSince(start), 75);
  EXPECT_LT(MsSince(start), 80 + kLate);
}

TEST_F(TimedPort, InterruptEndsAReadAndAPauseUntilCleared) {
  port.SetTimeouts({0, 0, 0});  // no limit at all
  std::thread canceller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    port.Interrupt();
  });
  char buf[8];
  auto start = Clock::now();
  EXPECT_EQ(port.Read(buf, sizeof buf), 0u);
  canceller.join();
  EXPECT_LT(MsSince(start), 30 + kLate);

  start = Clock::now();
  EXPECT_FALSE(port.Pause(10000));
  pty.Send("q");
  EXPECT_EQ(port.Read(buf, 1), 0u);  // still interrupted
  EXPECT_LT(MsSince(start), kLate);

  port.ClearInterrupt();
  EXPECT_TRUE(port.Pause(1));
  port.SetTimeouts({0, 0, 200});
  EXPECT_EQ(port.Read(buf, 1), 1u);
  EXPECT_EQ(buf[0], 'q');
}

TEST_F(TimedPort, AWriteThatTimesOutIsReportedShort) {
  // Nobody reads the other side: the terminal fills up.
  port.SetTimeouts({0, 0, 0, 0, 60});
  const std::string lots(4 << 20, 'w');
  const auto start = Clock::now();
  const WriteResult r = port.Write(lots.data(), lots.size());
  EXPECT_FALSE(r.complete);
  EXPECT_LT(r.written, lots.size());
  EXPECT_GE(MsSince(start), 55);
  EXPECT_LT(MsSince(start), 60 + kLate);

  port.SetTimeouts({0, 0, 0, 100, 100});
  (void)pty.Receive();
  const WriteResult small = port.Write("CR\r", 3);
  EXPECT_TRUE(small.complete);
  EXPECT_EQ(small.written, 3u);
}

TEST_F(TimedPort, LineSettingsReachTheLineAndCloseRestoresThem) {
  port.Close();
  const int probe = ::open(pty.slave_path().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(probe, 0);
  termios before{};
  ASSERT_EQ(tcgetattr(probe, &before), 0);
  ASSERT_FALSE(port.Open(2).failed());
  LineControl control;
  control.cts_output_flow = true;
  control.dtr = DtrControl::kDisable;
  control.rts = RtsControl::kToggle;  // kept; the line stays raised
  ASSERT_FALSE(port.Configure({9600, 'e', 7, StopBits::kTwo}, control).failed());
  termios now{};
  ASSERT_EQ(tcgetattr(probe, &now), 0);
  // A pseudo-terminal keeps 8 data bits without parity whatever it is told.
  EXPECT_TRUE(now.c_cflag & CSTOPB);
  EXPECT_TRUE(now.c_cflag & CRTSCTS);
  EXPECT_EQ(cfgetospeed(&now), speed_t(B9600));
  EXPECT_EQ(port.Control(), control);
  port.Close();
  termios after{};
  ASSERT_EQ(tcgetattr(probe, &after), 0);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  ::close(probe);
}

TEST_F(TimedPort, OpenErrorsFollowTheComRule) {
  platform::testing::EnsureQtApplication();
  TimedSerialPort second;
  EXPECT_EQ(second.Open(2).code, serial_error::kPortInUse);
  TermiosSerialPort event_loop_port;
  event_loop_port.SetPortNumber(2);
  EXPECT_EQ(event_loop_port.Open().code, serial_error::kPortInUse);

  ASSERT_EQ(::symlink("/nonexistent/pts/99", (dir.path() + "/COM7").c_str()), 0);
  TimedSerialPort missing;
  EXPECT_EQ(missing.Open(7).code, serial_error::kNoSuchPort);
  EXPECT_EQ(missing.OpenErrno(), ENOENT);
  EXPECT_FALSE(missing.IsOpen());
  char buf[4];
  EXPECT_EQ(missing.Read(buf, 4), 0u);
  EXPECT_FALSE(missing.Write("x", 1).complete);
}

// The peer goes away: each read on the hung-up line lasts as long as its
// time-outs (a reader calling it in a loop must not spin), the loss shows,
// and the port finds the peer again on its entry once reopened.
TEST(TimedPortLine, AReadOnAHungUpLineWaitsItsTimeOutAndTheEntryIsKept) {
  TempComDir dir;
  auto pty = std::make_unique<PtyPair>();
  pty->Publish(dir.path(), 2);
  TimedSerialPort port;
  ASSERT_FALSE(port.Open(2).failed());
  ASSERT_FALSE(port.Configure({9600, 'n', 8, StopBits::kOne}, {}).failed());
  port.SetTimeouts({5, 0, 60, 100, 100});
  const std::string entry = port.DevicePath();
  pty.reset();

  char buf[8];
  const auto start = Clock::now();
  for (int read = 0; read < 4; ++read) EXPECT_EQ(port.Read(buf, sizeof buf), 0u);
  EXPECT_GE(MsSince(start), 4 * 60 - 5);
  EXPECT_TRUE(port.LineLost());
  EXPECT_EQ(port.Send("x").outcome, PeerOutcome::kLineLost);
  port.SetTimeouts({kNoLimit, kNoLimit, 60, 100, 100});  // the first byte waited for
  const auto first_byte = Clock::now();
  EXPECT_EQ(port.Read(buf, sizeof buf), 0u);
  EXPECT_GE(MsSince(first_byte), 55);

  // The simulator is away: its entry is gone, the port keeps to it.
  port.Close();
  EXPECT_EQ(port.Open(2).code, serial_error::kNoSuchPort);
  pty = std::make_unique<PtyPair>();
  pty->Publish(dir.path(), 2);
  ASSERT_FALSE(port.Open(2).failed());
  EXPECT_EQ(port.DevicePath(), entry);
  EXPECT_FALSE(port.LineLost());
  EXPECT_TRUE(port.Send("back").ok());
}

}  // namespace
}  // namespace platform
