// The tty port on pseudo-terminals published the way the simulators publish them.
#include "platform/termios_serial_port.h"

#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/com_port_path.h"
#include "platform/testing/bounded_pump.h"
#include "platform/testing/com_dir.h"
#include "platform/testing/qt_app.h"

namespace platform {
namespace {

using platform::testing::PtyPair;
using platform::testing::PumpUntil;
using platform::testing::TempComDir;

class TermiosPort : public ::testing::Test {
 protected:
  void SetUp() override { platform::testing::EnsureQtApplication(); }
  TempComDir dir;
};

TEST_F(TermiosPort, PortNumbersNameTheirLinkOrTheSerialDevice) {
  PtyPair pty;
  pty.Publish(dir.path(), 3);
  EXPECT_EQ(ComPortDevicePath(3), dir.path() + "/COM3");
  EXPECT_EQ(ComPortDevicePath(1), "/dev/ttyS0");
  EXPECT_EQ(ComPortDevicePath(12), "/dev/ttyS11");
  ASSERT_EQ(::symlink("/nonexistent/pts/99", (dir.path() + "/COM5").c_str()), 0);
  EXPECT_EQ(ComPortDevicePath(5), dir.path() + "/COM5");
}

TEST_F(TermiosPort, AMissingDeviceIsNoSuchPortAndASecondOpenerIsInUse) {
  ASSERT_EQ(::symlink("/nonexistent/pts/99", (dir.path() + "/COM5").c_str()), 0);
  TermiosSerialPort missing;
  ASSERT_FALSE(missing.SetPortNumber(5).failed());
  const SerialError e = missing.Open();
  EXPECT_EQ(e.code, serial_error::kNoSuchPort);
  EXPECT_NE(e.description.find("COM5"), std::string::npos);

  PtyPair pty;
  pty.Publish(dir.path(), 2);
  TermiosSerialPort first, second;
  first.SetPortNumber(2);
  second.SetPortNumber(2);
  ASSERT_FALSE(first.Open().failed());
  // The lock holds against root as well; tests run as root in CI containers.
  EXPECT_EQ(second.Open().code, serial_error::kPortInUse);
  first.Close();
  EXPECT_FALSE(second.Open().failed());
}

// Something that exists under the port's name but refuses to be opened as
// one keeps the system's reason; only a missing device is a missing port.
TEST_F(TermiosPort, APortThatExistsButRefusesKeepsItsOwnReason) {
  const std::string directory = dir.path() + "/not-a-device";
  ASSERT_EQ(::mkdir(directory.c_str(), 0700), 0);
  ASSERT_EQ(::symlink(directory.c_str(), (dir.path() + "/COM4").c_str()), 0);
  TermiosSerialPort port;
  ASSERT_FALSE(port.SetPortNumber(4).failed());
  const SerialError e = port.Open();
  EXPECT_EQ(e.code, serial_error::kCannotSetUp);
  EXPECT_NE(e.description.find("Is a directory"), std::string::npos) << e.description;
  EXPECT_FALSE(port.IsOpen());
}

// A pseudo-terminal that had parity set keeps refusing it on some kernels
// once it is opened again: the port still opens, raw, and keeps the settings
// it was given as its own.
TEST_F(TermiosPort, APseudoTerminalOpensAgainWithTheSettingsItRefuses) {
  PtyPair pty;
  pty.Publish(dir.path(), 1);
  for (int round = 0; round < 3; ++round) {
    TermiosSerialPort port;
    ASSERT_FALSE(port.SetSettings("9600,o,8,2").failed());
    const SerialError e = port.Open();
    ASSERT_FALSE(e.failed()) << "round " << round << ": " << e.description;
    EXPECT_EQ(port.Settings(), "9600,o,8,2");
    EXPECT_FALSE(port.SetSettings("19200,e,8,1").failed()) << "round " << round;
    EXPECT_EQ(port.Settings(), "19200,e,8,1");
    ASSERT_FALSE(port.SetSettings("9600,o,8,2").failed());
    termios tio{};
    const int probe = ::open(pty.slave_path().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(probe, 0);
    tcgetattr(probe, &tio);
    ::close(probe);
    EXPECT_FALSE(tio.c_lflag & (ICANON | ECHO)) << "round " << round;
    // Bytes still pass both ways.
    ASSERT_FALSE(port.Write("ID\r").failed());
    std::string at_peer;
    ASSERT_TRUE(PumpUntil([&] { at_peer += pty.Receive(); return at_peer.size() >= 3; }));
    EXPECT_EQ(at_peer, "ID\r");
  }
}

TEST_F(TermiosPort, RawBytesPassBothWaysUnchanged) {
  PtyPair pty;
  pty.Publish(dir.path(), 1);
  TermiosSerialPort port;
  port.SetInputLength(0);
  ASSERT_FALSE(port.Open().failed());
  const std::string bytes("A\r\n\x00\xff\x08>\x03", 8);
  ASSERT_FALSE(port.Write(bytes).failed());
  std::string at_peer;
  ASSERT_TRUE(PumpUntil([&] { at_peer += pty.Receive(); return at_peer.size() >= bytes.size(); }));
  EXPECT_EQ(at_peer, bytes);

  pty.Send(bytes);
  std::string received;
  ASSERT_TRUE(PumpUntil([&] { received += port.Input(); return received.size() >= bytes.size(); }));
  EXPECT_EQ(received, bytes);
}

TEST_F(TermiosPort, SettingsReachTheLineAndARefusedStringKeepsThem) {
  PtyPair pty;
  pty.Publish(dir.path(), 1);
  TermiosSerialPort port;
  ASSERT_FALSE(port.SetSettings("9600,o,8,2").failed());
  ASSERT_FALSE(port.Open().failed());

  const int probe = ::open(pty.slave_path().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(probe, 0);
  auto line = [&] {
    termios tio{};
    tcgetattr(probe, &tio);
    return tio;
  };
  // A pseudo-terminal keeps speed, stop bits and raw mode; the kernel forces
  // 8 data bits without parity on it, so those two cannot be checked here.
  termios tio = line();
  EXPECT_TRUE(tio.c_cflag & CSTOPB);
  EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B9600));
  EXPECT_FALSE(tio.c_lflag & (ICANON | ECHO));

  ASSERT_FALSE(port.SetSettings("19200,E,7,1").failed());
  tio = line();
  EXPECT_FALSE(tio.c_cflag & CSTOPB);
  EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B19200));
  EXPECT_EQ(port.Settings(), "19200,e,7,1");

  EXPECT_TRUE(port.SetSettings("19200,e,7,1.5").failed());
  EXPECT_EQ(port.Settings(), "19200,e,7,1");
  // A speed between the standard rates goes on the line too.
  EXPECT_FALSE(port.SetSettings("14400,n,8,1").failed());
  EXPECT_EQ(port.Settings(), "14400,n,8,1");
  ::close(probe);
}

TEST_F(TermiosPort, ThePeerGoingAwayNeitherSpinsNorBlocksClosing) {
  auto pty = std::make_unique<PtyPair>();
  pty->Publish(dir.path(), 1);
  TermiosSerialPort port;
  ASSERT_FALSE(port.Open().failed());
  int notifications = 0;
  port.SetReceiveHandler([&](int) { ++notifications; port.Input(); });
  port.SetReceiveThreshold(1);
  pty.reset();  // master and the kept slave closed: the line hangs up
  platform::testing::PumpFor(30);
  EXPECT_EQ(notifications, 0);
  EXPECT_EQ(port.BytesWaiting(), 0);
  port.Close();
}

// A simulator that quits takes its entry with it. The port that was on it
// opens nothing else of the same number meanwhile (COM1's ttyS0 is another
// device) and reaches the simulator's next terminal under the same entry.
TEST_F(TermiosPort, APortOnASimulatorsEntryStaysOnItWhileTheSimulatorIsAway) {
  const std::string entry = dir.path() + "/COM1";
  auto pty = std::make_unique<PtyPair>();
  pty->Publish(dir.path(), 1);
  TermiosSerialPort port;
  ASSERT_FALSE(port.Open().failed());
  EXPECT_EQ(port.DevicePath(), entry);
  pty.reset();
  ASSERT_TRUE(PumpUntil([&] { return port.LineLost(); }));
  port.Close();

  for (int attempt = 0; attempt < 2; ++attempt) {
    const SerialError away = port.Open();
    EXPECT_EQ(away.code, serial_error::kNoSuchPort) << port.DevicePath();
    EXPECT_NE(away.description.find(entry), std::string::npos) << away.description;
  }

  pty = std::make_unique<PtyPair>();
  pty->Publish(dir.path(), 1);
  ASSERT_FALSE(port.Open().failed());
  EXPECT_EQ(port.DevicePath(), entry);
  ASSERT_FALSE(port.Write("VER\r").failed());
  std::string got;
  ASSERT_TRUE(PumpUntil([&] { return (got += pty->Receive()) == "VER\r"; }));
}

}  // namespace
}  // namespace platform
