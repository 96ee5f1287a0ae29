// The settings text's fields and the port switch with its roll-back.
#include "platform/port_switch.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/fake_serial_port.h"
#include "platform/fake_timed_serial_port.h"
#include "platform/testing/qt_app.h"

namespace platform {
namespace {

// Fields are matched from the right: a text without commas, such as "1", lands in the last field
// and the others stay empty. Nothing is validated or folded here, so "E" keeps its case and ".5"
// passes through.
TEST(SettingsText, FieldsByPlace) {
  const struct {
    const char* text;
    SettingsTextFields fields;
  } cases[] = {
      {"9600,o,8,2", {"9600", "o", "8", "2"}},
      {"56000,E,7,1", {"56000", "E", "7", "1"}},
      {"9600,n,8,1.5", {"9600", "n", "8", "1.5"}},
      {"4800,n,8,1", {"4800", "n", "8", "1"}},
      {",n,8,1", {"", "n", "8", "1"}},
      {"1", {"", "", "", "1"}},
      {"", {"", "", "", ""}},
      {".5", {"", "", "", ".5"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitSettingsText(c.text), c.fields) << c.text;
}

struct SwitchCase {
  const char* name;
  bool open_before;
  int to_port;
  const char* settings;
  // Asks the switch to open a port that was closed beforehand; without it a closed port takes the
  // new number and settings but stays closed.
  bool open_closed_port;
  bool expect_ok;
  int expect_port;
  const char* expect_settings;
  bool expect_open;
};

TEST(PortSwitch, AppliedWholeOrRolledBack) {
  platform::testing::EnsureQtApplication();
  // Ports 1, 2 and 4 exist and 4 is taken, so 3 fails as missing and 4 as in use. The malformed
  // text goes to port 2, which could be opened, so there the settings alone cause the roll-back.
  const SwitchCase cases[] = {
      {"open port moves", true, 2, "19200,e,7,1", false, true, 2, "19200,e,7,1", true},
      {"closed port stays closed", false, 2, "19200,e,7,1", false, true, 2, "19200,e,7,1", false},
      {"closed port opened on request", false, 2, "4800,n,8,1", true, true, 2, "4800,n,8,1", true},
      {"missing port", true, 3, "19200,e,7,1", false, false, 1, "9600,o,8,2", true},
      {"port in use", true, 4, "19200,e,7,1", false, false, 1, "9600,o,8,2", true},
      {"malformed text", true, 2, "19200,x,7,1", false, false, 1, "9600,o,8,2", true},
      {"open on request refused", false, 3, "4800,n,8,1", true, false, 1, "9600,o,8,2", false},
  };
  // A new fake per case, because a switch changes number, settings and open state together. No
  // number is set, so each case begins on port 1, which is what the refused rows expect to find
  // again.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSerialPort port;
    port.SetExistingPorts({1, 2, 4});
    port.SetPortsInUse({4});
    ASSERT_FALSE(port.SetSettings("9600,o,8,2").failed());
    if (c.open_before) {
      ASSERT_FALSE(port.Open().failed());
    }
    const SerialError e = SwitchPort(port, c.to_port, c.settings, c.open_closed_port);
    EXPECT_EQ(!e.failed(), c.expect_ok) << e.description;
    EXPECT_EQ(port.PortNumber(), c.expect_port);
    EXPECT_EQ(port.Settings(), c.expect_settings);
    EXPECT_EQ(port.IsOpen(), c.expect_open);
  }
}

// The previous port is taken by another program while the switch runs: the
// roll-back cannot open it again, and the refusal says so after its own reason.
TEST(PortSwitch, ARollBackThatFailsIsSaidWithTheRefusal) {
  platform::testing::EnsureQtApplication();
  FakeSerialPort port;
  port.SetExistingPorts({1, 2, 4});
  ASSERT_FALSE(port.SetSettings("9600,o,8,2").failed());
  ASSERT_FALSE(port.Open().failed());
  // Port 1 is marked as taken only after it was opened here. The switch has to leave it to try
  // port 4, and then cannot get it back.
  port.SetPortsInUse({1, 4});
  const SerialError e = SwitchPort(port, 4, "19200,e,7,1");
  EXPECT_EQ(e.code, serial_error::kPortInUse);
  EXPECT_EQ(e.description, "COM4 is in use by another program\n" +
                               RollBackFailedText("COM1 is in use by another program"));
  // With both ports refused the port ends closed, yet it still carries the old number and
  // settings, not those of the failed target.
  EXPECT_FALSE(port.IsOpen());
  EXPECT_EQ(port.PortNumber(), 1);
  EXPECT_EQ(port.Settings(), "9600,o,8,2");

  const SerialSettings old_line{9600, 'o', 8, StopBits::kTwo};
  const SerialSettings new_line{19200, 'n', 8, StopBits::kOne};
  const struct {
    const char* name;
    // Runs after the port is open and configured but before the switch, so that the way back fails
    // as well as the way forward.
    std::function<void(FakeTimedSerialPort&)> meanwhile;
    int to_port;
    const char* refusal;
    const char* roll_back;
    // Tells how far the roll-back got: when COM1 is gone nothing can be opened, but when only the
    // settings are refused the port is open again all the same.
    bool open_after;
  } cases[] = {
      {"previous port gone", [](FakeTimedSerialPort& p) { p.SetExistingPorts({2}); }, 3,
       "COM3 does not exist", "COM1 does not exist", false},
      {"previous settings refused", [](FakeTimedSerialPort& p) { p.RefuseSettings(true); }, 2,
       "Port settings 19200,n,8,1 refused", "Port settings 9600,o,8,2 refused", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeTimedSerialPort timed;
    ASSERT_FALSE(timed.Open(1).failed());
    ASSERT_FALSE(timed.Configure(old_line, {}).failed());
    c.meanwhile(timed);
    SerialError roll_back;
    const SerialError t = SwitchTimedPort(timed, c.to_port, new_line, {}, nullptr, &roll_back);
    // The returned error carries both reasons, the refusal first and the roll-back's on the next
    // line. The separate out-parameter holds the second part alone, for a caller that must tell
    // the two apart.
    EXPECT_EQ(t.description, std::string(c.refusal) + "\n" + RollBackFailedText(c.roll_back));
    EXPECT_TRUE(roll_back.failed());
    EXPECT_EQ(roll_back.description, RollBackFailedText(c.roll_back));
    EXPECT_EQ(timed.IsOpen(), c.open_after);
  }
}

TEST(PortSwitch, TheTimedPortIsPutBackWhenTheLineRefusesTheSettings) {
  const SerialSettings old_line{9600, 'o', 8, StopBits::kTwo};
  const SerialSettings new_line{19200, 'n', 8, StopBits::kOne};
  FakeTimedSerialPort port;
  ASSERT_FALSE(port.Open(1).failed());
  ASSERT_FALSE(port.Configure(old_line, {}).failed());

  // Starts at -1 so that the 0 expected below can only have been written by the switch.
  int open_errno = -1;
  ASSERT_FALSE(SwitchTimedPort(port, 2, new_line, {}, &open_errno).failed());
  EXPECT_EQ(port.PortNumber(), 2);
  EXPECT_EQ(port.Settings(), new_line);
  EXPECT_EQ(open_errno, 0);

  // The refusal also covers the roll-back, since it is lifted only after the switch has returned.
  // The port must even so be open on 2 and report the settings it had before.
  port.RefuseSettings(true);
  EXPECT_TRUE(SwitchTimedPort(port, 1, old_line, {}).failed());
  port.RefuseSettings(false);
  EXPECT_TRUE(port.IsOpen());
  EXPECT_EQ(port.PortNumber(), 2);
  EXPECT_EQ(port.Settings(), new_line);

  // Settings are accepted again by now, so this failure comes from the missing port 5 alone and
  // the way back to port 2 is clear.
  const SerialError missing = SwitchTimedPort(port, 5, old_line, {});
  EXPECT_EQ(missing.code, serial_error::kNoSuchPort);
  EXPECT_TRUE(port.IsOpen());
  EXPECT_EQ(port.PortNumber(), 2);
  EXPECT_EQ(port.Settings(), new_line);
}

}  // namespace
}  // namespace platform
