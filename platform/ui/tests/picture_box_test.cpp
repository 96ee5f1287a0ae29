// The picture box: user scale, the recording canvas's log, XOR drawing that
// undoes itself on the real image, mouse events in user coordinates.
#include <gtest/gtest.h>

#include <QTest>

#include "platform/ui/picture_box.h"
#include "platform/ui/recording_canvas.h"
#include "platform/ui/testing/test_app.h"

namespace platform::ui {
namespace {

// The scale is given as left, top, right and bottom edges, so width and height are signed
// differences: 3 - (-1) = 4 and -10 - 10 = -20. On 200 by 100 pixels, user x 1 lies 2 of 4 units
// from the left, at pixel 100, and y 0 lies halfway down, at pixel 50.
TEST(PictureCanvasTest, ScaleByEdgesMapsUserToPixelsAndRefusesAnEmptyScale) {
  RecordingCanvas canvas(200, 100);
  canvas.Scale(-1, 10, 3, -10);  // y grows upward
  EXPECT_DOUBLE_EQ(canvas.ScaleLeft(), -1);
  EXPECT_DOUBLE_EQ(canvas.ScaleTop(), 10);
  EXPECT_DOUBLE_EQ(canvas.ScaleWidth(), 4);
  EXPECT_DOUBLE_EQ(canvas.ScaleHeight(), -20);
  EXPECT_DOUBLE_EQ(canvas.ToPixelX(1), 100);
  EXPECT_DOUBLE_EQ(canvas.ToPixelY(0), 50);
  EXPECT_DOUBLE_EQ(canvas.FromPixelY(100), -10);

  // A refused scale must leave the earlier one in force, as the old left edge and width show.
  canvas.Scale(5, 1, 5, 0);  // no width: refused
  EXPECT_DOUBLE_EQ(canvas.ScaleLeft(), -1);
  EXPECT_DOUBLE_EQ(canvas.ScaleWidth(), 4);
}

TEST(PictureCanvasTest, RecordsPrimitivesWithPenAndMovesTheTextPosition) {
  RecordingCanvas canvas(100, 100);
  canvas.Scale(0, 10, 10, 0);
  canvas.SetForeColor(Rgb(128, 128, 128));
  canvas.SetDrawStyle(LineStyle::kDotted);
  // A line moves the current position to its end point, and Print below starts from there.
  canvas.Line(1, 2, 3, 4);
  EXPECT_DOUBLE_EQ(canvas.CurrentX(), 3);
  EXPECT_DOUBLE_EQ(canvas.CurrentY(), 4);
  canvas.SetDrawMode(DrawMode::kXorPen);
  canvas.SetFontName("courier new");
  canvas.Print("12");
  canvas.Circle(5, 5, 0.5);
  canvas.Line(0, 0, std::nan(""), 1);  // nothing reaches the painter

  // The line with the NaN coordinate adds no entry, so three remain. ASSERT stops the test before
  // the indexing below could run past a shorter log.
  ASSERT_EQ(canvas.log.size(), 3u);
  const DrawnPrimitive& line = canvas.log[0];
  EXPECT_EQ(line.kind, PrimitiveKind::kLine);
  EXPECT_EQ(line.color, Rgb(128, 128, 128));
  EXPECT_EQ(line.style, LineStyle::kDotted);
  // Each entry holds the pen as it was when drawn: this line stays kCopyPen although the mode
  // changed to XOR before the log was read.
  EXPECT_EQ(line.mode, DrawMode::kCopyPen);
  const DrawnPrimitive& text = canvas.log[1];
  EXPECT_EQ(text.text, "12");
  EXPECT_DOUBLE_EQ(text.x1, 3);
  EXPECT_DOUBLE_EQ(text.y1, 4);
  EXPECT_EQ(text.font_name, "courier new");
  EXPECT_EQ(text.mode, DrawMode::kXorPen);
  EXPECT_DOUBLE_EQ(canvas.log[2].radius, 0.5);
  // Two characters of 7 pixels on 100 pixels for 10 units.
  EXPECT_DOUBLE_EQ(canvas.TextWidth("12"), 1.4);
}

TEST(PictureBoxTest, XorFiguresDrawnTwiceLeaveTheImageByteIdentical) {
  test_support::TestApp();
  PictureBox box(nullptr, Rgb(0, 0, 64));
  box.resize(320, 200);
  box.Scale(-1, 1.1, 1, -1.1);
  box.Clear();
  box.SetForeColor(Rgb(255, 255, 255));
  box.Line(-1, 0, 1, 0);
  box.SetForeColor(Rgb(255, 0, 0));
  // Fifty segments of width 0.04 span x from -1 to 1, each starting where the one before ended, so
  // the XOR figures cross a varied background.
  for (int i = 0; i < 50; ++i) box.Line(-1 + i * 0.04, 0.5 * std::sin(i * 0.3), -0.96 + i * 0.04, 0.5 * std::sin(i * 0.3 + 0.3));
  box.SetDrawStyle(LineStyle::kDotted);
  box.SetForeColor(Rgb(128, 128, 128));
  box.Line(0, -1, 0, 1);
  box.SetDrawStyle(LineStyle::kSolid);
  // A deep copy, so that later drawing cannot reach the image used for comparison.
  const QImage before = box.Image().copy();
  EXPECT_EQ(before.size(), QSize(320, 200));

  box.SetDrawMode(DrawMode::kXorPen);
  box.SetForeColor(Rgb(255, 255, 255));
  // XOR with the same colour undoes itself after an even number of hits. The line also crosses the
  // outline of the first circle, where pixels are hit by both figures in each pass, and the total
  // is still even.
  for (int pass = 0; pass < 2; ++pass) {
    box.Line(0.3, 1.1, 0.3, -1.1);
    box.Circle(0.3, 0.2, 0.02);
    box.SetFillSolid(true);
    box.Circle(-0.3, 0.1, 0.05);
    box.SetFillSolid(false);
  }
  EXPECT_EQ(box.Image(), before);
  // A third, unpaired line must change the image; otherwise the equality above would also hold if
  // XOR drawing did nothing.
  box.Line(0.3, 1.1, 0.3, -1.1);
  EXPECT_NE(box.Image(), before);
}

TEST(PictureBoxTest, ClearKeepsChildObjectsAndMouseComesInUserCoordinates) {
  test_support::TestApp();
  PictureBox box;
  box.resize(200, 100);
  // Both axes get 10 pixels per unit, with y growing upward from 0 at the bottom edge.
  box.Scale(0, 10, 20, 0);
  ChildLabel& label = box.Label("labDataDisplay");
  label.caption = "a\r\nb";
  label.visible = true;
  box.Clear();
  EXPECT_TRUE(box.Label("labDataDisplay").visible);
  EXPECT_EQ(box.Labels().size(), 1u);

  struct Event {
    MouseAction action;
    int button, shift;
    double x, y;
  };
  std::vector<Event> events;
  box.on_mouse = [&](MouseAction a, int b, int s, double x, double y) { events.push_back({a, b, s, x, y}); };
  box.show();
  QTest::mousePress(&box, Qt::LeftButton, Qt::ShiftModifier, QPoint(100, 50));
  QTest::mouseRelease(&box, Qt::RightButton, Qt::NoModifier, QPoint(50, 25));
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].action, MouseAction::kDown);
  EXPECT_EQ(events[0].button, 1);
  EXPECT_EQ(events[0].shift, 1);
  // Pixel (100, 50) becomes x = 100 / 10 = 10 and y = 10 - 50 / 10 = 5. The release at (50, 25)
  // gives 5 and 7.5 in the same way.
  EXPECT_NEAR(events[0].x, 10, 1e-9);
  EXPECT_NEAR(events[0].y, 5, 1e-9);
  EXPECT_EQ(events[1].button, 2);
  EXPECT_NEAR(events[1].x, 5, 1e-9);
  EXPECT_NEAR(events[1].y, 7.5, 1e-9);
}

TEST(PictureBoxTest, CourierStandsInWithAFixedPitchFamily) {
  test_support::TestApp();
  EXPECT_TRUE(QFontInfo(PictureFont("courier new", 8)).fixedPitch());
  const QFontMetricsF m(PictureFont("courier new", 8));
  // Both strings have nine characters, so a fixed pitch gives them equal widths and padded numbers
  // line up in columns.
  EXPECT_DOUBLE_EQ(m.horizontalAdvance("       -1"), m.horizontalAdvance("      0.5"));
}

}  // namespace
}  // namespace platform::ui
