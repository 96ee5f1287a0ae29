// The terminal against the simulated drive on a pseudo-terminal: typing,
// copy and paste, the firmware download through the boot monitor with its
// bounded waits, and the closing probe with its reload.
#include <gtest/gtest.h>

#include <QTimer>
#include <filesystem>
#include <fstream>

#include "drivara2_host/clipboard.h"
#include "drivara2_host/terminal.h"
#include "drive_on_pty.h"
#include "host_on_lockstep.h"
#include "host_on_pty.h"
#include "refused_files.h"

namespace drivara2 {
namespace {

using platform::ui::MessageAnswer;
using testing::HostOnPty;

constexpr const char* kDone = "plain:The procedure of loading new software to KERV has finished successfully!";
constexpr const char* kFailed = "stop:The procedure of loading new software to KERV is failure!";

// A file dialog that lets the test act while it is open (the operator takes
// a while to pick the file).
class ActingFileDialogs final : public platform::ui::FileDialogService {
 public:
  std::optional<std::filesystem::path> OpenFile(const platform::ui::FileRequest& request) override {
    requests.push_back(request);
    if (while_open) while_open();
    return answer;
  }
  std::optional<std::filesystem::path> SaveFile(const platform::ui::FileRequest&) override { return {}; }
  std::optional<std::filesystem::path> answer;
  std::function<void()> while_open;
  std::vector<platform::ui::FileRequest> requests;
};

struct TerminalOnPty : HostOnPty {
  TerminalOnPty() : terminal(host, clipboard, dialogs) {
    host.on_changed = [this] {
      const FormControl& bar = terminal.Form()["prbTerminal"];
      if (progress.empty() || progress.back() != bar.value) progress.push_back(bar.value);
      maximum = bar.max;
    };
    StartLoaded();
    terminal.Form_Load();
    // Generous bounds for the paths where the monitor answers.
    terminal.waits = {300, 100, 100};
  }
  std::string Image(std::size_t size, const char* name = "image.cod") {
    const std::filesystem::path path = std::filesystem::path(dir.path()) / name;
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i) bytes += static_cast<char>((i * 37 + 11) % 256);
    std::ofstream(path, std::ios::binary) << bytes;
    dialogs.answer = path;
    return bytes;
  }
  bool WaitForBox(const std::function<bool(const std::string&)>& done, std::int16_t seconds = 100) {
    return testing::WaitUntil(link, [&] { return done(terminal.txtRS232C().Text); }, seconds);
  }
  void Monitor() {
    drive.engine.EnterBootMonitor();
    // The terminal's opening CR makes the monitor print its prompt.
  }
  std::string Flash() const {
    const auto& f = drive.engine.FlashImage();
    return {f.begin(), f.end()};
  }

  MemoryClipboard clipboard;
  ActingFileDialogs dialogs;
  Terminal terminal;
  std::vector<int> progress;
  int maximum = 0;
};

TEST(Terminal, StatusBarNamesThePortAndItsSettings) {
  TerminalOnPty t;
  EXPECT_EQ(t.terminal.Form()["StatusBarTerminal"].text, "COM 1 Setting:9600,o,8,2");
  EXPECT_EQ(t.link.TerminalOpen, kTrue);
  t.port.Close();
  t.terminal.Form_Load();
  EXPECT_EQ(t.terminal.Form()["StatusBarTerminal"].text, "COM 1 Setting: NOT OPENED");
}

TEST(Terminal, TypedKeysGoOutOneByOneAndTheBoxShowsOnlyTheDrive) {
  TerminalOnPty t;
  for (char c : std::string("VER\r")) t.terminal.txtRS232C_KeyPress(c);
  t.terminal.txtRS232C_KeyPress(3);   // Ctrl+C: the menu's
  t.terminal.txtRS232C_KeyPress(22);  // Ctrl+V: the menu's
  ASSERT_TRUE(t.WaitForBox([](const std::string& s) { return s.ends_with(">"); }));
  EXPECT_EQ(t.terminal.txtRS232C().Text, "VER 2.13\r\n>");
  EXPECT_EQ(t.NewLines(), std::vector<std::string>{"VER"});

  t.terminal.txtRS232C().SelStart = 0;
  t.terminal.txtRS232C().SelLength = 3;
  t.terminal.mnuEdit_Copy_Click();
  EXPECT_EQ(t.clipboard.Text(), "VER");
  EXPECT_EQ(t.terminal.txtRS232C().SelStart, 11);  // caret at the end
  EXPECT_EQ(t.terminal.txtRS232C().SelLength, 0);
}

// Lines go out 150 ms apart; only the LF of a CR LF pair is skipped, so a
// lone CR keeps the next line whole; a last line without CR goes without one.
TEST(Terminal, PasteLineByLine) {
  for (const std::string text : {"VER\r\nVER2\r\nFX", "VER\rVER2\rFX"}) {
    SCOPED_TRACE(text);
    TerminalOnPty t;
    t.clipboard.SetText(text);
    int second_paste_lines = -1;
    QTimer::singleShot(60, [&] {  // during the first pause: no second paste
      t.terminal.mnuEdit_Paste_Click();
      second_paste_lines = static_cast<int>(t.NewLines().size());
    });
    t.terminal.mnuEdit_Paste_Click();
    t.terminal.txtRS232C_KeyPress('\r');  // ends the last line
    testing::WaitUntil(t.link, [&] { return t.NewLines().size() >= 3; }, 100);
    EXPECT_EQ(t.NewLines(), (std::vector<std::string>{"VER", "VER2", "FX"}));
    EXPECT_EQ(second_paste_lines, 1);
    const auto& log = t.drive.engine.CommandLog();
    ASSERT_GE(log.size(), 3u);
    // The log holds when the simulator took each line off the terminal, which
    // can lag its writing by a few ms; the 150 ms pause shows less that lag.
    EXPECT_GE(log[log.size() - 2].time_ms - log[log.size() - 3].time_ms, 145u);
  }
}

TEST(Terminal, ClosingDuringAPasteStopsItFirst) {
  TerminalOnPty t;
  t.clipboard.SetText("VER\rVER\rVER\rVER\r");
  bool close_ready = false;
  t.terminal.on_close_ready = [&] { close_ready = true; };
  bool refused = false;
  QTimer::singleShot(60, [&] { refused = t.terminal.Form_Unload(); });
  t.terminal.mnuEdit_Paste_Click();
  EXPECT_TRUE(refused);
  EXPECT_TRUE(close_ready);
  EXPECT_EQ(t.NewLines(), std::vector<std::string>{"VER"});
  EXPECT_FALSE(t.terminal.Form_Unload());  // the probe, then the reload
  const std::vector<std::string> lines = t.NewLines();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ((std::vector<std::string>(lines.begin(), lines.begin() + 4)),
            (std::vector<std::string>{"VER", "", "ID", "VER"}));
}

TEST(Terminal, DownloadOfAThousandBytes) {
  TerminalOnPty t;
  t.Monitor();
  const std::string image = t.Image(1000);
  bool disabled_during = false;
  t.dialogs.while_open = [&] { disabled_during = !t.terminal.Form().enabled; };
  t.terminal.mnuFirmware_Change_Click();
  EXPECT_EQ(t.NewBoxes(), std::vector<std::string>{kDone});
  EXPECT_EQ(t.Flash(), image);
  EXPECT_EQ(t.NewLines(), (std::vector<std::string>{"ID", "", "EF 1000", "PF"}));
  ASSERT_EQ(t.dialogs.requests.size(), 1u);
  EXPECT_EQ(t.dialogs.requests[0].title, "Select File");
  EXPECT_EQ(t.dialogs.requests[0].filters,
            (std::vector<platform::ui::FileFilter>{{"Binary File (*.cod)", "*.cod"}}));
  EXPECT_TRUE(disabled_during);
  EXPECT_EQ(t.maximum, 1000);
  std::vector<int> expected{0};
  for (int i = 1; i <= 1000; ++i) expected.push_back(i);
  expected.push_back(0);
  EXPECT_EQ(t.progress, expected);
  EXPECT_EQ(t.terminal.Form().caption, "Terminal");
  EXPECT_TRUE(t.terminal.Form().enabled);
  EXPECT_TRUE(t.terminal.Form().Enabled("txtRS232C"));
  EXPECT_EQ(t.host.ProgramMode, "Monitor_Program");
  EXPECT_EQ(t.port.ReceiveThreshold(), 1);
  EXPECT_TRUE(t.terminal.txtRS232C().Text.ends_with("PF\r\n>")) << t.terminal.txtRS232C().Text;
}

TEST(Terminal, RefusedEraseEmptyFileCancelledDialogAndExtraText) {
  {
    SCOPED_TRACE("erase refused: too large for the flash");
    TerminalOnPty t;
    t.Monitor();
    t.Image(512 * 1024 + 1);
    t.terminal.mnuFirmware_Change_Click();
    EXPECT_TRUE(t.NewBoxes().empty());
    EXPECT_TRUE(t.Flash().empty());
    EXPECT_EQ(t.NewLines().back(), "EF 524289");
    EXPECT_TRUE(t.terminal.Form().caption.ends_with("image.cod >")) << t.terminal.Form().caption;
    EXPECT_TRUE(t.terminal.Form().enabled);
    // The monitor's answer reaches the box after the refusal was seen.
    EXPECT_TRUE(t.WaitForBox([](const std::string& s) { return s.ends_with("EF 524289?\r\n>"); }));
  }
  {
    SCOPED_TRACE("empty file: refused before EF");
    TerminalOnPty t;
    t.Monitor();
    t.Image(0);
    t.terminal.mnuFirmware_Change_Click();
    EXPECT_EQ(t.NewBoxes(), std::vector<std::string>{kFailed});
    EXPECT_EQ(t.NewLines(), std::vector<std::string>{"ID"});
    EXPECT_EQ(t.terminal.Form().caption, "Terminal");
  }
  {
    SCOPED_TRACE("file dialog cancelled");
    TerminalOnPty t;
    t.Monitor();
    t.terminal.mnuFirmware_Change_Click();
    EXPECT_TRUE(t.NewBoxes().empty());
    EXPECT_EQ(t.NewLines(), std::vector<std::string>{"ID"});
    EXPECT_TRUE(t.terminal.Form().enabled);
  }
  {
    SCOPED_TRACE("extra text before the final prompt");
    TerminalOnPty t;
    t.Monitor();
    const std::string image = t.Image(64);
    t.drive.engine.Faults().extra_before_prompt = "verify error\r\n";
    t.terminal.mnuFirmware_Change_Click();
    EXPECT_EQ(t.NewBoxes(), std::vector<std::string>{kFailed});
    EXPECT_EQ(t.Flash(), image);  // all bytes were sent
  }
}

// A firmware file that is no ordinary file is refused at once with its
// reason, as every chosen file is: nothing is erased or sent after the probe.
TEST(Terminal, AFirmwareFileThatIsNoRegularFileIsRefusedAtOnce) {
  TerminalOnPty t;
  t.Monitor();
  for (const auto& c : testing::RefusedFiles(t.dir.path(), kMostFirmwareFileBytes)) {
    SCOPED_TRACE(c.file);
    t.boxes_before = t.Boxes().size();
    t.drive_lines_before = t.drive.engine.CommandLog().size();
    t.dialogs.answer = c.file;
    t.terminal.mnuFirmware_Change_Click();
    EXPECT_EQ(t.NewBoxes(), std::vector<std::string>{"stop:" + c.file + ": " + c.reason});
    EXPECT_EQ(t.NewLines(), std::vector<std::string>{"ID"});
    EXPECT_TRUE(t.Flash().empty());
    EXPECT_EQ(t.terminal.Form().caption, "Terminal");
    EXPECT_TRUE(t.terminal.Form().enabled);
  }
}

// The monitor's line hangs up while the operator picks the file, and the
// monitor is back at once: nothing is erased or sent to it, the lost line
// is said and the download fails.
TEST(Terminal, ALineLostWhileTheFileIsChosenErasesNothing) {
  testing::HostOnLockstep h;
  ASSERT_FALSE(h.sim.Port().Open().failed());
  h.sim.Engine().EnterBootMonitor();
  MemoryClipboard clipboard;
  ActingFileDialogs dialogs;
  Terminal terminal(h.host, clipboard, dialogs);
  terminal.Form_Load();
  h.lines_before = h.sim.Engine().CommandLog().size();
  const std::string path = std::string(::testing::TempDir()) + "/lost_line_image.cod";
  std::ofstream(path, std::ios::binary) << std::string(64, 'A');
  dialogs.answer = path;
  dialogs.while_open = [&h] {
    h.sim.Port().HangUp();
    h.sim.Port().PeerBack();
  };
  terminal.mnuFirmware_Change_Click();
  EXPECT_EQ(h.NewLines(), std::vector<std::string>{"ID"});
  EXPECT_TRUE(h.sim.Engine().FlashImage().empty());
  EXPECT_EQ(h.NewBoxes(), (std::vector<std::string>{"stop:" + std::string(kCommunicationError), kFailed}));
  EXPECT_TRUE(terminal.Form().enabled);
  std::filesystem::remove(path);
}

TEST(Terminal, TheMainFirmwareIsRefused) {
  TerminalOnPty t;
  t.Image(64);
  t.terminal.mnuFirmware_Change_Click();
  EXPECT_EQ(t.NewBoxes(), std::vector<std::string>{"warn:This function must be executed in monitor program!"});
  EXPECT_TRUE(t.dialogs.requests.empty());
  EXPECT_EQ(t.NewLines(), std::vector<std::string>{"ID"});
  EXPECT_EQ(t.host.ProgramMode, "Motor_Main_Program");
  EXPECT_TRUE(t.terminal.Form().enabled);
}

// A monitor falling mute at each of the download's waits: the failure box
// when that wait's bound runs out, and a terminal that takes keys again.
TEST(Terminal, AMuteMonitorAtEachWaitEndsWithinItsBound) {
  enum class At { kErase, kEcho, kFinalPrompt };
  for (At at : {At::kErase, At::kEcho, At::kFinalPrompt}) {
    SCOPED_TRACE(static_cast<int>(at));
    TerminalOnPty t;
    t.terminal.waits = {};  // the program's own bounds
    t.Monitor();
    t.Image(200);
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if ((at == At::kEcho && t.link.FlashEraseDone != kFalse) ||
          (at == At::kFinalPrompt && t.link.FlashProgramReady != kFalse))
        t.drive.engine.Faults().mute = true;
    });
    watch.start(0);
    if (at == At::kErase) t.dialogs.while_open = [&] { t.drive.engine.Faults().mute = true; };
    t.terminal.mnuFirmware_Change_Click();
    watch.stop();
    EXPECT_EQ(t.NewBoxes(), std::vector<std::string>{kFailed});
    // 200 bytes at 9600,o,8,2 take the line a quarter of a second: one more.
    const std::int16_t bound = at == At::kErase ? 30 : at == At::kEcho ? 5 : 10 + 1;
    EXPECT_EQ(t.link.Channel().TickCount, bound);
    EXPECT_TRUE(t.terminal.Form().enabled);
    EXPECT_EQ(t.link.ReceiveMode(), receive_mode::kIdle);
    t.drive.engine.Faults().mute = false;
    t.drive.engine.EnterBootMonitor();
    for (char c : std::string("ID\r")) t.terminal.txtRS232C_KeyPress(c);
    EXPECT_TRUE(t.WaitForBox([](const std::string& s) { return s.ends_with("1.02\r\n>"); }));
  }
}

TEST(Terminal, ClosingReloadsOrResetsByWhatTheDriveRuns) {
  {
    SCOPED_TRACE("main firmware, parameters loaded: reloaded with the terminal's bar");
    TerminalOnPty t;
    ASSERT_EQ(t.host.ParametersLoaded, kTrue);
    t.drive.engine.Parameters().Write("KX", {"33"});
    EXPECT_FALSE(t.terminal.Form_Unload());
    const std::vector<std::string> lines = t.NewLines();
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ((std::vector<std::string>(lines.begin(), lines.begin() + 4)),
              (std::vector<std::string>{"", "ID", "VER", "VER2"}));
    EXPECT_EQ(t.host.ParametersLoaded, kTrue);
    EXPECT_EQ(t.host.ParametersSaved, kFalse);
    EXPECT_EQ(t.host.Main()["txtMain_X_P"].text, "33");
    EXPECT_GT(t.maximum, 40);
    EXPECT_EQ(t.host.ProgramMode, "Motor_Main_Program");
    EXPECT_EQ(t.link.TerminalOpen, kFalse);
    EXPECT_FALSE(t.terminal.Form().visible);
  }
  {
    SCOPED_TRACE("boot monitor: the loaded state reset");
    TerminalOnPty t;
    t.Monitor();
    EXPECT_FALSE(t.terminal.Form_Unload());
    EXPECT_EQ(t.NewLines(), (std::vector<std::string>{"", "ID"}));
    EXPECT_EQ(t.host.ProgramMode, "Monitor_Program");
    EXPECT_EQ(t.host.ParametersLoaded, kFalse);
    EXPECT_FALSE(t.host.Main().Enabled("chkSVON"));
  }
  {
    SCOPED_TRACE("mute drive: the communication error");
    TerminalOnPty t;
    t.drive.engine.Faults().mute = true;
    EXPECT_FALSE(t.terminal.Form_Unload());
    EXPECT_EQ(t.NewBoxes(), std::vector<std::string>{
                                "stop:Communication Error! Please check the KERV power and RS232 transfer line."});
    EXPECT_EQ(t.host.ParametersLoaded, kFalse);
  }
  {
    SCOPED_TRACE("disabled: refused");
    TerminalOnPty t;
    t.terminal.Form().enabled = false;
    EXPECT_TRUE(t.terminal.Form_Unload());
    EXPECT_TRUE(t.NewLines().empty());
  }
}

}  // namespace
}  // namespace drivara2
