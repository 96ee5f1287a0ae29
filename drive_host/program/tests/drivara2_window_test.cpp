// The drivara2 main window over the program logic, against the simulated
// drive: what it looks like (pictures in the build tree's
// screenshots/drivara2/), the menu bar, and that it takes no input while an
// exchange waits.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QClipboard>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "case_blind_file_dialogs.h"
#include "drivara2_program.h"
#include "drivara2_host/plausibility.h"
#include "input_gate.h"
#include "delivered_input.h"
#include "host_on_pty.h"
#include "platform/testing/bounded_pump.h"
#include "platform/ui/testing/modal_answer.h"
#include "platform/ui/testing/test_app.h"
#include "small_windows.h"

namespace drivara2 {
namespace {

using platform::ui::MessageAnswer;
using platform::ui::test_support::AnswerNextModal;
using platform::ui::test_support::SaveWidgetPng;
using platform::ui::test_support::TestApp;

struct WindowOnPty {
  // `tick_ms`: the program's timers' second; exchanges time out after a few.
  explicit WindowOnPty(int tick_ms = testing::kTickMs)
      : ready((TestApp(), true)),
        drive(1),
        program(messages, files, store, std::make_unique<platform::QtTickSource>(tick_ms),
                std::make_unique<platform::QtTickSource>(tick_ms)) {}
  bool ready;
  platform::testing::TempComDir dir;
  testing::SimulatedDrive drive;
  platform::ui::ScriptedMessageService messages;
  platform::ui::ScriptedFileDialogService files;
  MemorySettingsStore store;
  Drivara2Program program;
  FrmDrivara2& window() { return program.window; }
  // Started without the start-up load, then loaded from the menu.
  FrmDrivara2& StartAndLoad() {
    messages.Script(platform::ui::MessageAnswer::No);
    program.Start();
    program.window.Menu("mnuLoadParameters")->trigger();
    EXPECT_TRUE(platform::testing::PumpUntil([&] { return !program.window.StepsPending(); }));  // the entry acts after its choice
    return program.window;
  }
};

void Shot(QWidget& w, const std::string& name) {
  QApplication::processEvents();
  EXPECT_FALSE(SaveWidgetPng(w, "drivara2/" + name).empty()) << name;
}

TEST(Drivara2Window, PicturesBeforeAndAfterALoad) {
  WindowOnPty t;
  t.drive.engine.Parameters().Write("NS", {"9", "10", "0", "8004", "4"});
  t.drive.engine.Parameters().Write("FX", {"1"});
  t.messages.Script(MessageAnswer::No);
  t.program.Start();
  FrmDrivara2& w = t.window();
  EXPECT_EQ(w.windowTitle(), "Drivara 2");
  EXPECT_EQ(w.Tabs()->currentIndex(), 0);
  EXPECT_FALSE(w.Control("chkSVON")->isEnabled());
  EXPECT_FALSE(w.Menu("mnuSaveParameters")->isEnabled());
  EXPECT_TRUE(w.Menu("mnuLoadParameters")->isEnabled());
  Shot(w, "main_before_load.png");

  w.Menu("mnuLoadParameters")->trigger();
  EXPECT_TRUE(platform::testing::PumpUntil([&] { return !w.StepsPending(); }));  // the entry acts after its choice
  EXPECT_EQ(t.program.host.ParametersLoaded, kTrue);
  EXPECT_TRUE(w.Control("chkSVON")->isEnabled());
  EXPECT_TRUE(w.Menu("mnuSaveParameters")->isEnabled());
  EXPECT_EQ(qobject_cast<QLineEdit*>(w.Control("txtMain_X_P"))->text(), "10");
  EXPECT_EQ(qobject_cast<QComboBox*>(w.Control("NSDataCombo1"))->currentText(), "9: Y Feedback Position");
  const char* tabs[] = {"setup_motion", "setup_capturing", "setup_graph", "pos_gains"};
  for (int i = 0; i < 4; ++i) {
    w.Tabs()->setCurrentIndex(i);
    Shot(w, std::string("main_loaded_") + tabs[i] + ".png");
  }
  // The operator's tab stays when the window is brought up to date.
  t.program.host.Changed();
  EXPECT_EQ(w.Tabs()->currentIndex(), 3);
}

TEST(Drivara2Window, PicturesOfTheSplashTheLoadProgressAboutAndRs232) {
  WindowOnPty t;
  t.messages.Script(MessageAnswer::No);
  t.program.Start();
  FrmDrivara2& w = t.window();

  FormState& splash = t.program.host.Form("frmSplash");
  splash.visible = true;
  splash["labDisplay"].text = "Check the communication between PC and KERV";
  w.Sync();
  Shot(*w.Splash(), "splash.png");
  splash.visible = false;
  w.Sync();

  // The progress window, caught part way through a real load.
  bool caught = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    FrmStatusBar* s = w.StatusWindow();
    if (!caught && s->isVisible() && s->ProgressBar1()->value() >= 20) {
      caught = true;
      Shot(*s, "load_progress.png");
    }
  });
  poll.start(1);
  t.drive.engine.Faults().reply_delay_ms = 2;
  t.program.host.Load_KERV_Parameters(LoadProgressTarget::kStatusWindow);
  poll.stop();
  EXPECT_TRUE(caught);
  EXPECT_FALSE(w.StatusWindow()->isVisible());

  AnswerNextModal<QDialog>([](QDialog& about) {
    Shot(about, "about.png");
    EXPECT_EQ(about.windowTitle(), "About Drivara2");
    about.accept();
  });
  w.mnuAbout_Click();

  AnswerNextModal<QDialog>([](QDialog& dialog) {
    Shot(dialog, "rs232_settings.png");
    auto* speed = dialog.findChild<QComboBox*>("cboSpeed");
    auto* parity = dialog.findChild<QComboBox*>("cboParity");
    EXPECT_EQ(speed->currentText(), "9600");
    EXPECT_EQ(parity->currentText(), "Odd");
    speed->setCurrentIndex(0);
    dialog.reject();
  });
  w.mnuCom_Setting_Click();
  ASSERT_NE(w.Rs232Dialog(), nullptr);  // hidden, not unloaded
  AnswerNextModal<QDialog>([](QDialog& dialog) {
    EXPECT_EQ(dialog.findChild<QComboBox*>("cboSpeed")->currentText(), "4800");  // as left
    dialog.reject();
  });
  w.mnuCom_Setting_Click();
  EXPECT_EQ(t.program.port.Settings(), "9600,o,8,2");
  EXPECT_TRUE(t.store.values.empty());
}

TEST(Drivara2Window, MenuBarInOrderWithHiddenEntriesAndRegisteredWindows) {
  WindowOnPty t;
  t.messages.Script(MessageAnswer::No);
  t.program.Start();
  FrmDrivara2& w = t.window();
  QStringList titles;
  for (QAction* a : w.menuBar()->actions())
    if (a->isVisible()) titles << a->text();
  EXPECT_EQ(titles, (QStringList{"&File", "&Settings", "&Display", "&Initialize", "&Communication", "&About"}));
  EXPECT_FALSE(w.Menu("mnuDemoProgram")->isVisible());
  EXPECT_FALSE(w.Menu("mnuTool")->isVisible());
  EXPECT_FALSE(w.Menu("mnuToolFunction")->isVisible());

  t.program.host.ParametersLoaded = kTrue;
  t.program.host.Drivara2_Object(kTrue);
  int opened = 0;
  EXPECT_EQ(t.program.host.window_openers.count("mnuParameter_TKX"), 1u);  // the compensation editor
  t.program.host.window_openers.erase("mnuParameter_TKX");
  w.Menu("mnuParameter_TKX")->trigger();  // nothing registered: nothing opens
  EXPECT_TRUE(platform::testing::PumpUntil([&] { return !w.StepsPending(); }));  // the entry acts after its choice
  t.program.host.window_openers["mnuParameter_TKX"] = [&] { ++opened; };
  w.Menu("mnuParameter_TKX")->trigger();
  EXPECT_TRUE(platform::testing::PumpUntil([&] { return !w.StepsPending(); }));  // the entry acts after its choice
  EXPECT_EQ(opened, 1);
}

TEST(Drivara2Window, WhileAnExchangeWaitsClicksKeysShortcutsAndCloseDoNothing) {
  WindowOnPty t(100);  // "WE" waits 6 s of 100 ms: far beyond the slow reply, also on a loaded machine
  t.program.Start();  // loads: the question is answered Yes
  ASSERT_EQ(t.program.host.ParametersLoaded, kTrue);
  FrmDrivara2& w = t.window();
  const std::size_t lines_before = t.drive.engine.CommandLog().size();
  const std::size_t boxes_before = t.messages.Shown().size();
  t.drive.engine.Faults().reply_delay_ms = 40;

  bool tried = false;
  QTimer::singleShot(5, [&] {
    tried = true;
    EXPECT_FALSE(w.isEnabled());
    w.Menu("mnuSaveParameters")->trigger();
    w.Menu("mnuLoadParameters")->trigger();
    auto* gain = qobject_cast<QLineEdit*>(w.Control("txtMain_X_P"));
    QTest::keyClick(gain, Qt::Key_Return);
    QTest::mouseClick(w.Control("cmdGoHome"), Qt::LeftButton);
    w.close();
    EXPECT_TRUE(w.isVisible());
  });
  w.Menu("mnuWE_Command")->trigger();
  EXPECT_TRUE(platform::testing::PumpUntil([&] { return !w.StepsPending(); }));  // the entry acts after its choice
  ASSERT_TRUE(tried);
  // Nothing acts after the wait either.
  ASSERT_TRUE(platform::testing::PumpPosted());
  std::vector<std::string> lines;
  for (std::size_t i = lines_before; i < t.drive.engine.CommandLog().size(); ++i)
    lines.push_back(t.drive.engine.CommandLog()[i].line);
  EXPECT_EQ(lines, std::vector<std::string>{"WE"});
  ASSERT_EQ(t.messages.Shown().size(), boxes_before + 1);
  EXPECT_EQ(t.messages.Shown().back().text, "Saving parameters to EEPROM successfully!");
  EXPECT_TRUE(w.isEnabled());

  // Afterwards the close goes through: saved, so nothing is asked.
  EXPECT_TRUE(w.close());
  EXPECT_FALSE(t.program.port.IsOpen());
}

TEST(CaseBlindFileDialogs, PatternsMatchEitherCase) {
  EXPECT_EQ(CaseBlindPattern("*.TXT"), "*.[Tt][Xx][Tt]");
  EXPECT_EQ(CaseBlindPattern("a_1?"), "[Aa]_1?");
}

// The servo box toggled from the keyboard and the homing button, each behind
// its busy dialog, caught mid-animation.
TEST(Drivara2Window, ServoAndHomingBehindTheirBusyDialogs) {
  const int saved_interval = platform::DefaultTickIntervalMs();
  platform::SetDefaultTickIntervalMs(20);  // the dialogs' second timers
  {
    WindowOnPty t;
    t.drive.engine.SetProcedure("FX1", {600, kerv_sim::Outcome::kOk});
    t.drive.engine.SetProcedure("GS", {600, kerv_sim::Outcome::kOk});
    FrmDrivara2& w = t.StartAndLoad();
    ASSERT_EQ(t.program.host.ParametersLoaded, kTrue);

    const auto catch_mid_animation = [&](FrmBusyDialog& view, const std::string& file) {
      auto caught = std::make_shared<bool>(false);
      auto* poll = new QTimer(&w);
      QObject::connect(poll, &QTimer::timeout, [&view, caught, file, poll] {
        if (!*caught && view.isVisible() && view.labMessage()->text().endsWith(". . . ")) {
          *caught = true;
          EXPECT_TRUE(view.cmdCancel()->isEnabled());  // usable while the main window is not
          Shot(view, file);
          poll->deleteLater();
        }
      });
      poll->start(1);
      return caught;
    };

    auto* svon = qobject_cast<QCheckBox*>(w.Control("chkSVON"));
    svon->setFocus();
    auto svon_caught = catch_mid_animation(t.program.svon_view, "busy_close_loop.png");
    QTest::keyClick(svon, Qt::Key_Space);  // a keyboard toggle runs the close loop too
    ASSERT_TRUE(platform::testing::PumpUntil([&] { return !w.StepsPending(); }));  // the handler runs after the key
    EXPECT_TRUE(*svon_caught);
    EXPECT_FALSE(t.program.svon_view.isVisible());
    EXPECT_TRUE(svon->isChecked());
    EXPECT_FALSE(qobject_cast<QCheckBox*>(w.Control("chkMotorFree"))->isChecked());
    EXPECT_EQ(GroupElement(t.program.table.Find("FX"), 1), "1");
    EXPECT_EQ(t.messages.Shown().back().text, "The VOLQ motor is in close loop mode now.");

    auto home_caught = catch_mid_animation(t.program.home_view, "busy_homing.png");
    QTest::mouseClick(w.Control("cmdGoHome"), Qt::LeftButton);
    ASSERT_TRUE(platform::testing::PumpUntil([&] { return !w.StepsPending(); }));  // the handler runs after the click
    EXPECT_TRUE(*home_caught);
    EXPECT_FALSE(t.program.home_view.isVisible());
    EXPECT_EQ(t.messages.Shown().back().text, "The VOLQ has finished homing procedure successfully!");
    const std::vector<std::string> lines = t.drive.Lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ((std::vector<std::string>(lines.end() - 3, lines.end())),
              (std::vector<std::string>{"FX 1", "GS", "FX"}));
  }
  platform::SetDefaultTickIntervalMs(saved_interval);
}

// The mode follows a mouse release on an option; keyboard changes leave it.
// Pictures of "Setup Motion" in each mode; a jog in step mode.
TEST(Drivara2Window, MotionModesAndAJog) {
  WindowOnPty t;
  FrmDrivara2& w = t.StartAndLoad();
  ASSERT_EQ(t.program.host.ParametersLoaded, kTrue);
  w.Tabs()->setCurrentIndex(0);
  EXPECT_EQ(t.program.host.MotionMode, "STEP");
  EXPECT_FALSE(w.Control("txtDistance_Y")->isVisible());

  const struct {
    const char* option;
    const char* mode;
    const char* file;
  } modes[] = {{"optMotion_PR", "PR", "motion_relative.png"},
               {"optMotion_PA", "PA", "motion_absolute.png"},
               {"optMotion_Step", "STEP", "motion_step.png"}};
  for (const auto& m : modes) {
    QTest::mouseClick(w.Control(m.option), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(t.program.host.MotionMode, m.mode);
    EXPECT_EQ(w.Control("cmdMove_Left")->isEnabled(), std::string(m.mode) != "PA");
    Shot(w, m.file);
  }
  // A keyboard change selects another option but keeps the mode.
  w.Control("optMotion_Step")->setFocus();
  QTest::keyClick(w.Control("optMotion_Step"), Qt::Key_Right);
  QApplication::processEvents();
  EXPECT_EQ(t.program.host.MotionMode, "STEP");

  auto* x = qobject_cast<QLineEdit*>(w.Control("txtDistance_X"));
  x->setFocus();
  x->selectAll();
  QTest::keyClicks(x, "-5x");
  w.Control("cmdMove_Left")->setFocus();  // the focus loss rewrites the box
  QApplication::processEvents();
  EXPECT_EQ(x->text(), "-5");
  QTest::mouseClick(w.Control("cmdMove_Left"), Qt::LeftButton);
  ASSERT_TRUE(platform::testing::PumpUntil([&] { return !w.StepsPending(); }));  // the handler runs after the click
  EXPECT_EQ(t.drive.Lines().back(), "PR 5");
  EXPECT_TRUE(w.Control("cmdPlot")->isEnabled());
}

// Every feed and gain box: Enter is one write and keeps the focus in the box
// (the window is disabled around the exchange); the focus loss after it is
// one more write; each reaches the drive's store.
TEST(Drivara2Window, EachBoxWritesOncePerEnterAndLeavingItWritesOnlyAChange) {
  WindowOnPty t;
  FrmDrivara2& w = t.StartAndLoad();
  ASSERT_EQ(t.program.host.ParametersLoaded, kTrue);
  const struct {
    const char* box;
    const char* typed;
    const char* line;
    const char* group;
    std::vector<std::string> stored;  // the group's leading values after
  } rows[] = {
      {"txtFA_P1", "25", "FA 25", "FA", {"25", "1"}},
      {"txtFA_P2", "3", "FA 25 3", "FA", {"25", "3"}},
      {"txtMain_X_P", "12", "KX 12", "KX", {"12", "2", "0"}},
      {"txtMain_X_I", "4", "KX 12 4", "KX", {"12", "4", "0"}},
      {"txtMain_X_D", "0.5", "KX 12 4 0.5", "KX", {"12", "4", "0.5"}},
      {"txtMain_Y_P", "11", "KY 11", "KY", {"11", "2", "0"}},
      {"txtMain_Y_I", "12", "KY 11 12", "KY", {"11", "12", "0"}},
      {"txtMain_Y_D", "1", "KY 11 12 1", "KY", {"11", "12", "1"}},
      {"txtMain_R_P", "9", "KF 9", "KF", {"9", "1", "0"}},
      {"txtMain_R_I", "3", "KF 9 3", "KF", {"9", "3", "0"}},
      {"txtMain_R_D", "7", "KF 9 3 7", "KF", {"9", "3", "7"}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.box);
    w.Tabs()->setCurrentIndex(std::string(r.box).starts_with("txtFA") ? 0 : 3);
    QApplication::processEvents();
    const std::size_t before = t.drive.Lines().size();
    const auto lines_since = [&] {
      const std::vector<std::string> all = t.drive.Lines();
      return std::vector<std::string>(all.begin() + static_cast<long>(before), all.end());
    };
    auto* box = qobject_cast<QLineEdit*>(w.Control(r.box));
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, r.typed);
    QApplication::processEvents();
    EXPECT_TRUE(lines_since().empty()) << "typing alone sends nothing";
    QTest::keyClick(box, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(lines_since(), std::vector<std::string>{r.line});
    EXPECT_TRUE(box->hasFocus());
    w.Control("cmdMove_Left")->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(lines_since(), std::vector<std::string>{r.line}) << "the value just sent is not sent again";
    // Typed and left without Enter: the change is written once.
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, "8");
    w.Control("cmdMove_Left")->setFocus();
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, r.typed);
    w.Control("cmdMove_Left")->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(lines_since().size(), 3u);
    EXPECT_EQ(lines_since()[2], r.line);
    const std::vector<std::string>& values = t.drive.engine.Parameters().Values(r.group);
    EXPECT_EQ(std::vector<std::string>(values.begin(), values.begin() + static_cast<long>(r.stored.size())),
              r.stored);
    EXPECT_EQ(t.program.host.ParametersSaved, kFalse);
  }
}

// A box's commit waits on the drive: keys typed into the box, a click on
// another tab and on "Go Home" made meanwhile act neither inside that
// exchange (where they could reach a page being hidden or commit another
// box) nor after it: the window was greyed when they were made.
TEST(Drivara2Window, NothingTypedDuringAnExchangeReachesABoxOrTheDrive) {
  // Seconds of 100 ms: the commit's 5 s wait outlasts the drive's slow reply
  // by far, also on a loaded machine (a time-out would put the box back).
  WindowOnPty t(100);
  FrmDrivara2& w = t.StartAndLoad();
  ASSERT_EQ(t.program.host.ParametersLoaded, kTrue);
  w.show();
  w.Tabs()->setCurrentIndex(3);
  QApplication::processEvents();
  auto* box = qobject_cast<QLineEdit*>(w.Control("txtMain_X_P"));
  box->setFocus();
  box->selectAll();
  QTest::keyClicks(box, "12");
  const std::size_t before = t.drive.Lines().size();
  t.drive.engine.Faults().reply_delay_ms = 40;

  bool tried = false;
  QTimer::singleShot(5, [&] {
    tried = true;
    ASSERT_TRUE(InputGate::Held());
    QTest::keyClicks(box, "7");
    QTest::keyClick(box, Qt::Key_Return);
    QTabBar* bar = w.Tabs()->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    QTest::mouseClick(w.Control("cmdGoHome"), Qt::LeftButton);
  });
  QTest::keyClick(box, Qt::Key_Return);  // the commit runs after the key's delivery
  ASSERT_TRUE(platform::testing::PumpUntil([&] { return tried && !InputGate::Held(); }));
  ASSERT_TRUE(platform::testing::PumpPosted());
  EXPECT_EQ(box->text(), "12");
  EXPECT_EQ(w.Tabs()->currentIndex(), 3);
  std::vector<std::string> lines = t.drive.Lines();
  EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<long>(before), lines.end()),
            std::vector<std::string>{"KX 12"});

  // Afterwards the box takes keys again.
  QTest::keyClicks(box, "7");
  EXPECT_EQ(box->text(), "127");
}

// The close loop the initialisation wizard runs behind its dialog, refused by
// the drive: its failure box comes while the dialog's wait still holds the
// input gate. A real box takes a click on OK, and Return.
TEST(Drivara2Window, ABoxShownInsideAWaitTakesAClickAndReturn) {
  const int saved_interval = platform::DefaultTickIntervalMs();
  platform::SetDefaultTickIntervalMs(20);  // the dialog's timers
  {
    TestApp();
    platform::testing::TempComDir dir;
    testing::SimulatedDrive drive(1);
    platform::ui::QtMessageService messages;
    platform::ui::ScriptedFileDialogService files;
    MemorySettingsStore store;
    Drivara2Program program(messages, files, store, std::make_unique<platform::QtTickSource>(testing::kTickMs),
                            std::make_unique<platform::QtTickSource>(testing::kTickMs));
    AnswerNextModal<QMessageBox>([](QMessageBox& question) { question.button(QMessageBox::No)->click(); });
    program.Start();  // not loaded: the close loop needs only the line
    drive.engine.SetProcedure("FX1", {0, kerv_sim::Outcome::kBad});

    const std::function<void(QMessageBox&)> answers[] = {
        [](QMessageBox& box) { QTest::mouseClick(box.button(QMessageBox::Ok), Qt::LeftButton); },
        [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); },
    };
    for (const auto& answer : answers) {
      std::string text;
      bool held = false, closed = false;
      AnswerNextModal<QMessageBox>([&](QMessageBox& box) {
        text = box.text().toStdString();
        held = InputGate::Held();
        answer(box);
        closed = !box.isVisible();
        if (!closed) box.done(QMessageBox::Ok);  // the test goes on
      });
      program.host.ProcedureMode = 33;
      program.servo.ShowCloseLoopDialogModal();
      EXPECT_EQ(text, kCloseLoopFailure);
      EXPECT_TRUE(held);
      EXPECT_TRUE(closed) << "the box took no input";
      EXPECT_EQ(program.servo.CloseLoopFailed, kTrue);
    }
  }
  platform::SetDefaultTickIntervalMs(saved_interval);
}

// Opening the menu bar or a list's popup from a box is not leaving it: the
// box writes nothing, and an unchanged box writes nothing when left either.
TEST(Drivara2Window, MenusAndPopupsAreNoFocusLossAndAnUnchangedBoxWritesNothing) {
  WindowOnPty t;
  FrmDrivara2& w = t.StartAndLoad();
  ASSERT_EQ(t.program.host.ParametersLoaded, kTrue);
  t.program.host.ParametersSaved = kTrue;
  const std::size_t before = t.drive.Lines().size();
  const auto lines_since = [&] {
    const std::vector<std::string> all = t.drive.Lines();
    return std::vector<std::string>(all.begin() + static_cast<long>(before), all.end());
  };
  w.Tabs()->setCurrentIndex(3);
  QApplication::processEvents();
  auto* box = qobject_cast<QLineEdit*>(w.Control("txtMain_X_P"));
  box->setFocus();
  QApplication::processEvents();

  // Unchanged: passing through the box writes nothing.
  w.Control("txtMain_X_I")->setFocus();
  box->setFocus();
  QApplication::processEvents();
  EXPECT_TRUE(lines_since().empty());

  // Edited, then the File menu opened from the menu bar and closed again.
  box->selectAll();
  QTest::keyClicks(box, "21");
  QAction* file = w.menuBar()->actions().front();
  QTest::mouseClick(w.menuBar(), Qt::LeftButton, {}, w.menuBar()->actionGeometry(file).center());
  QApplication::processEvents();
  ASSERT_NE(QApplication::activePopupWidget(), nullptr);
  EXPECT_TRUE(w.isEnabled());
  // Escape closes the menu, a second one leaves the menu bar.
  QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
  QApplication::processEvents();
  if (QApplication::activePopupWidget()) QApplication::activePopupWidget()->close();
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget*>(&w),
                  Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_TRUE(lines_since().empty());
  EXPECT_EQ(t.program.host.ParametersSaved, kTrue);
  // Nor is a popup menu of the window.
  QMenu popup(&w);
  popup.addAction("x");
  popup.popup(w.mapToGlobal(QPoint(40, 40)));
  QApplication::processEvents();
  ASSERT_EQ(QApplication::activePopupWidget(), &popup);
  popup.close();
  QApplication::processEvents();
  EXPECT_TRUE(lines_since().empty());
  EXPECT_TRUE(box->hasFocus());
  // The window losing and getting back the activation (another window, or
  // the menu's grab without a window manager) is neither.
  QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
  QApplication::sendEvent(box, &away);
  QFocusEvent back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
  QApplication::sendEvent(box, &back);
  QApplication::processEvents();
  EXPECT_TRUE(lines_since().empty());

  // Really left: the edit is written once.
  w.Control("txtMain_X_I")->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(lines_since(), std::vector<std::string>{"KX 21"});
  EXPECT_EQ(t.program.host.ParametersSaved, kFalse);
}

// A gain box left with an entry the drive refuses (negative, or no number)
// shows the value the drive holds again, by mouse or by Tab, and nothing is
// sent: the drive already holds that value.
TEST(Drivara2Window, ARefusedGainEntryLeftWithoutEnterShowsTheValueTheDriveHolds) {
  WindowOnPty t;
  FrmDrivara2& w = t.StartAndLoad();
  ASSERT_EQ(t.program.host.ParametersLoaded, kTrue);
  w.show();
  QApplication::setActiveWindow(&w);
  w.Tabs()->setCurrentIndex(3);
  QApplication::processEvents();
  const std::size_t before = t.drive.Lines().size();
  const struct {
    const char* box;
    const char* typed;
    bool by_tab;
    const char* held;
  } rows[] = {{"txtMain_X_P", "-3", false, "10"},
              {"txtMain_X_P", "abc", true, "10"},
              {"txtMain_Y_I", "-0.5", true, "2"},
              {"txtMain_R_D", "1x", false, "0"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.box) + " " + r.typed);
    auto* box = qobject_cast<QLineEdit*>(w.Control(r.box));
    QTest::mouseClick(box, Qt::LeftButton);
    ASSERT_TRUE(box->hasFocus());
    box->selectAll();
    QTest::keyClicks(box, r.typed);
    if (r.by_tab)
      QTest::keyClick(box, Qt::Key_Tab);
    else
      QTest::mouseClick(w.Control("txtMain_R_I"), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(box->hasFocus());
    EXPECT_EQ(box->text().toStdString(), r.held);
    EXPECT_EQ(t.program.host.Main()[r.box].text, r.held);
  }
  EXPECT_EQ(t.drive.Lines().size(), before);
  EXPECT_EQ(t.drive.engine.Parameters().Values("KX").front(), "10");
}

// Before a load a gain box only rewrites its text as a number; a feed box
// does nothing at all.
TEST(Drivara2Window, BeforeALoadGainBoxesRewriteAndFeedBoxesDoNothing) {
  WindowOnPty t;
  t.messages.Script(MessageAnswer::No);
  t.program.Start();
  FrmDrivara2& w = t.window();
  ASSERT_EQ(t.program.host.ParametersLoaded, kFalse);
  const std::size_t before = t.drive.Lines().size();
  const struct {
    const char* box;
    int tab;
    const char* shown;
  } rows[] = {{"txtMain_Y_I", 3, "12"}, {"txtFA_P1", 0, "12abc"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.box);
    w.Tabs()->setCurrentIndex(r.tab);
    QApplication::processEvents();
    auto* box = qobject_cast<QLineEdit*>(w.Control(r.box));
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, "12abc");
    QTest::keyClick(box, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(box->text().toStdString(), r.shown);
    box->setText("7x");
    w.Control("cmdMove_Left")->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(box->text().toStdString(), std::string(r.tab == 3 ? "7" : "7x"));
  }
  EXPECT_EQ(t.drive.Lines().size(), before);
}

// File > Exit with the modeless position and status monitor open: the
// program ends with every window of it.
TEST(Drivara2Window, ExitWithTheStatusMonitorOpenEndsTheProgram) {
  WindowOnPty t;
  FrmDrivara2& w = t.StartAndLoad();
  ASSERT_EQ(t.program.host.ParametersLoaded, kTrue);
  w.show();
  w.Menu("mnuMonitor_Status")->trigger();
  EXPECT_TRUE(platform::testing::PumpUntil([&] { return !w.StepsPending(); }));  // the entry acts after its choice
  QWidget* monitor = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->objectName() == "frmMonitor_Status" && top->isVisible()) monitor = top;
  ASSERT_TRUE(monitor);
  t.messages.Script(MessageAnswer::No);  // not saved to the EEPROM
  w.Menu("mnuExit")->trigger();
  EXPECT_TRUE(platform::testing::PumpUntil([&] { return !w.StepsPending(); }));  // the entry acts after its choice
  QApplication::processEvents();
  EXPECT_FALSE(t.program.port.IsOpen());
  // No window is left up: the application's last window has closed.
  QStringList up;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->isVisible()) up << top->objectName();
  EXPECT_TRUE(up.isEmpty()) << up.join(", ").toStdString();
}

// A point a click on the control acts at (a check box's on its box), in its
// window, for input through the window system.
QPoint CentreInWindow(QWidget* control) {
  const QPoint at = qobject_cast<QCheckBox*>(control) ? QPoint(8, control->height() / 2) : control->rect().center();
  return control->mapTo(control->window(), at);
}

// An edited feed box, then a click on a button while the drive answers
// slowly: the press takes the focus and the box commits, the release reaches
// the button and it acts; once each, in that order, and the button is up
// again. The release comes while the commit would be waiting on the drive,
// had it run inside the press.
TEST(Drivara2Window, AnEditThenAClickCommitsTheBoxThenTheButtonActs) {
  const int saved_interval = platform::DefaultTickIntervalMs();
  platform::SetDefaultTickIntervalMs(20);  // the busy dialogs' seconds
  {
    WindowOnPty t(100);  // the commit's 5 s outlast the slow reply by far
    t.drive.engine.SetProcedure("FX1", {50, kerv_sim::Outcome::kOk});
    t.drive.engine.SetProcedure("GS", {50, kerv_sim::Outcome::kOk});
    FrmDrivara2& w = t.StartAndLoad();
    ASSERT_EQ(t.program.host.ParametersLoaded, kTrue);
    w.show();
    QApplication::setActiveWindow(&w);
    w.Tabs()->setCurrentIndex(0);
    QApplication::processEvents();
    const struct {
      const char* button;
      const char* typed;
      const char* commit;
      const char* action;  // the first line the button sends
    } rows[] = {{"chkSVON", "25", "FA 25", "FX 1"},  // the servo is off after the load
                {"cmdMove_Left", "26", "FA 26", "PR"},
                {"cmdGoHome", "27", "FA 27", "GS"}};
    for (const auto& r : rows) {
      SCOPED_TRACE(r.button);
      const std::size_t before = t.drive.Lines().size();
      const auto lines_since = [&] {
        const std::vector<std::string> all = t.drive.Lines();
        return std::vector<std::string>(all.begin() + static_cast<long>(before), all.end());
      };
      QApplication::setActiveWindow(&w);  // back from the last busy dialog, as a window manager does
      auto* box = qobject_cast<QLineEdit*>(w.Control("txtFA_P1"));
      box->setFocus();
      ASSERT_TRUE(box->hasFocus());
      box->selectAll();
      QTest::keyClicks(box, r.typed);
      auto* button = qobject_cast<QAbstractButton*>(w.Control(r.button));
      ASSERT_TRUE(button->isVisible() && button->isEnabled());
      t.drive.engine.Faults().reply_delay_ms = 40;
      QTimer::singleShot(5, [&] { QTest::mouseRelease(w.windowHandle(), Qt::LeftButton, {}, CentreInWindow(button)); });
      QTest::mousePress(w.windowHandle(), Qt::LeftButton, {}, CentreInWindow(button));
      EXPECT_TRUE(platform::testing::PumpUntil([&] { return lines_since().size() >= 2 && !InputGate::Held(); }));
      ASSERT_TRUE(platform::testing::PumpPosted());
      t.drive.engine.Faults().reply_delay_ms = 0;
      const std::vector<std::string> lines = lines_since();
      ASSERT_GE(lines.size(), 2u);
      const auto acts = [&](const std::string& line) { return line.rfind(r.action, 0) == 0; };
      EXPECT_EQ(lines[0], r.commit);
      EXPECT_TRUE(acts(lines[1])) << lines[1];
      EXPECT_EQ(std::count_if(lines.begin(), lines.end(), acts), 1);
      EXPECT_FALSE(button->isDown());
      EXPECT_TRUE(w.isEnabled());
    }
  }
  platform::SetDefaultTickIntervalMs(saved_interval);
}

// A button that talks to the drive acts after the click or key that pressed
// it has been delivered: nothing reaches the drive while the release (or the
// key) is still being handled, and the button is up before it acts. Pressed
// twice before its handler ran, a jog arrow moves twice, one move after the
// other; Homing homes once.
TEST(Drivara2Window, AButtonActsAfterTheDeliveryOfItsPressOncePerRequest) {
  WindowOnPty t;
  FrmDrivara2& w = t.StartAndLoad();
  ASSERT_EQ(t.program.host.ParametersLoaded, kTrue);
  w.show();
  QApplication::setActiveWindow(&w);
  w.Tabs()->setCurrentIndex(0);
  QApplication::processEvents();
  const struct {
    const char* button;
    bool by_key;  // Space on the focused button, else a mouse click
    int presses;
    const char* action;  // the first line each run of its handler sends
    int runs;
  } rows[] = {{"cmdMove_Left", false, 1, "PR", 1},
              {"cmdGoHome", true, 1, "GS", 1},
              {"cmdMove_Left", false, 2, "PR", 2},
              {"cmdGoHome", false, 2, "GS", 1}};
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.button) + " x" + std::to_string(r.presses) + (r.by_key ? " by key" : ""));
    QApplication::setActiveWindow(&w);  // back from the last busy dialog, as a window manager does
    auto* button = qobject_cast<QAbstractButton*>(w.Control(r.button));
    ASSERT_TRUE(button->isVisible() && button->isEnabled());
    const std::size_t before = t.drive.Lines().size();
    for (int i = 0; i < r.presses; ++i) {
      if (r.by_key) {
        button->setFocus();
        testing::DeliverKey(w.windowHandle(), Qt::Key_Space, " ");
      } else {
        testing::DeliverClick(w.windowHandle(), CentreInWindow(button));
      }
      EXPECT_EQ(t.drive.Lines().size(), before) << "sent inside the delivery of press " << i + 1;
      EXPECT_FALSE(button->isDown());
    }
    ASSERT_TRUE(platform::testing::PumpUntil([&] { return !w.StepsPending() && !InputGate::Held(); }));
    ASSERT_TRUE(platform::testing::PumpPosted());
    const std::vector<std::string> all = t.drive.Lines();
    const std::vector<std::string> lines(all.begin() + static_cast<long>(before), all.end());
    const auto acts = [&](const std::string& line) { return line.rfind(r.action, 0) == 0; };
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(acts(lines.front())) << lines.front();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), acts), r.runs);
    EXPECT_TRUE(w.isEnabled());
  }
}

// A menu entry chosen with the mouse acts after the release that chose it
// has been delivered, once.
TEST(Drivara2Window, AMenuEntryActsAfterTheReleaseThatChoseIt) {
  WindowOnPty t;
  FrmDrivara2& w = t.StartAndLoad();
  ASSERT_EQ(t.program.host.ParametersLoaded, kTrue);
  w.show();
  QApplication::setActiveWindow(&w);
  QApplication::processEvents();
  QMenuBar* bar = w.menuBar();
  QAction* settings = w.Menu("mnuParameter");
  testing::DeliverClick(w.windowHandle(), bar->mapTo(&w, bar->actionGeometry(settings).center()));
  QMenu* menu = settings->menu();
  ASSERT_TRUE(platform::testing::PumpUntil([&] { return menu->isVisible(); }));
  const std::size_t before = t.drive.Lines().size();
  testing::DeliverClick(menu->windowHandle(), menu->actionGeometry(w.Menu("mnuWE_Command")).center());
  EXPECT_EQ(t.drive.Lines().size(), before) << "sent inside the release's delivery";
  ASSERT_TRUE(platform::testing::PumpUntil([&] { return !w.StepsPending() && !InputGate::Held(); }));
  const std::vector<std::string> all = t.drive.Lines();
  EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(before), all.end()),
            std::vector<std::string>{"WE"});
  EXPECT_EQ(t.messages.Shown().back().text, "Saving parameters to EEPROM successfully!");
}

// Return closes a real message box on its press; its release then reaches
// the gain box that has the focus again. That release does nothing: neither
// after a load's box nor after the box of a write the drive refused.
TEST(Drivara2Window, TheReturnThatClosesABoxSendsNothing) {
  TestApp();
  platform::testing::TempComDir dir;
  testing::SimulatedDrive drive(1);
  platform::ui::QtMessageService messages;
  platform::ui::ScriptedFileDialogService files;
  MemorySettingsStore store;
  Drivara2Program program(messages, files, store, std::make_unique<platform::QtTickSource>(100),
                          std::make_unique<platform::QtTickSource>(100));
  AnswerNextModal<QMessageBox>([](QMessageBox& question) { question.button(QMessageBox::No)->click(); });
  program.Start();
  FrmDrivara2& w = program.window;
  w.show();
  QApplication::setActiveWindow(&w);
  w.Tabs()->setCurrentIndex(3);
  QApplication::processEvents();
  auto* gain = qobject_cast<QLineEdit*>(w.Control("txtMain_X_P"));
  gain->setFocus();
  QApplication::processEvents();

  std::vector<std::string> boxes;
  const auto close_next_box_with_return = [&] {
    AnswerNextModal<QMessageBox>([&](QMessageBox& box) {
      boxes.push_back(box.text().toStdString());
      QTest::keyPress(box.windowHandle(), Qt::Key_Return);
      if (box.isVisible()) box.done(QMessageBox::Ok);  // the test goes on
    });
  };
  const struct {
    const char* what;
    std::function<void()> act;
  } rows[] = {
      {"the load's box",
       [&] {
         w.Menu("mnuLoadParameters")->trigger();
         EXPECT_TRUE(platform::testing::PumpUntil([&] { return !w.StepsPending(); }));
       }},
      {"the box of a refused write",
       [&] {
         drive.engine.AddCommand("KX", [](kerv_sim::DriveEngine& e, const kerv_sim::CommandLine&) { e.Reply("?"); });
         gain->selectAll();
         QTest::keyClicks(gain, "10");
         QTest::keyClick(w.windowHandle(), Qt::Key_Return);
         ASSERT_TRUE(platform::testing::PumpUntil([&] { return boxes.size() == 2 && !InputGate::Held(); }));
       }},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    const std::size_t shown = boxes.size();
    close_next_box_with_return();
    r.act();
    ASSERT_EQ(boxes.size(), shown + 1) << "no box came";
    QApplication::setActiveWindow(&w);  // as a window manager does when the box goes
    ASSERT_TRUE(platform::testing::PumpPosted());
    ASSERT_TRUE(gain->hasFocus());
    const std::size_t before = drive.Lines().size();
    QTest::keyRelease(w.windowHandle(), Qt::Key_Return);
    ASSERT_TRUE(platform::testing::PumpPosted());
    EXPECT_EQ(drive.Lines().size(), before) << drive.Lines().back();
    EXPECT_EQ(boxes.size(), shown + 1) << boxes.back();
  }
  EXPECT_EQ(boxes.front(), "The parameters are loaded from KERV successfully!!");
}

// Waits, processing events, for at most three seconds.
bool WaitFor(const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 3000) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
  return done();
}

// The terminal opened from the menu: typed keys go to the drive, the box
// shows its answer, Ctrl+C and Ctrl+V copy and paste through the menu; then a
// download through the boot monitor, caught part way.
TEST(Drivara2Window, TerminalSessionAndADownload) {
  WindowOnPty t;
  t.messages.Script(MessageAnswer::No);
  t.program.Start();
  const std::filesystem::path image_path = std::filesystem::path(t.dir.path()) / "kerv_213.cod";
  std::string image;
  for (int i = 0; i < 3000; ++i) image += static_cast<char>(i * 7 % 256);
  std::ofstream(image_path, std::ios::binary) << image;
  t.files.Script(image_path);
  t.drive.engine.Faults().reply_delay_ms = 0;

  bool ran = false;
  AnswerNextModal<QDialog>([&](QDialog& dialog) {
    ran = true;
    FrmTerminal& view = t.program.terminal_view;
    EXPECT_EQ(&dialog, &view);
    EXPECT_EQ(dialog.windowTitle(), "Terminal");
    QTest::keyClicks(view.txtRS232C(), "VER");
    QTest::keyClick(view.txtRS232C(), Qt::Key_Return);
    EXPECT_TRUE(WaitFor([&] { return view.txtRS232C()->toPlainText().endsWith(">"); }));
    EXPECT_EQ(view.txtRS232C()->toPlainText(), "VER 2.13\n>");
    view.txtRS232C()->selectAll();
    QTest::keyClick(view.txtRS232C(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "VER 2.13\r\n>");
    QGuiApplication::clipboard()->setText("FX\r\n");
    QTest::keyClick(view.txtRS232C(), Qt::Key_V, Qt::ControlModifier);  // pastes through the menu
    EXPECT_TRUE(WaitFor([&] { return view.txtRS232C()->toPlainText().endsWith("FX 0\n>"); }));
    EXPECT_EQ(t.drive.Lines().back(), "FX");
    Shot(dialog, "terminal_session.png");

    t.drive.engine.EnterBootMonitor();
    bool caught = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (!caught && view.prbTerminal()->value() >= 1500) {
        caught = true;
        EXPECT_FALSE(dialog.isEnabled());
        EXPECT_TRUE(dialog.windowTitle().startsWith("Terminal -< "));
        Shot(dialog, "terminal_download.png");
      }
    });
    poll.start(0);
    view.Menu("mnuFirmware_Change")->trigger();
    poll.stop();
    EXPECT_TRUE(caught);
    const auto& flash = t.drive.engine.FlashImage();
    EXPECT_EQ(std::string(flash.begin(), flash.end()), image);
    EXPECT_EQ(t.messages.Shown().back().text,
              "The procedure of loading new software to KERV has finished successfully!");
    EXPECT_EQ(view.prbTerminal()->value(), 0);
    EXPECT_EQ(dialog.windowTitle(), "Terminal");
    dialog.close();
  });
  t.window().Menu("mnuCom_Terminal")->trigger();
  EXPECT_TRUE(platform::testing::PumpUntil([&] { return !t.window().StepsPending(); }));  // the entry acts after its choice
  EXPECT_TRUE(ran);
  EXPECT_FALSE(t.program.terminal_view.isVisible());
  EXPECT_EQ(t.program.host.ProgramMode, "Monitor_Program");
  EXPECT_EQ(t.program.link.TerminalOpen, kFalse);
}

}  // namespace
}  // namespace drivara2
