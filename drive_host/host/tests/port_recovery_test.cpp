// The port as an operator meets it across drive restarts: a second start of
// the host against the same running drive, a drive that goes away and comes
// back, and a port chosen in the RS-232 dialog after start-up found none.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTimer>
#include <memory>

#include "drivara2_host/plausibility.h"
#include "drivara2_host/textbox_input_process.h"
#include "host_on_pty.h"
#include "platform/testing/bounded_pump.h"

namespace drivara2 {
namespace {

using platform::ui::MessageAnswer;
using testing::HostProgram;
using testing::SimulatedDrive;

const std::string kAskLoad = "plain:Do you want to load all parameters from KERV now?";
const std::string kLoaded = "plain:The parameters are loaded from KERV successfully!!";
const std::string kCommError = "stop:" + std::string(kCommunicationError);

class PortRecovery : public ::testing::Test {
 protected:
  bool ready = (platform::testing::EnsureQtApplication(), true);
  platform::testing::TempComDir dir;
  std::unique_ptr<SimulatedDrive> drive = std::make_unique<SimulatedDrive>(1);

  // Started against the drive with the parameters loaded, the window shown.
  void StartLoaded(HostProgram& program) {
    program.host.Form_Load();
    ASSERT_EQ(program.host.ParametersLoaded, kTrue);
    program.host.Main().visible = true;
  }
};

// The drive's pseudo-terminal keeps the line settings a host left on it;
// a second host at 9600,o,8,2 must still connect.
TEST_F(PortRecovery, TheHostStartedTwiceAgainstOneRunningDriveConnectsBothTimes) {
  for (int start = 1; start <= 3; ++start) {
    SCOPED_TRACE(start);
    HostProgram program;
    program.messages.Script(MessageAnswer::No);
    program.host.Form_Load();
    EXPECT_EQ(program.Boxes(), std::vector<std::string>{kAskLoad});
    EXPECT_EQ(program.host.Main()["StatusBar1"].text, "COM 1 Setting:9600,o,8,2");
    EXPECT_TRUE(program.host.Main().Enabled("mnuLoadParameters"));
    EXPECT_FALSE(program.host.Form_Unload());
  }
}

// Something is there under the port's name but will not open as a port: the
// operator is told why, not that the port does not exist.
TEST_F(PortRecovery, APortThatExistsButRefusesShowsTheSystemsReason) {
  const std::string folder = dir.path() + "/not-a-port";
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  ASSERT_EQ(::symlink(folder.c_str(), (dir.path() + "/COM2").c_str()), 0);
  HostProgram program;
  program.store.Set("CommPort", "2");
  program.host.Form_Load();
  EXPECT_EQ(program.Boxes(), std::vector<std::string>{"stop:COM2 (" + dir.path() + "/COM2) cannot be opened: Is a directory"});
  EXPECT_FALSE(program.host.Main().Enabled("mnuLoadParameters"));
  EXPECT_TRUE(program.host.Main().Enabled("mnuCom_Setting"));
}

// Killed and started again: the old line hung up, the drive is behind a new
// pseudo-terminal published under the same COM name.
TEST_F(PortRecovery, ADriveStartedAgainIsReachedByTheNextLoad) {
  HostProgram program;
  program.host.Form_Load();
  ASSERT_EQ(program.host.ParametersLoaded, kTrue);
  program.host.Main().visible = true;

  drive.reset();
  // A drive killed outright leaves its COM entry behind, pointing nowhere.
  ASSERT_EQ(::symlink("/nonexistent/pts/77", (dir.path() + "/COM1").c_str()), 0);
  ASSERT_TRUE(platform::testing::PumpUntil([&] { return program.port.LineLost(); }));

  // While it is away each exchange tries the port once and fails at once.
  const std::size_t before = program.messages.Shown().size();
  program.host.mnuLoadParameters_Click();
  EXPECT_EQ(program.Boxes().back(), kCommError);
  EXPECT_EQ(program.messages.Shown().size(), before + 1);
  EXPECT_EQ(program.host.ParametersLoaded, kFalse);
  EXPECT_FALSE(program.port.IsOpen());

  drive = std::make_unique<SimulatedDrive>(1);  // takes over the stale COM1 entry
  program.host.mnuLoadParameters_Click();
  EXPECT_EQ(program.Boxes().back(), kLoaded);
  EXPECT_EQ(program.host.ParametersLoaded, kTrue);
  EXPECT_TRUE(program.port.IsOpen());
  EXPECT_FALSE(program.port.LineLost());
  ASSERT_FALSE(drive->Lines().empty());
  EXPECT_EQ(drive->Lines().front(), "");
  EXPECT_TRUE(program.host.Main().Enabled("mnuSaveParameters"));
}

// The drive goes away while an exchange waits for its answer: the wait ends
// at once as a lost line (not at its time-out), said once with the
// communication box; the drive started again is reached by the next load.
TEST_F(PortRecovery, ADriveKilledInTheMiddleOfAnExchangeEndsItAtOnceAndIsReachedWhenBack) {
  HostProgram program;
  program.host.Form_Load();
  ASSERT_EQ(program.host.ParametersLoaded, kTrue);
  program.host.Main().visible = true;
  drive->engine.Faults().reply_delay_ms = 3600 * 1000;  // the answer would come in an hour
  QTimer::singleShot(0, [&] {
    drive.reset();
    ASSERT_EQ(::symlink("/nonexistent/pts/77", (dir.path() + "/COM1").c_str()), 0);
  });
  const std::size_t before = program.messages.Shown().size();
  const platform::PeerResult r = program.link.Exchange("GS\r", 600);
  EXPECT_EQ(r.outcome, platform::PeerOutcome::kLineLost) << platform::DescribeOutcome(r.outcome);
  EXPECT_LT(program.link.Channel().TickCount, 600);
  EXPECT_FALSE(program.port.IsOpen());
  EXPECT_EQ(program.host.Main()["StatusBar1"].text, "COM 1 Setting: NOT OPENED");

  // The program's own routines say it once.
  program.host.mnuWE_Command_Click();
  EXPECT_EQ(program.messages.Shown().size(), before + 1);
  EXPECT_EQ(program.Boxes().back(), kCommError);
  EXPECT_EQ(program.host.ParametersLoaded, kFalse);

  ASSERT_EQ(::unlink((dir.path() + "/COM1").c_str()), 0);
  drive = std::make_unique<SimulatedDrive>(1);
  program.host.mnuLoadParameters_Click();
  EXPECT_EQ(program.Boxes().back(), kLoaded);
  EXPECT_EQ(program.host.ParametersLoaded, kTrue);
  EXPECT_TRUE(program.port.IsOpen());
}

// The drive goes away in the middle of a load's group queries: the load ends
// there with the communication box, then the failed load, without waiting
// for the query's time-out.
TEST_F(PortRecovery, ADriveKilledDuringALoadIsSaidAtOnceAsALostLine) {
  HostProgram program;
  ASSERT_NO_FATAL_FAILURE(StartLoaded(program));
  program.host.on_changed = [&] {
    if (drive && program.host.Main()["prbDrivara2"].value == 5) drive.reset();
  };
  const std::size_t before = program.messages.Shown().size();
  program.host.mnuLoadParameters_Click();
  program.host.on_changed = nullptr;
  ASSERT_EQ(drive, nullptr);
  const std::vector<std::string> boxes = program.Boxes();
  EXPECT_EQ(std::vector<std::string>(boxes.begin() + static_cast<long>(before), boxes.end()),
            (std::vector<std::string>{kCommError, "stop:The procedure of loading parameters is failure!"}));
  EXPECT_EQ(program.link.Channel().TimedOut, kFalse);
  EXPECT_EQ(program.host.ParametersLoaded, kFalse);
  EXPECT_FALSE(program.port.IsOpen());
}

// A gain entered while the drive is away never reached it: the box and the
// table go back to what the drive holds, so that the same entry is sent once
// the drive is back.
TEST_F(PortRecovery, AGainEnteredOnADeadLineFallsBackToTheDrivesValue) {
  HostProgram program;
  ASSERT_NO_FATAL_FAILURE(StartLoaded(program));
  const std::string held = program.host.Main()["txtMain_X_P"].text;
  ASSERT_NE(held, "7");

  drive.reset();
  ASSERT_EQ(::symlink("/nonexistent/pts/77", (dir.path() + "/COM1").c_str()), 0);
  ASSERT_TRUE(platform::testing::PumpUntil([&] { return program.port.LineLost(); }));
  TextBox_Input_Process input(program.host);
  input.Gain_Input_Process("7", 1, 1);
  EXPECT_EQ(program.Boxes().back(), kCommError);
  EXPECT_EQ(program.host.Main()["txtMain_X_P"].text, held);
  EXPECT_EQ(GroupElement(program.table.Find("KX"), 1), held);
}

// Stopped by a signal it handles, the drive takes its COM entry away. The
// port stays the drive's: it is not opened on some other device of the same
// number meanwhile, and the drive started again is reached under that name.
TEST_F(PortRecovery, ADriveThatQuitAndStartedAgainIsReachedUnderItsComName) {
  HostProgram program;
  program.host.Form_Load();
  ASSERT_EQ(program.host.ParametersLoaded, kTrue);
  program.host.Main().visible = true;
  const std::string entry = dir.path() + "/COM1";
  ASSERT_EQ(program.port.DevicePath(), entry);

  drive.reset();
  struct stat gone {};
  ASSERT_NE(::lstat(entry.c_str(), &gone), 0);
  ASSERT_TRUE(platform::testing::PumpUntil([&] { return program.port.LineLost(); }));

  for (int attempt = 1; attempt <= 2; ++attempt) {
    SCOPED_TRACE(attempt);
    program.host.mnuLoadParameters_Click();
    EXPECT_EQ(program.Boxes().back(), kCommError);
    EXPECT_FALSE(program.port.IsOpen()) << program.port.DevicePath();
    EXPECT_EQ(program.host.Main()["StatusBar1"].text, "COM 1 Setting: NOT OPENED");
  }

  drive = std::make_unique<SimulatedDrive>(1);
  for (int attempt = 1; attempt <= 2; ++attempt) {
    SCOPED_TRACE(attempt);
    program.host.mnuLoadParameters_Click();
    EXPECT_EQ(program.Boxes().back(), kLoaded);
    EXPECT_EQ(program.host.ParametersLoaded, kTrue);
    EXPECT_EQ(program.port.DevicePath(), entry);
    EXPECT_EQ(program.host.Main()["StatusBar1"].text, "COM 1 Setting:9600,o,8,2");
  }
}

// Start-up found no port; the operator picks the drive's port in the dialog:
// it is opened, and loading, the file reader and the terminal are offered.
TEST_F(PortRecovery, APortChosenInTheDialogIsOpenedAndOffersWhatNeedsIt) {
  // Entries of drives long gone: nothing is there, whatever the machine has.
  for (const char* name : {"/COM3", "/COM5"})
    ASSERT_EQ(::symlink("/nonexistent/pts/78", (dir.path() + name).c_str()), 0);
  HostProgram program;
  program.store.Set("CommPort", "3");
  program.host.Form_Load();
  ASSERT_EQ(program.Boxes(), std::vector<std::string>{"stop:Connecting port doesn't exist!"});
  ASSERT_FALSE(program.host.Main().Enabled("mnuLoadParameters"));

  Rs232SettingsDialog dialog;
  dialog.LoadRS232Settings(program.port);
  dialog.choices.port = 4;  // Com5: nothing there either
  EXPECT_FALSE(program.host.Rs232Settings_OK(dialog));
  EXPECT_EQ(program.Boxes().size(), 2u);
  EXPECT_EQ(program.messages.Shown().back().icon, platform::ui::MessageIcon::Exclamation);
  EXPECT_FALSE(program.port.IsOpen());
  EXPECT_FALSE(program.host.Main().Enabled("mnuLoadParameters"));

  dialog.choices.port = 0;  // Com1: the drive
  EXPECT_TRUE(program.host.Rs232Settings_OK(dialog));
  EXPECT_TRUE(program.port.IsOpen());
  EXPECT_EQ(program.host.Main()["StatusBar1"].text, "COM 1 Setting:9600,o,8,2");
  EXPECT_EQ(program.store.Get("CommPort"), "1");
  for (const char* entry : {"mnuLoadParameters", "mnuFileLoadParam", "mnuCom_Terminal"})
    EXPECT_TRUE(program.host.Main().Enabled(entry)) << entry;

  program.host.mnuLoadParameters_Click();
  EXPECT_EQ(program.Boxes().back(), kLoaded);
  EXPECT_EQ(program.host.ParametersLoaded, kTrue);
}

}  // namespace
}  // namespace drivara2
