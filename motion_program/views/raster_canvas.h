#pragma once
// The program window's picture kept in a raster of the picture's size:
// pulse coordinates from -200000 to +200000 on both axes, y up. The widget
// repaints from this raster, never by drawing the path again.
#include <QImage>

#include "movanta/path_canvas.h"

namespace movanta::views {

class RasterCanvas final : public PathCanvas {
 public:
  RasterCanvas(int width, int height, QColor background);

  void Clear() override;
  void Line(const Point& from, const Point& to, Rgb colour) override;
  void Circle(const Point& centre, double radius, Rgb colour) override;
  void Arc(const Point& centre, double radius, double from, double to, Rgb colour) override;
  void Label(const Point& at, const std::string& text, Rgb colour, Anchor anchor) override;

  const QImage& Image() const { return image_; }
  // Counts the drawings and clears: the picture repaints only when it moved.
  unsigned long Revision() const { return revision_; }
  // The pixel of a point in pulses.
  QPointF Pixel(const Point& p) const;

 private:
  QImage image_;
  QColor background_;
  unsigned long revision_ = 0;
};

}  // namespace movanta::views
