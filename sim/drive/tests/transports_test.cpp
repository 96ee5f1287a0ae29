// The simulated drive behind a pseudo-terminal and on the lockstep link.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>

#include "kerv_sim/lockstep_link.h"
#include "kerv_sim/pty_transport.h"
#include "platform/termios_serial_port.h"
#include "platform/testing/bounded_pump.h"
#include "platform/testing/com_dir.h"
#include "platform/testing/qt_app.h"

namespace kerv_sim {
namespace {

using platform::testing::PumpUntil;

class Transports : public ::testing::Test {
 protected:
  void SetUp() override { platform::testing::EnsureQtApplication(); }

  // Sends a line and collects the answer up to its prompt.
  static std::string Exchange(platform::SerialPort& port, const std::string& line) {
    std::string got;
    EXPECT_FALSE(port.Write(line).failed());
    PumpUntil([&] {
      got += port.Input();
      return !got.empty() && got.back() == '>';
    });
    return got;
  }
};

TEST_F(Transports, TheDriveIsReachedByItsComNumber) {
  platform::testing::TempComDir dir;
  DriveEngine engine;
  std::string link;
  {
    PtyDriveTransport transport(engine);
    ASSERT_TRUE(transport.ok()) << transport.error();
    EXPECT_EQ(transport.port(), 1);
    link = transport.link_path();
    DriveEngine other;
    PtyDriveTransport second(other);
    EXPECT_EQ(second.port(), 2) << "the next free number";

    platform::TermiosSerialPort port;
    port.SetInputLength(0);
    ASSERT_FALSE(port.SetPortNumber(transport.port()).failed());
    ASSERT_FALSE(port.Open().failed());
    EXPECT_EQ(Exchange(port, "TI\r"), "TI 250\r\n>");
    port.Close();
    // Output written while no host has the port open is still there later.
    engine.RaiseAlarm("E1");
    platform::testing::PumpFor(20);
    ASSERT_FALSE(port.Open().failed());
    EXPECT_EQ(Exchange(port, "ID\r"), "\r\nALARM E1\r\nID?\r\n>");
  }
  EXPECT_NE(::access(link.c_str(), F_OK), 0) << "the link goes with the drive";
}

PtyOptions PacedAt9600() {
  PtyOptions options;
  options.pace = platform::ParseSerialSettings("9600,o,8,2", nullptr);
  return options;
}

// The drive behind a line paced at 9600,o,8,2, and the host's port on it.
struct PacedDrive {
  platform::testing::TempComDir dir;
  DriveEngine engine;
  PtyDriveTransport transport{engine, PacedAt9600()};
  platform::TermiosSerialPort port;
};

TEST_F(Transports, APacedLineTakesTheTimeOfItsCharacters) {
  PacedDrive drive;
  ASSERT_TRUE(drive.transport.ok()) << drive.transport.error();
  drive.port.SetInputLength(0);
  ASSERT_FALSE(drive.port.Open().failed());
  const auto start = std::chrono::steady_clock::now();
  const std::string answer = Exchange(drive.port, "LMT\r");
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(answer, "LMT 1000000 -1000000 1000000 -1000000\r\n>");
  // The reply is 40 characters of 1.25 ms behind the 4 the host sent.
  EXPECT_GE(elapsed, std::chrono::microseconds(1250 * (answer.size() - 3)));
  EXPECT_EQ(drive.transport.bytes_from_host(), 4u);
  EXPECT_EQ(drive.transport.bytes_to_host(), answer.size());
}

// A host that writes faster than the line runs finds the terminal full, as
// it would find its UART: the drive's side holds no more than a little.
TEST_F(Transports, APacedLineTakesFromTheHostOnlyWhatItCanCarrySoon) {
  PacedDrive drive;
  ASSERT_TRUE(drive.transport.ok()) << drive.transport.error();
  ASSERT_FALSE(drive.port.Open().failed());
  const auto start = std::chrono::steady_clock::now();
  ASSERT_FALSE(drive.port.Write(std::string(200000, 'x')).failed());
  ASSERT_TRUE(PumpUntil([&] { return drive.transport.bytes_from_host() >= 1024; }));
  // The drive's side held a little (1024 characters) and took more only as
  // the line carried them (800 a second); the rest waits in the terminal and
  // the host.
  const double elapsed_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LE(static_cast<double>(drive.transport.bytes_from_host()), 1024 + 800 * elapsed_s + 1);
}

// A host that writes and never reads: the answers waiting for it stay
// bounded, and what does not fit is lost, as at an overrun receiver.
TEST_F(Transports, AnswersToAHostThatNeverReadsAreBounded) {
  platform::testing::TempComDir dir;
  DriveEngine engine;
  PtyDriveTransport transport(engine);
  ASSERT_TRUE(transport.ok()) << transport.error();
  const int host = ::open(transport.slave_path().c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(host, 0);
  // Each "TI" CR brings its echo "TI" and the answer " 250" CR LF ">" back.
  std::string lines;
  for (int i = 0; i < 100000; ++i) lines += "TI\r";
  std::size_t sent = 0;
  ASSERT_TRUE(PumpUntil([&] {
    const ssize_t n = ::write(host, lines.data() + sent, lines.size() - sent);
    if (n > 0) sent += static_cast<std::size_t>(n);
    return sent == lines.size() && transport.bytes_from_host() == lines.size();
  }, 20000));
  ::close(host);
  EXPECT_GT(transport.bytes_lost(), 0u);
  EXPECT_EQ(transport.bytes_to_host() + transport.bytes_lost(), 9u * 100000u);
  // What was kept fits the bound and what the terminal itself can hold.
  EXPECT_LT(transport.bytes_to_host(), PtyDriveTransport::kMostQueuedToHost + (1u << 20));
}

TEST_F(Transports, ComNumbersOutsideOneTo255AreRefused) {
  platform::testing::TempComDir dir;
  DriveEngine engine;
  for (const int port : {-3, 256}) {
    PtyOptions options;
    options.port = port;
    PtyDriveTransport transport(engine, options);
    EXPECT_FALSE(transport.ok()) << port;
    EXPECT_EQ(transport.port(), 0) << port;
  }
}

TEST_F(Transports, LockstepTimeRunsOnlyWhileTicksWaitAndJumpsToTheNextEvent) {
  LockstepDriveLink link;
  link.Engine().SetProcedure("GS", {600000, Outcome::kOk});
  ASSERT_FALSE(link.Port().Open().failed());
  link.Port().SetInputLength(0);
  link.Port().Write("GS\r");
  EXPECT_EQ(link.Port().Input(), "GS");

  auto ticks = link.MakeTickSource();
  int count = 0;
  std::string got;
  ticks->SetOnTick([&] {
    ++count;
    got += link.Port().Input();
  });
  platform::testing::PumpFor(5);
  EXPECT_EQ(link.NowMs(), 0u) << "no tick source runs";
  ticks->Start();
  ASSERT_TRUE(PumpUntil([&] { return !got.empty(); }));
  ticks->Stop();
  EXPECT_EQ(got, " OK\r\n>");
  EXPECT_EQ(link.NowMs(), 600000u);
  EXPECT_EQ(count, 600);
}

}  // namespace
}  // namespace kerv_sim
