// movanta_tour: the operator program without a display. On the built motion
// library and the simulated card (chosen here, so an unattended run never
// moves a real machine), with a settings folder of its own, it presses what
// an operator would and saves a picture of each window.
//   movanta_tour [picture folder]
#include <QApplication>
#include <algorithm>
#include <QComboBox>
#include <QRadioButton>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "buttara/pic_command.h"
#include "editor_window.h"
#include "io_status_window.h"
#include "motion_window.h"
#include "movanta/io_status_form.h"
#include "movanta/motion_form.h"
#include "marvek_sim/default_driver.h"
#include "main_window.h"
#include "platform/ui/sink_message_route.h"
#include "movanta/loaded_library.h"
#include "movanta/parameter_form.h"
#include "movanta/program.h"
#include "parameter_window.h"
#include "program_window_view.h"
#include "platform/ui/message_service.h"
#include "platform/ui/testing/tour_steps.h"
#include "platform/ui/testing/tour_support.h"

namespace {

namespace fs = std::filesystem;
using movanta::MainButton;
using platform::ui::tour::Expect;
using platform::ui::tour::PrintedMessages;
using platform::ui::tour::Step;

}  // namespace

// Sets up the environment, builds the program and its window, runs the steps in order and returns
// their status. The environment comes first because Qt picks its platform when the QApplication is
// built. The last argument of setenv decides who wins: 1 replaces an existing value, 0 keeps a
// simulator configuration the caller has already chosen.
int main(int argc, char** argv) {
  // The simulated card, whatever backend the environment names.
  ::setenv("MARVEK_BACKEND", "sim", 1);
  ::setenv("MARVEK_SIM_CONFIG", MOVANTA_STAGE_CONFIG, 0);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const platform::ui::tour::Pictures pictures(argc, argv, "motion_program");
  const fs::path settings_folder = platform::ui::tour::TempFolder("movanta_tour");
  if (settings_folder.empty()) {
    std::printf("FAILED  no temporary settings folder\n");
    return 1;
  }
  // Takes the error of the clean-up at the end, so that a folder that cannot be removed neither
  // throws nor changes the result.
  std::error_code ignored;

  QApplication app(argc, argv);
  // Declared ahead of the library and the program, which refer to it. Locals are destroyed in
  // reverse order, so it outlives them both.
  PrintedMessages messages;
  // The callback only reports the failure and does not end the tour; the exit status still comes
  // from the steps.
  movanta::LoadedLibrary library(movanta::kLibraryFile, [&messages](const std::string& text) {
    messages.Show({.text = text, .caption = "Error"});
    std::printf("FAILED  the motion library could not be bound\n");
  });
  platform::ui::SinkMessageRoute library_messages(messages);
  movanta::Program program(library, messages, settings_folder / "Parameter.txt");
  // Empty until the program ends, which keeps "still running" apart from "ended with status 0". An
  // empty optional does not compare equal to 0, so the check in the Exit step fails if the program
  // never ended.
  std::optional<int> ended;
  program.OnEnd([&ended](int status) { ended = status; });
  // Held by pointer so that it can be destroyed by hand before the settings folder is removed.
  auto window = std::make_unique<movanta::views::MainWindow>(program);

  const auto picture = [&](const std::string& name) { return pictures.Save(*window, name); };
  const auto click = [](QWidget* widget) {
    // The point must lie inside the widget. A button from CreateButton is 1095 by 495 twips, which
    // is 73 by 33 pixels at 15 twips a pixel, so (30, 15) falls near its middle.
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(30, 15));
    QCoreApplication::processEvents();
  };

  // Waits, advancing a lockstep card (on a real-time one Advance does
  // nothing), until done() or the deadline. One cycle per 5 ms keeps the
  // card's time from running ahead of the window timers that watch it.
  const auto wait_until = [](const std::function<bool()>& done, std::chrono::seconds limit, int cycles_per_wait = 20) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const std::shared_ptr<marvek_sim::Bus> bus = marvek_sim::DefaultBus();
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      bus->Advance(cycles_per_wait);
      // qWait runs the event loop, so the window's timers tick between two advances. A plain sleep
      // would leave them, and whatever they watch, standing still.
      QTest::qWait(5);
    }
    // Asked once more after the loop, so a condition met during the last wait still counts.
    // Running out of time gives false, and the caller's Expect names what was missing.
    return done();
  };
  const auto type = [](movanta::views::NumberEdit* edit, const char* text) {
    edit->Line()->setFocus();
    // Selecting the old text makes the keys replace it instead of adding to it.
    edit->Line()->selectAll();
    QTest::keyClicks(edit->Line(), text);
  };
  const auto stopped = [&program] { return program.library().QMX_GetMotionStatus(movanta::kGroup) == QMX_STOPPED; };

  // getenv cannot return null here, as the setenv call above gave the variable a value if it had
  // none.
  std::printf("Operator program tour on the simulated card (%s)\n", std::getenv("MARVEK_SIM_CONFIG"));
  // The order matters, because each step goes on from the windows, axis positions and settings the
  // one before has left. The bodies capture by reference and share the program, the window and the
  // end status.
  const std::vector<Step> steps = {
      {"start-up", std::chrono::seconds(30),
       [&] {
         // Load comes before Refresh, so the window draws the loaded state when it is shown.
         program.Load();
         window->Refresh();
         window->show();
         Expect(window->ParameterView() != nullptr, "the parameter window is not shown");
         Expect(!window->ButtonWidget(MainButton::Motion)->isVisible(), "Motion shows before the first apply");
         return "the parameter window shows the settings (" + picture("1_start_up.png") + ")";
       }},
      {"first apply", std::chrono::seconds(30),
       [&] {
         click(window->ParameterView()->Apply());
         Expect(!ended, "the program ended: the motion card could not be started");
         Expect(program.SystemStarted(), "the library was not started");
         // back() on an empty list is undefined, hence the empty() test first. The text must match
         // with its leading blank and both trailing ones.
         Expect(!program.StatusRows().empty() && program.StatusRows().back() == " Initialize Successful  ",
                "no \" Initialize Successful  \" in the status list");
         Expect(window->ButtonWidget(MainButton::Testing)->isVisible(), "Testing does not show");
         Expect(fs::exists(program.SettingsFile()), "the settings were not written");
         return "the card runs, Motion and Testing show (" + picture("2_after_first_apply.png") + ")";
       }},
      {"program run", std::chrono::seconds(40),
       [&] {
         click(window->ButtonWidget(MainButton::Testing));
         Expect(window->ProgramView() != nullptr && window->ProgramView()->isVisible(), "the program window does not show");
         click(window->ProgramView()->EditorButton());
         Expect(window->EditorView() != nullptr, "the editor does not show");
         // Hides the outer helper of the same name: the editor's boxes are plain QLineEdits, not
         // NumberEdits.
         const auto type = [&](movanta::EditorBox box, const char* text) {
           QLineEdit* line = window->EditorView()->Box(box);
           line->selectAll();
           QTest::keyClicks(line, text);
         };
         type(movanta::EditorBox::Speed, "20000");
         // The two rows are relative moves that cancel out in X: (20000, 10000) and then (-20000,
         // 0) end at (0, 10000), the point checked after the run.
         type(movanta::EditorBox::DestX, "20000");
         type(movanta::EditorBox::DestY, "10000");
         click(window->EditorView()->AddButton());
         type(movanta::EditorBox::DestX, "-20000");
         type(movanta::EditorBox::DestY, "0");
         click(window->EditorView()->AddButton());
         click(window->EditorView()->CancelButton());
         Expect(window->ProgramView()->List()->count() == 2, "the editor did not add two rows");
         click(window->ButtonWidget(MainButton::Run));
         // Checked right after the press. If the run had never begun, the loop below would end at
         // once and look like a finished program.
         Expect(program.ProgramRunning(), "Run did not start the program");
         // The encoder timer ends the run; the step's own deadline bounds the wait.
         const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         // On a lockstep card (the tour as a test) the card's cycles advance here;
         // on a real-time one Advance does nothing.
         const std::shared_ptr<marvek_sim::Bus> bus = marvek_sim::DefaultBus();
         while (program.ProgramRunning() && std::chrono::steady_clock::now() < deadline) {
           bus->Advance(20);
           QTest::qWait(5);
         }
         // The loop also ends at its deadline, so this tells a finished run from one that was
         // still going.
         Expect(!program.ProgramRunning(), "the program did not end within 20 s");
         Expect(program.CommandRun().CommandPulses() == movanta::Point{0, 10000}, "the stage did not end at (0, 10000)");
         return "two lines run to (0, 10000) (" + picture("3_program_run.png") + ")";
       }},
      {"line move", std::chrono::seconds(40),
       [&] {
         click(window->ButtonWidget(MainButton::Motion));
         movanta::views::MotionWindowView* motion = window->MotionView();
         Expect(motion != nullptr && motion->isVisible(), "the motion window does not show");
         Expect(window->IoView() != nullptr && window->IoView()->isVisible(), "the I/O window does not show");
         Expect(program.RunMode() == movanta::RunModes::LineMove, "the motion window is not in line mode");
         // The distance typed below is relative, so the target is worked out from here. The
         // program run left X at 0, which makes it -6000.
         const double start = program.CommandRun().CommandPulses().x;
         type(motion->Edit(movanta::MotionBox::DestX), "-6000");
         type(motion->Edit(movanta::MotionBox::Speed), "20000");
         click(window->ButtonWidget(MainButton::Run));
         QTest::qWait(250);
         // Both parts are needed: a group that has not started yet also reads as stopped, and a
         // moving one may pass the target. The position is compared exactly.
         Expect(wait_until([&] { return stopped() && program.CommandRun().CommandPulses().x == start - 6000; }, std::chrono::seconds(20)),
                "the line move did not end 6000 pulses back");
         return "X moved -6000 pulses (" + picture("4_line_move.png") + ")";
       }},
      {"gray Parameter during a move", std::chrono::seconds(40),
       [&] {
         movanta::views::MotionWindowView* motion = window->MotionView();
         // X stands at -6000 after the line move, so 12000 more would take it to 6000.
         const double start = program.CommandRun().CommandPulses().x;
         // Short of X's home sensor (10000), which the homing below searches for.
         type(motion->Edit(movanta::MotionBox::DestX), "12000");
         // Slower than the 20000 of the other moves, so that the checks and the picture fit in
         // before the move ends.
         type(motion->Edit(movanta::MotionBox::Speed), "5000");
         click(window->ButtonWidget(MainButton::Run));
         // Moving, and the position timer has grayed Parameter.
         Expect(wait_until(
                    [&] {
                      // Passing start + 2000, here -4000, proves that the axis really moves. The
                      // single cycle per wait keeps the card from finishing the move before the
                      // position timer has grayed the button.
                      return program.CommandRun().CommandPulses().x > start + 2000 &&
                             program.Button(MainButton::Parameter).control.FaceShown(buttara::Face::Gray);
                    },
                    std::chrono::seconds(20), 1),
                "the line move did not start");
         buttara::picCommand* parameter = window->ButtonWidget(MainButton::Parameter);
         // The wait looked at the program's model of the button; this looks at the face on screen,
         // which has to follow it.
         Expect(!parameter->FacePane(buttara::Face::Gray)->isHidden(), "Parameter is not gray during the move");
         click(parameter);
         // Brings the window up to date, so that a press wrongly acted on would show in the checks
         // below.
         window->Refresh();
         Expect(!program.ParameterWindowOpen() && motion->isVisible(), "the gray Parameter left the motion window");
         Expect(window->ButtonWidget(MainButton::Stop)->isVisible() && window->CoolBar2()->isVisible(),
                "Stop or the read-outs left the screen");
         // Saved before Stop is pressed, while the button is still gray and the read-outs belong
         // to a moving axis.
         const std::string shot = picture("5_gray_parameter_during_a_move.png");
         click(window->ButtonWidget(MainButton::Stop));
         Expect(wait_until(stopped, std::chrono::seconds(20)), "Stop did not stop the move");
         const double x = program.CommandRun().CommandPulses().x;
         // Stop took effect only if X is short of the full distance, here below 6000. A stopped
         // group alone could also mean that the move had run to its end.
         Expect(x < start + 12000, "the move ran to its end");
         return "the gray Parameter did nothing, Stop stayed and stopped X short of its target (" + shot + ")";
       }},
      {"homing", std::chrono::seconds(60),
       [&] {
         movanta::views::MotionWindowView* motion = window->MotionView();
         QRadioButton* home = motion->OptionButton(movanta::ModeOption::Home);
         // Clicks near the left edge at half height, where a radio button has its indicator.
         QTest::mouseClick(home, Qt::LeftButton, {}, QPoint(8, home->height() / 2));
         Expect(program.RunMode() == movanta::RunModes::Home, "the home option did not take");
         QComboBox* order = motion->Combo(movanta::HomeOrderList(0));
         order->setCurrentIndex(1);
         // QComboBox emits activated for a user's choice but not for setCurrentIndex, so the
         // signal is sent by hand. Entry 1 is the first place in the homing order; entry 0 would
         // leave X out.
         emit order->activated(1);
         type(motion->Edit(movanta::HomeSpeedBox(0)), "4000");
         click(window->ButtonWidget(MainButton::Run));
         const auto& rows = program.StatusRows();
         // The home timer runs while homing is under way and stops on success and failure alike,
         // so the row and the lamp below tell which it was.
         Expect(wait_until([&] { return !program.HomeTimer().enabled; }, std::chrono::seconds(40)),
                "homing did not end within 40 s");
         Expect(!rows.empty() && rows.back() == " Home Finish ... ",
                "no \" Home Finish ... \" row, the last is \"" + (rows.empty() ? "" : rows.back()) + "\"");
         Expect(program.IoStatusIfLoaded()->HomeLampShown() == movanta::HomeLamp::Finished,
                "the home lamp does not show finished");
         // The picture helper saves the main window, so the I/O window needs a call of its own.
         const std::string lamps = pictures.Save(*window->IoView(), "6_io_status_after_homing.png");
         return "X homed onto its sensor (" + picture("6_homing.png") + ", " + lamps + ")";
       }},
      {"homing beyond the sensor", std::chrono::seconds(60),
       [&] {
         movanta::views::MotionWindowView* motion = window->MotionView();
         const auto option = [&](movanta::ModeOption which) {
           QRadioButton* radio = motion->OptionButton(which);
           QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(8, radio->height() / 2));
         };
         option(movanta::ModeOption::GeneralMotion);
         // X stands on its sensor after the step before, so a further 10000 pulses carry it
         // beyond.
         type(motion->Edit(movanta::MotionBox::DestX), "10000");
         type(motion->Edit(movanta::MotionBox::Speed), "20000");
         click(window->ButtonWidget(MainButton::Run));
         // Gives the press time to take effect. The wait below would otherwise accept a stopped
         // group and an enabled Home option left over from before the move.
         QTest::qWait(250);
         // The position timer offers the other modes again once it sees the move end.
         Expect(wait_until([&] { return stopped() && motion->OptionButton(movanta::ModeOption::Home)->isEnabled(); },
                           std::chrono::seconds(20)),
                "X did not move beyond its sensor");
         option(movanta::ModeOption::Home);
         Expect(program.RunMode() == movanta::RunModes::Home, "the home option did not take");
         // Only the speed is typed again: X still has the homing order chosen in the step before.
         // The higher speed suits the long way to the limit switch.
         type(motion->Edit(movanta::HomeSpeedBox(0)), "20000");
         // The status list keeps the rows of earlier steps, so the search below starts at this
         // count and sees only what this homing added.
         const std::size_t before = program.StatusRows().size();
         click(window->ButtonWidget(MainButton::Run));
         Expect(wait_until([&] { return !program.HomeTimer().enabled; }, std::chrono::seconds(40)),
                "homing did not end within 40 s");
         const auto& rows = program.StatusRows();
         Expect(std::count(rows.begin() + static_cast<std::ptrdiff_t>(before), rows.end(), " Home Failed: -14 ") == 1,
                "no single \" Home Failed: -14 \" row");
         Expect(program.IoStatusIfLoaded()->HomeLampShown() == movanta::HomeLamp::Idle,
                "the home lamp does not show idle");
         // Asked of the simulated card itself, so the check does not depend on the position the
         // program reports.
         const std::int64_t x = marvek_sim::DefaultBus()->card(0).AxisPosition(0);
         // The axis needs some distance to stop once the switch at 90000 is reached, so up to 2000
         // pulses beyond it pass. A lower value means that it stopped before the switch.
         Expect(x >= 90000 && x <= 92000, "X stands at " + std::to_string(x) + ", not at its + limit switch (90000)");
         return "X searched from beyond its sensor and stopped at its + limit switch, X = " + std::to_string(x) + " (" +
                picture("7_home_failed_at_limit.png") + ")";
       }},
      {"Exit", std::chrono::seconds(30),
       [&] {
         click(window->ButtonWidget(MainButton::Exit));
         Expect(ended == 0, "the program did not end with status 0");
         Expect(fs::exists(program.SettingsFile()), "the settings were not written");
         return "the card is closed and \"Parameter.txt\" written";
       }},
  };
  const int status = platform::ui::tour::RunSteps(steps);
  // The window refers to the program and must go first. It is also gone before the settings folder
  // is deleted.
  window.reset();
  fs::remove_all(settings_folder, ignored);
  std::printf("Pictures: %s\n", pictures.folder().string().c_str());
  std::printf("To see the program on a desktop: scripts/run.sh with a display (or build/bin/movanta).\n");
  // The counts are all or nothing: a good run prints 8 passed and 0 failed, any other 0 passed and
  // 1 failed, however many steps went well before.
  std::printf("%d passed, %d failed\n", status == 0 ? static_cast<int>(steps.size()) : 0, status == 0 ? 0 : 1);
  return status;
}
