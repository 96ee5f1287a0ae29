// What the picture box does to draw quickly must not change a pixel: its own
// line setting against the painter's, a kept drawing copied back against
// the drawing, fixed-pitch widths against shaped ones.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QPainter>
#include <memory>
#include <random>
#include <vector>

#include "platform/ui/cosmetic_line.h"
#include "platform/ui/picture_box.h"
#include "platform/ui/recording_canvas.h"
#include "platform/ui/testing/test_app.h"

namespace platform::ui {
namespace {

OleColor Rgb(int r, int g, int b) { return OleColor{static_cast<std::uint32_t>(r | g << 8 | b << 16)}; }

QImage PainterLines(const std::vector<QLine>& lines, int w, int h, QRgb colour) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(QColor(0, 0, 64));
  QPainter p(&image);
  QPen pen{QColor(colour)};
  pen.setWidth(0);
  p.setPen(pen);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.drawLines(lines.data(), static_cast<int>(lines.size()));
  return image;
}

// Short and long lines in every direction, inside, across and far outside
// small surfaces, against the painter's aliased one-pixel pen.
TEST(CosmeticLineTest, SetsThePixelsThePainterSets) {
  test_support::TestApp();
  std::mt19937 random(34);
  const int spreads[] = {1, 3, 30, 300, 20000, 1 << 20};
  for (int trial = 0; trial < 3000; ++trial) {
    const int w = 15 + static_cast<int>(random() % 60), h = 15 + static_cast<int>(random() % 40);
    const int spread = spreads[trial % 6];
    std::uniform_int_distribution<int> offset(-spread, spread);
    auto held = [](int v) { return std::clamp(v, -(1 << 20), 1 << 20); };
    std::vector<QLine> lines;
    for (int i = 0; i < 12; ++i) {
      QPoint a(static_cast<int>(random() % (w + 8)) - 4, static_cast<int>(random() % (h + 8)) - 4);
      if (trial % 3 == 0) a = QPoint(offset(random), offset(random));
      const QPoint b(held(a.x() + offset(random)), held(a.y() + offset(random)));
      if (a != b) lines.emplace_back(a, b);
    }
    const QRgb colour = qRgb(255, 128, 3);
    QImage own(w, h, QImage::Format_RGB32);
    own.fill(QColor(0, 0, 64));
    for (const QLine& l : lines)
      CosmeticLine(l.x1(), l.y1(), l.x2(), l.y2(), w, h, [&](std::int64_t x, std::int64_t y) {
        if (x >= 0 && y >= 0 && x < w && y < h) reinterpret_cast<QRgb*>(own.scanLine(static_cast<int>(y)))[x] = colour;
      });
    ASSERT_EQ(own, PainterLines(lines, w, h, colour)) << "trial " << trial;
  }
}

// A curve on the box, solid and dotted, with points and text between,
// against the same figures drawn by a painter alone.
TEST(CosmeticLineTest, TheBoxDrawsCurvesAsThePainterDoes) {
  test_support::TestApp();
  PictureBox box(nullptr, Rgb(0, 0, 64));
  box.resize(300, 120);
  box.Scale(0, 1.2, 10, -1.2);
  box.Clear();
  std::vector<QLine> solid;
  auto pixel = [&](double x, double y) { return QPoint(static_cast<int>(std::lround(box.ToPixelX(x))), static_cast<int>(std::lround(box.ToPixelY(y)))); };
  box.SetForeColor(Rgb(255, 0, 0));
  for (int i = 0; i < 2000; ++i) {
    const double x0 = i * 0.005, x1 = (i + 1) * 0.005;
    const double y0 = 1.5 * std::sin(x0 * 3) + 0.1 * std::sin(x0 * 90), y1 = 1.5 * std::sin(x1 * 3) + 0.1 * std::sin(x1 * 90);
    box.Line(x0, y0, x1, y1);
    if (pixel(x0, y0) != pixel(x1, y1)) solid.emplace_back(pixel(x0, y0), pixel(x1, y1));
  }
  QImage expected = PainterLines(solid, 300, 120, qRgb(255, 0, 0));
  // The pieces shorter than a pixel set the pixel where they start.
  for (int i = 0; i < 2000; ++i) {
    const double x0 = i * 0.005, x1 = (i + 1) * 0.005;
    const double y0 = 1.5 * std::sin(x0 * 3) + 0.1 * std::sin(x0 * 90), y1 = 1.5 * std::sin(x1 * 3) + 0.1 * std::sin(x1 * 90);
    const QPoint a = pixel(x0, y0);
    if (a == pixel(x1, y1) && a.x() >= 0 && a.y() >= 0 && a.x() < 300 && a.y() < 120) expected.setPixel(a, qRgb(255, 0, 0));
  }
  EXPECT_EQ(box.Image(), expected);
}

// A frame like the plot's (lines, a dotted grid line, text), copied back
// when kept under `key`; true when it was.
bool Frame(PictureCanvas& c, const char* key, double top) {
  c.SetForeColor(Rgb(255, 255, 255));
  c.SetDrawStyle(LineStyle::kSolid);
  c.Scale(-1, top, 11, -top);
  if (c.RestoreKept(key)) return true;
  c.Clear();
  c.Line(0, -1, 0, 1);
  c.Line(0, 0, 10, 0);
  c.SetDrawStyle(LineStyle::kDotted);
  c.SetForeColor(Rgb(128, 128, 128));
  c.Line(0, 0.5, 10, 0.5);
  c.SetDrawStyle(LineStyle::kSolid);
  c.SetForeColor(Rgb(255, 255, 255));
  c.SetCurrentX(-1);
  c.SetCurrentY(0.6);
  c.Print("  0.5");
  c.Keep(key);
  return false;
}

// The frame as a box that keeps nothing draws it.
QImage Drawn(double top, QSize size, OleColor back, PictureCanvas* state_out = nullptr) {
  auto box = std::make_unique<PictureBox>(nullptr, back);
  box->resize(size);
  box->Scale(-1, top, 11, -top);
  Frame(*box, "", top);
  if (state_out) {
    state_out->SetCurrentX(box->CurrentX());
    state_out->SetCurrentY(box->CurrentY());
    state_out->SetForeColor(box->ForeColor());
    state_out->SetDrawStyle(box->DrawStyle());
  }
  return box->Image().copy();
}

TEST(PictureBoxTest, AKeptDrawingComesBackWithItsStateOnlyWhereItStillFits) {
  test_support::TestApp();
  const OleColor navy = Rgb(0, 0, 64);
  PictureBox box(nullptr, navy);
  box.resize(240, 100);
  ASSERT_FALSE(Frame(box, "frame 1", 1.1));
  RecordingCanvas expected_state;
  const QImage frame = Drawn(1.1, {240, 100}, navy, &expected_state);
  ASSERT_EQ(box.Image(), frame);

  // Curves over it, then the same frame again: copied back as drawn, with
  // the state the drawing leaves, and again after more drawing.
  for (int pass = 0; pass < 2; ++pass) {
    box.SetForeColor(Rgb(255, 0, 0));
    box.Line(1, -1, 9, 1);
    box.SetCurrentX(5);
    ASSERT_NE(box.Image(), frame);
    ASSERT_TRUE(Frame(box, "frame 1", 1.1)) << pass;
    EXPECT_EQ(box.Image(), frame);
    EXPECT_EQ(box.CurrentX(), expected_state.CurrentX());
    EXPECT_EQ(box.CurrentY(), expected_state.CurrentY());
    EXPECT_EQ(box.ForeColor(), expected_state.ForeColor());
    EXPECT_EQ(box.DrawStyle(), expected_state.DrawStyle());
  }

  // Another key or scale, another size or background: drawn anew.
  EXPECT_FALSE(Frame(box, "frame 2", 1.1));
  EXPECT_FALSE(Frame(box, "frame 2", 1.2));
  EXPECT_EQ(box.Image(), Drawn(1.2, {240, 100}, navy));
  box.resize(250, 100);
  EXPECT_FALSE(Frame(box, "frame 2", 1.2));
  EXPECT_EQ(box.Image(), Drawn(1.2, {250, 100}, navy));
  box.SetBackColor(Rgb(0, 0, 0));
  EXPECT_FALSE(Frame(box, "frame 2", 1.2));
  EXPECT_EQ(box.Image(), Drawn(1.2, {250, 100}, Rgb(0, 0, 0)));
  EXPECT_TRUE(Frame(box, "frame 2", 1.2));

  // The log the tests read is always drawn in full.
  RecordingCanvas canvas;
  EXPECT_FALSE(Frame(canvas, "frame 1", 1.1));
  EXPECT_FALSE(Frame(canvas, "frame 1", 1.1));
  EXPECT_EQ(canvas.Texts(), (std::vector<std::string>{"  0.5", "  0.5"}));
}

TEST(PictureBoxTest, FixedPitchLabelsMeasureAsShapedText) {
  test_support::TestApp();
  PictureBox box;
  box.resize(512, 256);
  box.Scale(0, 0, 512, 256);  // one unit a pixel, exactly
  const QFontMetricsF metrics(PictureFont("Courier New", 8.25));
  for (const char* caption : {"Time:0.12345(sec)", "7: X1 Feedback Position(Green) :-1234.567", "AVA To,.;:!? ~{}[]|",
                              "10: X Command Position(Red)   :0.000"}) {
    ChildLabel label;
    label.caption = caption;
    EXPECT_EQ(box.LabelWidth(label), metrics.horizontalAdvance(caption)) << caption;
  }
}

}  // namespace
}  // namespace platform::ui
