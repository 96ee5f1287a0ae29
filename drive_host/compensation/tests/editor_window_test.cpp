// The editor and chooser on the offscreen screen, opened from the main
// window's menu entry against the simulated drive: boxes typed into with
// the keyboard, the chooser's choice, the close refused while the drive
// read waits.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "platform/testing/bounded_pump.h"
#include "drive_compensation/compensation_windows.h"
#include "kerv_sim/compensation_control.h"
#include "platform/ui/picture_box.h"
#include "platform/ui/testing/modal_answer.h"
#include "program_on_pty.h"

namespace drivara2::compensation {
namespace {

using platform::ui::test_support::AnswerNextModal;
using setup::testing::ProgramOnPty;

QLineEdit* Edit(FrmSettingsTkx& w, const std::string& name) { return qobject_cast<QLineEdit*>(w.Control(name)); }

// Answers the next chooser with these options and OK (or Cancel).
void AnswerChooser(const char* source, const char* table, bool ok = true) {
  AnswerNextModal<QDialog>([=](QDialog& d) {
    auto* chooser = dynamic_cast<FrmSettingsTkxSelect*>(&d);
    if (!chooser) {
      d.close();
      return;
    }
    FrmSettingsTkxSelect& c = *chooser;
    qobject_cast<QRadioButton*>(c.Control(source))->click();
    qobject_cast<QRadioButton*>(c.Control(table))->click();
    qobject_cast<QPushButton*>(c.Control(ok ? "cmdOK" : "cmdCancel"))->click();
  });
}

// Opens the editor from its menu entry and runs `look` inside its modal
// loop; false when it did not come up.
bool WithEditor(ProgramOnPty& t, const std::function<void(FrmSettingsTkx&)>& look) {
  bool seen = false;
  AnswerNextModal<QDialog>([&](QDialog& d) {
    auto* editor = dynamic_cast<FrmSettingsTkx*>(&d);
    if (!editor) {
      d.close();
      return;
    }
    FrmSettingsTkx& w = *editor;
    seen = true;
    w.activateWindow();
    QApplication::setActiveWindow(&w);
    look(w);
    w.Model().Form().enabled = true;
    w.close();
  });
  t.program.window.Menu("mnuParameter_TKX")->trigger();
  EXPECT_TRUE(platform::testing::PumpUntil([&] { return !t.program.window.StepsPending(); }));  // the entry acts after its choice
  return seen;
}

// Types into a box with the keyboard and presses Enter.
void TypeEnter(FrmSettingsTkx& w, const std::string& box, const char* text) {
  QLineEdit* e = Edit(w, box);
  e->setFocus();
  QApplication::processEvents();
  e->selectAll();
  QTest::keyClicks(e, text);
  QTest::keyClick(e, Qt::Key_Return);
}

TEST(CompensationWindow, OpensFromTheMenuLoadsFromTheDriveAndTakesTypedEntries) {
  ProgramOnPty t;
  std::vector<std::string> table{"2"};
  for (int p = 1; p < 600; ++p) table.push_back(std::to_string(p % 50 - 25));
  ASSERT_TRUE(kerv_sim::PreloadCompensationTable(t.drive.engine, "A", table));

  const bool seen = WithEditor(t, [&](FrmSettingsTkx& w) {
    EXPECT_EQ(w.windowTitle(), "Error compensation");
    EXPECT_FALSE(Edit(w, "txtData_TKA")->isEnabled());
    EXPECT_EQ(w.Control("picTKX")->palette().color(QPalette::Window), QColor(Qt::black));

    // The chooser cancelled: nothing.
    AnswerChooser("optLoadfromKERV", "optX_Backward", false);
    qobject_cast<QPushButton*>(w.Control("cmdOK"))->click();
    EXPECT_EQ(w.Model().TableLoaded, kFalse);

    AnswerChooser("optLoadfromKERV", "optX_Backward");
    qobject_cast<QPushButton*>(w.Control("cmdOK"))->click();
    EXPECT_EQ(t.NewLines().back(), "NKA 0 600");
    EXPECT_EQ(w.Model().State().chooser.ChooserTable, "A");
    EXPECT_TRUE(Edit(w, "txtData_TKA")->isEnabled());
    EXPECT_TRUE(qobject_cast<QCheckBox*>(w.Control("chkDisplay_TKA"))->isChecked());
    EXPECT_EQ(Edit(w, "XMax")->text(), "599");
    EXPECT_EQ(Edit(w, "YMax")->text(), "25");
    EXPECT_EQ(Edit(w, "txtPitch_TKA")->text(), "2");
    EXPECT_TRUE(w.Control("labTitle_New_TKA")->autoFillBackground());

    QApplication::setActiveWindow(&w);  // back from the chooser
    TypeEnter(w, "txtDataNum_TKA", "3.7");
    EXPECT_EQ(Edit(w, "txtDataNum_TKA")->text(), "3");
    EXPECT_EQ(Edit(w, "txtData_TKA")->text(), "-22");
    EXPECT_TRUE(w.isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), Edit(w, "txtDataNum_TKA"));

    TypeEnter(w, "txtData_TKA", "12.5");
    EXPECT_EQ(t.messages.Shown().back().text, "The inputed data must be an integer!");
    EXPECT_EQ(Edit(w, "txtData_TKA")->text(), "-22");
    TypeEnter(w, "txtData_TKA", "127");
    EXPECT_EQ(w.Model().Store().TableText[3][3], "127");
    EXPECT_EQ(Edit(w, "YMax")->text(), "127");

    TypeEnter(w, "txtPitch_TKA", "1.500");
    EXPECT_EQ(Edit(w, "txtPitch_TKA")->text(), "1.5");

    // A limit box commits when it loses the focus.
    TypeEnter(w, "XMax", "10.9");
    EXPECT_EQ(Edit(w, "XMax")->text(), "10");
    Edit(w, "YMin")->setFocus();
    QApplication::processEvents();
    Edit(w, "YMin")->setText("-5.7");
    Edit(w, "YMax")->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(Edit(w, "YMin")->text(), "-5");

    // From a limit box to a point-number box: the limit commits, then the
    // point-number box takes its number at the focus.
    w.Model().State().PointNumberAtFocus = 0;
    Edit(w, "YMax")->setText("0");
    Edit(w, "txtDataNum_TKA")->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(Edit(w, "YMax")->text(), "127");
    EXPECT_EQ(w.Model().State().PointNumberAtFocus, 3);
    EXPECT_EQ(w.Model().Cursor().InputBoxFocused, kTrue);
    EXPECT_TRUE(w.Model().Form()["linDisplay"].visible);
    EXPECT_EQ(QApplication::focusWidget(), Edit(w, "txtDataNum_TKA"));
  });
  EXPECT_TRUE(seen);

  // Reopened: nothing shown, the store kept.
  EXPECT_TRUE(WithEditor(t, [&](FrmSettingsTkx& w) {
    EXPECT_FALSE(Edit(w, "txtData_TKA")->isEnabled());
    EXPECT_FALSE(qobject_cast<QCheckBox*>(w.Control("chkDisplay_TKA"))->isChecked());
    EXPECT_EQ(w.Model().Store().TableText[3][3], "127");
    EXPECT_EQ(w.Model().TableLoaded, kFalse);
  }));
}

// Moves the mouse over the picture with the left button held.
void DragTo(QWidget* pic, int x, int y) {
  QMouseEvent move(QEvent::MouseMove, QPointF(x, y), pic->mapToGlobal(QPointF(x, y)), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(pic, &move);
}

TEST(CompensationWindow, TwoTablesDrawnAndADragOverThemLeavesThePictureByteIdentical) {
  ProgramOnPty t;
  std::vector<std::string> x{"2"}, a{"2"};
  for (int p = 1; p < 600; ++p) {
    x.push_back(std::to_string(p % 100 - 50));
    a.push_back(std::to_string(40 - p % 80));
  }
  ASSERT_TRUE(kerv_sim::PreloadCompensationTable(t.drive.engine, "X", x));
  ASSERT_TRUE(kerv_sim::PreloadCompensationTable(t.drive.engine, "A", a));
  EXPECT_TRUE(WithEditor(t, [&](FrmSettingsTkx& w) {
    auto* pic = dynamic_cast<platform::ui::PictureBox*>(w.Control("picTKX"));
    ASSERT_NE(pic, nullptr);
    for (const char* table : {"optX_Forward", "optX_Backward"}) {
      AnswerChooser("optLoadfromKERV", table);
      QTest::mouseClick(w.Control("cmdOK"), Qt::LeftButton);  // the button takes the focus
    }
    QApplication::setActiveWindow(&w);
    const QImage before = pic->Image().copy();
    // Both curves are on the picture: red and yellow pixels.
    bool red = false, yellow = false;
    for (int py = 0; py < before.height(); ++py)
      for (int px = 0; px < before.width(); ++px) {
        const QRgb c = before.pixel(px, py) & 0xFFFFFF;
        red = red || c == 0xFF0000;
        yellow = yellow || c == 0xFFFF00;
      }
    EXPECT_TRUE(red);
    EXPECT_TRUE(yellow);

    QTest::mousePress(pic, Qt::LeftButton, Qt::NoModifier, QPoint(200, 100));
    EXPECT_NE(pic->Image(), before);
    const int point = Edit(w, "txtDataNum_TKX")->text().toInt();
    EXPECT_EQ(Edit(w, "txtDataNum_TKA")->text().toInt(), point);
    EXPECT_EQ(Edit(w, "txtData_TKX")->text().toStdString(), x.at(static_cast<std::size_t>(point)));
    EXPECT_EQ(Edit(w, "txtData_TKA")->text().toStdString(), a.at(static_cast<std::size_t>(point)));
    for (int px = 190; px <= 420; px += 23) DragTo(pic, px, 120);
    DragTo(pic, -40, 120);  // beyond the picture's left edge
    DragTo(pic, 300, 500);
    QTest::mouseRelease(pic, Qt::LeftButton, Qt::NoModifier, QPoint(300, 500));
    EXPECT_EQ(pic->Image(), before);
    EXPECT_EQ(w.Model().Cursor().CursorHeld, kFalse);

    // A right release mid-drag ends the cursor and leaves nothing behind.
    QTest::mousePress(pic, Qt::LeftButton, Qt::NoModifier, QPoint(250, 100));
    DragTo(pic, 260, 100);
    QTest::mouseRelease(pic, Qt::RightButton, Qt::NoModifier, QPoint(270, 100));
    EXPECT_EQ(pic->Image(), before);
  }));
}

// The drive's X forward table: pitch 2, then a saw tooth of -25..24.
void PreloadSawTooth(ProgramOnPty& t) {
  std::vector<std::string> table{"2"};
  for (int p = 1; p < 600; ++p) table.push_back(std::to_string(p % 50 - 25));
  ASSERT_TRUE(kerv_sim::PreloadCompensationTable(t.drive.engine, "X", table));
}

// "Load..." from the drive, X forward, with the editor active afterwards.
void LoadXForwardFromTheDrive(FrmSettingsTkx& w) {
  AnswerChooser("optLoadfromKERV", "optX_Forward");
  qobject_cast<QPushButton*>(w.Control("cmdOK"))->click();
  QApplication::setActiveWindow(&w);
}

// Every key release in these boxes disables the window for a moment; a
// selection made from the keyboard still holds for the next key typed.
TEST(CompensationWindow, AKeyboardSelectionSurvivesTheKeyRelease) {
  ProgramOnPty t;
  PreloadSawTooth(t);
  EXPECT_TRUE(WithEditor(t, [&](FrmSettingsTkx& w) {
    LoadXForwardFromTheDrive(w);

    QLineEdit* number = Edit(w, "txtDataNum_TKX");
    number->setFocus();
    QApplication::processEvents();
    number->end(false);
    QTest::keyClick(number, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(number->selectedText().toStdString(), "1");
    QTest::keyClicks(number, "7");
    EXPECT_EQ(number->text().toStdString(), "7");
    QTest::keyClick(number, Qt::Key_Return);
    EXPECT_EQ(Edit(w, "txtData_TKX")->text().toStdString(), "-18");

    // Selected backwards with Shift+Home: the cursor stays at the start.
    QLineEdit* xmax = Edit(w, "XMax");
    xmax->setFocus();
    QApplication::processEvents();
    xmax->end(false);
    QTest::keyClick(xmax, Qt::Key_Home, Qt::ShiftModifier);
    EXPECT_EQ(xmax->selectedText().toStdString(), "599");
    EXPECT_EQ(xmax->cursorPosition(), 0);
    QTest::keyClicks(xmax, "30");
    QTest::keyClick(xmax, Qt::Key_Return);
    EXPECT_EQ(xmax->text().toStdString(), "30");
    EXPECT_EQ(QApplication::focusWidget(), xmax);
  }));
}

// A press on the graph takes the focus from the Data box: its entry ends
// (an unentered value is committed) and the cursor takes the press, after
// Enter and without it alike.
TEST(CompensationWindow, APressOnTheGraphEndsTheBoxsEntryAndTheCursorWorks) {
  ProgramOnPty t;
  PreloadSawTooth(t);
  EXPECT_TRUE(WithEditor(t, [&](FrmSettingsTkx& w) {
    LoadXForwardFromTheDrive(w);
    auto* pic = dynamic_cast<platform::ui::PictureBox*>(w.Control("picTKX"));
    ASSERT_NE(pic, nullptr);
    const struct {
      const char* typed;
      bool enter;
    } rows[] = {{"12", true}, {"-7", false}};
    for (const auto& r : rows) {
      SCOPED_TRACE(r.typed);
      QLineEdit* value = Edit(w, "txtData_TKX");
      QTest::mouseClick(value, Qt::LeftButton);
      ASSERT_TRUE(value->hasFocus());
      value->selectAll();
      QTest::keyClicks(value, r.typed);
      if (r.enter) QTest::keyClick(value, Qt::Key_Return);
      QApplication::processEvents();
      const int point = Edit(w, "txtDataNum_TKX")->text().toInt();
      QTest::mousePress(pic, Qt::LeftButton, Qt::NoModifier, QPoint(200, 100));
      EXPECT_EQ(w.Model().Store().TableText[1][static_cast<std::size_t>(point)], r.typed);
      EXPECT_TRUE(pic->hasFocus());
      EXPECT_EQ(w.Model().Cursor().CursorHeld, kTrue);
      QTest::mouseRelease(pic, Qt::LeftButton, Qt::NoModifier, QPoint(200, 100));
      EXPECT_EQ(w.Model().Cursor().CursorHeld, kFalse);
    }
  }));
}

// Tab from the first box walks every enabled control of the window in
// order, back to where it began; Shift+Tab walks the same way back.
TEST(CompensationWindow, TabReachesEveryControl) {
  ProgramOnPty t;
  PreloadSawTooth(t);
  ASSERT_TRUE(kerv_sim::PreloadCompensationTable(t.drive.engine, "A", std::vector<std::string>(600, "3")));
  EXPECT_TRUE(WithEditor(t, [&](FrmSettingsTkx& w) {
    LoadXForwardFromTheDrive(w);
    AnswerChooser("optLoadfromKERV", "optX_Backward");
    qobject_cast<QPushButton*>(w.Control("cmdOK"))->click();
    QApplication::setActiveWindow(&w);
    // The rows of the tables shown, the limit boxes and the buttons.
    const std::vector<std::string> order = {
        "txtPitch_TKX", "txtDataNum_TKX", "txtData_TKX", "chkDisplay_TKX", "txtPitch_TKA", "txtDataNum_TKA",
        "txtData_TKA", "chkDisplay_TKA", "XMax", "YMax", "YMin", "cmdOK", "cmdSave", "cmdCancel"};
    Edit(w, "txtPitch_TKX")->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    std::vector<std::string> forward, backward;
    for (std::size_t i = 0; i < order.size(); ++i) {
      QWidget* focus = QApplication::focusWidget();
      forward.push_back(focus ? focus->objectName().toStdString() : "(none)");
      QTest::keyClick(focus ? focus : static_cast<QWidget*>(&w), Qt::Key_Tab);
      QApplication::processEvents();
    }
    EXPECT_EQ(forward, order);
    EXPECT_EQ(QApplication::focusWidget(), Edit(w, "txtPitch_TKX"));
    for (std::size_t i = 0; i < order.size(); ++i) {
      QWidget* focus = QApplication::focusWidget();
      QTest::keyClick(focus ? focus : static_cast<QWidget*>(&w), Qt::Key_Backtab, Qt::ShiftModifier);
      QApplication::processEvents();
      focus = QApplication::focusWidget();
      backward.insert(backward.begin(), focus ? focus->objectName().toStdString() : "(none)");
    }
    EXPECT_EQ(backward, order);
  }));
}

// A message box over the editor takes its activation; the box the operator
// was in gets the focus back when the editor is active again, not the first
// box of the window.
TEST(CompensationWindow, TheFocusComesBackToTheBoxAfterAnotherWindowWasActive) {
  ProgramOnPty t;
  PreloadSawTooth(t);
  EXPECT_TRUE(WithEditor(t, [&](FrmSettingsTkx& w) {
    LoadXForwardFromTheDrive(w);
    QLineEdit* value = Edit(w, "txtData_TKX");
    value->setFocus();
    QApplication::processEvents();
    const std::size_t boxes = t.messages.Shown().size();

    // What a value commit does around its message box.
    QWidget other;
    w.Model().Form().enabled = false;
    w.Sync();
    other.show();
    QApplication::setActiveWindow(&other);
    w.Model().Form().enabled = true;
    w.Sync();
    other.hide();
    QApplication::processEvents();
    QApplication::setActiveWindow(&w);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), value);
    // Coming back is no new arrival and no leaving: nothing committed.
    EXPECT_EQ(t.messages.Shown().size(), boxes);
    EXPECT_EQ(w.Model().Cursor().InputBoxFocused, kTrue);
  }));
}

// The Return that closed a refusal's box on its press is let go over the
// box that has the focus again: that release is no Enter for the box, so no
// second refusal comes. Enter pressed in the box still commits it.
TEST(CompensationWindow, TheReturnThatClosedABoxIsNoEnterForTheBox) {
  ProgramOnPty t;
  PreloadSawTooth(t);
  EXPECT_TRUE(WithEditor(t, [&](FrmSettingsTkx& w) {
    LoadXForwardFromTheDrive(w);
    const std::size_t boxes = t.messages.Shown().size();
    TypeEnter(w, "txtPitch_TKX", "2.5x");
    ASSERT_EQ(t.messages.Shown().size(), boxes + 1);
    EXPECT_EQ(t.messages.Shown().back().text, "The pitch data is not numerical!");
    QLineEdit* pitch = Edit(w, "txtPitch_TKX");
    pitch->setText("2.5x");  // the operator's entry again, still refused
    ASSERT_EQ(QApplication::focusWidget(), pitch);
    QTest::keyRelease(w.windowHandle(), Qt::Key_Return);  // its press closed the box
    QApplication::processEvents();
    EXPECT_EQ(t.messages.Shown().size(), boxes + 1) << "a second box";
    QTest::keyClick(w.windowHandle(), Qt::Key_Return);
    EXPECT_EQ(t.messages.Shown().size(), boxes + 2);
  }));
}

TEST(CompensationWindow, StaysOpenWhileTheDriveReadWaits) {
  ProgramOnPty t;
  t.drive.engine.Faults().mute = true;
  bool open_while_waiting = false;
  EXPECT_TRUE(WithEditor(t, [&](FrmSettingsTkx& w) {
    // Tries to close the editor once its read is waiting for the drive.
    QTimer attempt;
    attempt.setInterval(5);
    QObject::connect(&attempt, &QTimer::timeout, [&] {
      if (w.isEnabled()) return;
      attempt.stop();
      w.close();
      open_while_waiting = w.isVisible() && !w.isEnabled();
    });
    attempt.start();
    AnswerChooser("optLoadfromKERV", "optY_Forward");
    qobject_cast<QPushButton*>(w.Control("cmdOK"))->click();
    EXPECT_TRUE(w.isEnabled());
    EXPECT_EQ(t.messages.Shown().back().text, kCommunicationError);
  }));
  EXPECT_TRUE(open_while_waiting);
}

TEST(CompensationWindow, ChooserShowsTheFrameOfItsMode) {
  platform::ui::test_support::TestApp();
  ChooserState state;
  state.ChooserAction = "SAVE";
  FrmSettingsTkxSelect save(state);
  EXPECT_EQ(save.windowTitle(), "Save data of error compensation");
  EXPECT_FALSE(save.Model().Form()["freLoad"].visible);
  EXPECT_TRUE(qobject_cast<QRadioButton*>(save.Control("optSavetoKERV"))->isChecked());
  EXPECT_TRUE(qobject_cast<QRadioButton*>(save.Control("optX_Forward"))->isChecked());
  qobject_cast<QRadioButton*>(save.Control("optSavetoFile"))->click();
  qobject_cast<QRadioButton*>(save.Control("optY_Backward"))->click();
  qobject_cast<QPushButton*>(save.Control("cmdOK"))->click();
  EXPECT_EQ(state.ChooserAction, "SAVE_to_FILE");
  EXPECT_EQ(state.ChooserTable, "B");
  EXPECT_EQ(state.ChooserResult, "OK");
}

}  // namespace
}  // namespace drivara2::compensation
