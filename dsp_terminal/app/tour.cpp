// comtera_tour: the terminal program without a display. The simulated DSP
// monitor runs in this process on a pseudo-terminal published as COM2 in a
// COM folder of its own, the settings live in a folder of their own, and the
// parallel port is the simulated one. The tour types, sends, downloads and
// opens the dialogs as an operator would, prints each step and leaves a
// picture of each window.
//   comtera_tour [picture folder]
#include <QApplication>
#include <QElapsedTimer>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QAction>
#include <QCheckBox>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "comtera_ui/main_frame.h"
#include "comtera_ui/settings_dialogs.h"
#include "comtera_ui/small_windows.h"
#include "comtera_ui/terminal_pane.h"
#include "comtera_ui/test_bar_view.h"
#include "comtera/ui/graph/analysis_windows.h"
#include "comtera/ui/graph/graph_window.h"
#include "comtera/ui/graph/print_window.h"
#include "dsp_monitor_sim/float_block.h"
#include "dsp_monitor_sim/monitor_thread.h"
#include "parallel_port_sim/simulated_parallel_port.h"
#include "platform/ui/file_dialog_service.h"
#include "platform/ui/color_dialog_service.h"
#include "platform/ui/font_dialog_service.h"
#include "platform/ui/message_service.h"
#include "platform/ui/testing/modal_answer.h"
#include "platform/ui/testing/tour_steps.h"
#include "platform/ui/testing/tour_support.h"
#include "show_watch.h"

namespace {

namespace fs = std::filesystem;
using comtera_ui::Command;
using comtera_ui::MainFrame;
using platform::ui::test_support::AnswerNextModal;
using platform::ui::tour::Expect;
using platform::ui::tour::PrintedMessages;
using platform::ui::tour::StepFailed;

// Pumps the event loop until `done` or `limit_ms`.
bool PumpUntil(const std::function<bool()>& done, int limit_ms = 20000) {
  QElapsedTimer clock;
  clock.start();
  // The condition is tested before the clock, so one that already holds returns true without
  // handling an event, and one that comes true in the last round still counts.
  while (!done()) {
    if (clock.elapsed() > limit_ms) return false;
    // The 5 ms bound keeps one call from holding the loop when events keep coming; the sleep then
    // leaves the processor to the monitor's thread.
    QApplication::processEvents(QEventLoop::AllEvents, 5);
    QTest::qSleep(2);
  }
  return true;
}

// An empty History gives an empty string, so a caller's comparison fails with a readable message
// and back() is not called on an empty list.
std::string LastHistory(MainFrame& f) {
  const auto& lines = f.Core().Frame().History().Lines();
  return lines.empty() ? std::string() : lines.back();
}

}  // namespace

// The order is fixed: environment, application object, simulators, frame, then the steps. All the
// steps share one frame and one monitor, and the first failed step ends the tour with exit code 1.
int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const platform::ui::tour::Pictures pictures(argc, argv, "dsp_terminal");
  const fs::path home = platform::ui::tour::TempFolder("comtera_tour");
  if (home.empty()) {
    std::printf("FAILED  no temporary folder\n");
    return 1;
  }
  const fs::path com_dir = home / "com";
  // With an error_code argument the folder calls do not throw, so removing the folder at the end
  // cannot cut off the closing report.
  std::error_code ignored;
  fs::create_directories(com_dir, ignored);
  ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  ::setenv("MCP_COM_DIR", com_dir.c_str(), 1);

  // The variables are set before this because Qt picks its platform plugin when the application
  // object is built; "offscreen" set later would still ask for a display.
  QApplication app(argc, argv);
  QApplication::setApplicationName("Drivara");
  QFont font("DejaVu Sans");
  // A size in pixels does not depend on the screen's dots per inch, so text takes the same room in
  // the pictures.
  font.setPixelSize(12);
  QApplication::setFont(font);

  kerv_sim::PtyOptions pty;
  // COM2 is port index 1 in the settings, since index k names COM k+1; the port dialog step checks
  // for that index.
  pty.port = 2;
  dsp_monitor_sim::MonitorThread monitor(pty);
  if (!monitor.ok()) {
    std::printf("FAILED  the simulated monitor: %s\n", monitor.error().c_str());
    return 1;
  }

  PrintedMessages messages;
  platform::ui::ScriptedFileDialogService files;
  platform::ui::ScriptedFontDialogService fonts;
  platform::ui::ScriptedColorDialogService colours;
  parallel_port_sim::SimulatedParallelPort lpt;
  // The setup carries bare pointers to the objects above. They are declared before the frame and
  // so outlive it, whichever way main returns.
  comtera_ui::FrameSetup setup;
  setup.messages = &messages;
  setup.files = &files;
  setup.fonts = &fonts;
  setup.colours = &colours;
  setup.lpt_port = &lpt;
  // Held by pointer because the last step destroys the frame while the tour goes on, to look at
  // the saved settings. The reference below is dead from then on.
  auto frame = std::make_unique<MainFrame>(setup);
  MainFrame& f = *frame;
  const auto picture = [&](QWidget& w, const std::string& name) { pictures.Save(w, name); };
  const auto monitor_text = [&](const std::string& bytes) {
    monitor.Run([&](dsp_monitor_sim::DspMonitorEngine& e) { e.SendText(bytes); });
  };
  // Binary mode keeps CR and zero bytes as given. The unnamed stream closes at the end of its
  // statement, so the file is complete before its path is returned.
  const auto write_file = [&](const std::string& name, const std::string& bytes) {
    const fs::path p = home / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  };
  // Keys reach the frame's accelerators once it is the active window again.
  const auto activate = [&] {
    f.activateWindow();
    Expect(QTest::qWaitForWindowActive(&f), "the frame is not the active window");
  };
  // F8, then `inside` with the graph window open; the window closes after it.
  const auto in_graph_window = [&](std::function<void(comtera::ui::GraphWindow&)> inside) {
    bool seen = false;
    // The answer is armed before the key goes out, because the dialog runs its own event loop
    // inside keyClick. The callback works in that loop, and done(0) lets keyClick return, after
    // which `seen` tells whether a window came.
    AnswerNextModal<comtera::ui::GraphWindow>([&](comtera::ui::GraphWindow& w) {
      seen = true;
      QApplication::processEvents();
      inside(w);
      w.done(0);
    });
    activate();
    QTest::keyClick(&f, Qt::Key_F8);
    Expect(seen, "F8 showed no graph window");
  };
  const auto select = [&](const fs::path& p) {
    // The path is scripted first, since SelectFile asks the file service and needs its answer
    // ready.
    files.Script(p);
    f.SelectFile();
  };

  // `run` returns the text printed beside the name, or throws StepFailed with the reason.
  struct Step {
    const char* name;
    std::function<std::string()> run;
  };
  // The steps depend on their order. The flash step leaves demo.cod selected and the F2 step
  // downloads that same file; the Float DSP32 block is what the graph steps open. A step moved or
  // dropped can break later ones.
  const std::vector<Step> steps = {
      {"start-up without settings",
       [&] {
         f.Start();
         f.resize(1024, 720);
         f.show();
         Expect(PumpUntil([&] { return f.isVisible(); }), "the frame never showed");
         // The settings folder is new and empty, so this message must be the first one shown. The
         // empty() test guards front().
         Expect(!messages.texts.empty() && messages.texts.front() == "File not exist", "no \"File not exist\"");
         Expect(f.windowTitle() == "Drivara - <   >", "title " + f.windowTitle().toStdString());
         Expect(f.Core().PortOpen(), "COM2 did not open");
         // The line settings here are fixed text; the port dialog step later compares them with
         // the real ones.
         return "\"File not exist\", title \"" + f.windowTitle().toStdString() + "\", COM2 at 9600,o,8,2";
       }},
      {"board text",
       [&] {
         // The bytes above 0x7F test the code page 1251 conversion and \x01\x02 the handling of
         // control bytes. "ok" stands only in the last full line, so once it shows, the line
         // before it is complete.
         monitor_text("DSP monitor 2.4 ready\r\n\xCF\xF0\xE8\xE2\xE5\xF2, \xEF\xEB\xE0\xF2\xE0 \xE3\xEE\xF2\xEE\xE2\xE0\r\n"
                      "status \x01\x02 ok\r\n>");
         Expect(PumpUntil([&] { return f.Pane()->toPlainText().contains("ok"); }), "the board's text never came");
         std::string shown = "\"";  // built by appending: GCC 12 at -O3 misreads "x" + s
         // value(1) takes the second line and gives an empty string when there is none.
         shown += f.Pane()->toPlainText().split('\n').value(1).toStdString();
         shown += '"';
         return shown;
       }},
      {"typed keys",
       [&] {
         QTest::keyClicks(f.Pane(), "ver");
         QTest::keyClick(f.Pane(), Qt::Key_Return);
         // The keys cross the pseudo-terminal to another thread, so the monitor is asked again and
         // again. The code counts on Run having finished when it returns: `last` is filled by
         // reference and read at once.
         const bool seen = PumpUntil([&] {
           std::string last;
           monitor.Run([&](dsp_monitor_sim::DspMonitorEngine& e) {
             if (!e.Lines().empty()) last = e.Lines().back().text;
           });
           return last == "ver";
         });
         Expect(seen, "the monitor never got \"ver\"");
         // This wait only lets the prompt arrive for the picture; running out of time is not a
         // failure.
         PumpUntil([&] { return f.Pane()->toPlainText().endsWith(">"); }, 2000);
         picture(f, "comtera_main.png");
         return "the monitor took \"ver\"";
       }},
      {"F3: symbol data",
       [&] {
         // Three lines, each ended by CR, give the count of 3 expected in the History below.
         select(write_file("demo.prg", "one\rtwo\rthree\r"));
         Expect(f.windowTitle().endsWith("demo.prg >"), "title " + f.windowTitle().toStdString());
         // The watch is set up before the key press so that a progress window shown only briefly
         // is still recorded.
         comtera_ui::testing::ShowWatch progress(f.Progress());
         activate();
         QTest::keyClick(&f, Qt::Key_F3);
         // Checked without pumping events: the command has to disable the frame before keyClick
         // returns, or the operator could start a second transfer.
         Expect(!f.isEnabled(), "the frame stayed enabled");
         Expect(PumpUntil([&] { return !progress.captions.empty(); }), "no progress window");
         // A short send may hide the window before it can be drawn, so the picture is optional;
         // the recorded caption above is the real check.
         if (PumpUntil([&] { return f.Progress()->isVisible(); }, 2000)) picture(*f.Progress(), "comtera_progress.png");
         Expect(PumpUntil([&] { return f.isEnabled() && !f.Core().TransferRunning(); }), "the send never ended");
         Expect(LastHistory(f) == "Loading finished. Lines sent: 3", "History: " + LastHistory(f));
         return LastHistory(f);
       }},
      {"Ctrl+F: flash",
       [&] {
         std::string image;
         // The cast keeps the low byte: i = 36 gives 252 and i = 37 gives 259, stored as 3. As 7
         // and 256 share no factor, the first 256 bytes hold every value once, zero and CR among
         // them.
         for (int i = 0; i < 600; ++i) image += static_cast<char>(i * 7);
         select(write_file("demo.cod", image));
         activate();
         QTest::keyClick(&f, Qt::Key_F, Qt::ControlModifier);
         // Waiting for the frame to be disabled comes first; otherwise the next wait could pass
         // before the write had begun.
         Expect(PumpUntil([&] { return !f.isEnabled(); }, 3000), "the flash write never started");
         Expect(PumpUntil([&] { return f.isEnabled() && !f.Core().TransferRunning(); }), "the flash write never ended");
         // The sender is done once "PF" is out; the monitor's thread may still be reading it.
         std::size_t flash = 0;
         PumpUntil([&] {
           monitor.Run([&](dsp_monitor_sim::DspMonitorEngine& e) { flash = e.Flash().size(); });
           return flash == image.size();
         }, 5000);
         Expect(flash == image.size(), "flash holds " + std::to_string(flash) + " bytes");
         return LastHistory(f) + ", " + std::to_string(flash) + " bytes in flash";
       }},
      {"a captured block",
       [&] {
         // The end of the block is seen as a new History line, so the count is taken before the
         // block is sent.
         const std::size_t before = f.Core().Frame().History().Lines().size();
         dsp_monitor_sim::BlockPlan plan;
         // The values wrap at 256: byte 255 is 255, byte 256 is 0 and the last, byte 399, is 143.
         for (int i = 0; i < 400; ++i) plan.data.push_back(static_cast<std::uint8_t>(i));
         comtera_ui::testing::ShowWatch progress(f.Progress());
         monitor.Run([&](dsp_monitor_sim::DspMonitorEngine& e) { e.SendBlock(plan); });
         Expect(PumpUntil([&] { return f.Core().Frame().History().Lines().size() > before; }), "the block never ended");
         Expect(progress.captions == std::vector<std::string>{"Processing..."}, "no \"Processing...\" window");
         Expect(LastHistory(f) == "Loading finished", LastHistory(f));
         PumpUntil([&] { return f.Core().Frame().Block().byte_count == 400; }, 2000);  // code 4 follows code 3
         Expect(f.Core().Frame().Block().byte_count == 400, "block of " +
                std::to_string(f.Core().Frame().Block().byte_count));
         return "\"Processing...\", then \"Loading finished\", 400 bytes";
       }},
      {"a Float DSP32 block",
       [&] {
         // A reference into the live settings, so the kinds are in place before the block arrives.
         // There are five, to match vars=5 in the command.
         auto& kinds = f.Core().Settings().array.variable_kind;
         kinds = {1, 2, 4, 1, 4};  // Space, Velocity, Number, Space, Number
         std::string answer;
         monitor.Run([&](dsp_monitor_sim::DspMonitorEngine& e) {
           answer = dsp_monitor_sim::RunFloatBlockCommand(e, {"vars=5", "samples=2000"});
         });
         Expect(answer.rfind("ok", 0) == 0, "fblock: " + answer);
         Expect(PumpUntil([&] { return f.Core().Frame().Block().decoded == 1; }), "the block was never decoded");
         Expect(f.Action(comtera::GraphCommand::kDisplayGraph)->isEnabled(), "F8 stayed off");
         picture(f, "comtera_graph_block.png");
         return std::to_string(f.Core().Frame().Block().byte_count) + " bytes, " +
                std::to_string(f.GraphCurves().Curves().count) + " samples of 5 variables";
       }},
      {"F8: graph window",
       [&] {
         std::string shown;
         in_graph_window([&](comtera::ui::GraphWindow& w) {
           for (const int c : {1, 4, 10}) w.CheckBox(c)->click();
           w.PlotCommandRun(comtera::ui::PlotCommand::kGridOn);
           QApplication::processEvents();
           picture(w, "comtera_graph_window.png");
           // Last() is an index, so one is added to get the number of samples.
           shown = std::to_string(w.Model().Last() + 1) + " samples, curves 1, 4 and 10 shown";
         });
         return shown;
       }},
      {"F3 in the graph: Fourier window",
       [&] {
         std::string shown;
         in_graph_window([&](comtera::ui::GraphWindow& w) {
           w.HandleKey(comtera::GraphKey::kF3);
           Expect(w.Fourier() != nullptr, "no Fourier window");
           QApplication::processEvents();
           picture(*w.Fourier(), "comtera_fourier.png");
           shown = "\"" + w.Fourier()->windowTitle().toStdString() + "\"";
         });
         return shown;
       }},
      {"F7 in the graph: print preview",
       [&] {
         bool previewed = false;
         in_graph_window([&](comtera::ui::GraphWindow& w) {
           w.PlotCommandRun(comtera::ui::PlotCommand::kGridOn);
           w.PlotCommandRun(comtera::ui::PlotCommand::kCaptionOn);
           w.HandleKey(comtera::GraphKey::kF7);
           Expect(w.Print() != nullptr, "no print window");
           QApplication::processEvents();
           picture(*w.Print(), "comtera_print_window.png");
           // A4 across, as an operator sets it in "Print Setup": the X labels need the width.
           w.Print()->Printer().setPageOrientation(QPageLayout::Landscape);
           // A second modal answer, armed inside the first: PreviewPressed runs the preview's own
           // loop and comes back only after reject(), with the graph window still open around it.
           AnswerNextModal<QPrintPreviewDialog>([&](QPrintPreviewDialog& d) {
             d.resize(900, 680);
             QApplication::processEvents();
             picture(d, "comtera_print_preview.png");
             previewed = true;
             d.reject();
           });
           w.Print()->PreviewPressed();
         });
         Expect(previewed, "no print preview");
         return "the page, A4 across, in the preview";
       }},
      {"port dialog",
       [&] {
         bool seen = false;
         AnswerNextModal<comtera_ui::ComSettingsDialog>([&](comtera_ui::ComSettingsDialog& d) {
           // Baud index 6 is 9600 in kBaudTable (110, 300, 600, 1200, 2400, 4800, 9600), and port
           // index 1 is COM2.
           seen = d.Port()->currentIndex() == 1 && d.Baud()->currentIndex() == 6 && d.Odd()->isChecked() &&
                  d.StopBits()->currentRow() == 1 && d.DataBits()->text() == "8";
           picture(d, "comtera_port_dialog.png");
           d.reject();
         });
         f.PortSettings();
         Expect(seen, "the dialog did not show COM2 at 9600,o,8,2");
         return "COM2, 9600, odd, 8 data bits, 2 stop bits";
       }},
      {"option pages",
       [&] {
         int pages = 0;
         AnswerNextModal<comtera_ui::OptionsSheet>([&](comtera_ui::OptionsSheet& s) {
           // The tab index picks the picture's name, so the names stand in the order of the tabs.
           const char* names[4] = {"symbol", "binary", "advanced", "com"};
           for (int i = 0; i < s.Tabs()->count(); ++i) {
             s.Tabs()->setCurrentIndex(i);
             QApplication::processEvents();
             picture(s, std::string("comtera_options_") + names[i] + ".png");
             ++pages;
           }
           s.reject();
         });
         f.AdvancedOptions();
         Expect(pages == 4, std::to_string(pages) + " pages");
         return "four pages";
       }},
      {"About",
       [&] {
         bool seen = false;
         AnswerNextModal<comtera_ui::AboutBox>([&](comtera_ui::AboutBox& b) {
           seen = b.windowTitle() == "About Drivara";
           picture(b, "comtera_about.png");
           b.accept();
         });
         f.About();
         Expect(seen, "no About box");
         return "\"About Drivara\"";
       }},
      {"test bar on the simulated port",
       [&] {
         f.ToggleTestBar();
         Expect(f.TestBarWidget()->isVisible(), "the bar did not show");
         // The status is set before the run so that the bar has it to read; the wait further down
         // looks for "1" in Status(1).
         lpt.SetStatus(0x48);
         f.TestBarWidget()->Steps()->setText("25");
         QTest::mouseClick(f.TestBarWidget()->Forward(), Qt::LeftButton);
         // Running() is also false before a run begins, so it is the position check below that
         // proves the 25 steps were made.
         Expect(PumpUntil([&] { return !f.TestBar().Running(); }), "the run never ended");
         PumpUntil([&] { return f.TestBarWidget()->Status(1)->text() == "1"; }, 2000);
         picture(f, "comtera_test_bar.png");
         Expect(f.TestBar().Position() == 25, "position " + std::to_string(f.TestBar().Position()));
         return "25 steps forward on X, status Y and Z";
       }},
      {"F2: program via LPT",
       [&] {
         // The test bar used the same simulated port; clearing its log leaves only the download's
         // words and blocks to count.
         lpt.ClearLog();
         activate();
         QTest::keyClick(&f, Qt::Key_F2);
         Expect(PumpUntil([&] { return !f.LptLoad().Running() && f.isEnabled(); }), "the download never ended");
         // The 600 bytes less 4 leave 596, and adding 3 before dividing rounds up to whole 4-byte
         // words: 599 / 4 = 149.
         Expect(lpt.Words().size() == (600 - 4 + 3) / 4, std::to_string(lpt.Words().size()) + " words");
         Expect(LastHistory(f) == "Loading finished", LastHistory(f));
         return std::to_string(lpt.Words().size()) + " words in " + std::to_string(lpt.Blocks().size()) + " block(s)";
       }},
      {"History hidden, then Exit",
       [&] {
         f.ToggleHistory();
         f.close();
         // The frame is destroyed before the file is looked for, so whatever it saves on closing
         // or in its destructor is on disk.
         frame.reset();
         Expect(fs::exists(home / "config" / "comtera" / "Sysstate.ini"), "no settings saved");
         return "settings saved";
       }},
  };

  int failed = 0;
  for (const auto& step : steps) {
    try {
      // run() is evaluated before printf starts, so a step that throws never prints "ok".
      std::printf("ok      %-34s %s\n", step.name, step.run().c_str());
    } catch (const StepFailed& e) {
      std::printf("FAILED  %-34s %s\n", step.name, e.why.c_str());
      failed = 1;
      break;
    }
    std::fflush(stdout);
  }
  // Does nothing after a full tour, where the last step already emptied the pointer. After a
  // failure it ends the frame while the monitor and services still exist and before its settings
  // folder is removed.
  frame.reset();
  fs::remove_all(home, ignored);
  std::printf("%s; pictures in %s\n", failed ? "tour FAILED" : "tour done", pictures.folder().c_str());
  return failed;
}

