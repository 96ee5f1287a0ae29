// What the picture box draws its own way (kept text layouts, grid dots set
// straight into the image) must come out exactly as the painter draws it.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QPainter>
#include <random>
#include <string>
#include <vector>

#include "../src/laid_out_texts.h"
#include "platform/ui/picture_box.h"
#include "platform/ui/testing/test_app.h"

namespace platform::ui {
namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 60;

struct Font {
  std::string name;
  double points;
};

// The painter's own drawing of the same labels, on a plain image.
QImage PainterDrawn(const Font& f, const std::vector<std::pair<QPoint, std::string>>& labels, QColor ink) {
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  image.fill(QColor(20, 40, 60));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setRenderHint(QPainter::TextAntialiasing, false);
  QPen pen(ink);
  pen.setWidth(0);
  p.setPen(pen);
  const QFont font = PictureFont(f.name, f.points);
  p.setFont(font);
  const qreal ascent = QFontMetricsF(font).ascent();
  for (const auto& [at, text] : labels) p.drawText(QPointF(at.x(), at.y() + ascent), QString::fromStdString(text));
  return image;
}

TEST(PictureBoxPixelsTest, LabelsDrawnAgainSetExactlyThePainterPixels) {
  test_support::TestApp();
  const std::vector<std::string> texts = {"      0.5", "-12345678", "(sec)", "Time(sec)", "AVAWTo.,", "gjpq|_@", "0"};
  // Inside, across every edge, and wholly outside.
  const std::vector<QPoint> places = {{5, 5}, {-7, 20}, {130, 30}, {40, -6}, {60, 52}, {-300, 10}, {20, 500}};
  for (const Font& f : {Font{"courier new", 8}, Font{"MS Sans Serif", 8}, Font{"Arial", 12}}) {
    for (const QColor ink : {QColor(255, 255, 255), QColor(255, 0, 0), QColor(0, 0, 0)}) {
      std::vector<std::pair<QPoint, std::string>> labels;
      for (std::size_t i = 0; i < places.size(); ++i)
        for (std::size_t k = 0; k < texts.size(); k += 1 + i % 3) labels.emplace_back(places[i], texts[k]);
      PictureBox box(nullptr, Rgb(20, 40, 60));
      box.resize(kWidth, kHeight);
      box.Scale(0, 0, kWidth, kHeight);
      box.SetForeColor(Rgb(ink.red(), ink.green(), ink.blue()));
      box.SetFontName(f.name);
      box.SetFontSize(f.points);
      // Twice: laid out the first time, drawn from the kept layout the second.
      for (int round = 0; round < 2; ++round) {
        box.Clear();
        for (const auto& [at, text] : labels) {
          box.SetCurrentX(at.x());
          box.SetCurrentY(at.y());
          box.Print(text);
        }
        EXPECT_TRUE(box.Image() == PainterDrawn(f, labels, ink)) << f.name << " round " << round << " ink " << ink.name().toStdString();
      }
    }
  }
}

TEST(PictureBoxPixelsTest, LaidOutTextsAreKeptPerFontAndStayFew) {
  test_support::TestApp();
  const QFont courier = PictureFont("courier new", 8), sans = PictureFont("MS Sans Serif", 8);
  LaidOutTexts kept(3);
  const QStaticText* zero = &kept.Get(&courier, courier, "0");
  EXPECT_EQ(zero->text(), "0");
  EXPECT_EQ(&kept.Get(&courier, courier, "0"), zero);  // found again, not laid out anew
  const QStaticText* sans_zero = &kept.Get(&sans, sans, "0");
  EXPECT_NE(sans_zero, zero);
  EXPECT_EQ(sans_zero->text(), "0");
  kept.Get(&courier, courier, "0");
  kept.Get(&courier, courier, "1");
  kept.Get(&courier, courier, "2");  // the sans "0", drawn least recently, goes
  EXPECT_EQ(kept.size(), 3u);
  EXPECT_EQ(&kept.Get(&courier, courier, "0"), zero);
}

TEST(PictureBoxPixelsTest, DottedAndSolidLinesSetExactlyThePainterPixels) {
  test_support::TestApp();
  constexpr int kSide = 64;
  PictureBox box(nullptr, Rgb(0, 0, 0));
  box.resize(kSide, kSide);
  box.Scale(0, 0, kSide, kSide);
  QImage expected(kSide, kSide, QImage::Format_RGB32);
  expected.fill(Qt::black);
  QPainter p(&expected);
  p.setRenderHint(QPainter::Antialiasing, false);
  std::mt19937 random(11);
  std::uniform_int_distribution<int> coordinate(-6, kSide + 5), length(-20, 20), kind(0, 5);
  const QColor colours[] = {QColor(128, 128, 128), QColor(255, 255, 0)};
  QList<QLine> batch;
  for (int n = 0; n < 600; ++n) {
    // Mostly level and upright dotted lines, in and across the edges, of
    // every length from both ends; some slanted and solid ones between.
    const QPoint a(coordinate(random), coordinate(random));
    const int k = kind(random);
    const QPoint b = k == 0 ? QPoint(coordinate(random), coordinate(random))
                            : k % 2 ? a + QPoint(length(random), 0) : a + QPoint(0, length(random));
    const bool dotted = k != 5;
    const QColor& colour = colours[n / 50 % 2];
    box.SetDrawStyle(dotted ? LineStyle::kDotted : LineStyle::kSolid);
    box.SetForeColor(Rgb(colour.red(), colour.green(), colour.blue()));
    box.Line(a.x(), a.y(), b.x(), b.y());
    // The painter as the box used it throughout: the lines of one pen
    // together, a point on its own.
    QPen pen(colour);
    pen.setWidth(0);
    pen.setStyle(dotted ? Qt::DotLine : Qt::SolidLine);
    if (pen != p.pen() || a == b) {
      p.drawLines(batch);
      batch.clear();
      p.setPen(pen);
    }
    if (a == b)
      p.drawPoint(a);
    else
      batch.emplace_back(a, b);
  }
  p.drawLines(batch);
  p.end();
  EXPECT_TRUE(box.Image() == expected);
}

}  // namespace
}  // namespace platform::ui
