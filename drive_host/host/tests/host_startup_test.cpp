// Start-up of the tuning host against the simulated drive: every way the
// port and the probe can go, what the operator sees and what the drive got.
#include <gtest/gtest.h>

#include <functional>

#include "host_on_pty.h"

namespace drivara2 {
namespace {

using platform::ui::MessageAnswer;
using testing::HostOnPty;

const std::string kCommError = "stop:" + std::string(kCommunicationError);
const std::string kAskLoad = "plain:Do you want to load all parameters from KERV now?";

// One way start-up can go. `arrange` runs after the simulated drive exists but before Form_Load,
// so it can change the settings store, the scripted answers or the drive's faults.
struct StartupRow {
  const char* name;
  std::function<void(HostOnPty&)> arrange;
  std::vector<std::string> boxes;
  std::vector<std::string> lines;  // command lines the drive received
  std::string status_panel;
  bool drive_entries_on;    // load from KERV, load from file, terminal
  bool loaded;
  std::string program_mode;
};

// None of these rows ends with parameters loaded. The port decides drive_entries_on: with the port
// open the entries are on even for a mute drive or the boot monitor, so the operator can try
// again, and with no port they are off. A "No" ends the lines at VER2, because SD is the first
// line of the load.
std::vector<StartupRow> Rows() {
  const std::vector<std::string> probe = {"", "ID", "VER", "VER2"};
  return {
      {"EmptyStoreOpensCom1WithTheBuiltInSettings", [](HostOnPty& t) { t.messages.Script(MessageAnswer::No); },
       {kAskLoad}, probe, "COM 1 Setting:9600,o,8,2", true, false, "Motor_Main_Program"},
      {"CommPortNamingNoPort", [](HostOnPty& t) { t.store.Set("CommPort", "abc"); },
       {"stop:Connecting port doesn't exist!"}, {}, "", false, false, "Motor_Main_Program"},
      {"CommPortZero", [](HostOnPty& t) { t.store.Set("CommPort", "0"); },
       {"stop:Connecting port doesn't exist!"}, {}, "", false, false, "Motor_Main_Program"},
      {"PortHeldByAnotherOpener",
       [](HostOnPty&) {},  // another opener holds COM1 (see the test body)
       {"stop:Connecting port is used by other application programs!"}, {}, "", false, false,
       "Motor_Main_Program"},
      {"RefusedStoredSettings", [](HostOnPty& t) { t.store.Set("Settings", "9600,o,8,1.5"); },
       {"stop:Invalid port settings \"9600,o,8,1.5\": 1.5 stop bits cannot be set on a Linux serial line"}, {}, "", false, false, "Motor_Main_Program"},
      {"MuteDriveGetsOnlyTheCr", [](HostOnPty& t) { t.drive.engine.Faults().mute = true; },
       {kCommError}, {""}, "COM 1 Setting:9600,o,8,2", true, false, "Motor_Main_Program"},
      {"BootMonitorIsNotAskedForItsVersion", [](HostOnPty& t) { t.drive.engine.EnterBootMonitor(); },
       {}, {"", "ID"}, "COM 1 Setting:9600,o,8,2", true, false, "Monitor_Program"},
      {"NoToTheQuestionLoadsNothing", [](HostOnPty& t) { t.messages.Script(MessageAnswer::No); },
       {kAskLoad}, probe, "COM 1 Setting:9600,o,8,2", true, false, "Motor_Main_Program"},
      {"DriveFallingMuteAtTheFifthQuery",
       [](HostOnPty& t) {
         // The handler mutes the drive without replying, so ST3 itself goes unanswered. The lines
         // before it show SD twice: once to learn the mode, once as the first standard group.
         t.drive.engine.AddCommand("ST3", [](kerv_sim::DriveEngine& e, const kerv_sim::CommandLine&) {
           e.Faults().mute = true;
         });
       },
       {kAskLoad, "stop:The procedure of loading parameters is failure!"},
       {"", "ID", "VER", "VER2", "SD", "SD", "ST1", "ST2", "ST3"}, "COM 1 Setting:9600,o,8,2", true, false,
       "Motor_Main_Program"},
  };
}

// Lets GoogleTest name the row in a failure; it has no readable form for the struct's
// std::function member.
void PrintTo(const StartupRow& row, std::ostream* os) { *os << row.name; }

class StartupTable : public ::testing::TestWithParam<StartupRow> {};

TEST_P(StartupTable, BoxesLogAndEnabledStates) {
  const StartupRow& row = GetParam();
  HostOnPty t;
  // Declared after `t`, whose construction sets up the COM folder this port is opened in, and so
  // closed before that folder goes away.
  platform::TermiosSerialPort other;
  // Converted to std::string because comparing two const char pointers would compare addresses.
  if (std::string(row.name) == "PortHeldByAnotherOpener") {
    ASSERT_FALSE(other.Open().failed());  // port 1 of the test's COM directory
    t.store.Set("CommPort", "1");
  } else {
    row.arrange(t);
  }
  t.host.Form_Load();

  // Boxes and lines are compared from the very first one, not with NewBoxes and NewLines, since
  // start-up itself is under test.
  EXPECT_EQ(t.Boxes(), row.boxes);
  EXPECT_EQ(t.drive.Lines(), row.lines);
  FormState& main = t.host.Main();
  EXPECT_EQ(main["StatusBar1"].text, row.status_panel);
  EXPECT_EQ(t.host.ProgramMode, row.program_mode);
  EXPECT_EQ(t.host.ParametersLoaded, row.loaded ? kTrue : kFalse);
  for (const char* entry : {"mnuLoadParameters", "mnuFileLoadParam", "mnuCom_Terminal"})
    EXPECT_EQ(main.Enabled(entry), row.drive_entries_on) << entry;
  EXPECT_TRUE(main.Enabled("mnuCom_Setting"));
  EXPECT_TRUE(main.Enabled("mnuAbout"));
  // Off in each row, even with the port open: these menus need loaded parameters, not just a line
  // to the drive.
  for (std::string_view entry : kDriveDependentMenus) EXPECT_FALSE(main.Enabled(entry)) << entry;
  for (const char* control : {"chkSVON", "chkMotorFree", "chkOpenLoop", "cmdGoHome", "cmdNSSetup", "cmdPlot"})
    EXPECT_FALSE(main.Enabled(control)) << control;
  EXPECT_FALSE(t.host.Form("frmSplash").visible);
  EXPECT_FALSE(t.host.Form("frmStatusBar").visible);
  // However start-up ended, the link may not be left waiting for an answer, nor the port left
  // raising receive notices for one.
  EXPECT_EQ(t.link.ReceiveMode(), receive_mode::kIdle);
  EXPECT_EQ(t.port.ReceiveThreshold(), 0);
  EXPECT_EQ(main["sstabMain"].value, 0);
}

INSTANTIATE_TEST_SUITE_P(Host, StartupTable, ::testing::ValuesIn(Rows()),
                         [](const auto& info) { return std::string(info.param.name); });

std::vector<std::string> Keywords(std::string_view list) { return SplitAtBlanks(list); }

// No answer is scripted, and the unscripted question box counts as a yes. The values are written
// before Form_Load so that the load picks them up, and they differ from one another so that a box
// filled from the wrong group or position shows.
TEST(Startup, YesLoadsEveryGroupInOrderAndTheWindowShowsTheDrive) {
  HostOnPty t;
  kerv_sim::ParameterStore& drive = t.drive.engine.Parameters();
  drive.Write("NS", {"9", "10", "0", "8004", "4"});
  drive.Write("KX", {"11", "3", "1"});
  drive.Write("KY", {"12", "4", "2"});
  drive.Write("KF", {"9", "5", "0.5"});
  drive.Write("FX", {"1"});
  drive.Write("FA", {"120", "2.5"});
  t.host.Form_Load();

  std::vector<std::string> expected = {"", "ID", "VER", "VER2", "SD"};
  for (const std::string& k : Keywords(StandardGroupList)) expected.push_back(k);
  for (const std::string& k : Keywords(StandAloneGroupList)) expected.push_back(k);
  EXPECT_EQ(t.drive.Lines(), expected);
  // Pins the length of both group lists, which `expected` is built from and could not reveal by
  // itself.
  EXPECT_EQ(expected.size(), 5u + 51u);
  EXPECT_EQ(t.Boxes(), (std::vector<std::string>{kAskLoad, "plain:The parameters are loaded from KERV successfully!!"}));
  EXPECT_EQ(t.host.ParametersLoaded, kTrue);
  EXPECT_EQ(t.host.FirmwareVersionLine, "KERV-2 main firmware 2.13");

  FormState& main = t.host.Main();
  // One box per axis, each from another position: X takes value 1 of KX, Y value 2 of KY, R value
  // 3 of KF.
  EXPECT_EQ(main["txtMain_X_P"].text, "11");
  EXPECT_EQ(main["txtMain_Y_I"].text, "4");
  EXPECT_EQ(main["txtMain_R_D"].text, "0.5");
  EXPECT_EQ(main["txtFA_P1"].text, "120");
  EXPECT_EQ(main["txtFA_P2"].text, "2.5");
  EXPECT_TRUE(main["txtFA_P1"].enabled);
  EXPECT_EQ(main["chkSVON"].value, 1);
  EXPECT_EQ(main["chkMotorFree"].value, 0);
  EXPECT_EQ(main["chkOpenLoop"].value, 0);
  // The worked example of the capture set-up.
  EXPECT_EQ(main["NSDataCombo1"].list_index, 9);
  EXPECT_EQ(main["NSDataCombo2"].list_index, 10);
  EXPECT_EQ(main["NSDataCombo3"].list_index, 0);
  EXPECT_EQ(t.capture.channels[1].SignalNumber, 9);
  EXPECT_EQ(t.capture.channels[2].SignalNumber, 10);
  EXPECT_EQ(t.capture.channels[3].SignalNumber, 0);
  // Signals 9 and 10 are in use and 0 is not, which gives 2 channels. The group holds 8004 but the
  // box shows 8000, and the 32000 bytes are 2 channels times 8000 values times 2 bytes.
  EXPECT_EQ(t.capture.setup.ChannelCount, 2);
  EXPECT_EQ(t.capture.setup.ByteCount, 32000);
  EXPECT_EQ(main["txtTotalDataNumber"].text, "8000");
  EXPECT_DOUBLE_EQ(t.capture.setup.SamplingPeriod, 0.001);
  EXPECT_EQ(main["txtSamplingTime"].text, "0.001");

  for (std::string_view entry : kDriveDependentMenus) EXPECT_TRUE(main.Enabled(entry)) << entry;
  for (const char* control : {"chkSVON", "chkMotorFree", "chkOpenLoop", "cmdGoHome", "cmdNSSetup"})
    EXPECT_TRUE(main.Enabled(control)) << control;
  // Stays off after a load; a move that the drive answers turns it on.
  EXPECT_FALSE(main.Enabled("cmdPlot"));
  EXPECT_FALSE(t.host.Form("frmStatusBar").visible);
  EXPECT_EQ(t.host.Form("frmStatusBar")["ProgressBar1"].max, 50);
}

// With SD at 1 the first SD query already rules out the stand-alone groups, so the lines end with
// the standard list, and the feed boxes stay empty and locked.
TEST(Startup, PulseModeAsksForTheFortySevenStandardGroupsAndLocksTheFeedBoxes) {
  HostOnPty t;
  t.drive.engine.Parameters().Write("SD", {"1"});
  t.host.Form_Load();
  std::vector<std::string> expected = {"", "ID", "VER", "VER2", "SD"};
  for (const std::string& k : Keywords(StandardGroupList)) expected.push_back(k);
  EXPECT_EQ(t.drive.Lines(), expected);
  EXPECT_EQ(t.host.ParametersLoaded, kTrue);
  EXPECT_FALSE(t.host.Main()["txtFA_P1"].enabled);
  EXPECT_FALSE(t.host.Main()["txtFA_P2"].enabled);
  EXPECT_EQ(t.host.Main()["txtFA_P1"].text, "");
}

TEST(Startup, AnSdModeOtherThanZeroOrOneLoadsTheStandardGroups) {
  HostOnPty t;
  // 7 is treated like pulse mode as far as the groups go: 5 probe lines and 47 groups, no
  // stand-alone ones.
  t.drive.engine.Parameters().Write("SD", {"7"});
  t.host.Form_Load();
  EXPECT_EQ(t.drive.Lines().size(), 5u + 47u);
  EXPECT_EQ(t.host.ParametersLoaded, kTrue);
}

TEST(Startup, AVersionWithoutSecondLineIsWrittenBackBeforeTheLoadIsOffered) {
  HostOnPty t;
  // An empty reply is still an answer, so the probe goes on rather than ending in a communication
  // error.
  t.drive.engine.AddCommand("VER2", [](kerv_sim::DriveEngine& e, const kerv_sim::CommandLine&) { e.Reply(""); });
  t.host.Form_Load();
  EXPECT_EQ(t.Boxes(), (std::vector<std::string>{"stop:The KERV firmware version can't be known.", kAskLoad,
                                                "plain:The parameters are loaded from KERV successfully!!"}));
  const std::vector<std::string> lines = t.drive.Lines();
  ASSERT_GE(lines.size(), 5u);
  // Index 4 follows the empty line, ID, VER and VER2. In a normal start-up SD stands there, so
  // this also proves that the write comes before the load.
  EXPECT_EQ(lines[4], "VER 2.13");
}

// Shutdown: who is asked about the EEPROM, and that a failed "WE" still ends.
TEST(Shutdown, AsksOnlyWhenLoadedAndUnsavedOnTheMainFirmware) {
  // `asks` decides both the question and the single "WE", because the unscripted question counts
  // as a yes. The last column holds the boxes that follow the question.
  struct Row {
    const char* name;
    std::function<void(HostOnPty&)> arrange;
    bool asks;
    std::vector<std::string> boxes_after_question;
  };
  // Each row after the first breaks one condition: already saved, monitor program, or not loaded.
  // The last keeps all conditions but mutes the drive, so the "WE" is sent and fails.
  const Row rows[] = {
      {"loaded, unsaved", [](HostOnPty&) {}, true, {"plain:Saving parameters to EEPROM successfully!"}},
      {"loaded, saved", [](HostOnPty& t) { t.host.ParametersSaved = kTrue; }, false, {}},
      {"monitor", [](HostOnPty& t) { t.host.ProgramMode = std::string(kMonitorProgram); }, false, {}},
      {"unloaded", [](HostOnPty& t) { t.host.ParametersLoaded = kFalse; }, false, {}},
      {"failed WE", [](HostOnPty& t) { t.drive.engine.Faults().mute = true; }, true, {kCommError}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new program for each row, as closing shuts the port and the row has changed the host's
    // flags.
    HostOnPty t;
    t.StartLoaded();
    ASSERT_EQ(t.host.ParametersLoaded, kTrue);
    row.arrange(t);
    // False means the window may close. That holds for the failed "WE" too: the operator sees the
    // communication error, and the program still ends.
    EXPECT_FALSE(t.host.Form_Unload());
    std::vector<std::string> expected;
    if (row.asks) expected.push_back("info:Do you want to save parameters to KERV EEPROM??");
    expected.insert(expected.end(), row.boxes_after_question.begin(), row.boxes_after_question.end());
    EXPECT_EQ(t.NewBoxes(), expected);
    // The mute drive logs the "WE" it does not answer, so the failed row expects the line as well.
    EXPECT_EQ(t.NewLines(), row.asks ? std::vector<std::string>{"WE"} : std::vector<std::string>{});
    EXPECT_FALSE(t.port.IsOpen());
  }
}

TEST(Shutdown, NoToTheQuestionSendsNothing) {
  HostOnPty t;
  t.StartLoaded();
  // Scripted after StartLoaded; before it, the answer would have gone to the load question of
  // start-up and nothing would be loaded.
  t.messages.Script(MessageAnswer::No);
  EXPECT_FALSE(t.host.Form_Unload());
  EXPECT_TRUE(t.NewLines().empty());
}

}  // namespace
}  // namespace drivara2
