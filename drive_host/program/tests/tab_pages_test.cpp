// The main window's tabs: a click on a tab shows its page under its header at
// once, also when the focus was in a box of the page left, and keys typed
// afterwards reach only controls of the page shown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <string>
#include <vector>

#include "program_on_pty.h"

namespace drivara2 {
namespace {

struct TabPages : ::testing::Test {
  setup::testing::ProgramOnPty t;
  Drivara2Program& p = t.program;
  FrmDrivara2& w = p.window;

  void SetUp() override {
    w.show();
    QApplication::setActiveWindow(&w);
    QApplication::processEvents();
  }
  QLineEdit* Box(const char* name) { return qobject_cast<QLineEdit*>(w.Control(name)); }
  void ClickTab(int index) {
    QTabBar* bar = w.Tabs()->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    QApplication::processEvents();
  }
  // The page the tab widget's stack shows, by its index.
  int PageShown() {
    auto* stack = w.Tabs()->findChild<QStackedWidget*>();
    return stack->currentIndex();
  }
};

TEST_F(TabPages, FromAGainBoxATabClickShowsItsPageAndKeysStayOnIt) {
  struct Case {
    const char* typed_before;       // typed into the X P box before the click
    std::vector<std::string> sent;  // what leaving the box writes
  };
  const Case cases[] = {{"", {}}, {"12", {"KX 12"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("typed before: '") + c.typed_before + "'");
    w.Tabs()->setCurrentIndex(3);
    QApplication::processEvents();
    QLineEdit* gain = Box("txtMain_X_P");
    QTest::mouseClick(gain, Qt::LeftButton);
    ASSERT_TRUE(gain->hasFocus());
    const QString held = gain->text();
    if (*c.typed_before) {
      gain->selectAll();
      QTest::keyClicks(gain, c.typed_before);
    }
    const std::size_t before = t.drive.Lines().size();

    ClickTab(1);  // "Setup Capturing"
    EXPECT_EQ(w.Tabs()->currentIndex(), 1);
    EXPECT_EQ(PageShown(), 1);
    EXPECT_EQ(p.host.Main()["sstabMain"].value, 1);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(focus->isVisible()) << focus->objectName().toStdString();
    EXPECT_FALSE(w.Tabs()->widget(3)->isAncestorOf(focus));

    // Keys typed now go where the operator sees them.
    QTest::keyClicks(focus, "0.00025");
    QTest::keyClick(focus, Qt::Key_Return);
    QApplication::processEvents();
    std::vector<std::string> lines = t.drive.Lines();
    lines.erase(lines.begin(), lines.begin() + static_cast<long>(before));
    EXPECT_EQ(lines, c.sent);
    EXPECT_EQ(gain->text(), *c.typed_before ? QString(c.typed_before) : held);
    EXPECT_EQ(w.Tabs()->currentIndex(), 1);
    EXPECT_EQ(PageShown(), 1);
    // Nor do keys sent straight to the hidden box change it.
    QTest::keyClicks(gain, "7");
    QTest::keyClick(gain, Qt::Key_Return);
    EXPECT_EQ(gain->text(), *c.typed_before ? QString(c.typed_before) : held);
    EXPECT_EQ(t.drive.Lines().size(), before + c.sent.size());
  }
  // A page the program chooses is shown with its header.
  p.host.Main()["sstabMain"].value = 2;
  p.host.Changed();
  EXPECT_EQ(w.Tabs()->currentIndex(), 2);
  EXPECT_EQ(PageShown(), 2);
}

}  // namespace
}  // namespace drivara2
