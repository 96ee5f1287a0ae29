// The RS-232 settings dialog: what it selects, and what OK and Cancel do to
// the port, the status bar and the store.
#include <gtest/gtest.h>

#include <fstream>

#include "answered_code.h"
#include "drivara2_host/rs232_settings.h"
#include "host_on_pty.h"

namespace drivara2 {
namespace {

using testing::HostOnPty;
using testing::SimulatedDrive;

TEST(Rs232Choices, PositionalParseOfSettingsStrings) {
  struct Row {
    const char* settings;
    int port;
    Rs232Choices expected;  // port, speed, data bits, parity, stop bits
  };
  const Row rows[] = {
      {"9600,o,8,2", 1, {0, 1, 1, 1, 2}},
      {"19200,n,7,1.5", 3, {2, 3, 0, 2, 1}},
      {"56000,s,8,1", 6, {5, 6, 1, 4, 0}},
      {"4800,e,7,1", 2, {1, 0, 0, 0, 0}},
      {"38400,m,8,2", 4, {3, 5, 1, 3, 2}},
      {"115200,e,8,1", 7, {-1, -1, 1, 0, 0}},  // values the lists lack: no selection
      {"9600,x,8,1", 1, {0, 1, 1, -1, 0}},
      {"", 0, {-1, -1, -1, -1, -1}},
      {"1", 1, {0, -1, -1, -1, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.settings);
    EXPECT_EQ(ChoicesForSettings(row.settings, row.port), row.expected);
  }
}

TEST(Rs232Dialog, OkMovesToAnotherDriveAndStoresBothKeys) {
  HostOnPty t;
  SimulatedDrive second(2);
  t.StartLoaded();
  ASSERT_EQ(t.port.PortNumber(), 1);
  Rs232SettingsDialog dialog;
  dialog.LoadRS232Settings(t.port);
  EXPECT_EQ(dialog.choices, (Rs232Choices{0, 1, 1, 1, 2}));
  dialog.choices = {1, 5, 1, 0, 0};  // Com2, 38400, 8, Even, 1
  EXPECT_EQ(dialog.ChosenSettings(), "38400,E,8,1");
  EXPECT_TRUE(dialog.cmdOK_Click(t.port, t.host.Main()["StatusBar1"], t.store, t.messages));

  EXPECT_EQ(t.port.PortNumber(), 2);
  EXPECT_TRUE(t.port.IsOpen());
  EXPECT_EQ(t.port.Settings(), "38400,e,8,1");
  EXPECT_EQ(t.host.Main()["StatusBar1"].text, "COM 2 Setting:38400,e,8,1");
  EXPECT_EQ(t.store.Get("Settings"), "38400,e,8,1");
  EXPECT_EQ(t.store.Get("CommPort"), "2");
  EXPECT_FALSE(dialog.loaded);
  EXPECT_TRUE(t.NewBoxes().empty());

  ASSERT_EQ(AnsweredCode(t.link.Exchange("ID\r", 10)), 0);
  EXPECT_EQ(second.Lines(), (std::vector<std::string>{"ID"}));
  EXPECT_TRUE(t.NewLines().empty());
}

TEST(Rs232Dialog, AMissingPortShowsWhyAndReopensTheOldOne) {
  HostOnPty t;
  // Without parity: the pseudo-terminals of some kernels refuse a parity
  // setting on a slave that had one before and was closed.
  t.store.Set("Settings", "9600,n,8,1");
  t.StartLoaded();
  t.store.values.clear();
  // COM3 names a plain file: no serial line can be opened there.
  std::ofstream(t.dir.path() + "/COM3") << "";
  for (const int entry : {2, -1}) {  // Com3, and no port chosen
    SCOPED_TRACE(entry);
    Rs232SettingsDialog dialog;
    dialog.LoadRS232Settings(t.port);
    dialog.choices.port = entry;
    dialog.choices.speed = 5;
    EXPECT_FALSE(dialog.cmdOK_Click(t.port, t.host.Main()["StatusBar1"], t.store, t.messages));
    EXPECT_TRUE(dialog.loaded);
    EXPECT_EQ(t.port.PortNumber(), 1);
    EXPECT_TRUE(t.port.IsOpen());
    EXPECT_EQ(t.port.Settings(), "9600,n,8,1");
  }
  ASSERT_EQ(t.messages.Shown().size() - t.boxes_before, 2u);
  for (std::size_t i = t.boxes_before; i < t.messages.Shown().size(); ++i) {
    EXPECT_EQ(t.messages.Shown()[i].icon, platform::ui::MessageIcon::Exclamation);
    EXPECT_EQ(t.messages.Shown()[i].caption, "Drivara2");
    EXPECT_FALSE(t.messages.Shown()[i].text.empty());
  }
  EXPECT_TRUE(t.store.values.empty());
  EXPECT_EQ(t.host.Main()["StatusBar1"].text, "COM 1 Setting:9600,n,8,1");
  EXPECT_EQ(AnsweredCode(t.link.Exchange("ID\r", 10)), 0);
}

TEST(Rs232Dialog, RefusedSettingsKeepThePortsAndCancelChangesNothing) {
  HostOnPty t;
  t.StartLoaded();
  Rs232SettingsDialog dialog;
  dialog.LoadRS232Settings(t.port);
  dialog.choices.stop_bits = 1;  // 1.5: the line cannot take it
  // Said, not ignored: the dialog stays open, the port keeps its settings and
  // open line, and the store keeps what it had.
  EXPECT_FALSE(dialog.cmdOK_Click(t.port, t.host.Main()["StatusBar1"], t.store, t.messages));
  EXPECT_EQ(t.port.Settings(), "9600,o,8,2");
  EXPECT_TRUE(t.port.IsOpen());
  ASSERT_EQ(t.messages.Shown().size(), t.boxes_before + 1);
  EXPECT_EQ(t.messages.Shown().back().caption, "Drivara2");
  EXPECT_FALSE(t.messages.Shown().back().text.empty());
  EXPECT_TRUE(t.store.values.empty());
  EXPECT_EQ(t.host.Main()["StatusBar1"].text, "COM 1 Setting:9600,o,8,2");
  EXPECT_EQ(AnsweredCode(t.link.Exchange("ID\r", 10)), 0);

  Rs232SettingsDialog cancelled;
  cancelled.LoadRS232Settings(t.port);
  cancelled.visible = true;
  cancelled.choices.speed = 0;
  cancelled.cmdCancel_Click();
  EXPECT_FALSE(cancelled.visible);
  EXPECT_TRUE(cancelled.loaded);
  EXPECT_EQ(cancelled.choices.speed, 0);  // shown again as left
  EXPECT_EQ(t.port.Settings(), "9600,o,8,2");
}

// The store cannot be written: the port change stands and the failure is
// said once.
TEST(Rs232Dialog, AStoreThatCannotBeWrittenIsSaid) {
  HostOnPty t;
  t.StartLoaded();
  t.store.write_failure = "The settings could not be saved to Drivara2.conf: access denied";
  Rs232SettingsDialog dialog;
  dialog.LoadRS232Settings(t.port);
  dialog.choices.speed = 3;  // 19200
  EXPECT_TRUE(dialog.cmdOK_Click(t.port, t.host.Main()["StatusBar1"], t.store, t.messages));
  EXPECT_EQ(t.port.Settings(), "19200,o,8,2");
  ASSERT_EQ(t.messages.Shown().size(), t.boxes_before + 1);
  EXPECT_EQ(t.messages.Shown().back().text, t.store.write_failure);
}

}  // namespace
}  // namespace drivara2
