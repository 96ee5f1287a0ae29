// The windows on the offscreen platform: operator input through the widgets
// reaches the handlers, the close box does nothing, and pictures of what the
// operator sees land in screenshots/motion_program/.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTest>

#include "buttara/pic_command.h"
#include "main_window.h"
#include "motion_window.h"
#include "parameter_window.h"
#include "program_fixture.h"
#include "window_fixture.h"

namespace movanta_test {
namespace {

using movanta::BoxKind;
using movanta::ListKind;
using movanta::MainButton;
using movanta::views::ParameterWindow;

// Shows the main window before each test. Its one-argument Picture hides the base overload of that
// name, hence the qualified call inside it.
class Views : public MainWindowTest {
 protected:
  void SetUp() override { ShowMainWindow(); }

  // Looks the window up afresh on each call, since applying makes ParameterView() null. EXPECT_NE
  // records a failure but doesn't return, so a null pointer would still be dereferenced; tests
  // assert the window first where it may be gone.
  ParameterWindow& parameters() {
    EXPECT_NE(window_->ParameterView(), nullptr);
    return *window_->ParameterView();
  }
  // The point is in the widget's own coordinates, so the widget must be larger than 30 by 15.
  // Pending events run before the return, so callers can check results at once.
  void Click(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(30, 15));
    QCoreApplication::processEvents();
  }
  // A picture of the main window.
  void Picture(const std::string& name) { MainWindowTest::Picture(*window_, name); }
};

TEST_F(Views, StartUpShowsTheParameterWindowOnEachTab) {
  EXPECT_EQ(window_->windowTitle(), "Kinetra Ver.2.0");
  EXPECT_FALSE(window_->windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(window_->windowFlags() & Qt::WindowMaximizeButtonHint);
  ASSERT_NE(window_->ParameterView(), nullptr);
  EXPECT_TRUE(parameters().isVisible());
  EXPECT_FALSE(window_->ButtonWidget(MainButton::Motion)->isVisible());
  EXPECT_TRUE(window_->ButtonWidget(MainButton::Parameter)->picGray());
  EXPECT_FALSE(window_->CoolBar2()->isVisible());
  EXPECT_EQ(parameters().Edit(BoxKind::MaxSpeed, 0)->Line()->text(), "50000");
  // The tab index doubles as the axis index: tab 2 must make the program's Tab() 2 and show axis
  // 2's low limit.
  for (int tab = 0; tab < 4; ++tab) {
    parameters().Tabs()->tabBar()->setCurrentIndex(tab);
    QTest::mouseClick(parameters().Tabs()->tabBar(), Qt::LeftButton, {},
                      parameters().Tabs()->tabBar()->tabRect(tab).center());
    EXPECT_EQ(program().Parameter().Tab(), tab);
    EXPECT_EQ(parameters().Edit(BoxKind::LowLimit, tab)->Line()->text(), "-100000");
    Picture("start_up_axis" + std::to_string(tab) + ".png");
  }
}

TEST_F(Views, NotConfiguredTwiceDisablesTheCheckModeFrame) {
  QTest::mouseClick(parameters().Tabs()->tabBar(), Qt::LeftButton, {}, parameters().Tabs()->tabBar()->tabRect(1).center());
  for (ListKind kind : {ListKind::OverTravelUp, ListKind::OverTravelDown}) {
    QComboBox* combo = parameters().Combo(kind, 1);
    combo->setCurrentIndex(2);
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so the signal is
    // raised by hand to reach the handler.
    emit combo->activated(2);
  }
  // Checked in the program's state and in the widget, so a state change that never reached the
  // screen would fail here.
  EXPECT_FALSE(program().Parameter().Axis(1).limit_check_frame_enabled);
  EXPECT_FALSE(window_->findChild<QWidget*>("FrameLimitChk1")->isEnabled());
  Picture("not_configured_axis1.png");
}

TEST_F(Views, TypedKeysGoThroughTheFiltersAndTheChangeHandler) {
  QLineEdit* high = parameters().Edit(BoxKind::HighLimit, 0)->Line();
  QLineEdit* low = parameters().Edit(BoxKind::LowLimit, 0)->Line();
  QLineEdit* speed = parameters().Edit(BoxKind::MaxSpeed, 0)->Line();
  program().Parameter().PressSoftwareLimitCheck(0);  // enables the limit boxes
  window_->Refresh();
  high->selectAll();
  // The selection makes the first key replace the old text. The leading zeros don't survive, and
  // the setting follows while typing, without Enter or a change of focus.
  QTest::keyClicks(high, "007");
  EXPECT_EQ(high->text(), "7");
  EXPECT_EQ(program().settings().HighLimit[0], 7);
  QTest::keyClicks(high, "ab-12345678");
  EXPECT_EQ(high->text(), "71234567") << "letters and '-' dropped, the ninth character refused";
  low->selectAll();
  // This box accepts a leading minus: the sign and eight digits fit, and the final 9 is refused.
  QTest::keyClicks(low, "-123456789");
  EXPECT_EQ(low->text(), "-12345678");
  EXPECT_EQ(program().settings().LowLimit[0], -12345678);
  speed->selectAll();
  // Speed stops at seven digits, so 8 and 9 are refused. Backspace then leaves 123456, which shows
  // that deletions reach the setting too.
  QTest::keyClicks(speed, "123456789");
  EXPECT_EQ(speed->text(), "1234567");
  QTest::keyClick(speed, Qt::Key_Backspace);
  EXPECT_EQ(program().settings().MaxSpeed, 123456);
  EXPECT_TRUE(messages_.Shown().empty());
}

TEST_F(Views, CloseRequestsAreIgnoredAndTheApplyAndExitButtonsWork) {
  // QWidget::close() returns false when the close event is ignored.
  EXPECT_FALSE(window_->close());
  EXPECT_TRUE(window_->isVisible());

  movanta::views::ApplyPictureWidget* apply = parameters().Apply();
  Click(apply);
  QCoreApplication::processEvents();
  EXPECT_TRUE(program().SystemStarted());
  EXPECT_EQ(window_->ParameterView(), nullptr);
  EXPECT_TRUE(window_->MotionView()->isVisible());
  EXPECT_TRUE(window_->CoolBar2()->isVisible());
  EXPECT_TRUE(window_->ButtonWidget(MainButton::Testing)->isVisible());
  EXPECT_TRUE(window_->ButtonWidget(MainButton::Testing)->picBlue());
  EXPECT_TRUE(window_->ButtonWidget(MainButton::Motion)->picGray());
  // An assertion, because item(0) is null on an empty list and the next line dereferences it.
  ASSERT_EQ(window_->StatusList()->count(), 1);
  EXPECT_EQ(window_->StatusList()->item(0)->text(), " Initialize Successful  ");
  EXPECT_EQ(window_->StatusList()->currentRow(), 0);
  Picture("after_first_apply.png");

  Click(window_->ButtonWidget(MainButton::Parameter));
  ASSERT_NE(window_->ParameterView(), nullptr);
  EXPECT_EQ(window_->StatusList()->count(), 3);
  Click(parameters().Apply());  // the later apply closes the window inside its press
  EXPECT_EQ(window_->ParameterView(), nullptr);
  EXPECT_TRUE(program().MotionWindowOpen());

  // The program must end with status 0, and closing the library must be the last call recorded.
  Click(window_->ButtonWidget(MainButton::Exit));
  EXPECT_EQ(end_status_, 0);
  EXPECT_EQ(recording_.calls.back().name, "QMX_CloseSystem");
  EXPECT_TRUE(window_->close()) << "an ended program's window goes";
}

}  // namespace
}  // namespace movanta_test
