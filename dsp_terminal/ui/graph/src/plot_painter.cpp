/*
 * Draws the graph window's picture into a QImage from the state held by the model. Paint fills the
 * backgrounds, puts the grid or the zero lines underneath, then the curves, and the cursor markers
 * on top. It works out the X pixel of the shown samples once into x_pixels_, and Map joins those
 * with one curve's Y pixels in points_. Both buffers are reused from call to call, so Map is right
 * only after Paint has filled x_pixels_ for the samples now shown.
 */
#include "comtera/ui/graph/plot_painter.h"

#include <QPainter>
#include <QPolygon>

#include "comtera/ui/graph/graph_paint_support.h"

namespace comtera::ui {

PlotPainter::PlotPainter() : points_(kCurveCapacity), x_pixels_(kCurveCapacity) {}

int PlotPainter::Map(const GraphWindowModel& m, const AxisScale&, const AxisScale& y, int curve,
                     std::uint32_t from, std::uint32_t to) {
  // A reversed range, or one that starts before the first shown sample, gives no points. The
  // second test also keeps the offset into x_pixels_ from going negative: that buffer starts at
  // First(), while ys is indexed by absolute sample number.
  if (from > to || from < m.First()) return 0;
  const FastAxisScale fast(y);
  const double* ys = m.Curves().Curve(curve);
  const int* xs = x_pixels_.data() + (from - m.First());
  QPoint* out = points_.data();
  const int base = m.Height() - m.BottomBand();
  const std::uint32_t n = std::min<std::uint32_t>(to - from + 1, kCurveCapacity);
  // A point on the pixel of the one before adds nothing to the line: the
  // buffer keeps one point per run, so thousands of samples per column cost
  // the rasteriser little.
  int count = 0;
  for (std::uint32_t k = 0; k < n; ++k) {
    const int dy = fast.Offset(ys[from + k]);
    // Offsets 0 and 1 share the lowest row of the plot: with base 360 both give 359, and 2 gives
    // 358. Without the special case a zero offset would land on row 360, inside the bottom band.
    const QPoint point(xs[k], dy != 0 ? base - dy : base - 1);
    if (count > 0 && out[count - 1] == point) continue;
    out[count++] = point;
  }
  return count;
}

void PlotPainter::DrawCurve(QPainter& p, const GraphWindowModel& m, int curve) {
  const CurveRecord& r = m.Record(curve);
  const AxisScale x = m.XScale();
  const AxisScale y = m.YScale(curve);
  const QPen pen = CurvePen(FromColorRef(r.curve_colour), r.line_weight, r.line_style);
  if (!m.SelectionActive()) {
    p.setPen(pen);
    p.drawPolyline(points_.data(), Map(m, x, y, curve, m.First(), m.Last()));
    return;
  }
  p.setPen(pen);
  // Neighbouring pieces share their end sample, so the line has no gap where the colour changes.
  // Map overwrites points_ each time, so a piece has to be drawn before the next is mapped.
  p.drawPolyline(points_.data(), Map(m, x, y, curve, m.First(), m.SelectionStart()));
  p.setPen(CurvePen(FromColorRef(r.light_colour), r.line_weight, r.line_style));
  p.drawPolyline(points_.data(), Map(m, x, y, curve, m.SelectionStart(), m.Cursor()));
  p.setPen(pen);
  p.drawPolyline(points_.data(), Map(m, x, y, curve, m.Cursor(), m.Last()));
}

void PlotPainter::DrawGrid(QPainter& p, const GraphWindowModel& m, const QFont& plot_font) {
  const GraphSettings& g = m.Settings().graph;
  const int w = m.Width(), h = m.Height(), l = m.LeftBand(), b = m.BottomBand();
  QPen dotted(FromColorRef(g.grid_colour));
  dotted.setStyle(Qt::DotLine);
  dotted.setWidth(1);
  p.setFont(plot_font);
  // Opaque mode fills the box behind each label, so a grid line does not run through the digits.
  p.setBackgroundMode(Qt::OpaqueMode);
  p.setBackground(FromColorRef(g.window_background));
  const QtTextMetrics metrics(plot_font);
  const auto& captions = m.Settings().axis_captions;
  const bool with_captions = g.axis_caption_flag != 0;
  auto text = [&](int left, int top, const std::string& s) {
    p.setPen(FromColorRef(g.plot_text));
    p.drawText(QRect(left, top, metrics.Width(s) + 2, metrics.Height()), Qt::AlignLeft | Qt::AlignTop, Latin1(s));
  };
  if (m.XAxis() != kNoCurve) {
    for (const GridMark& mark : m.XGridMarks(metrics)) {
      // The text lambda leaves the pen in the text colour, so the dotted pen is set again for each
      // mark.
      p.setPen(dotted);
      p.drawLine(mark.position, 0, mark.position, h - b + 5);
      text(mark.label_left, mark.label_top, mark.label);
    }
    text(0, h - b + 5, ScreenExponentLabel(m.XGrid().format));
    if (with_captions) {
      const std::string& c = captions[static_cast<std::size_t>(m.XAxis())];
      text(w / 2 - metrics.Width(c) / 2, h - metrics.Height(), c);
    }
  }
  if (m.YAxis() != kNoCurve) {
    for (const GridMark& mark : m.YGridMarks(metrics)) {
      p.setPen(dotted);
      p.drawLine(w, mark.position, l - 5, mark.position);
      text(mark.label_left, mark.label_top, mark.label);
    }
    text(0, 0, ScreenExponentLabel(m.YGrid().format));
    if (with_captions) {
      const std::string& c = captions[static_cast<std::size_t>(m.YAxis())];
      p.save();
      // After the turn by -90 degrees text runs upwards from the origin, so the origin is the
      // caption's lower end: with h 400 and a caption 100 wide it is at 250 and the text ends at
      // 150.
      p.translate(0, h / 2 + metrics.Width(c) / 2);
      p.rotate(-90);
      text(0, 0, c);
      p.restore();
    }
  }
  // Back to transparent before the curves, or the gaps of a dashed or dotted pen would be filled
  // too.
  p.setBackgroundMode(Qt::TransparentMode);
}

void PlotPainter::DrawZeroLines(QPainter& p, const GraphWindowModel& m) {
  p.save();
  // XOR with white inverts what lies below, so the line shows on any plot colour: 0x000080 becomes
  // 0xFFFF7F. The restore at the end keeps this mode from reaching the curves.
  p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  p.setPen(QPen(Qt::white, 1));
  const int x = m.ZeroLineX();
  if (x >= 0) p.drawLine(x, m.Height() - 1, x, 0);
  const int y = m.ZeroLineY();
  if (y >= 0) p.drawLine(0, y, m.Width() - 1, y);
  p.restore();
}

void PlotPainter::DrawCursorMarkers(QPainter& p, const GraphWindowModel& m) {
  const AxisScale x = m.XScale();
  const double* xs = m.Curves().Curve(m.XAxis());
  p.setBrush(Qt::white);
  for (int c = 0; c < kCurveCount; ++c) {
    if (!m.Displayed(c) || c == m.XAxis()) continue;
    const int px = m.PixelX(x, xs[m.Cursor()]);
    const int py = m.PixelY(m.YScale(c), m.Curves().Curve(c)[m.Cursor()]);
    // The marker is 8 pixels tall: at py 8 it spans rows 0 to 8, at py 5 it flips and spans 5 to
    // 13.
    const int s = py >= 8 ? -1 : 1;  // above the point, or below it near the top
    p.setPen(QPen(FromColorRef(m.Record(c).light_colour), 1));
    const int nested[4][3][2] = {{{0, 0}, {-3, 8}, {3, 8}},
                                 {{0, 1}, {-2, 7}, {2, 7}},
                                 {{0, 2}, {-1, 6}, {1, 6}},
                                 {{0, 2}, {0, 5}, {1, 5}}};
    for (const auto& t : nested) {
      const QPoint corners[3] = {QPoint(px + t[0][0], py + s * t[0][1]), QPoint(px + t[1][0], py + s * t[1][1]),
                                 QPoint(px + t[2][0], py + s * t[2][1])};
      p.drawPolygon(corners, 3);
    }
  }
  p.setBrush(Qt::NoBrush);
}

void PlotPainter::Paint(QImage& image, GraphWindowModel& m, const QFont& plot_font) {
  const GraphSettings& g = m.Settings().graph;
  QPainter p(&image);
  const int w = image.width(), h = image.height(), l = m.LeftBand(), b = m.BottomBand();
  p.fillRect(0, 0, w, h, FromColorRef(g.plot_background));
  p.fillRect(0, 0, l, h, FromColorRef(g.window_background));
  p.fillRect(0, h - b, w, b, FromColorRef(g.window_background));
  m.UpdateTwoDisplayed();
  if (!m.TwoDisplayed() || m.XAxis() == kNoCurve || m.Curves().count == 0) return;
  if (m.GridOn()) {
    DrawGrid(p, m, plot_font);
  } else {
    DrawZeroLines(p, m);
  }
  // The X pixels once for all curves.
  const FastAxisScale x(m.XScale());
  const double* xs = m.Curves().Curve(m.XAxis());
  const std::uint32_t n = std::min<std::uint32_t>(m.Last() - m.First() + 1, kCurveCapacity);
  for (std::uint32_t k = 0; k < n; ++k) {
    const int dx = x.Offset(xs[m.First() + k]);
    // Same rule as for Y: with a left band of 40, offsets 0 and 1 both give column 40, and 2 gives
    // 41.
    x_pixels_[k] = dx != 0 ? m.LeftBand() + dx - 1 : m.LeftBand();
  }
  for (int c = 0; c < kCurveCount; ++c)
    if (m.Displayed(c) && c != m.XAxis()) DrawCurve(p, m, c);
  DrawCursorMarkers(p, m);
}

}  // namespace comtera::ui
