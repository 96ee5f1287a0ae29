#pragma once
// Draws the graph window's plot into its bitmap: bands, grid and labels or
// zero lines, every displayed curve as one polyline (three with a
// selection) from a preallocated point buffer, and the cursor markers.
#include <QFont>
#include <QImage>
#include <QPoint>
#include <vector>

#include "comtera/graph/graph_window_model.h"

namespace comtera::ui {

class PlotPainter {
 public:
  PlotPainter();
  void Paint(QImage& image, GraphWindowModel& model, const QFont& plot_font);

 private:
  void DrawCurve(QPainter& p, const GraphWindowModel& model, int curve);
  // Maps samples from..to of `curve` into the buffer; returns the count.
  int Map(const GraphWindowModel& model, const AxisScale& x, const AxisScale& y, int curve, std::uint32_t from,
          std::uint32_t to);
  void DrawGrid(QPainter& p, const GraphWindowModel& model, const QFont& plot_font);
  void DrawZeroLines(QPainter& p, const GraphWindowModel& model);
  void DrawCursorMarkers(QPainter& p, const GraphWindowModel& model);

  std::vector<QPoint> points_;
  std::vector<int> x_pixels_;  // the X axis's pixel of each displayed sample
};

}  // namespace comtera::ui
