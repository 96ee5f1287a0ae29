// The wizard, the axis-direction page and the monitors on the screen,
// opened from the main window's menus against the simulated drive over a
// pseudo-terminal, driven by their buttons; their pictures go to the build
// tree's screenshots/drivara2/setup/.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>

#include "platform/testing/bounded_pump.h"
#include "drive_setup/page_dialog.h"
#include "drive_setup/procedure_windows.h"
#include "kerv_sim/sim_control.h"
#include "program_on_pty.h"

namespace drivara2::setup {
namespace {

using testing::ProgramOnPty;
using Lines = std::vector<std::string>;

// Runs `action` on the next modal dialog of that name, from inside its event
// loop; gives up after five seconds.
void WhenDialog(const std::string& name, std::function<void(QDialog&)> action) {
  // The timer lives on the heap and the lambda copies what it needs, because this function returns
  // long before the dialog opens. The call must come before the click or menu entry that opens the
  // dialog, since that call may not return until the dialog is closed.
  auto* timer = new QTimer;
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  QObject::connect(timer, &QTimer::timeout, [timer, clock, name, action] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    const bool found = dialog && dialog->objectName().toStdString() == name;
    if (!found && clock->elapsed() < 5000) return;
    // Stopped before the action runs: the action may open further dialogs with event loops of
    // their own, in which a running timer would fire again and repeat it.
    timer->stop();
    // Deletion is deferred because this code runs inside the timer's own signal.
    timer->deleteLater();
    if (found) action(*dialog);
    else ADD_FAILURE() << "no dialog " << name;
  });
  timer->start(5);
}

// A failed ASSERT leaves only this helper, not the calling test. The click runs the button's
// handler before it returns, so a button that opens a modal dialog keeps the caller here until
// that dialog closes.
void Click(QWidget& window, const char* button) {
  auto* b = window.findChild<QPushButton*>(button);
  ASSERT_TRUE(b) << button;
  ASSERT_TRUE(b->isEnabled()) << button;
  b->click();
}

// The window as drawn, under a title bar with its caption (the offscreen
// platform draws no frames).
QPixmap Framed(QWidget& w) {
  // Lets pending layout and paint events run first, so that the picture shows the latest state.
  // Handlers can run in here too, so callers must be ready for re-entry.
  QApplication::processEvents();
  const QPixmap body = w.grab();
  constexpr int kTitle = 24;
  QPixmap picture(body.width(), body.height() + kTitle);
  picture.fill(QColor(60, 80, 120));
  QPainter painter(&picture);
  painter.setPen(Qt::white);
  painter.drawText(QRect(8, 0, body.width() - 16, kTitle), Qt::AlignVCenter | Qt::AlignLeft, w.windowTitle());
  painter.drawPixmap(0, kTitle, body);
  return picture;
}

void Save(const QPixmap& picture, const std::string& name) {
  const auto file = platform::ui::test_support::ScreenshotFolder() / ("drivara2/setup/" + name + ".png");
  // Saving a pixmap does not create folders, so the path must exist first.
  std::filesystem::create_directories(file.parent_path());
  EXPECT_TRUE(picture.save(QString::fromStdString(file.string()))) << name;
}

void Shot(QWidget& w, const std::string& name) { Save(Framed(w), name); }

// A missing label gives an invalid colour, so a comparison with red fails as a check instead of
// crashing the test.
QColor TextColourOf(QWidget& window, const char* label) {
  auto* w = window.findChild<QWidget*>(label);
  return w ? w->palette().color(QPalette::WindowText) : QColor();
}

// Each procedure ends well after 50 ms, which keeps the tests short. A test that needs a slow one
// sets it again after this call.
void ShortProcedures(ProgramOnPty& t) {
  for (const char* p : {"CL", "NP", "SL", "FX1"}) t.drive.engine.SetProcedure(p, {50, kerv_sim::Outcome::kOk});
}

// The dialogs nest: each watcher is armed inside the action of the page before it, just ahead of
// the click that opens the next. The calls unwind from page 3 back to page 1, and the strings in
// pages record the order of opening.
TEST(ProcedureWindows, TheWizardFromItsMenuThroughItsThreePages) {
  ProgramOnPty t;
  ShortProcedures(t);
  Lines pages;
  QColor red_before_calibration;
  WhenDialog("frmInitinalize_1", [&](QDialog& p1) {
    pages.push_back("1");
    // Stored now and checked at the end, because the calibration further down changes this label's
    // colour.
    red_before_calibration = TextColourOf(p1, "labX1_A_P2");
    Shot(p1, "frmInitinalize_1");
    WhenDialog("frmInitinalize_1_CLS", [&](QDialog& cls) {
      // The calibration page over page 1, as the operator sees them.
      const QPixmap below = Framed(p1);
      const QPixmap above = Framed(cls);
      const QPoint offset(60, 50);
      // Large enough for both windows: the upper one starts at 60, 50, so its far edge is the
      // offset plus its own size, and the larger of the two edges wins on each axis.
      QPixmap picture(std::max(below.width(), offset.x() + above.width()),
                      std::max(below.height(), offset.y() + above.height()));
      picture.fill(QColor(40, 40, 40));
      QPainter painter(&picture);
      painter.drawPixmap(0, 0, below);
      painter.drawPixmap(offset, above);
      // The painter must let go of the pixmap before it is saved.
      painter.end();
      Save(picture, "frmInitinalize_1_CLS_over_page_1");
      cls.close();
    });
    Click(p1, "cmdCLS_Open");
    // The handler has finished when Click returns, so the label can be checked at once. It must
    // have gone from red to the normal text colour.
    Click(p1, "cmdCL");
    EXPECT_EQ(TextColourOf(p1, "labX1_A_P2"), p1.palette().color(QPalette::ButtonText));
    WhenDialog("frmInitinalize_2", [&](QDialog& p2) {
      pages.push_back("2");
      // The button stays locked until cmdNP has run. Click insists on an enabled button, so the
      // second click below also proves the unlocking.
      EXPECT_FALSE(p2.findChild<QPushButton*>("cmdFF_Display")->isEnabled());
      Click(p2, "cmdNP");
      Click(p2, "cmdFF_Display");
      Shot(p2, "frmInitinalize_2");
      WhenDialog("frmInitinalize_3", [&](QDialog& p3) {
        pages.push_back("3");
        Shot(p3, "frmInitinalize_3");
        Click(p3, "cmdLNS");
        Click(p3, "cmdFinish");
      });
      Click(p2, "cmdNext");
    });
    Click(p1, "cmdNext");
  });
  t.program.window.Menu("mnuInitinalize_Motor")->trigger();
  EXPECT_TRUE(platform::testing::PumpUntil([&] { return !t.program.window.StepsPending(); }));  // the entry acts after its choice
  EXPECT_EQ(pages, (Lines{"1", "2", "3"}));
  EXPECT_EQ(red_before_calibration, QColor(255, 0, 0));
  // The six NN reads appear both before and after CL, which is how the label gets its new colour.
  // NPS likewise stands on both sides of NP. Opening the calibration page and closing it without
  // OK adds no CLS line.
  EXPECT_EQ(t.NewLines(), (Lines{"NN0", "NN1", "NN2", "NN3", "NN4", "NN5", "CL", "NN0", "NN1", "NN2", "NN3", "NN4",
                                 "NN5", "NPS", "NP", "NPS", "FF", "LNS"}));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(ProcedureWindows, AxisDirectionsFromItsMenuPicturedDuringTheReload) {
  ProgramOnPty t;
  ShortProcedures(t);
  t.program.table.Find("FX")->at(1) = "2";  // already open loop: no question
  bool shot = false;
  // The program's own handler is kept and called first, so the hook adds a look at the progress
  // bar without taking away the normal reaction to changes.
  const std::function<void()> previous = t.program.host.on_changed;
  t.program.host.on_changed = [&] {
    if (previous) previous();
    const FormControl* bar = t.program.host.Form("frmSettings_Coordinate").Find("prbAS");
    auto* page = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    // Conditions for one picture in mid-reload: the bar is visible, has reached 20, and the page
    // itself is the front modal window. The bar is looked up in the form's model, not in the
    // widgets.
    if (!shot && bar && bar->visible && bar->value >= 20 && page && page->objectName() == "frmSettings_Coordinate") {
      // Set before the picture is taken, because Framed processes events and could bring control
      // back into this hook.
      shot = true;
      // Draws at once; the running procedure has not gone back to the event loop, so an ordinary
      // update could still be waiting.
      page->repaint();
      Shot(*page, "frmSettings_Coordinate_reloading");
    }
  };
  WhenDialog("frmSettings_Coordinate", [&](QDialog& page) {
    Shot(page, "frmSettings_Coordinate");
    // Armed before cmdAS, because that procedure opens the motor dialog and waits for it.
    // Confirming with cmdRF is what lets it go on.
    WhenDialog("frmMotor_Parameters", [&](QDialog& motor) { Click(motor, "cmdRF"); });
    Click(page, "cmdAS");
    // Click has returned, so the procedure is over, and the page must have its usual caption back
    // and accept input again.
    EXPECT_EQ(page.windowTitle().toStdString(), "Axis directions settings");
    EXPECT_TRUE(page.isEnabled());
    page.close();
  });
  t.program.window.Menu("mnuParameter_Coordinate")->trigger();
  EXPECT_TRUE(platform::testing::PumpUntil([&] { return !t.program.window.StepsPending(); }));  // the entry acts after its choice
  // Put back before the test ends, because the hook refers to locals that are destroyed before the
  // program object.
  t.program.host.on_changed = previous;
  EXPECT_TRUE(shot);
  const Lines lines = t.NewLines();
  // Guards the indexed access below. Only the first four lines and the last are compared; the
  // reload's own reads lie between them and are not listed.
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ((Lines{lines[0], lines[1], lines[2], lines[3]}), (Lines{"RF 1 1 0.9646 0 113", "AS 1 1", "SL", "SD"}));
  EXPECT_EQ(lines.back(), "FX 1");
  EXPECT_EQ(t.program.window.findChild<QWidget*>("chkSVON") != nullptr, true);
  EXPECT_EQ(t.program.host.Main()["chkSVON"].value, 1);
}

// The close loop the axis-direction page runs, with a drive that takes long:
// its busy dialog stands in front of the modal page, takes a click on Cancel
// through the window system, and the close loop ends as cancelled.
TEST(ProcedureWindows, TheAxisDirectionsCloseLoopIsCancelledFromItsDialogInFront) {
  // The interval is shared by the whole process, so it is saved here and restored after the inner
  // block, when the program that used it is gone.
  const int saved_interval = platform::DefaultTickIntervalMs();
  platform::SetDefaultTickIntervalMs(20);  // the busy dialog's seconds
  {
    ProgramOnPty t;
    ShortProcedures(t);
    // Replaces the 50 ms set by ShortProcedures. With the short time the close loop could end by
    // itself before Cancel is hit.
    t.drive.engine.SetProcedure("FX1", {4000, kerv_sim::Outcome::kOk});  // far beyond the click
    t.program.table.Find("FX")->at(1) = "2";  // already open loop: no question
    FrmBusyDialog& busy = t.program.svon_view;
    bool in_front = false, clicked = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      // The dialog being visible is not enough: the click waits until FX 1 is the last line sent,
      // so that there is a running close loop to cancel. The first condition keeps it to a single
      // click.
      if (clicked || !busy.isVisible() || t.NewLines().empty() || t.NewLines().back() != "FX 1") return;
      clicked = true;
      // Read before the click, since cancelling makes the dialog go away.
      in_front = QApplication::activeModalWidget() == &busy;
      QPushButton* cancel = busy.cmdCancel();
      // The click is sent to the dialog's window at the button's centre, mapped to window
      // coordinates. Calling click() on the button would work even if the modal page were blocking
      // the dialog, and would prove nothing.
      QTest::mouseClick(busy.windowHandle(), Qt::LeftButton, {}, cancel->mapTo(&busy, cancel->rect().center()));
    });
    poll.start(5);
    WhenDialog("frmSettings_Coordinate", [&](QDialog& page) {
      WhenDialog("frmMotor_Parameters", [&](QDialog& motor) { Click(motor, "cmdRF"); });
      Click(page, "cmdAS");  // returns when the close loop has ended
      page.close();
    });
    QElapsedTimer clock;
    clock.start();
    t.program.window.Menu("mnuParameter_Coordinate")->trigger();
    EXPECT_TRUE(platform::testing::PumpUntil([&] { return !t.program.window.StepsPending(); }));  // the entry acts after its choice
    poll.stop();
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(in_front) << "the modal page was in front of its busy dialog";
    EXPECT_TRUE(t.program.servo.SvonDialog().CancelPressed()) << "Cancel took no click";
    EXPECT_FALSE(busy.isVisible());
    const Lines lines = t.NewLines();
    ASSERT_GE(lines.size(), 2u);
    // The abort is a bare carriage return, which the drive logs as an empty line after FX 1.
    EXPECT_EQ((Lines{lines[lines.size() - 2], lines.back()}), (Lines{"FX 1", ""})) << "Cancel's CR";
    std::vector<std::string> boxes;
    for (std::size_t i = t.boxes_before; i < t.messages.Shown().size(); ++i)
      boxes.push_back(t.messages.Shown()[i].text);
    // The drive's answer to the abort, then the page's own failure.
    ASSERT_GE(boxes.size(), 2u);
    // Only the last two messages matter here; the size check above keeps end() - 2 inside the
    // vector.
    boxes.erase(boxes.begin(), boxes.end() - 2);
    EXPECT_EQ(boxes, (Lines{std::string(kCloseLoopFailure),
                            "The procedure of setting up coordinate parameters is failure!"}));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
  platform::SetDefaultTickIntervalMs(saved_interval);
}

TEST(ProcedureWindows, SensorMonitorWithARedValue) {
  ProgramOnPty t;
  // The six numbers become the drive's sensor signals. The third, 2048, is the one expected in red
  // at labG_P3 below.
  kerv_sim::RunControlCommand(t.drive.engine, "signals 1021 -377 2048 15 -2049 640");
  bool polled = false;
  WhenDialog("frmMonitor_ADCDisplay", [&](QDialog& monitor) {
    // Armed before the click on cmdG, so it works whether or not that click returns while polling
    // runs. The monitor is the timer's context, so the callback is dropped if the window is
    // destroyed first.
    QTimer::singleShot(200, &monitor, [&] {
      // The start button is locked during polling, so a disabled cmdG shows that polling was under
      // way when the picture was taken.
      polled = !monitor.findChild<QPushButton*>("cmdG")->isEnabled();
      Shot(monitor, "frmMonitor_ADCDisplay");
      EXPECT_EQ(TextColourOf(monitor, "labG_P3"), QColor(255, 0, 0));
      monitor.close();  // while polling
    });
    Click(monitor, "cmdG");
  });
  t.program.window.Menu("mnuMonitor_ADCDisplay")->trigger();
  EXPECT_TRUE(platform::testing::PumpUntil([&] { return !t.program.window.StepsPending(); }));  // the entry acts after its choice
  EXPECT_TRUE(polled);
  // Closing in the middle of polling must also hand the link back in its idle mode, or later
  // commands would meet a receiver still set for the monitor.
  EXPECT_EQ(t.program.link.ReceiveMode(), receive_mode::kIdle);
  EXPECT_GE(t.NewLines().size(), 2u);
}

TEST(ProcedureWindows, StatusMonitorAndItsX1X2Window) {
  ProgramOnPty t;
  t.program.table.Find("FX")->at(1) = "1";
  // A fixed DR reply gives the positions known values: 100 and 101 are the two that the X1/X2
  // window must show.
  t.drive.engine.AddCommand("DR", [](kerv_sim::DriveEngine& e, const kerv_sim::CommandLine&) {
    e.Reply(" 100 101 -250");
  });
  kerv_sim::RunControlCommand(t.drive.engine, "codes 0000 0012 0000");
  kerv_sim::RunControlCommand(t.drive.engine, "homing 1 0");
  t.program.window.Menu("mnuMonitor_Status")->trigger();
  EXPECT_TRUE(platform::testing::PumpUntil([&] { return !t.program.window.StepsPending(); }));  // the entry acts after its choice
  QWidget* monitor = nullptr;
  // This monitor is not modal, so WhenDialog cannot find it. It is searched among the top-level
  // windows, and only a visible one counts.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "frmMonitor_Status" && w->isVisible()) monitor = w;
  ASSERT_TRUE(monitor);
  Click(*monitor, "cmdDataRead");
  // The second of the three codes is 0012 and the others are zero, so the Y label turns red.
  EXPECT_EQ(TextColourOf(*monitor, "labErrorCode_Y"), QColor(255, 0, 0));
  Shot(*monitor, "frmMonitor_Status");
  Lines x1x2;
  // The texts are collected inside the action because the window is closed there; the comparison
  // follows once Click has returned.
  WhenDialog("frmMonitor_Status_X1X2", [&](QDialog& d) {
    for (const char* l : {"labX1RealPos", "labX2RealPos"})
      x1x2.push_back(d.findChild<QLabel*>(l)->text().toStdString());
    Shot(d, "frmMonitor_Status_X1X2");
    d.close();
  });
  Click(*monitor, "cmdDisplay");
  EXPECT_EQ(x1x2, (Lines{"100", "101"}));
  // One line each of DD, DR, FR and DE covers the read and the X1/X2 window together, so nothing
  // was asked twice.
  EXPECT_EQ(t.NewLines(), (Lines{"DD", "DR", "FR", "DE"}));
  // Nothing else closes this window, and left open it would stay among the top-level windows.
  monitor->close();
}

}  // namespace
}  // namespace drivara2::setup
