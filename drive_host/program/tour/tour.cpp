// drivara2_tour: the tuning host without a display. The simulated drive runs
// in this process on a pseudo-terminal published as COM1 in a folder of its
// own; the program keeps its port choice in memory. It presses what an
// operator would, prints each step and saves a picture of each window.
//   drivara2_tour [picture folder]
#include <stdlib.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QCheckBox>
#include <QMouseEvent>
#include <QTest>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "compensation_tour.h"
#include "drivara2_program.h"
#include "kerv_sim/drive_engine.h"
#include "kerv_sim/pty_transport.h"
#include "platform/ui/file_dialog_service.h"
#include "platform/ui/message_service.h"
#include "platform/ui/testing/tour_steps.h"
#include "platform/ui/testing/tour_support.h"

namespace {

namespace fs = std::filesystem;
using platform::ui::tour::Expect;
using platform::ui::tour::PrintedMessages;
using platform::ui::tour::Step;
// The longest a click's handler may take: a capture download at the slowest.
constexpr int kSettleMs = 30000;

}  // namespace

// Sets up a private port folder, the simulated drive on it and then the program, runs the steps in
// order and removes the folder. Returns 1 when the folder or the drive's port cannot be had,
// otherwise the status from RunSteps.
int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const platform::ui::tour::Pictures pictures(argc, argv, "drive_host");
  const fs::path folder = platform::ui::tour::TempFolder("drivara2_tour");
  if (folder.empty()) {
    std::printf("FAILED  no temporary folder\n");
    return 1;
  }
  std::error_code ignored;
  ::setenv("MCP_COM_DIR", folder.c_str(), 1);

  // Qt picks its platform plugin here, so QT_QPA_PLATFORM has to be set by now.
  QApplication app(argc, argv);
  // The transport works on this engine, so the engine is declared first and destroyed after it.
  kerv_sim::DriveEngine drive;
  kerv_sim::PtyDriveTransport transport(drive, kerv_sim::PtyOptions{folder.string(), 1, {}});
  if (!transport.ok()) {
    std::printf("FAILED  the simulated drive: %s\n", transport.error().c_str());
    return 1;
  }
  PrintedMessages messages;
  platform::ui::ScriptedFileDialogService files;
  drivara2::MemorySettingsStore settings;
  // Held by pointer so that it can be destroyed before the folder is removed; p and main are
  // invalid from then on.
  auto program = std::make_unique<drivara2::Drivara2Program>(messages, files, settings);
  drivara2::Drivara2Program& p = *program;
  drivara2::FormState& main = p.host.Main();

  const auto picture = [&](QWidget* widget, const std::string& name) { return pictures.Save(*widget, name); };
  // A button acts after its click: the tour goes on once it has.
  const auto settle = [&] {
    QElapsedTimer bound;
    bound.start();
    // Handles events until no step is pending. Running out of time only ends the loop; the check
    // after it turns that into a failed step.
    while (p.window.StepsPending() && bound.elapsed() < kSettleMs)
      QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    Expect(!p.window.StepsPending(), "a click's handler did not run");
  };
  // Returns after the handler has run, so a step can check results on the next line. If the
  // handler opens a modal window, that is after the window closes, and something else has to act
  // on the window meanwhile.
  const auto click = [&](const char* name) {
    auto* button = qobject_cast<QAbstractButton*>(p.window.Control(name));
    Expect(button != nullptr && button->isEnabled(), std::string(name) + " is not there or not enabled");
    button->click();
    settle();
  };
  // The whole log in one line for a failure message, such as "NN0 | NN1"; it does not move
  // log_mark.
  const auto drive_lines = [&] {
    std::string out;
    for (const kerv_sim::LoggedCommand& c : drive.CommandLog()) out += (out.empty() ? "" : " | ") + c.line;
    return out;
  };
  std::size_t log_mark = 0;
  // Hands out each logged command once: with log_mark at 10 and 12 commands logged it returns
  // entries 10 and 11 and moves the mark to 12. A second call right after it returns nothing, so a
  // result needed twice has to be stored.
  const auto new_lines = [&] {
    std::vector<std::string> out;
    for (std::size_t i = log_mark; i < drive.CommandLog().size(); ++i) out.push_back(drive.CommandLog()[i].line);
    log_mark = drive.CommandLog().size();
    return out;
  };

  std::printf("Tuning host tour on the simulated drive (COM1 in %s)\n", folder.c_str());
  // The steps share the form, the capture and log_mark, so later ones build on earlier ones: Plot
  // fetches what Confirm set up and Receive started. They refer to locals of main and can run only
  // while those live.
  std::vector<Step> steps = {
      {"start-up", std::chrono::seconds(30),
       [&] {
         p.Start();
         Expect(p.host.ParametersLoaded == drivara2::kTrue, "the parameters were not loaded: " + drive_lines());
         // Leaves the probe and parameter traffic out of the next step's comparison.
         log_mark = drive.CommandLog().size();
         return "probe and parameter load (" + picture(&p.window, "1_start_up.png") + ")";
       }},
      {"Confirm", std::chrono::seconds(30),
       [&] {
         p.window.Tabs()->setCurrentIndex(1);
         main["sstabMain"].value = 1;
         main["NSDataCombo1"].list_index = 7;
         main["NSDataCombo2"].list_index = 0;
         main["NSDataCombo3"].list_index = 9;
         main["txtTotalDataNumber"].text = "8000";
         main["txtSamplingTime"].text = "0.001";
         p.window.Sync();
         click("cmdNSSetup");
         // The choices 7, 0 and 9 go out as 7 9 0: the unused middle one moves behind the two in
         // use. The total of 8000 follows, and the sampling time of 0.001 goes out as 4.
         Expect(new_lines() == std::vector<std::string>{"NS 7 9 0 8000 4"}, "the set-up line differs");
         return "\"NS 7 9 0 8000 4\" sent, 2 channels of 3998 (" +
                picture(&p.window, "2_setup_capturing_after_confirm.png") + ")";
       }},
      {"Receive", std::chrono::seconds(30),
       [&] {
         click("cmdCB");
         Expect(new_lines() == std::vector<std::string>{"CB"}, "\"CB\" was not sent");
         Expect(p.capture.setup.Countdown == 3, "the countdown is not 3 s");
         return "\"CB\" sent, counting down from 3 s";
       }},
      {"Plot", std::chrono::seconds(30),
       [&] {
         std::string notice;
         // The notice is looked for while the click below is still waiting, from a timer that runs
         // within that wait; once a picture name is stored, no second picture is taken.
         QTimer look;
         look.setInterval(300);
         QObject::connect(&look, &QTimer::timeout, [&] {
           if (notice.empty() && p.wait_view.isVisible()) notice = picture(&p.wait_view, "3_notice.png");
         });
         look.start();
         click("cmdPlot");
         look.stop();
         Expect(!notice.empty(), "\"Notice\" did not show");
         // Receive has already read its "CB" out of the log, so what is left is the fetch alone.
         Expect(new_lines() == std::vector<std::string>{"O"}, "\"O\" was not the one line sent");
         Expect(p.capture.setup.DataCaptured == drivara2::kTrue, "nothing was captured");
         return "\"Notice\" (" + notice + "), then the block of " +
                std::to_string(static_cast<long>(p.capture.setup.CapturedByteCount)) + " bytes (" +
                picture(&p.window, "4_after_plot.png") + ")";
       }},
      {"Save Graphic Data", std::chrono::seconds(30),
       [&] {
         p.window.Tabs()->setCurrentIndex(2);
         main["sstabMain"].value = 2;
         const fs::path csv = folder / "capture.csv";
         files.Script(csv);
         click("cmdSave");
         Expect(fs::exists(csv), "no CSV written");
         Expect(messages.texts.back() == "The procedure of saving the numerical data has finished successfully!",
                "the save did not report success");
         return std::to_string(fs::file_size(csv)) + " bytes of CSV (" +
                picture(&p.window, "5_setup_graph_after_save.png") + ")";
       }},
      {"three channels of a jog", std::chrono::seconds(30),
       [&] {
         main["NSDataCombo1"].list_index = 10;
         main["NSDataCombo2"].list_index = 7;
         main["NSDataCombo3"].list_index = 19;
         main["txtTotalDataNumber"].text = "3000";
         main["txtSamplingTime"].text = "0.001";
         main["txtDistance_X"].text = "3000";
         p.window.Sync();
         click("cmdNSSetup");
         // The jog comes after the set-up and before the fetch, so the block shows the axis
         // moving.
         click("cmdMove_Right");
         click("cmdPlot");
         Expect(p.capture.setup.ChannelCount == 3, "not three channels");
         // Only the last line is compared, because the set-up sends a line of its own before the
         // fetch.
         Expect(new_lines().back() == "O", "the block was not fetched");
         return "X command, X1 feedback and X error, range " + main["YMin"].text + ".." + main["YMax"].text + " (" +
                picture(&p.window, "6_three_channels.png") + ")";
       }},
      {"grid", std::chrono::seconds(30),
       [&] {
         // A click toggles a box, so both have to be off at this point. On is stored as -1, not 1.
         click("chkGrid_X");
         click("chkGrid_Y");
         Expect(p.plot.GridXOn == -1 && p.plot.GridYOn == -1, "the grid flags are not set");
         return "X and Y grid (" + picture(&p.window, "7_grid.png") + ")";
       }},
      {"difference channel", std::chrono::seconds(30),
       [&] {
         click("chkDifference_Data2");
         return "channel 2 differentiated, range " + main["YMin"].text + ".." + main["YMax"].text + " (" +
                picture(&p.window, "8_difference.png") + ")";
       }},
      {"cursor", std::chrono::seconds(30),
       [&] {
         // A second click on the box turns the difference off again, so the cursor works on the
         // plain channels.
         click("chkDifference_Data2");
         platform::ui::PictureBox* pic = p.window.PicMain();
         const QImage before = pic->Image().copy();
         const QPoint at(pic->width() * 2 / 5, pic->height() / 3);
         QTest::mousePress(pic, Qt::LeftButton, Qt::NoModifier, at);
         // With a picture of 600 by 300 the cursor goes from (240, 100) to (200, 75).
         const QPoint to(pic->width() / 3, pic->height() / 4);
         QMouseEvent move(QEvent::MouseMove, QPointF(to), pic->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                          Qt::NoModifier);
         QApplication::sendEvent(pic, &move);
         Expect(pic->Label(drivara2::kReadoutLabel).visible, "no read-out");
         const std::string shot = picture(&p.window, "9_cursor_held.png");
         QTest::mouseRelease(pic, Qt::LeftButton, Qt::NoModifier, to);
         Expect(pic->Image() == before, "the cursor left pixels behind");
         return "held at index " + std::to_string(p.plot.Cursor().CursorIndex) + ", released without a trace (" +
                shot + ")";
       }},
      {"Lissajous", std::chrono::seconds(30),
       [&] {
         std::string shot, offsets;
         // The window opens after its six exchanges; act once it is up.
         QTimer look;
         // The click below does not return while the modal window is open, so the window is worked
         // from this timer, which the window's own event loop keeps running.
         look.setInterval(50);
         QObject::connect(&look, &QTimer::timeout, [&] {
           auto* dialog = dynamic_cast<drivara2::FrmLissajous*>(QApplication::activeModalWidget());
           if (!dialog || !dialog->isVisible() || !shot.empty()) return;
           drivara2::FormState& form = dialog->Model().Form();
           form["cboData_X"].list_index = 0;  // X command
           form["cboData_Y"].list_index = 1;  // X1 feedback
           dialog->Sync();
           qobject_cast<QPushButton*>(dialog->Control("cmdPlot"))->click();
           offsets = form["labLisX1_A_P1"].text + " " + form["labLisX1_B_P1"].text;
           shot = picture(dialog, "10_lissajous.png");
           // Ends the modal loop; without it the click would not return.
           dialog->accept();
         });
         look.start();
         click("cmdLissajous");
         look.stop();
         Expect(!shot.empty(), "the X-Y window did not open");
         // The log was last read in the three-channel step, so this also shows that the grid, the
         // difference and the cursor sent the drive nothing.
         Expect(new_lines() == std::vector<std::string>{"NN0", "NN1", "NN2", "NN3", "NN4", "NN5"},
                "the sensor offsets were not read");
         return "X1 feedback against X command, offsets X1 A/B " + offsets + " (" + shot + ")";
       }},
      {"tab switch from a gain box, then keys", std::chrono::seconds(30),
       [&] {
         // Qt gives a box the keyboard focus only within the active window.
         QApplication::setActiveWindow(&p.window);
         QTabWidget* tabs = p.window.Tabs();
         tabs->setCurrentIndex(3);  // "Pos. Gains"
         auto* gain = qobject_cast<QLineEdit*>(p.window.Control("txtMain_X_P"));
         QTest::mouseClick(gain, Qt::LeftButton);
         Expect(gain->hasFocus(), "the X P box did not take the focus");
         const QString held = gain->text();
         // Called only to move log_mark past what has been sent so far.
         new_lines();
         // A mouse click on the header, not setCurrentIndex, so the focus changes as it does for
         // an operator.
         QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(2).center());
         QApplication::processEvents();
         Expect(tabs->currentIndex() == 2 && tabs->currentWidget() == tabs->widget(2),
                "the \"Setup Graph\" header and page are not shown together");
         QWidget* focus = QApplication::focusWidget();
         Expect(focus != nullptr && tabs->widget(2)->isAncestorOf(focus), "the focus is not on the page shown");
         QTest::keyClicks(focus, "0.00025");
         QTest::keyClick(focus, Qt::Key_Return);
         QApplication::processEvents();
         const std::vector<std::string> sent = new_lines();
         // The message is built even when the check passes, so front() is guarded against an empty
         // list.
         Expect(sent.empty(), "the drive received \"" + (sent.empty() ? "" : sent.front()) + "\"");
         Expect(gain->text() == held, "the hidden X P box changed to " + gain->text().toStdString());
         return "keys went to " + focus->objectName().toStdString() + " on \"Setup Graph\", none to the drive (" +
                picture(&p.window, "11_keys_after_a_tab_switch.png") + ")";
       }},
  };
  // The values follow the order of the struct's fields. The steps hold a reference to this object,
  // so it has to stay alive through RunSteps.
  drivara2::tour::CompensationTourContext compensation{p, drive, files, messages.texts, folder, picture};
  for (Step& step : drivara2::tour::CompensationTourSteps(compensation)) steps.push_back(std::move(step));
  const int status = platform::ui::tour::RunSteps(steps);
  // The program goes first, so that it no longer uses the port when the folder holding it is
  // removed.
  program.reset();
  // Failure is reported through the error code instead of thrown, so a folder left behind does not
  // change the exit status.
  fs::remove_all(folder, ignored);
  std::printf("Pictures: %s\n", pictures.folder().string().c_str());
  std::printf("%d passed, %d failed\n", status == 0 ? static_cast<int>(steps.size()) : 0, status == 0 ? 0 : 1);
  return status;
}
