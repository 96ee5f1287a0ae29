/*
 * Drives the compensation editor as an operator would and returns the three steps that do so. Each
 * step opens the editor from the main window's menu through WithEditor, which runs the step's body
 * inside the modal window, closes it and hands back the result text. The chooser is modal too, so
 * its answer is armed before the click that opens it. The order of the steps matters: the first
 * puts a table on the drive and saves it to a file, the second reads that file, and the third
 * loads the first table again beside a new one.
 */
#include "compensation_tour.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <cmath>

#include "drive_compensation/compensation_windows.h"
#include "kerv_sim/compensation_control.h"
#include "platform/ui/picture_box.h"
#include "platform/ui/testing/modal_answer.h"

namespace drivara2::tour {
namespace {

using compensation::FrmSettingsTkx;
using compensation::FrmSettingsTkxSelect;
using platform::ui::test_support::AnswerNextModal;
using platform::ui::tour::Expect;
using platform::ui::tour::Step;
using platform::ui::tour::StepFailed;

// The longest a menu entry may take to open its window.
constexpr int kEntryMs = 30000;

// A disabled button ignores click() silently, so that case fails here at once; a control that is
// missing or no button casts to null and fails too.
void Click(QWidget* w) {
  auto* b = qobject_cast<QAbstractButton*>(w);
  Expect(b != nullptr && b->isEnabled(), "a button is not there or not enabled");
  b->click();
}

// Answers the chooser with these options and OK after its picture.
void AnswerChooser(CompensationTourContext& c, const char* source, const char* table, const std::string& png,
                   std::string* shot) {
  // Only arms the answer, which runs when the next chooser opens, so call this before the click
  // that opens it. *shot is filled in that later call and must outlive it.
  AnswerNextModal<FrmSettingsTkxSelect>([&c, source, table, png, shot](FrmSettingsTkxSelect& chooser) {
    Click(chooser.Control(source));
    Click(chooser.Control(table));
    *shot = c.picture(&chooser, png);
    Click(chooser.Control("cmdOK"));
  });
}

// Opens the editor from the main window's menu and runs `inside` in it.
std::string WithEditor(CompensationTourContext& c, const std::function<std::string(FrmSettingsTkx&)>& inside) {
  std::string result;
  bool opened = false;
  std::string failure;
  // Runs inside the window's own modal loop and leaves its outcome in locals of this function,
  // which is still waiting below at that time.
  AnswerNextModal<FrmSettingsTkx>([&](FrmSettingsTkx& editor) {
    opened = true;
    try {
      result = inside(editor);
    } catch (const StepFailed& f) {
      // An exception must not travel through Qt's event handling, so the reason is kept here and
      // raised again after the window has closed.
      failure = f.why;
    }
    // Closed after a failed body as well, since the open modal window would keep the menu entry's
    // handler from returning.
    editor.close();
  });
  c.program.window.Menu("mnuParameter_TKX")->trigger();
  // The entry acts after its choice.
  QElapsedTimer bound;
  bound.start();
  while (c.program.window.StepsPending() && bound.elapsed() < kEntryMs)
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
  Expect(opened, "the editor did not open from \"&Error compensation\"");
  Expect(failure.empty(), failure);
  return result;
}

// Moves the mouse over the picture with the left button held.
void DragTo(QWidget* pic, QPoint to) {
  // A move is not caused by a button: the held one goes into the buttons argument, and the button
  // argument stays NoButton.
  QMouseEvent move(QEvent::MouseMove, QPointF(to), pic->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(pic, &move);
}

// Loads one table from the drive through the chooser.
void LoadFromDrive(CompensationTourContext& c, FrmSettingsTkx& editor, const char* option) {
  std::string ignored;
  AnswerNextModal<FrmSettingsTkxSelect>([option](FrmSettingsTkxSelect& chooser) {
    Click(chooser.Control("optLoadfromKERV"));
    Click(chooser.Control(option));
    Click(chooser.Control("cmdOK"));
  });
  Click(editor.Control("cmdOK"));
  Expect(c.message_texts.back() == "Data is loaded from KERV successfully!", std::string("no table for ") + option);
}

}  // namespace

// The steps keep a reference to c, so it has to live until the last one has run.
std::vector<Step> CompensationTourSteps(CompensationTourContext& c) {
  return {
      {"Error compensation: load from the drive, save to a file", std::chrono::seconds(60),
       [&c] {
         // A table the drive holds: one slow wave over the axis, a pitch of 2.5 mm.
         std::vector<std::string> table{"2.5"};
         // p runs from 1 to 599, which with the pitch gives 600 entries. The phase ends at 599 /
         // 95 = 6.3, about one full turn, with +90 near p = 149 and -90 near p = 448.
         for (int p = 1; p < 600; ++p) table.push_back(std::to_string(std::lround(90 * std::sin(p / 95.0))));
         Expect(kerv_sim::PreloadCompensationTable(c.drive, "A", table), "the drive took no table");
         const std::filesystem::path file = c.folder / "x_backward.txt";
         return WithEditor(c, [&](FrmSettingsTkx& editor) {
           const std::string empty = c.picture(&editor, "tkx_1_editor.png");
           std::string load_chooser, save_chooser;
           AnswerChooser(c, "optLoadfromKERV", "optX_Backward", "tkx_2_chooser_load.png", &load_chooser);
           Click(editor.Control("cmdOK"));
           Expect(c.message_texts.back() == "Data is loaded from KERV successfully!", "the load did not succeed");
           const std::string loaded = c.picture(&editor, "tkx_3_loaded_from_drive.png");
           // The path is for the file dialog of the save, so it is set before the click on
           // cmdSave.
           c.files.Script(file);
           AnswerChooser(c, "optSavetoFile", "optX_Backward", "tkx_4_chooser_save.png", &save_chooser);
           Click(editor.Control("cmdSave"));
           Expect(std::filesystem::exists(file), "no table file written");
           return "the editor (" + empty + "), \"NKA 0 600\" through the chooser (" + load_chooser + ", " + loaded +
                  "), saved to a text file (" + save_chooser + ")";
         });
       }},
      {"Error compensation: reopened, read from the file", std::chrono::seconds(60),
       [&c] {
         const std::filesystem::path file = c.folder / "x_backward.txt";
         return WithEditor(c, [&](FrmSettingsTkx& editor) {
           // Shows that the table seen later comes from the file and not from the earlier opening.
           Expect(editor.Model().TableLoaded == kFalse, "the reopened editor shows a table");
           c.files.Script(file);
           std::string chooser;
           // The file saved as X backward is read as Y backward: a table file can be loaded for
           // another table than the one it was saved from.
           AnswerChooser(c, "optLoadfromFile", "optY_Backward", "tkx_5_chooser_load_file.png", &chooser);
           Click(editor.Control("cmdOK"));
           Expect(c.message_texts.back() == "Data is loaded from the file successfully!", "the file did not load");
           return "Y backward from " + file.filename().string() + " (" + chooser + ", " +
                  c.picture(&editor, "tkx_6_loaded_from_file.png") + ")";
         });
       }},
      {"Error compensation: two tables, the marker line and a held cursor", std::chrono::seconds(60),
       [&c] {
         // X forward beside the X backward table the drive still holds.
         std::vector<std::string> forward{"2.5"};
         // Starts at 60 and reaches -60 near p = 188, unlike the sine of the first step, so the
         // two curves can be told apart in the picture.
         for (int p = 1; p < 600; ++p) forward.push_back(std::to_string(std::lround(60 * std::cos(p / 60.0))));
         Expect(kerv_sim::PreloadCompensationTable(c.drive, "X", forward), "the drive took no table");
         return WithEditor(c, [&](FrmSettingsTkx& editor) {
           LoadFromDrive(c, editor, "optX_Forward");
           LoadFromDrive(c, editor, "optX_Backward");
           QApplication::setActiveWindow(&editor);
           // A point chosen by number: the marker line stands at it.
           auto* number = qobject_cast<QLineEdit*>(editor.Control("txtDataNum_TKX"));
           number->setFocus();
           QApplication::processEvents();
           number->setText("150");
           QTest::keyClick(number, Qt::Key_Return);
           editor.Control("cmdSave")->setFocus();  // the box lets go; the line stays
           QApplication::processEvents();
           Expect(editor.Model().Form()["linDisplay"].visible, "no marker line");
           const std::string two = c.picture(&editor, "tkx_7_two_tables.png");

           auto* pic = dynamic_cast<platform::ui::PictureBox*>(editor.Control("picTKX"));
           Expect(pic != nullptr, "the graph has no picture box");
           // A deep copy, taken after the marker is set and before the press, so later drawing
           // cannot change it.
           const QImage before = pic->Image().copy();
           QTest::mousePress(pic, Qt::LeftButton, Qt::NoModifier, QPoint(pic->width() / 3, pic->height() / 2));
           // At a width of 600 the cursor goes from x = 200 to x = 240 at the same height.
           const QPoint to(pic->width() * 2 / 5, pic->height() / 2);
           DragTo(pic, to);
           const std::string held = c.picture(&editor, "tkx_8_cursor_held.png");
           const std::string point = qobject_cast<QLineEdit*>(editor.Control("txtDataNum_TKA"))->text().toStdString();
           QTest::mouseRelease(pic, Qt::LeftButton, Qt::NoModifier, to);
           Expect(pic->Image() == before, "the cursor left pixels behind");
           return "X forward and X backward from the drive, point 150 marked (" + two + "), cursor held at point " +
                  point + " (" + held + "), released without a trace";
         });
       }},
  };
}

}  // namespace drivara2::tour
