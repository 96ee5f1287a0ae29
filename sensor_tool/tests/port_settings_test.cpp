// The "RS232 Settings" form: what its lists show for a settings text, the
// text OK builds, and what OK does to the port and the store.
#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>
#include <filesystem>
#include <map>

#include "halvesto/port_settings_form.h"
#include "platform/fake_serial_port.h"
#include "platform/testing/qt_app.h"

namespace halvesto {
namespace {

using platform::ui::MessageIcon;

// Follows the port settings from a settings text to the list choices, back to a text, and through
// OK to a fake port and a settings store. The fixture loads the form from an open port; a test
// changes choices and calls Ok, which sets the port and then writes the store. When OK is refused,
// one box is shown, the port is open on its earlier settings and the store stays empty. The map
// here stands in for the store, except where the test needs a real file that cannot be written.
class MemoryWriter final : public SettingsWriter {
 public:
  void Write(const std::string& key, const std::string& value) override { values[key] = value; }
  std::map<std::string, std::string> values;
};

TEST(PortSettings, ListsFollowTheSettingsTextFromItsEnd) {
  const struct {
    const char* settings;
    int port;
    PortChoices choices;
  } cases[] = {
      {"9600,n,8,1", 1, {0, "9600", 2, "8", "1"}},
      {"19200,e,7,2", 2, {1, "19200", 0, "7", "2"}},
      {"9600,n,8,1.5", 1, {0, "9600", 2, "8", "1.5"}},
      {"56000,s,8,1", 1, {0, "56000", 4, "8", "1"}},
      {"9600,N,8,1", 1, {0, "9600", 3, "8", "1"}},  // upper case is no entry: the list stays as it was (3)
  };
  // The port entry counts from 0, so port 2 gives 1. The last argument is the parity entry already
  // chosen, which a known letter replaces: e gives 0, n 2, s 4.
  for (const auto& c : cases) EXPECT_EQ(ChoicesForSettings(c.settings, c.port, 3), c.choices) << c.settings;
}

class PortSettingsOk : public ::testing::Test {
 protected:
  PortSettingsOk() {
    platform::testing::EnsureQtApplication();
    port.SetSettings("9600,n,8,1");
    // EXPECT, because ASSERT returns from its function in a way a constructor does not allow.
    EXPECT_FALSE(port.Open().failed());
    form.LoadRS232Settings(port);
  }
  platform::FakeSerialPort port;
  PortSettingsForm form;
  MemoryWriter store;
  platform::ui::ScriptedMessageService messages;
};

TEST_F(PortSettingsOk, BuildsTheTextAndWritesTheFourKeys) {
  form.choices.parity = 0;  // Even
  EXPECT_EQ(form.ChosenSettings(), "9600,E,8,1");
  EXPECT_TRUE(form.Ok(port, store, messages));
  // The port reports the parity in lower case, while the store keeps the text as the form built
  // it.
  EXPECT_EQ(port.Settings(), "9600,e,8,1");
  EXPECT_TRUE(port.IsOpen());
  EXPECT_EQ(store.values, (std::map<std::string, std::string>{
                              {"Settings", "9600,E,8,1"}, {"CommPort", "1"}, {"Handshaking", "0"}, {"Echo", "False"}}));
  EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(PortSettingsOk, StopBitsTheLineCannotTakeChangeNothing) {
  form.choices.stop_bits = "1.5";
  // The port is changed as well, so the checks below show that the text is judged before the port
  // is switched.
  form.choices.port = 1;
  EXPECT_FALSE(form.Ok(port, store, messages));
  ASSERT_EQ(messages.Shown().size(), 1u);
  std::string why;
  // The expected words come from the parser itself, so rewording its message does not break this
  // test.
  platform::ParseSerialSettings("9600,N,8,1.5", &why);
  EXPECT_EQ(messages.Shown()[0].text, why);
  EXPECT_EQ(messages.Shown()[0].icon, MessageIcon::Exclamation);
  EXPECT_EQ(port.Settings(), "9600,n,8,1");
  EXPECT_EQ(port.PortNumber(), 1);
  EXPECT_TRUE(port.IsOpen());
  EXPECT_TRUE(store.values.empty());
}

TEST_F(PortSettingsOk, APortChangeClosesSwitchesAndReopens) {
  form.choices.port = 1;
  form.choices.speed = "19200";
  EXPECT_TRUE(form.Ok(port, store, messages));
  EXPECT_EQ(port.PortNumber(), 2);
  EXPECT_TRUE(port.IsOpen());
  EXPECT_EQ(port.Settings(), "19200,n,8,1");
  EXPECT_EQ(store.values["CommPort"], "2");
}

TEST_F(PortSettingsOk, APortThatWillNotOpenBringsTheOldPortBack) {
  // Port 2 will refuse to open after port 1 was given up, so OK has to go back and open port 1
  // again.
  port.SetPortsInUse({2});
  form.choices.port = 1;
  EXPECT_FALSE(form.Ok(port, store, messages));
  ASSERT_EQ(messages.Shown().size(), 1u);
  EXPECT_FALSE(messages.Shown()[0].text.empty());
  EXPECT_EQ(port.PortNumber(), 1);
  // The previous port is back as it was: open, on its settings.
  EXPECT_TRUE(port.IsOpen());
  EXPECT_EQ(port.Settings(), "9600,n,8,1");
  EXPECT_TRUE(store.values.empty());
}

// "Halvesto.conf" that cannot be written: OK still takes the settings, and the
// failure is said the first time only.
TEST_F(PortSettingsOk, AStoreThatCannotBeSavedIsSaidOnce) {
  QTemporaryDir config;
  // These paths hold for the whole process and reach only QSettings objects made later, so they
  // are set before the writer exists.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config.path());
  const std::filesystem::path conf = std::filesystem::path(config.path().toStdString()) / "Halvesto" / "Halvesto.conf";
  // A folder in the file's place stops the save even for root, whom permission bits would not.
  std::filesystem::create_directories(conf);  // a folder where the file goes
  QtSettingsWriter qt_store;
  EXPECT_TRUE(form.Ok(port, qt_store, messages));
  ASSERT_EQ(messages.Shown().size(), 1u);
  EXPECT_NE(messages.Shown()[0].text.find("could not be saved"), std::string::npos) << messages.Shown()[0].text;
  EXPECT_EQ(messages.Shown()[0].caption, "RS232 Settings");
  EXPECT_TRUE(form.Ok(port, qt_store, messages));
  EXPECT_EQ(messages.Shown().size(), 1u);

  // Removes the folder, which must be empty, so the same writer can now save.
  std::filesystem::remove(conf);
  EXPECT_TRUE(form.Ok(port, qt_store, messages));
  EXPECT_EQ(messages.Shown().size(), 1u);
  EXPECT_TRUE(std::filesystem::is_regular_file(conf));
}

}  // namespace
}  // namespace halvesto
