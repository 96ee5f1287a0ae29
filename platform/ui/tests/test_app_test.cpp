#include <gtest/gtest.h>

#include <QImage>
#include <QPalette>
#include <QWidget>
#include <cstdlib>

#include "platform/ui/testing/test_app.h"

namespace {

using namespace platform::ui::test_support;

TEST(TestApp, RunsOnTheOffscreenPlatformWhenNoneWasChosen) {
  TestApp();
  EXPECT_EQ(&TestApp(), qApp);
  ASSERT_NE(std::getenv("QT_QPA_PLATFORM"), nullptr);
  EXPECT_EQ(QGuiApplication::platformName(), std::getenv("QT_QPA_PLATFORM"));
}

TEST(TestApp, SavesWhatAWidgetShowsAsAPngInTheBuildTree) {
  TestApp();
  QWidget widget;
  widget.resize(40, 20);
  widget.setAutoFillBackground(true);
  QPalette palette = widget.palette();
  palette.setColor(QPalette::Window, QColor(0, 128, 255));
  widget.setPalette(palette);

  const auto file = SaveWidgetPng(widget, "platform_ui/plain_widget.png");
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(file, ScreenshotFolder() / "platform_ui" / "plain_widget.png");
  const QImage image(QString::fromStdString(file.string()));
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), QSize(40, 20));
  EXPECT_EQ(image.pixelColor(20, 10), QColor(0, 128, 255));
}

// Serial test support makes an application without widgets when none is
// there; a window test that let it go first cannot get its QApplication.
void TestAppAfterACoreApplication() {
  static int argc = 1;
  static char name[] = "core";
  static char* argv[] = {name, nullptr};
  QCoreApplication core(argc, argv);
  TestApp();
}

TEST(TestAppDeathTest, AnApplicationWithoutWidgetsMadeBeforeIsReported) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, without this binary's application
  EXPECT_DEATH(TestAppAfterACoreApplication(), "call TestApp\\(\\) first");
}

}  // namespace
