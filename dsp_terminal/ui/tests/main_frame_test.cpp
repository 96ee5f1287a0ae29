// The main frame against the simulated DSP monitor on COM2, driven with keys
// and clicks on the offscreen platform.
#include "comtera_ui/main_frame.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTest>
#include <sys/stat.h>  // mkfifo
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <utility>

#include "show_watch.h"
#include "comtera_ui/settings_dialogs.h"
#include "comtera_ui/small_windows.h"
#include "comtera_ui/terminal_pane.h"
#include "comtera_ui/test_bar_view.h"
#include "comtera/ui/graph/graph_commands.h"
#include "comtera/ui/graph/graph_window.h"
#include "dsp_monitor_sim/float_block.h"
#include "dsp_monitor_sim/monitor_thread.h"
#include "parallel_port_sim/simulated_parallel_port.h"
#include "platform/testing/bounded_pump.h"
#include "platform/testing/com_dir.h"
#include "platform/ui/color_dialog_service.h"
#include "platform/ui/file_dialog_service.h"
#include "platform/ui/font_dialog_service.h"
#include "platform/ui/message_service.h"
#include "platform/ui/testing/modal_answer.h"
#include "platform/ui/testing/test_app.h"

namespace comtera_ui {
namespace {

namespace fs = std::filesystem;
using platform::ui::test_support::AnswerNextModal;
using platform::testing::PumpUntil;

// Gives each test a temporary COM directory, a simulated monitor on port 2 and scripted dialogs in
// place of real ones. The frame is made on request by Open or StartWith, not in the constructor,
// so a test can prepare files first or start a second frame on the settings the first one left.
class Frame : public ::testing::Test {
 protected:
  Frame() {
    // The application object has to exist before the first widget is created.
    platform::ui::test_support::TestApp();
    QApplication::setApplicationName("Drivara");
    kerv_sim::PtyOptions pty;
    pty.port = 2;
    monitor = std::make_unique<dsp_monitor_sim::MonitorThread>(pty);
    dir = com.path();
  }
  ~Frame() override {
    // The frame goes first, so it never outlives the simulated board it talks to.
    frame.reset();
    monitor.reset();
  }

  MainFrame& Open(comtera::LptPath path = comtera::LptPath::kRegisters) {
    FrameSetup s = SetupWith(messages, path);
    s.colours = &colours;
    // Reads wait longer for a first byte, so that a busy machine's pause
    // between two pieces of a block does not end the block.
    s.timings.normal = platform::ComTimeouts{5, 0, 300, 100, 100};
    // The new frame is built before the assignment destroys an old one, so a test that opens a
    // second frame calls Close or resets the pointer first.
    frame = std::make_unique<MainFrame>(s);
    frame->Start();
    frame->resize(900, 600);
    frame->show();
    Activate();
    return *frame;
  }
  // The frame with boxes of the test's own.
  void StartWith(platform::ui::MessageService& boxes, comtera::LptPath path) {
    // Unlike Open, this gives no colour service, keeps the shortened timings as they are and does
    // not wait for the window to become active.
    frame = std::make_unique<MainFrame>(SetupWith(boxes, path));
    frame->Start();
    frame->show();
  }
  FrameSetup SetupWith(platform::ui::MessageService& boxes, comtera::LptPath path) {
    FrameSetup s;
    s.messages = &boxes;
    s.files = &files;
    s.fonts = &fonts;
    // Both settings files lie in the test's own directory, so they survive Close and a later Open
    // reads them back.
    s.settings_file = dir / "Sysstate.ini";
    s.recent_file = dir / "Recent.ini";
    s.timings = comtera::Timings{}.Shortened(10);
    s.lpt_port = &lpt;
    s.lpt_path = path;
    return s;
  }
  // Keys reach the frame's accelerators once it is the active window.
  void Activate() {
    frame->activateWindow();
    // ASSERT_TRUE needs a function returning void, which Open is not. A failure leaves only this
    // helper; the test goes on but is marked as failed.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
  }
  // Closing before destroying matters: the tests that look at saved settings rely on the close to
  // write them.
  void Close() {
    frame->close();
    frame.reset();
  }
  // Returns the newest history line, or an empty string when there is none.
  std::string History() {
    const auto& l = frame->Core().Frame().History().Lines();
    return l.empty() ? "" : l.back();
  }
  fs::path Write(const std::string& name, const std::string& bytes) {
    // The temporary stream is destroyed at the end of this statement, so the bytes are in the file
    // before the path is returned.
    std::ofstream(dir / name, std::ios::binary) << bytes;
    return dir / name;
  }
  void Select(const fs::path& file) {
    // The answer is queued first, because SelectFile asks the scripted file dialog at once.
    files.Script(file);
    frame->SelectFile();
  }
  void AnswerSheet(std::function<void(OptionsSheet&)> action) {
    // The answer is armed before the sheet opens: AdvancedOptions runs the modal loop and returns
    // only after the action has closed the sheet.
    AnswerNextModal<OptionsSheet>(std::move(action));
    frame->AdvancedOptions();
  }
  std::string MonitorLastLine() {
    std::string last;
    // The text is copied out inside Run, so no reference to the engine's lines is kept outside it.
    monitor->Run([&](dsp_monitor_sim::DspMonitorEngine& e) {
      if (!e.Lines().empty()) last = e.Lines().back().text;
    });
    return last;
  }

  platform::testing::TempComDir com;
  std::unique_ptr<dsp_monitor_sim::MonitorThread> monitor;
  fs::path dir;
  platform::ui::ScriptedMessageService messages;
  platform::ui::ScriptedFileDialogService files;
  platform::ui::ScriptedFontDialogService fonts;
  platform::ui::ScriptedColorDialogService colours;
  parallel_port_sim::SimulatedParallelPort lpt;
  // Declared last and so destroyed first: the frame's setup holds plain pointers to the services
  // and the port above.
  std::unique_ptr<MainFrame> frame;
};

TEST_F(Frame, StartsOnCom2WithoutSettingsShowsTheBoardAndSendsKeys) {
  MainFrame& f = Open();
  // The fresh directory holds no settings file, so the start reports one before anything else.
  ASSERT_FALSE(messages.Shown().empty());
  EXPECT_EQ(messages.Shown()[0].text, "File not exist");
  EXPECT_EQ(History(), "Error loading system state");
  EXPECT_EQ(f.windowTitle(), "Drivara - <   >");
  ASSERT_TRUE(f.Core().PortOpen());
  const auto& line = f.Core().Port().Settings();
  EXPECT_EQ(line.baud, 9600u);
  EXPECT_EQ(line.data_bits, 8);
  EXPECT_EQ(line.parity, 'o');
  EXPECT_EQ(line.stop_bits, platform::StopBits::kTwo);

  // The second line is sent as CP1251 bytes. The pane is expected to show them as Cyrillic, with
  // 0x81 as a tilde and the carriage returns gone.
  monitor->Run([](auto& e) { e.SendText("DSP monitor ready\r\n\xCF\xF0\xE8\xE2\xE5\xF2 \x81~\r\n>"); });
  ASSERT_TRUE(PumpUntil([&] { return f.Pane()->toPlainText().endsWith(">"); }));
  EXPECT_EQ(f.Pane()->toPlainText(), QString::fromUtf8("DSP monitor ready\nПривет ~~\n>"));

  QTest::keyClicks(f.Pane(), "ver");
  QTest::keyClick(f.Pane(), Qt::Key_Return);
  ASSERT_TRUE(PumpUntil([&] { return MonitorLastLine() == "ver"; }));
  // No echo of its own: the board echoes.
  ASSERT_TRUE(PumpUntil([&] { return f.Pane()->toPlainText().endsWith(">ver\n>"); }));

  // Pasting puts the text in the pane only; nothing pasted goes to the board.
  QApplication::clipboard()->setText("PASTED");
  QTest::keyClick(f.Pane(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_TRUE(f.Pane()->toPlainText().contains("PASTED"));
  // The board's last line must be "x" alone; a paste that had been sent would stand in front of
  // it.
  QTest::keyClicks(f.Pane(), "x\r");
  ASSERT_TRUE(PumpUntil([&] { return MonitorLastLine() == "x"; }));
  std::string host;
  // Collects the bytes the board received, so the comparison below covers the whole session: two
  // typed lines, each ended by a carriage return.
  monitor->Run([&](auto& e) {
    for (const auto& b : e.HostLog()) host += static_cast<char>(b.byte);
  });
  EXPECT_EQ(host, "ver\rx\r");
  platform::ui::test_support::SaveWidgetPng(f, "dsp_terminal/main_frame.png");
}

TEST_F(Frame, PromptsFontAndRecentFiles) {
  MainFrame& f = Open();
  Select(Write("demo.prg", "1\r"));
  // Pointing at the F3 button puts its prompt in the message pane.
  QWidget* f3 = f.findChild<QToolBar*>("Toolbar")->widgetForAction(f.Action(Command::kSymbolViaCom));
  QStatusTipEvent tip(f.Action(Command::kSymbolViaCom)->statusTip());
  // The event goes straight to the button, so no mouse has to be moved and no hover delay waited
  // for.
  QApplication::sendEvent(f3, &tip);
  EXPECT_EQ(f.MessagePane()->text().toStdString(), "Send symbol data from selected file via COM port");

  platform::ui::FontSpec chosen;
  chosen.name = "DejaVu Sans Mono";
  chosen.size = 14;
  // Queues the font that the command below gets as the dialog's answer; both the pane and the
  // stored settings must then carry it.
  fonts.Script(chosen);
  f.Action(Command::kChangeFont)->trigger();
  EXPECT_EQ(f.Pane()->font().family().toStdString(), "DejaVu Sans Mono");
  EXPECT_EQ(f.Core().Settings().terminal_font.FaceName(), "DejaVu Sans Mono");

  Select(Write("boot.cod", "1234"));
  // The newest file stands first, so boot.cod has index 0 and demo.prg index 1.
  ASSERT_EQ(f.RecentFiles().Files().size(), 2u);
  f.OpenRecentFile(1);  // demo.prg goes back to the top; the title has its name only
  EXPECT_EQ(f.windowTitle(), "Drivara - < demo.prg >");
  EXPECT_EQ(f.RecentFiles().Files().front(), (dir / "demo.prg").string());
  // The kind of file decides which commands are on: a prg file allows the symbol transfer but not
  // the RAM download via LPT.
  EXPECT_TRUE(f.Action(Command::kSymbolViaCom)->isEnabled());
  EXPECT_FALSE(f.Action(Command::kRamViaLpt)->isEnabled());
}

TEST_F(Frame, TransfersByAcceleratorWithProgressAndHistory) {
  MainFrame& f = Open();
  // No file selected yet: the COM downloads wait for one.
  EXPECT_FALSE(f.Action(Command::kSymbolViaCom)->isEnabled());
  EXPECT_EQ(f.Action(Command::kSymbolViaCom)->statusTip().toStdString(),
            "Send symbol data from selected file via COM port");

  Select(Write("demo.prg", "one\rtwo\rthree\r"));
  EXPECT_EQ(f.windowTitle().toStdString(), "Drivara - < " + (dir / "demo.prg").string() + " >");
  EXPECT_TRUE(f.Action(Command::kSymbolViaCom)->isEnabled());
  EXPECT_FALSE(f.Action(Command::kFlashViaCom)->isEnabled());
  // Installed before the key press, since the progress window may appear and vanish between two
  // looks of the pump.
  comtera_ui::testing::ShowWatch progress(f.Progress());
  Activate();
  QTest::keyClick(&f, Qt::Key_F3);
  // Checked without pumping: the frame must be disabled by the time the key press returns.
  EXPECT_FALSE(f.isEnabled());
  ASSERT_TRUE(PumpUntil([&] { return !progress.captions.empty(); }));
  EXPECT_EQ(progress.captions[0], "Send Symbol data via COM");
  ASSERT_TRUE(PumpUntil([&] { return f.isEnabled() && !f.Core().TransferRunning(); }, 10000));
  // The file holds three lines, each ended by a carriage return.
  EXPECT_EQ(History(), "Loading finished. Lines sent: 3");
  EXPECT_FALSE(f.Progress()->isVisible());

  std::string image(300, '\0');
  // 300 bytes cover each byte value once and then 0 to 43 again, so zeros and control characters
  // are tested as data too.
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>(i);
  Select(Write("demo.cod", image));
  Activate();
  QTest::keyClick(&f, Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(PumpUntil([&] { return !f.isEnabled(); }, 2000));
  ASSERT_TRUE(PumpUntil([&] { return f.isEnabled() && !f.Core().TransferRunning(); }, 10000));
  EXPECT_EQ(History(), "Loading finished");
  // The sender is done once "PF" is out; the monitor's thread may still be reading it.
  std::string flash;
  // The result of the pump is not checked, as the comparison after it shows the difference if the
  // bytes did not arrive in time.
  PumpUntil([&] {
    monitor->Run([&](auto& e) { flash.assign(e.Flash().begin(), e.Flash().end()); });
    return flash.size() == image.size();
  }, 5000);
  EXPECT_EQ(flash, image);

  // A block from the board: "Processing...", then "Loading finished".
  const auto lines = f.Core().Frame().History().Lines().size();
  dsp_monitor_sim::BlockPlan plan;
  plan.data.assign(100, 7);
  // The block goes out with pauses of 5 ms. The longer read timings set in Open are there so that
  // such pauses do not end it early, and it must be counted as one block of 100 bytes.
  plan.splits = {2, 50};
  plan.gap_ms = 5;
  progress.captions.clear();
  monitor->Run([&](auto& e) { e.SendBlock(plan); });
  ASSERT_TRUE(PumpUntil([&] { return f.Core().Frame().Block().byte_count == 100; }));
  // One entry means that the window came up once for the whole block, not once for each piece.
  ASSERT_EQ(progress.captions.size(), 1u);
  EXPECT_EQ(progress.captions[0], "Processing...");
  EXPECT_FALSE(f.Progress()->isVisible());
  EXPECT_EQ(f.Core().Frame().History().Lines().size(), lines + 1);
  EXPECT_EQ(History(), "Loading finished");
}

TEST_F(Frame, BarsAndRecentFilesAreKeptAcrossARestart) {
  MainFrame& f = Open();
  EXPECT_TRUE(f.History()->isVisible());
  f.Action(Command::kHistory)->trigger();
  EXPECT_FALSE(f.History()->isVisible());
  EXPECT_FALSE(f.Action(Command::kHistory)->isChecked());
  Select(Write("boot.cod", "1234"));
  // The hidden history bar and the chosen file must reach the settings files here, as the next
  // frame knows them only from there.
  Close();

  MainFrame& g = Open();
  EXPECT_FALSE(g.History()->isVisible());
  EXPECT_TRUE(g.Core().Settings().dsp_program_flag);
  // After a restart the title has the file's name only, while a choice in the dialog shows the
  // full path.
  EXPECT_EQ(g.windowTitle(), "Drivara - < boot.cod >");
  ASSERT_EQ(g.RecentFiles().Files().size(), 1u);
  // A "cod" file puts the DSP programs first in the next dialog.
  g.SelectFile();
  ASSERT_FALSE(files.Dialogs().empty());
  EXPECT_EQ(files.Dialogs().back().request.filters.front().patterns, "*.cod");
  EXPECT_EQ(files.Dialogs().back().request.initial, dir);

  // A recent file that went away is reported and leaves the list.
  fs::remove(dir / "boot.cod");
  g.OpenRecentFile(0);
  EXPECT_NE(messages.Shown().back().text.find("Cannot find this file."), std::string::npos);
  // The list had this one entry, so dropping it leaves the list empty.
  EXPECT_TRUE(g.RecentFiles().Files().empty());
}

// What is no file of data, chosen in the file dialog: refused at once with
// the reason, never the selected file, the title, a recent entry or a saved
// setting.
TEST_F(Frame, SelectFileRefusesWhatIsNotARegularFileAtOnce) {
  const fs::path fifo = dir / "fifo";
  // Opening a FIFO for reading normally blocks until a writer comes, so a frame that just opened
  // the file would hang here.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  MainFrame& f = Open();
  const fs::path program = Write("boot.cod", "1234");
  Select(program);
  const QString title = f.windowTitle();
  const std::vector<std::string> recent = f.RecentFiles().Files();
  // Each case gets past a simpler check: /dev/zero never ends, and a file under /proc looks like a
  // regular file to stat, which is why it has a reason of its own.
  const struct {
    fs::path file;
    const char* reason;
  } cases[] = {{fifo, "This file is not a regular file."},
               {"/dev/zero", "This file is not a regular file."},
               {"/proc/self/status", "This file is a kernel file."},
               {dir, "This file is not a regular file."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.string());
    const std::size_t boxes = messages.Shown().size();
    Select(c.file);
    // Exactly one more box, then title, recent list, stored path and enabled commands are compared
    // with the state before the refusal.
    ASSERT_EQ(messages.Shown().size(), boxes + 1);
    EXPECT_EQ(messages.Shown().back().text, c.file.string() + "\n" + c.reason);
    EXPECT_EQ(f.windowTitle(), title);
    EXPECT_EQ(f.RecentFiles().Files(), recent);
    EXPECT_EQ(f.Core().Settings().selected_path, program.string());
    EXPECT_TRUE(f.Action(Command::kFlashViaCom)->isEnabled());
  }
  // The settings file is read after the close, when the frame has written it.
  Close();
  std::ifstream saved(dir / "Sysstate.ini", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(saved), std::istreambuf_iterator<char>()};
  EXPECT_NE(bytes.find(program.string()), std::string::npos);
  EXPECT_EQ(bytes.find(fifo.string()), std::string::npos);
  EXPECT_EQ(bytes.find("/proc/self/status"), std::string::npos);
  QSettings list(QString::fromStdString((dir / "Recent.ini").string()), QSettings::IniFormat);
  // The refused paths must not show up under any key; the accepted program is the only value
  // allowed.
  for (const QString& key : list.allKeys()) EXPECT_EQ(list.value(key).toString().toStdString(), program.string());
}

// A selected file that is no file of data by the time it is used (put in its
// place since, or handed straight to the graph reads): every command that
// reads it refuses it at once with the reason, the frame stays enabled and
// nothing goes to the board.
TEST_F(Frame, WhatIsNotARegularFileIsRefusedAtOnceByEveryCommandThatReadsIt) {
  const fs::path fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  MainFrame& f = Open();
  // Taken after the start, so the box about the missing settings file is not counted in the total
  // below.
  const size_t start_boxes = messages.Shown().size();
  const fs::path selected = dir / "prog";  // no extension: every command reads it
  for (const fs::path& file : {fifo, fs::path("/dev/zero"), fs::path("/proc/self/status")}) {
    SCOPED_TRACE(file.string());
    const std::string what = file == "/proc/self/status" ? "is a kernel file" : "is not a regular file";
    const std::string why = ": " + what;
    Select(Write("prog", "1234"));
    // The file was a regular one when it was chosen. Swapping in a link afterwards makes the
    // refusal come from the command that reads it, not from the selection.
    fs::remove(selected);
    fs::create_symlink(file, selected);
    const std::string reason = selected.string() + why;
    for (const Command c : {Command::kSymbolViaCom, Command::kBinaryViaCom, Command::kFlashViaCom,
                            Command::kRamViaCom, Command::kRamViaLpt}) {
      SCOPED_TRACE(static_cast<int>(c));
      // Counted anew for each command, so a command that said nothing, or said it twice, is caught
      // by name.
      const std::size_t boxes = messages.Shown().size();
      ASSERT_TRUE(f.Action(c)->isEnabled());
      f.Action(c)->trigger();
      ASSERT_EQ(messages.Shown().size(), boxes + 1);
      EXPECT_EQ(messages.Shown().back().text, "Cannot open file\r\n" + reason);
      EXPECT_EQ(History(), "Cannot open file (" + reason + ")");
      // A refusal must come before the frame is disabled for a transfer, or nothing would enable
      // it again.
      EXPECT_TRUE(f.isEnabled());
      EXPECT_FALSE(f.Core().TransferRunning());
    }
    // The graph reads ask for a file of their own, so they get the odd file directly instead of
    // the selected link. Each has its own opening words, followed by the same reason.
    const struct {
      comtera::GraphCommand command;
      const char* said;
    } reads[] = {{comtera::GraphCommand::kReadGraphData, "file not found\r\n"},
                 {comtera::GraphCommand::kReadGraphDataAndOptions, "error opening the file\r\n"}};
    for (const auto& r : reads) {
      files.Script(file);
      const std::size_t boxes = messages.Shown().size();
      f.Action(r.command)->trigger();
      ASSERT_EQ(messages.Shown().size(), boxes + 1);
      EXPECT_EQ(messages.Shown().back().text, r.said + file.string() + why);
    }
    // The recent entry the choice made: refused, and off the list.
    ASSERT_EQ(f.RecentFiles().Files().front(), selected.string());
    f.OpenRecentFile(0);
    EXPECT_EQ(messages.Shown().back().text, selected.string() + "\nThis file " + what + ".");
    EXPECT_TRUE(f.RecentFiles().Files().empty());
    // Without this, the next Write would follow the link and open the FIFO or the device instead
    // of making a new file.
    fs::remove(selected);
  }
  // Eight boxes for each of the three files: five commands, two graph reads and one recent entry.
  EXPECT_EQ(messages.Shown().size(), start_boxes + 3 * 8);
  // No block was read, and neither the serial line nor the parallel port saw a single byte.
  EXPECT_FALSE(f.Core().Frame().Block().raw_present);
  std::size_t host = 0;
  monitor->Run([&](auto& e) { host = e.HostLog().size(); });
  EXPECT_EQ(host, 0u);
  EXPECT_TRUE(lpt.Log().empty());

  // The same entries in the list a previous run left.
  Close();
  {
    // The inner block ends before the next Open, so the QSettings destructor has written the
    // entries by the time the frame reads them.
    QSettings recent(QString::fromStdString((dir / "Recent.ini").string()), QSettings::IniFormat);
    recent.setValue("Recent File List/File1", QString::fromStdString(fifo.string()));
    recent.setValue("Recent File List/File2", "/dev/zero");
    recent.setValue("Recent File List/File3", "/proc/self/status");
  }
  MainFrame& g = Open();
  ASSERT_EQ(g.RecentFiles().Files().size(), 3u);
  for (const fs::path& file : {fifo, fs::path("/dev/zero"), fs::path("/proc/self/status")}) {
    // Index 0 each time: a refused entry leaves the list and the next one moves up.
    g.OpenRecentFile(0);
    const char* why = file == "/proc/self/status" ? "is a kernel file." : "is not a regular file.";
    EXPECT_EQ(messages.Shown().back().text, file.string() + "\nThis file " + why);
    EXPECT_TRUE(g.isEnabled());
  }
  EXPECT_TRUE(g.RecentFiles().Files().empty());
}

// The recent list is written to a store that is looked at: one that cannot
// be written is said once, until a write succeeds again.
TEST_F(Frame, ARecentListThatCannotBeSavedIsSaidOnce) {
  ASSERT_TRUE(fs::create_directory(dir / "Recent.ini"));  // a folder in the file's way
  Open();
  const std::size_t boxes = messages.Shown().size();
  Select(Write("a.cod", "1"));
  // The selection itself works; the one extra box is about saving the list.
  ASSERT_EQ(messages.Shown().size(), boxes + 1);
  const std::string said = messages.Shown().back().text;
  EXPECT_EQ(said.rfind("The settings could not be saved to ", 0), 0u) << said;
  EXPECT_NE(said.find("Recent.ini"), std::string::npos) << said;
  EXPECT_EQ(History(), said);
  Select(Write("b.cod", "2"));
  // The second failure in a row adds no box.
  EXPECT_EQ(messages.Shown().size(), boxes + 1);
  // With the folder gone, the save for c.cod succeeds without a word and makes the next failure
  // worth saying again.
  ASSERT_TRUE(fs::remove(dir / "Recent.ini"));
  Select(Write("c.cod", "3"));
  EXPECT_EQ(messages.Shown().size(), boxes + 1);
  // This time it is the file that the successful save wrote, which gives way to a folder once
  // more.
  ASSERT_TRUE(fs::remove(dir / "Recent.ini"));
  ASSERT_TRUE(fs::create_directory(dir / "Recent.ini"));
  Select(Write("d.cod", "4"));
  EXPECT_EQ(messages.Shown().size(), boxes + 2);  // failing again after a success
  ASSERT_TRUE(fs::remove(dir / "Recent.ini"));
}

TEST_F(Frame, OptionsReopenThePortOnlyForFlowControl) {
  MainFrame& f = Open();
  // A change the port has not seen: only a re-open shows it.
  f.Core().Settings().baud_index = 7;
  // The first sheet changes only the decimal sign. The port must still report 9600, which shows
  // that it was not opened again.
  AnswerSheet([](OptionsSheet& s) {
    static_cast<QRadioButton*>(s.Control(kAdvancedPage, 1216))->click();
    s.accept();
  });
  EXPECT_EQ(f.Core().Settings().decimal_comma, 1);
  EXPECT_EQ(f.Core().Port().Settings().baud, 9600u);

  // Sent just before the port is opened again; the last check expects that the text is not lost on
  // the way.
  monitor->Run([](auto& e) { e.SendText("before the re-open\r\n"); });
  AnswerSheet([](OptionsSheet& s) {
    static_cast<QCheckBox*>(s.Control(kComPage, 1058))->setChecked(true);
    // The letter z is no hexadecimal digit and is expected to be dropped, which leaves "378".
    static_cast<QLineEdit*>(s.Control(kAdvancedPage, 1052))->setText("3z8");
    s.accept();
  });
  // The baud index changed at the top of the test takes effect only now, with the re-open that the
  // flow control check causes.
  EXPECT_EQ(f.Core().Port().Settings().baud, 19200u);
  EXPECT_TRUE(f.Core().Port().Control().dsr_sensitivity);
  EXPECT_EQ(f.Core().Settings().lpt_address, "378");
  ASSERT_TRUE(PumpUntil([&] { return f.Pane()->toPlainText().contains("before the re-open"); }));
}

TEST_F(Frame, EndOfLineChecksLandOnTheirSymbols) {
  MainFrame& f = Open();
  AnswerSheet([](OptionsSheet& s) {
    static_cast<QCheckBox*>(s.Control(kSymbolPage, 1044))->setChecked(false);  // 0x0
    static_cast<QCheckBox*>(s.Control(kBinaryPage, 1047))->setChecked(false);  // 0xd
    static_cast<QCheckBox*>(s.Control(kBinaryPage, 1049))->setChecked(false);  // ';'
    s.accept();
  });
  // {0x0, 0xa, 0xd, ';'}
  EXPECT_EQ(f.Core().Settings().symbol_eol, (comtera::EndOfLineSymbols{0, 0, 1, 1}));
  // On the binary page the third and fourth symbols were cleared, hence 1, 1, 0, 0. A mix-up of
  // boxes and symbols would put the zeros elsewhere.
  EXPECT_EQ(f.Core().Settings().binary_eol, (comtera::EndOfLineSymbols{1, 1, 0, 0}));
}

TEST_F(Frame, ARangeErrorKeepsTheSheetOpenOnItsPage) {
  MainFrame& f = Open();
  // Recorded inside the action, as the sheet is gone once AdvancedOptions returns.
  bool stayed = false;
  AnswerSheet([&](OptionsSheet& s) {
    auto* chunk = static_cast<QLineEdit*>(s.Control(kAdvancedPage, 1051));
    chunk->setText("5001");
    // Another page is brought to the front first, so the refused accept has to switch back to the
    // page with the error.
    s.Tabs()->setCurrentIndex(kSymbolPage);
    s.accept();
    stayed = s.isVisible() && s.Tabs()->currentIndex() == kAdvancedPage && chunk->selectedText() == "5001";
    // 32 is the lowest value allowed, so this accept closes the sheet and checks the lower bound
    // too.
    chunk->setText("32");
    s.accept();
  });
  EXPECT_TRUE(stayed);
  EXPECT_EQ(messages.Shown().back().text, "Please enter an integer between 32 and 5000.");
  EXPECT_EQ(f.Core().Settings().receive_chunk, 32);
}

TEST_F(Frame, PortDialogParityAndRanges) {
  MainFrame& f = Open();
  bool even_first = false;
  AnswerNextModal<ComSettingsDialog>([&](ComSettingsDialog& d) {
    EXPECT_TRUE(d.Odd()->isChecked());
    d.ParityOn()->click();  // off: neither kind, both disabled
    EXPECT_FALSE(d.Even()->isEnabled());
    EXPECT_FALSE(d.Odd()->isChecked());
    d.ParityOn()->click();  // on again: " Even"
    even_first = d.Even()->isChecked();
    // One above the range of 5 to 8: the accept below must leave the dialog open.
    d.DataBits()->setText("9");
    d.accept();
    EXPECT_TRUE(d.isVisible());
    d.DataBits()->setText("7");
    platform::ui::test_support::SaveWidgetPng(d, "dsp_terminal/port_dialog.png");
    d.accept();
  });
  // Runs the modal loop, so the action above has finished when this returns.
  f.PortSettings();
  EXPECT_TRUE(even_first);
  EXPECT_EQ(messages.Shown().back().text, "Please enter an integer between 5 and 8.");
  EXPECT_EQ(f.Core().Port().Settings().parity, 'e');
  EXPECT_EQ(f.Core().Port().Settings().data_bits, 7);
}

TEST_F(Frame, ABlockDuringAnLptDownloadLeavesItAlone) {
  MainFrame& f = Open();
  // Four leading bytes and 50 groups of four; the port is expected to receive the 50 groups as
  // words.
  std::string image(4 + 4 * 50, '\x11');
  Select(Write("ram.cod", image));
  Activate();
  QTest::keyClick(&f, Qt::Key_F2);  // answers the confirmation and runs up to the loop
  // Checked at once, without pumping, so the download has started but cannot have gone on in the
  // event loop.
  ASSERT_TRUE(f.LptLoad().Running());
  EXPECT_FALSE(f.isEnabled());
  EXPECT_FALSE(f.Action(Command::kRamViaLpt)->isEnabled());
  EXPECT_FALSE(f.Action(Command::kAdvancedOptions)->isEnabled());

  // What the reader reports of a block, handled while the download runs.
  auto& model = f.Core().Frame();
  // The notifications are passed to the model by hand, which fixes the moment: a whole block
  // begins and ends while the download is surely still running.
  model.OnNotification({comtera::NotificationCode::kStarted, 0, {}, {}});
  model.OnNotification({comtera::NotificationCode::kEnded, 0, {}, {}});
  const std::uint8_t data[3] = {1, 2, 3};
  model.OnNotification({comtera::NotificationCode::kBlockComplete, 0, {}, data});
  EXPECT_TRUE(f.LptLoad().Running());
  EXPECT_FALSE(f.isEnabled());
  // A received block has a progress caption of its own, which must not replace that of the
  // download.
  EXPECT_EQ(f.Progress()->windowTitle(), "Download DSP program to RAM via LPT");
  EXPECT_TRUE(f.Progress()->isVisible());

  ASSERT_TRUE(PumpUntil([&] { return !f.LptLoad().Running(); }));
  // All 50 words arrived, so the block neither stopped nor shortened the download.
  EXPECT_EQ(lpt.Words().size(), 50u);
  EXPECT_TRUE(f.isEnabled());
  EXPECT_TRUE(f.Action(Command::kRamViaLpt)->isEnabled());
}

TEST_F(Frame, CancelInTheProgressWindowStopsAnLptDownload) {
  MainFrame& f = Open(comtera::LptPath::kDriver);
  // Large enough that much of the download is still to come when the cancel is clicked.
  Select(Write("ram.cod", std::string(4 + 4000 * 20, '\x33')));
  Activate();
  QTest::keyClick(&f, Qt::Key_F2);
  ASSERT_TRUE(f.LptLoad().Running());
  // Waits for two blocks, so the cancel hits a download that is truly under way and not one about
  // to start.
  ASSERT_TRUE(PumpUntil([&] { return lpt.Blocks().size() >= 2; }));
  QTest::mouseClick(f.Progress()->CancelButton(), Qt::LeftButton);
  ASSERT_TRUE(PumpUntil([&] { return !f.LptLoad().Running(); }));
  // Some blocks must be missing, or the download would have run to its end in spite of the cancel.
  EXPECT_LT(lpt.Blocks().size(), 20u);
  EXPECT_EQ(History(), "Loading cancelled");
  EXPECT_TRUE(f.isEnabled());
  EXPECT_FALSE(f.Progress()->isVisible());
}

TEST_F(Frame, AClosingNeverCutsATransferADownloadOrATestRunOff) {
  constexpr char kQuestion[] = "A transfer or test run is going on. Close the program as soon as it has ended?";
  std::string image(4 + 4 * 400, '\0');
  // The factor 13 makes neighbouring bytes differ, so the image is not uniform.
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>(i * 13);
  const struct {
    const char* what;
    std::function<void(MainFrame&)> start;
    // Each case says how to start its work and how to tell that it was completed, so one loop can
    // put all three through the same closing steps.
    std::function<bool(MainFrame&)> whole;  // the work went to its end
  } cases[] = {
      {"flash via COM",
       [&](MainFrame& f) {
         Select(Write("big.cod", image));
         f.Core().StartTransfer(comtera::TransferMode::kFlash);
       },
       [&](MainFrame&) {
         std::size_t flash = 0;
         monitor->Run([&](auto& e) { flash = e.Flash().size(); });
         return flash == image.size();
       }},
      {"download via LPT",
       [&](MainFrame& f) {
         // The port is shared by all the cases, so words of earlier work must not count towards
         // the 400.
         lpt.ClearLog();
         Select(Write("ram.cod", image));
         f.StartLptDownload();
       },
       [&](MainFrame&) { return lpt.Words().size() == 400u; }},
      {"test run",
       [&](MainFrame& f) {
         f.ToggleTestBar();
         f.TestBarWidget()->Steps()->setText("2000");
         f.TestBarWidget()->Delay()->setText("2");
         // The forward run is used because it disables the main window, which is what the loop
         // below waits for.
         QTest::mouseClick(f.TestBarWidget()->Forward(), Qt::LeftButton);
       },
       [&](MainFrame& f) { return f.TestBar().Position() == 2000; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MainFrame& f = Open();
    c.start(f);
    // A disabled frame is the common sign that the work has begun.
    ASSERT_TRUE(PumpUntil([&] { return !f.isEnabled(); }));
    // "No": the work goes on, the window stays.
    messages.Script(platform::ui::MessageAnswer::No);
    // With "No" scripted, the question is asked and the close is turned down.
    f.close();
    EXPECT_EQ(messages.Shown().back().text, kQuestion);
    EXPECT_TRUE(f.isVisible());
    // "Yes": the window closes once the work has ended, not before.
    messages.Script(platform::ui::MessageAnswer::Yes);
    f.close();
    // The answer "Yes" only notes the wish; the window must still be there while the work goes on.
    EXPECT_TRUE(f.isVisible());
    const std::size_t asked = messages.Shown().size();
    f.close();  // asked once is enough
    // The second close finds the wish already noted, so the number of boxes does not change.
    EXPECT_EQ(messages.Shown().size(), asked);
    // No further close is called here: the frame has to close itself when the work ends.
    ASSERT_TRUE(PumpUntil([&] { return !f.isVisible(); }, 20000));
    // The board's side may still be taking the last bytes in.
    EXPECT_TRUE(PumpUntil([&] { return c.whole(f); }));
    EXPECT_TRUE(fs::exists(dir / "Sysstate.ini"));  // closed as by Exit: the settings saved
    frame.reset();
    // The next case then starts as the first one did, without stored settings.
    fs::remove(dir / "Sysstate.ini");
  }
}

TEST_F(Frame, TestBarRefusesBadInputAndRunsOnTheSimulatedPort) {
  MainFrame& f = Open();
  f.Action(Command::kTestBar)->trigger();
  TestBarView& bar = *f.TestBarWidget();
  ASSERT_TRUE(bar.isVisible());
  EXPECT_TRUE(f.Action(Command::kTestBar)->isChecked());
  // One case each for a stray letter, a value below the range and a value one above its upper end.
  for (const char* bad : {"12a", "-1", "1000001"}) {
    bar.Steps()->setText(bad);
    QTest::mouseClick(bar.Forward(), Qt::LeftButton);
    EXPECT_EQ(messages.Shown().back().text, "Please enter an integer between 0 and 1000000");
    // The refused text is left selected, so that typing replaces it.
    EXPECT_EQ(bar.Steps()->selectedText().toStdString(), bad);
    EXPECT_FALSE(f.TestBar().Running());
  }
  bar.Steps()->setText("4");
  bar.Delay()->setText("2");
  // Clears what earlier bar activity wrote to the port before the real run begins.
  lpt.ClearLog();
  QTest::mouseClick(bar.Forward(), Qt::LeftButton);
  EXPECT_FALSE(f.isEnabled());  // ">" holds the main window
  ASSERT_TRUE(PumpUntil([&] { return !f.TestBar().Running(); }));
  EXPECT_TRUE(f.isEnabled());
  // Four steps forward from 0 end at 4; the same four steps backward then lead to 0 again.
  EXPECT_EQ(bar.Position()->text(), "4");
  QTest::mouseClick(bar.Backward(), Qt::LeftButton);
  EXPECT_FALSE(bar.isEnabled());  // "<" only the bar
  EXPECT_TRUE(f.isEnabled());
  // The main window stays usable during a backward run, but commands such as the options are still
  // off.
  EXPECT_FALSE(f.Action(Command::kAdvancedOptions)->isEnabled());
  ASSERT_TRUE(PumpUntil([&] { return !f.TestBar().Running(); }));
  EXPECT_TRUE(bar.isEnabled());
  EXPECT_EQ(bar.Position()->text(), "0");

  // 0x18 has bits 3 and 4 set; the second and fourth status fields are expected to read 1. The
  // bar's own timer fetches the value, so the test pumps until it shows.
  lpt.SetStatus(0x18);
  ASSERT_TRUE(PumpUntil([&] { return bar.Status(1)->text() == "1" && bar.Status(3)->text() == "1"; }));
  platform::ui::test_support::SaveWidgetPng(f, "dsp_terminal/test_bar.png");
  f.Action(Command::kTestBar)->trigger();
  // Hiding the bar has to end the polling as well.
  EXPECT_FALSE(bar.StatusTimer().isActive());
}

// Needs no frame or board: a history bar in a bare main window is enough to go through docked,
// floating, docked and floating again.
TEST(ResizableDialogBar, KeepsItsFloatingSizeApartFromItsDockedSize) {
  platform::ui::test_support::TestApp();
  QMainWindow window;
  auto* bar = new HistoryBar(&window);
  window.addDockWidget(Qt::BottomDockWidgetArea, bar);
  window.resize(600, 400);
  window.show();
  PumpUntil([&] { return bar->isVisible(); });
  // Noted before the bar floats, to show that resizing the floating bar leaves the docked size
  // alone.
  const QSize docked = bar->DockedSize();
  bar->setFloating(true);
  bar->resize(300, 150);
  PumpUntil([&] { return bar->size() == QSize(300, 150); }, 1000);
  EXPECT_EQ(bar->FloatingSize(), QSize(300, 150));
  EXPECT_EQ(bar->DockedSize(), docked);
  bar->setFloating(false);
  PumpUntil([&] { return !bar->isFloating(); }, 1000);
  // The second float must come back at 300 by 150, although the bar was docked in between.
  bar->setFloating(true);
  PumpUntil([&] { return bar->size() == QSize(300, 150); }, 1000);
  EXPECT_EQ(bar->size(), QSize(300, 150));
  EXPECT_EQ(bar->sizeHint(), QSize(300, 150));
}

// A box that runs the event loop while it is open, as a modal box does.
class PumpingMessages final : public platform::ui::MessageService {
 public:
  platform::ui::MessageAnswer Show(const platform::ui::Message& m) override {
    texts.push_back(m.text);
    // The exchange empties the member before the action runs, so a box opened by the action does
    // not start it again.
    if (inside) std::exchange(inside, nullptr)();
    ++depth;
    deepest = std::max(deepest, depth);
    // These rounds let timers and clicks be handled while the box counts as open; a box shown from
    // here raises the depth to 2, which the tests look for.
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    --depth;
    // Answers with the first choice of the button set, which the tests use as OK for a
    // confirmation and Yes for the closing question.
    return platform::ui::AnswersOf(m.buttons).front();
  }
  std::vector<std::string> texts;
  std::function<void()> inside;  // runs once, in the next box
  int depth = 0, deepest = 0;
};

TEST_F(Frame, PortErrorBoxesOfTheTestBarNeverPileUp) {
  PumpingMessages boxes;
  StartWith(boxes, comtera::LptPath::kDriver);
  lpt.FailAfter(0);  // every request fails
  frame->ToggleTestBar();  // its idle byte fails: one box
  TestBarView& bar = *frame->TestBarWidget();
  bar.Steps()->setText("3");
  // Taken after the bar was shown, so its first error box is not part of the count below.
  const std::size_t before = boxes.texts.size();
  // The run starts while the timer's box is open: it waits for the box.
  boxes.inside = [&] { QTest::mouseClick(bar.Backward(), Qt::LeftButton); };
  // Waiting for the action to be used up matters: before the click no run is going on, and the
  // second condition alone would hold at once.
  ASSERT_TRUE(PumpUntil([&] { return !boxes.inside && !frame->TestBar().Running(); }));
  // The condition is never true, so this simply lets 200 ms pass.
  PumpUntil([] { return false; }, 200);  // more ticks while the bar shows
  EXPECT_EQ(boxes.deepest, 1);
  // The run's 7 writes each say so, one after the other; the timer said so
  // once, on its first tick.
  EXPECT_EQ(boxes.texts.size() - before, 7u + 1u);
  // Starts at 1 because the first box belongs to the start of the frame, not to the port.
  for (std::size_t i = 1; i < boxes.texts.size(); ++i) EXPECT_EQ(boxes.texts[i], "ERROR: DeviceIoControl returns.");
}

TEST_F(Frame, ASecondCloseInsideTheCloseQuestionAsksNothingMore) {
  PumpingMessages boxes;
  StartWith(boxes, comtera::LptPath::kRegisters);
  // 2000 groups of four bytes, enough to keep the download going while both closes take place.
  Select(Write("ram.cod", std::string(4 + 4 * 2000, '\x5A')));
  frame->StartLptDownload();  // its confirmation box is answered OK
  ASSERT_TRUE(frame->LptLoad().Running());
  // Closes the frame a second time from inside the first question, before that one has been
  // answered.
  boxes.inside = [&] { frame->close(); };
  frame->close();  // the question's answer: Yes, close once the download has ended
  EXPECT_EQ(boxes.deepest, 1);
  // The depth alone would miss two questions asked one after the other, so their texts are counted
  // as well.
  EXPECT_EQ(std::count_if(boxes.texts.begin(), boxes.texts.end(),
                          [](const std::string& t) { return t.rfind("A transfer or test run", 0) == 0; }),
            1);
  ASSERT_TRUE(PumpUntil([&] { return !frame->isVisible(); }, 20000));
  // The whole download went out before the window closed.
  EXPECT_EQ(lpt.Words().size(), 2000u);
}

TEST_F(Frame, GraphMenuAndButtonsSitBetweenOptionsAndHelp) {
  using comtera::GraphCommand;
  MainFrame& f = Open();
  QMenu* graph = nullptr;
  // The menu is looked up by its caption, ampersand included, so a changed accelerator letter
  // fails the test as well.
  for (QAction* a : f.menuBar()->actions())
    if (a->text() == "&Graph") graph = a->menu();
  ASSERT_NE(graph, nullptr);
  ASSERT_EQ(graph->actions().size(), 7);
  // Lists the commands in the order of the menu; the table serves the menu, the enabled states and
  // the toolbar below.
  const struct {
    GraphCommand command;
    const char* text;
    QKeySequence key;
  } menu[] = {{GraphCommand::kReadGraphData, "Read graph data from file", QKeySequence(Qt::Key_F5)},
              {GraphCommand::kWriteGraphData, "Write graph data to file", QKeySequence(Qt::Key_F6)},
              {GraphCommand::kOverwriteGraphData, "Write graph data  into the file", QKeySequence("Ctrl+F6")},
              {GraphCommand::kSetArrayParameters, "Set array parameters", QKeySequence(Qt::Key_F7)},
              {GraphCommand::kDisplayGraph, "Display graph", QKeySequence(Qt::Key_F8)},
              {GraphCommand::kReadGraphDataAndOptions, "Read graph data and options from file",
               QKeySequence(Qt::Key_F9)},
              {GraphCommand::kExportGraphData, "Write graph data to &export file", QKeySequence("Ctrl+E")}};
  for (int i = 0; i < 7; ++i) {
    QAction* a = graph->actions()[i];
    // The menu must hold the very action that the frame hands out, so enabling it once changes
    // menu and toolbar together.
    EXPECT_EQ(a, f.Action(menu[i].command)) << i;
    EXPECT_EQ(a->text(), menu[i].text);
    EXPECT_EQ(a->shortcut(), menu[i].key) << menu[i].text;
  }
  // Nothing received yet: only the two reads.
  for (const auto& m : menu)
    EXPECT_EQ(f.Action(m.command)->isEnabled(), m.command == GraphCommand::kReadGraphData ||
                                                    m.command == GraphCommand::kReadGraphDataAndOptions)
        << m.text;

  // The toolbar from "Advanced options" to Help: groups, each closed by a separator.
  const auto bar = f.findChild<QToolBar*>("Toolbar")->actions();
  const auto from = bar.indexOf(f.Action(Command::kAdvancedOptions));
  const auto to = bar.indexOf(f.Action(Command::kHelpTopics));
  ASSERT_GE(from, 0);
  ASSERT_GT(to, from);
  std::vector<int> ids;  // 0 for a separator
  for (auto i = from + 1; i < to; ++i) {
    QAction* a = bar[i];
    // Stays 0 unless the action is one of the seven commands; the check below then demands that it
    // is a separator.
    int id = 0;
    for (const auto& m : menu)
      if (f.Action(m.command) == a) id = static_cast<int>(m.command);
    EXPECT_TRUE(id != 0 || a->isSeparator()) << i;
    ids.push_back(id);
  }
  // The numbers are the values of the GraphCommand entries. The leading 0 closes the group of the
  // options button, and the buttons are grouped in an order different from that of the menu.
  EXPECT_EQ(ids, (std::vector<int>{0, 32795, 32794, 0, 32842, 0, 32803, 32797, 0, 32854, 0, 32805, 0}));
  EXPECT_EQ(f.findChild<QToolBar*>("Toolbar")->widgetForAction(f.Action(GraphCommand::kDisplayGraph))->size(),
            QSize(30, 30));
}

TEST_F(Frame, AFloatBlockFromTheBoardIsDecodedAndF8ShowsItsCurves) {
  using comtera::GraphCommand;
  MainFrame& f = Open();
  // Five entries: three variables in use and two left at 0, which the window later shows as
  // switched off.
  f.Core().Settings().array.variable_kind = {1, 2, 4, 0, 0};  // Space, Velocity, Number
  std::string answer;
  monitor->Run([&](dsp_monitor_sim::DspMonitorEngine& e) {
    // The simulator builds and sends the block itself and returns a text, which begins with "ok"
    // when it worked.
    answer = dsp_monitor_sim::RunFloatBlockCommand(e, {"vars=3", "samples=1000"});
  });
  ASSERT_EQ(answer.rfind("ok", 0), 0u) << answer;
  ASSERT_TRUE(PumpUntil([&] { return f.Core().Frame().Block().decoded == 1; }));
  // 3 variables with 1000 samples of 4 bytes each make 12000 bytes.
  EXPECT_EQ(f.Core().Frame().Block().byte_count, 12000u);
  // Enabled with the decoding, not a refresh later.
  EXPECT_TRUE(f.Action(GraphCommand::kDisplayGraph)->isEnabled());
  EXPECT_TRUE(f.Action(GraphCommand::kExportGraphData)->isEnabled());
  const comtera::CurveTable& t = f.GraphCurves().Curves();
  ASSERT_EQ(t.count, 1000u);
  // Sample 125 is a quarter turn, so a turn takes 500 samples, and the sine is at its peak of
  // 1000.
  EXPECT_NEAR(t.Curve(1)[125], 1000.0, 1e-3);  // a quarter of the first turn of the sine
  // Each variable takes up three curves, so the third one starts at curve 7; its ramp reaches 999
  // at the last sample.
  EXPECT_EQ(t.Curve(7)[999], 999.0);           // the ramp

  int shown = 0;
  AnswerNextModal<comtera::ui::GraphWindow>([&](comtera::ui::GraphWindow& w) {
    ++shown;
    EXPECT_EQ(w.parentWidget(), &f);
    EXPECT_EQ(w.Model().XAxis(), 0);
    // Index of the last of the 1000 samples, counted from 0.
    EXPECT_EQ(w.Model().Last(), 999u);
    // Three variables with their differences: curves 1-9; the two "None" ones are off.
    EXPECT_TRUE(w.CheckBox(1)->isEnabled());
    EXPECT_TRUE(w.CheckBox(9)->isEnabled());
    // Curve 10 would be the first one of the fourth variable, which is not in use.
    EXPECT_FALSE(w.CheckBox(10)->isEnabled());
    w.CheckBox(4)->click();
    EXPECT_TRUE(w.Model().Displayed(4));
    w.done(0);
  });
  Activate();
  QTest::keyClick(&f, Qt::Key_F8);
  // The key press runs the window's modal loop, so the action has been through by now; a count of
  // 1 also shows that it was called at all.
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(messages.Shown().size() <= 1);  // only "File not exist"
  Close();
}

}  // namespace
}  // namespace comtera_ui
