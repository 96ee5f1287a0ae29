// Child line and label objects float over the drawing in user coordinates:
// shown on the widget, never part of the image, kept by Clear.
#include <gtest/gtest.h>

#include "platform/ui/picture_box.h"
#include "platform/ui/testing/test_app.h"

namespace platform::ui {
namespace {

TEST(PictureBoxTest, ChildLinesLieOverTheDrawingInUserCoordinates) {
  test_support::TestApp();
  PictureBox box(nullptr, OleColor{0});
  box.resize(200, 100);
  box.Scale(0, 10, 20, 0);  // 10 pixels a unit, y upward
  box.Clear();
  ChildLine& marker = box.LineObject("linDisplay");
  marker = ChildLine{5, 0, 5, 10, OleColor{0xFFFFFF}, true};
  box.SetForeColor(OleColor{0x0000FF});
  box.Line(0, 5, 20, 5);
  box.show();

  const QImage drawn = box.Image().copy();
  EXPECT_EQ(drawn.pixel(50, 20), qRgb(0, 0, 0));  // the drawing has no marker
  QImage shown = box.grab().toImage();
  EXPECT_EQ(shown.pixel(50, 20), qRgb(255, 255, 255));
  EXPECT_EQ(shown.pixel(50, 50), qRgb(255, 255, 255));  // over the red line
  EXPECT_EQ(shown.pixel(20, 50), qRgb(255, 0, 0));

  // Clear and a redraw keep it; moved or hidden, the drawing shows again.
  box.Clear();
  EXPECT_TRUE(box.LineObject("linDisplay").visible);
  box.LineObject("linDisplay").x1 = box.LineObject("linDisplay").x2 = 15;
  box.ChildrenChanged();
  shown = box.grab().toImage();
  EXPECT_EQ(shown.pixel(50, 20), qRgb(0, 0, 0));
  EXPECT_EQ(shown.pixel(150, 20), qRgb(255, 255, 255));
  box.LineObject("linDisplay").visible = false;
  shown = box.grab().toImage();
  EXPECT_EQ(shown.pixel(150, 20), qRgb(0, 0, 0));
  EXPECT_EQ(box.LineObjects().size(), 1u);
}

}  // namespace
}  // namespace platform::ui
