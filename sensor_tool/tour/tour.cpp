// halvesto_tour: the Hall-sensor tool without a display. The simulated drive
// runs in this process on a pseudo-terminal published as COM1 in a folder of
// the tour's own (procedures of 50 ms, the tool's waits scaled to a twentieth),
// with a settings folder and a save folder of its own; the tour presses what
// an operator would and saves a picture of each window.
//   halvesto_tour [picture folder]
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "halvesto/output_files.h"
#include "halvesto_program.h"
#include "kerv_sim/drive_engine.h"
#include "kerv_sim/pty_transport.h"
#include "kerv_sim/sensor_status.h"
#include "platform/termios_serial_port.h"
#include "platform/ui/testing/tour_steps.h"
#include "platform/ui/testing/tour_support.h"

namespace {

namespace fs = std::filesystem;
using halvesto::views::MainButton;
using platform::ui::tour::Expect;
using platform::ui::tour::PrintedMessages;
using platform::ui::tour::StepFailed;
using platform::ui::tour::TempFolder;

// Runs the whole program against a simulated drive over a real pseudo-terminal and reports each
// step on standard output. main first makes the folders and environment, then the drive, its
// transport, the port and the program, in that order because the later ones use the earlier. The
// steps share one program and one drive and build on each other: Save needs the run, Load File
// needs the saved file. The first failure therefore ends the tour with status 1. With this scale,
// a wait of 1000 ms in the tool takes 50 ms.
constexpr double kTimeScale = 0.05;

// Pumps events until done() or the limit of real time.
bool WaitUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(20)) {
  // The limit is real time on a steady clock and is not scaled. qWait handles events while it
  // waits, without which neither the tool's timers nor the port would get anywhere.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done() && std::chrono::steady_clock::now() < deadline) QTest::qWait(5);
  // Asked once more after the loop, so a condition that came true in the last wait still counts as
  // met.
  return done();
}

// A file that cannot be opened gives an empty string, so a missing file shows up as a failed
// comparison in the step. Binary mode keeps each CR LF as written.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

int main(int argc, char** argv) {
  const platform::ui::tour::Pictures pictures(argc, argv, "sensor_tool");
  const fs::path com_dir = TempFolder("halvesto_tour_com");
  const fs::path config_dir = TempFolder("halvesto_tour_config");
  const fs::path save_dir = TempFolder("halvesto_tour_save");
  // TempFolder gives an empty path when it fails.
  if (com_dir.empty() || config_dir.empty() || save_dir.empty()) {
    std::printf("FAILED  no temporary folders\n");
    return 1;
  }
  ::setenv("MCP_COM_DIR", com_dir.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", config_dir.c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Taken by remove_all at the end, so that a folder that cannot be removed neither throws nor
  // changes the result.
  std::error_code ignored;

  // Made after the environment is set, since Qt picks its platform plugin when the application
  // object is constructed.
  QApplication app(argc, argv);
  kerv_sim::DriveEngine drive;
  // Both procedures end well after 50 ms, so the run does not wait on long motions.
  for (const char* procedure : {"GS", "CL"}) drive.SetProcedure(procedure, {50, kerv_sim::Outcome::kOk});
  // The values the drive has before the run; the collection step checks that FA holds them again
  // afterwards.
  drive.Parameters().Write("FA", {"250", "3"});
  kerv_sim::PtyDriveTransport transport(drive, {.link_dir = com_dir.string(), .port = 1, .pace = {}});
  if (!transport.ok()) {
    std::printf("FAILED  the simulated drive has no pseudo-terminal: %s\n", transport.error().c_str());
    return 1;
  }

  platform::TermiosSerialPort port;
  // The port is set up but not opened here: the program opens it, and the settings window must
  // then show these values.
  port.SetPortNumber(1);
  port.SetSettings("9600,n,8,1");
  PrintedMessages messages;
  platform::ui::ScriptedFileDialogService files;
  halvesto::QtSettingsWriter settings;
  // Held by pointer so that it can be destroyed before the folders are removed; the services it
  // uses are declared above it and outlive it.
  auto program = std::make_unique<halvesto::views::HalvestoProgram>(
      halvesto::views::ProgramServices{.port = port,
                                       .ticks = halvesto::QtTicks(kTimeScale),
                                       .messages = messages,
                                       .files = files,
                                       .settings = settings,
                                       .raw_data_folder = save_dir,
                                       .dialog_folder = save_dir});
  // Empty until the program ends, which keeps "still running" apart from an end with status 0.
  std::optional<int> ended;
  program->OnEnd([&ended](int status) { ended = status; });
  // Both references point into the program and hold until program.reset(); the steps use them
  // through their captures.
  halvesto::HalvestoTool& tool = program->Tool();
  halvesto::views::MainWindow& main_window = program->Main();

  const auto picture = [&](QWidget& widget, const std::string& name) { return pictures.Save(widget, name); };
  // Clicks the middle of the widget and then handles the events this queued, so that a step can
  // look at the windows right away.
  const auto click = [](QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(widget->width() / 2, widget->height() / 2));
    QCoreApplication::processEvents();
  };
  const auto type = [](QLineEdit* edit, const char* text) {
    // With the old text selected, the typed text replaces it instead of being added to it.
    edit->selectAll();
    QTest::keyClicks(edit, text);
  };

  struct Step {
    const char* name;
    // Returns the text for the "ok" line. A failed Expect leaves it as a StepFailed, which the
    // loop below catches.
    std::function<std::string()> run;
  };
  const std::vector<Step> steps = {
      {"splash",
       [&] {
         program->Begin();
         Expect(program->Splash().isVisible(), "the start window does not show");
         return "\"VOLQ Compensation Tool\" with its picture (" + picture(program->Splash(), "1_splash.png") + ")";
       }},
      {"RS232 Settings",
       [&] {
         click(program->Splash().StartButton());
         Expect(program->Settings().isVisible(), "\"RS232 Settings\" does not show");
         // The port is open as soon as the settings show, before OK is pressed.
         Expect(port.IsOpen(), "COM1 did not open");
         Expect(program->Settings().SpeedBox()->currentText() == "9600", "the speed box does not show 9600");
         Expect(program->Settings().ParityList()->currentText() == "None", "the parity list does not show None");
         const std::string shot = picture(program->Settings(), "2_rs232_settings.png");
         click(program->Settings().OkButton());
         Expect(!program->Settings().isVisible() && main_window.isVisible(), "OK did not open the main form");
         const fs::path conf = config_dir / "Halvesto" / "Halvesto.conf";
         // QSettings puts quotes round a value that contains commas. The parity is stored as a
         // capital N although the port was given a small n.
         Expect(ReadFile(conf).find("Settings=\"9600,N,8,1\"") != std::string::npos, "the settings were not stored");
         return "COM1 at 9600,n,8,1; OK stored the four keys (" + shot + ")";
       }},
      {"terminal",
       [&] {
         main_window.Pages()->setCurrentIndex(0);
         main_window.Terminal()->setFocus();
         QTest::keyClicks(main_window.Terminal(), "ver");
         QTest::keyClick(main_window.Terminal(), Qt::Key_Return);
         QTest::keyClicks(main_window.Terminal(), "fa");
         QTest::keyClick(main_window.Terminal(), Qt::Key_Return);
         // The answer to fa comes after the one to ver, so waiting for it covers both.
         Expect(WaitUntil([&] { return tool.Terminal().Text.find("fa 250 3") != std::string::npos; }),
                "the drive's answers do not show");
         return "typed ver and fa, the box shows the drive's echo (" + picture(main_window, "3_terminal.png") + ")";
       }},
      {"collection run",
       [&] {
         main_window.Pages()->setCurrentIndex(1);
         // One step of 50 from 100 reads X at 100 and 150, on the way out and again on the way
         // back: 2 * (1 + 1) = 4 points, numbered 0 to 3.
         type(main_window.StartX(), "100");
         type(main_window.StartY(), "200");
         type(main_window.Step(), "50");
         type(main_window.StepCount(), "1");
         click(main_window.Button(MainButton::kStart));
         Expect(tool.Run().Active(), "Start did not start a run");
         Expect(main_window.Collecting().isVisible(), "\"DATA COLLECTING....\" does not show");
         // Facts that last: the first step's reading stored, or the run over
         // (on a slow machine the rest of the run may pass before a look).
         const auto first_step_read = [&] {
           return !tool.Tables().At(0, 1, halvesto::Column::kOffset).empty() || !tool.Run().Active();
         };
         Expect(WaitUntil(first_step_read), "the run did not reach the first step");
         // These texts stand in the report if the run ends before a picture can be taken; that is
         // no failure.
         std::string mid = "the run was over before a picture of it";
         std::string beside = "-";
         if (tool.Run().Active()) {
           Expect(main_window.Collecting().isVisible(), "\"DATA COLLECTING....\" does not show during the run");
           mid = picture(main_window, "4_collecting.png");
           beside = picture(main_window.Collecting(), "4_collecting_window.png");
         }
         Expect(WaitUntil([&] { return !tool.Run().Active(); }), "the run did not end");
         Expect(!main_window.Collecting().isVisible(), "the collecting window stays");
         const auto& channels = drive.Status().channels;
         // Point and expected X. The way back is stored by position like the way out, so point 2
         // belongs to 100 and point 3 to 150.
         const std::pair<int, double> checks[] = {{0, 100}, {1, 150}, {2, 100}, {3, 150}};  // 2: back at 0; 3: the turn
         for (const auto& [point, x] : checks)
           Expect(tool.Tables().At(0, point, halvesto::Column::kOffset) == kerv_sim::CalibratedOffset(channels[0].offset, x),
                  "X1A at point " + std::to_string(point) + " is not the drive's reading");
         // Waited for, because the command that restores FA goes through the pseudo-terminal and
         // may reach the drive after the tool's run is over.
         Expect(WaitUntil([&] { return drive.Parameters().Values("FA") == std::vector<std::string>{"250", "3"}; }),
                "FA was not given back");
         return "N = 1 on X: points 0..3 read, FA given back (" + mid + ", " + beside + ", " +
                picture(main_window, "5_after_run.png") + ")";
       }},
      {"Save",
       [&] {
         // The answer must be there before the click, which opens the dialog.
         files.Script(save_dir / "hall_x.txt");
         click(main_window.Button(MainButton::kSave));
         const std::string table = ReadFile(save_dir / "hall_x.txt");
         Expect(table == halvesto::CompensationFileText(tool.Tables(), halvesto::Axis::kX),
                "the compensation file is not what the run read");
         Expect(table.rfind("TOA 2 \r\n", 0) == 0, "the file does not start with \"TOA 2 \"");
         Expect(ReadFile(save_dir / "Raw_Data_X.txt") == halvesto::RawDataFileText(tool.Tables()),
                "Raw_Data_X.txt is not what the run read");
         return "hall_x.txt (16 records) and Raw_Data_X.txt written";
       }},
      {"Load File",
       [&] {
         // The log already holds the commands of the earlier steps, so the file's first item is
         // the one at this index.
         const std::size_t before = drive.CommandLog().size();
         files.Script(save_dir / "hall_x.txt");
         click(main_window.Button(MainButton::kLoadFile));
         Expect(main_window.Transmitting().isVisible(), "\"FILE TRANSMITTING.......\" does not show");
         const std::string shot = picture(main_window.Transmitting(), "6_file_transmitting.png");
         Expect(WaitUntil([&] { return !main_window.Transmitting().isVisible(); }), "the file was not sent");
         // 16 records of one tag line and two values each make 16 * 3 = 48 items. The window may
         // close before the drive has read the last of them, hence a second wait.
         Expect(WaitUntil([&] { return drive.CommandLog().size() >= before + 48; }), "the drive did not get 48 items");
         Expect(drive.CommandLog()[before].line == "TOA 2", "the first item is not \"TOA 2\"");
         return "48 items sent (" + shot + ")";
       }},
      {"Exit",
       [&] {
         click(main_window.Button(MainButton::kExit));
         Expect(WaitUntil([&] { return ended.has_value(); }), "the program did not end");
         Expect(!port.IsOpen(), "the port stays open");
         return "the port is closed and the program ends";
       }},
  };

  std::printf("Hall-sensor tool tour on the simulated drive (%s)\n", transport.link_path().c_str());
  int passed = 0;
  // Doubles as the number of failures in the last line: the loop stops at the first, so it is 0 or
  // 1.
  int status = 0;
  for (const Step& step : steps) {
    try {
      const std::string what = step.run();
      std::printf("ok      %s: %s\n", step.name, what.c_str());
      ++passed;
    } catch (const StepFailed& failure) {
      std::printf("FAILED  %s: %s\n", step.name, failure.why.c_str());
      status = 1;
      // The later steps rely on what this one should have left behind, so they are not tried.
      break;
    }
    // Shows progress step by step even when the output goes to a file or a pipe.
    std::fflush(stdout);
  }
  // The program goes first, while the port, the message and file services and the folders it was
  // given still exist.
  program.reset();
  for (const fs::path& dir : {com_dir, config_dir, save_dir}) fs::remove_all(dir, ignored);
  std::printf("Pictures: %s\n", pictures.folder().string().c_str());
  std::printf("By hand: MCP_COM_DIR=<dir> build/bin/drive_sim, then MCP_COM_DIR=<dir> build/bin/halvesto\n");
  std::printf("%d passed, %d failed\n", passed, status);
  return status;
}
