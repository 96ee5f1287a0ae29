/*
 * Draws lines, circles, arcs and labels directly into a retained image, with Pixel as the one
 * mapping from pulses to pixels. Circles and arcs become polylines through ArcPoints. Each drawing
 * or clear raises revision_, which is how a viewer learns that the image changed; a new drawing
 * method must do the same or its result may stay unseen.
 */
#include "raster_canvas.h"

#include <QFont>
#include <QPainter>
#include <QPolygonF>
#include <cmath>
#include <numbers>

namespace movanta::views {

namespace {
constexpr double kHalfRange = 200000;

QColor ColourOf(Rgb c) { return QColor(c.r, c.g, c.b); }

// An arc as a polyline: fine enough that its steps stay below a pixel.
QPolygonF ArcPoints(const RasterCanvas& canvas, const Point& c, double r, double from, double sweep) {
  // The radius in pixels, taken from the horizontal scale. In an image 353 wide, 50000 pulses are
  // 44 pixels, so a full circle gets 277 steps. The lower bound keeps tiny circles round, the
  // upper one limits the points of huge ones.
  const double pixels = std::abs(canvas.Pixel({c.x + r, 0}).x() - canvas.Pixel({c.x, 0}).x());
  const int steps = std::clamp(static_cast<int>(std::ceil(pixels * std::abs(sweep))), 8, 20000);
  QPolygonF points;
  points.reserve(steps + 1);
  // Both ends are included, which closes a full circle.
  for (int i = 0; i <= steps; ++i) {
    const double a = from + sweep * i / steps;
    points << canvas.Pixel({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  return points;
}
}  // namespace

RasterCanvas::RasterCanvas(int width, int height, QColor background)
    : image_(width, height, QImage::Format_RGB32), background_(background) {
  Clear();
}

// Maps -200000 to column 0 and +200000 to the last column; y is flipped, so +200000 is row 0.
// Points beyond the range are not clamped and fall outside the image.
QPointF RasterCanvas::Pixel(const Point& p) const {
  return {(p.x + kHalfRange) / (2 * kHalfRange) * (image_.width() - 1),
          (kHalfRange - p.y) / (2 * kHalfRange) * (image_.height() - 1)};
}

void RasterCanvas::Clear() {
  ++revision_;
  image_.fill(background_);
}

void RasterCanvas::Line(const Point& from, const Point& to, Rgb colour) {
  ++revision_;
  QPainter painter(&image_);
  painter.setPen(ColourOf(colour));
  painter.drawLine(Pixel(from), Pixel(to));
}

void RasterCanvas::Circle(const Point& centre, double radius, Rgb colour) {
  ++revision_;
  QPainter painter(&image_);
  painter.setPen(ColourOf(colour));
  painter.drawPolyline(ArcPoints(*this, centre, radius, 0, 2 * std::numbers::pi));
}

void RasterCanvas::Arc(const Point& centre, double radius, double from, double to, Rgb colour) {
  ++revision_;
  // Angles past a whole turn (the program's constant is a little above pi)
  // count from angle 0 again.
  constexpr double kTurn = 2 * std::numbers::pi;
  // std::fmod keeps the sign of its first argument, so a negative sweep gains a turn: -pi/2
  // becomes 3*pi/2. The arc thus runs counter-clockwise from its start.
  double sweep = std::fmod(to - from, kTurn);
  if (sweep < 0) sweep += kTurn;
  QPainter painter(&image_);
  painter.setPen(ColourOf(colour));
  painter.drawPolyline(ArcPoints(*this, centre, radius, from, sweep));
}

void RasterCanvas::Label(const Point& at, const std::string& text, Rgb colour, Anchor anchor) {
  ++revision_;
  QPainter painter(&image_);
  painter.setPen(ColourOf(colour));
  QFont font("Arial");
  // Scales the text with the picture: 560 pixels give 10, and small pictures stop at 6.
  font.setPixelSize(std::max(6, image_.width() / 56));
  painter.setFont(font);
  // Labels at the picture's edges move inwards so that they stay whole.
  const QString label = QString::fromStdString(text);
  const QSizeF size = painter.fontMetrics().boundingRect(label).size();
  const QPointF p = Pixel(at);
  const double left = anchor == Anchor::TopCentre ? p.x() - size.width() / 2 : p.x() + 1;
  // In an image 353 wide, a label 40 wide at the right edge moves from 353 back to 312. std::clamp
  // needs ordered bounds, so the label must be at least two pixels narrower than the image.
  const double x = std::clamp(left, 1.0, image_.width() - size.width() - 1);
  const double y = std::min(p.y() + 1, image_.height() - size.height() - 1);
  painter.drawText(QRectF(QPointF(x, y), size), Qt::AlignLeft | Qt::AlignTop, label);
}

}  // namespace movanta::views
