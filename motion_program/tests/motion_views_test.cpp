// The motion and I/O windows on the offscreen platform over the recording
// library: focus loss reaches the box rules through the event filter, hover
// texts follow the pointer, a jog button that loses the mouse ends its jog,
// and the I/O window cannot be closed.
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTest>

#include "io_status_window.h"
#include "main_window.h"
#include "motion_window.h"
#include "movanta/io_status_form.h"
#include "movanta/motion_form.h"
#include "parameter_window.h"
#include "platform/ui/testing/test_app.h"
#include "program_fixture.h"

namespace movanta_test {
namespace {

using movanta::IoFrame;
using movanta::IoSignal;
using movanta::JogButton;
using movanta::MotionBox;

// The base fixture owns the program and the recording library. This class adds the shown main
// window, through which the tests send Qt events to the widgets. The forms are changed directly
// only where the widget itself is not what is tested.
class MotionViews : public ProgramTest {
 protected:
  void SetUp() override {
    platform::ui::test_support::TestApp();
    // Each motion status query reads stopped and every other call returns 0. The answer is set
    // before Start so that it covers the calls made while loading as well.
    recording_.answer = [](const movanta::LibraryCall& call) {
      return call.name == "QMX_GetMotionStatus" ? double{QMX_STOPPED} : 0.0;
    };
    Start();
    window_ = std::make_unique<movanta::views::MainWindow>(program());
    Apply();
    // Refresh brings the window up to date with what Apply changed in the program. The motion view
    // has to exist afterwards, because view() dereferences it unchecked.
    window_->Refresh();
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    ASSERT_NE(window_->MotionView(), nullptr);
  }
  // The window was built on program(), so it goes first, while the base fixture's program still
  // lives.
  void TearDown() override { window_.reset(); }
  movanta::views::MotionWindowView& view() { return *window_->MotionView(); }
  movanta::MotionForm& motion() { return *program().MotionIfLoaded(); }

  // Selecting everything first makes the keys replace the old text. Real key events pass through
  // the validator, which setText would bypass.
  void Type(MotionBox box, const char* text) {
    QLineEdit* line = view().Edit(box)->Line();
    line->selectAll();
    QTest::keyClicks(line, text);
  }
  // The event is sent straight to the widget and handled, event filters included, before sendEvent
  // returns. Keyboard focus itself does not move, so the reason passed here is the one the filter
  // sees.
  static void LoseFocus(QWidget* widget, Qt::FocusReason reason = Qt::MouseFocusReason) {
    QFocusEvent out(QEvent::FocusOut, reason);
    QCoreApplication::sendEvent(widget, &out);
  }
  static std::string HoverText(QWidget* widget) {
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
    return widget->toolTip().toStdString();
  }

  std::unique_ptr<movanta::views::MainWindow> window_;
};

TEST_F(MotionViews, LosingTheFocusRunsTheBoxRules) {
  // A lone minus may be the start of a number, so typing it is allowed. It becomes 0 only once the
  // focus goes for a reason within the program.
  Type(MotionBox::DestX, "-");
  EXPECT_EQ(view().Edit(MotionBox::DestX)->Line()->text(), "-");
  // Switching to another program keeps the text.
  LoseFocus(view().Edit(MotionBox::DestX)->Line(), Qt::ActiveWindowFocusReason);
  EXPECT_EQ(view().Edit(MotionBox::DestX)->Line()->text(), "-");
  LoseFocus(view().Edit(MotionBox::DestX)->Line());
  EXPECT_EQ(view().Edit(MotionBox::DestX)->Line()->text(), "0");

  // Typed letters never reach a box; its length limit holds.
  Type(MotionBox::AccTime, "12a345678");
  // The letter is dropped, which leaves 12345678, and the limit of five characters cuts that to
  // 12345.
  EXPECT_EQ(view().Edit(MotionBox::AccTime)->Line()->text(), "12345");

  QTest::mouseClick(view().OptionButton(movanta::ModeOption::Home), Qt::LeftButton, {}, QPoint(8, 8));
  ASSERT_EQ(program().RunMode(), movanta::RunModes::Home);
  QLineEdit* home = view().Edit(movanta::HomeSpeedBox(2))->Line();
  // The selection is made on the form, so Refresh must carry it to the widgets. A disabled line
  // edit would ignore the Backspace below.
  motion().SelectIndex(movanta::HomeOrderList(2), 1);
  window_->Refresh();
  ASSERT_TRUE(home->isEnabled());
  home->selectAll();
  QTest::keyClick(home, Qt::Key_Backspace);
  EXPECT_EQ(home->text(), "");
  LoseFocus(home);
  EXPECT_EQ(home->text(), "300");
  EXPECT_EQ(program().StatusRows().back(), " HomeSpeed2 must be larger than 300 ");

}

TEST_F(MotionViews, HoverTextsFollowThePointer) {
  QTest::mouseClick(view().OptionButton(movanta::ModeOption::Jog), Qt::LeftButton, {}, QPoint(8, 8));
  EXPECT_EQ(HoverText(view().JogWidget(JogButton::Positive)), " QMX_JogSpace ");
  // These two tips are read without moving the pointer over their own widgets, so they must
  // already be in place.
  EXPECT_EQ(view().Edit(MotionBox::Speed)->Line()->toolTip().toStdString(), "QMX_SetFeedSpeed");
  EXPECT_EQ(view().Combo(movanta::MotionList::JogMode)->toolTip().toStdString(), "QMX_JogSpace");

  movanta::views::IoStatusWindow* io = window_->IoView();
  ASSERT_NE(io, nullptr);
  // No Refresh follows, so the next hover has to reflect the new setting by itself: 2 at index 1
  // gives Disable for the lamp at index 1.
  program().ArrangeSettings([&](movanta::Settings& s) { s.OverTravelUp[1] = 2; });
  EXPECT_EQ(HoverText(io->Lamp(IoSignal::OverTravelPlus, 1)), "Disable");
  EXPECT_EQ(HoverText(io->Lamp(IoSignal::HomeSensor, 0)), "Normal Open");
  EXPECT_EQ(HoverText(io->Lamp(IoSignal::ServoOn, 3)), "Click to Set/Unset");
  EXPECT_EQ(HoverText(io->Frame(IoFrame::OverTravelMinus)), "Click to Change Logic");
  EXPECT_EQ(HoverText(io->Frame(IoFrame::ServoOn)), "Click to Set/Unset");
}

TEST_F(MotionViews, AContinuousJogEndsWhenItsButtonIsHidden) {
  QTest::mouseClick(view().OptionButton(movanta::ModeOption::Jog), Qt::LeftButton, {}, QPoint(8, 8));
  motion().SelectIndex(movanta::MotionList::JogMode, 1);
  window_->Refresh();
  // Clearing here leaves only the calls of the press and the hide for the comparison at the end.
  recording_.Clear();
  QTest::mousePress(view().JogWidget(JogButton::Negative), Qt::LeftButton, {}, QPoint(10, 10));
  ASSERT_TRUE(motion().JogHeld());
  // No release is sent, so hiding the button is the one thing that can end the jog. The exact list
  // of calls also catches a second start or a second abort.
  view().JogWidget(JogButton::Negative)->hide();
  EXPECT_FALSE(motion().JogHeld());
  EXPECT_EQ(recording_.Names(), (std::vector<std::string>{"QMX_JogConti", "QMX_AbortMotionEx"}));
}

TEST_F(MotionViews, TheIoWindowCannotBeClosed) {
  movanta::views::IoStatusWindow* io = window_->IoView();
  ASSERT_NE(io, nullptr);
  EXPECT_EQ(io->windowTitle(), "I/O Status");
  EXPECT_FALSE(io->windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(io->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_FALSE(io->windowFlags() & Qt::WindowMinimizeButtonHint);
  // A close request can also come without the button, so the window must refuse the close event
  // too; close() then returns false.
  EXPECT_FALSE(io->close());
  EXPECT_TRUE(io->isVisible());
}

}  // namespace
}  // namespace movanta_test
