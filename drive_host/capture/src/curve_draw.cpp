// One channel's curve, clipped to the plot range so that nothing runs into
// the margins where the labels stand.
#include <cmath>

#include "drive_capture/main_plot.h"

namespace drivara2 {

// Walks the samples in pairs and sorts each piece by whether its ends lie in the plot range: drawn
// whole, cut where it leaves, cut where it enters, or tested for a crossing. Channels other than 1
// to 3 draw nothing.
void MainPlot::Curve_Draw(int k) {
  platform::ui::PictureCanvas& pic = canvas_;
  if (k < 1 || k > 3) return;
  pic.SetForeColor(kChannelColors[k]);
  const double t_min = Bound("TMin"), t_max = Bound("TMax");
  const double y_min = Bound("YMin"), y_max = Bound("YMax");
  // The samples are singles, so they are compared with limits rounded the same way. A limit of 0.1
  // rounds up slightly as a single, and a sample of 0.1 would otherwise count as above it.
  const float y_min1 = static_cast<float>(y_min), y_max1 = static_cast<float>(y_max);
  const double p = Period();
  if (!std::isfinite(p)) return;
  const int m = Samples() - 2;
  const PlotChannelValues& values = plot_values_[static_cast<std::size_t>(k)];

  // Coordinates go to the box in single precision.
  auto line = [&pic](double xa, double ya, double xb, double yb) {
    pic.Line(static_cast<float>(xa), static_cast<float>(ya), static_cast<float>(xb), static_cast<float>(yb));
  };
  auto inside = [&](double t, float v) { return t_min <= t && t <= t_max && y_min1 <= v && v <= y_max1; };
  // Must come before the first read of a sample below: with fewer than two samples there is
  // nothing to draw.
  if (m < 0) return;

  double x0 = 0;
  double y0 = values[1];
  bool q_inside = inside(0, values[1]);
  if (q_inside) pic.PSet(0.0f, values[1]);
  for (int i = 1; i <= m; ++i) {
    // Sample i + 1 lies at i * p; multiplying instead of adding up keeps rounding errors from
    // growing along the curve.
    const double t = i * p;
    const float v1 = values[static_cast<std::size_t>(i + 1)];
    const double v = v1;
    const bool p_inside = inside(t, v1);
    if (q_inside && p_inside) {
      line(x0, y0, t, v);
    } else if (q_inside) {  // leaves the range
      if (t > t_max) {
        // Height at the right edge. From (1, 0) to (2, 10) with t_max 1.5 it is 5; if y_max is 4,
        // the piece ends on the top edge instead, at x = 1 + 4 * 1 / 10 = 1.4.
        const double ye = y0 + (v - y0) * (t_max - x0) / p;
        if (y_min <= ye && ye <= y_max)
          line(x0, y0, t_max, ye);
        else if (ye > y_max)
          line(x0, y0, x0 + (y_max - y0) * p / (v - y0), y_max);
        else if (ye < y_min)
          line(x0, y0, x0 + (y_min - y0) * p / (v - y0), y_min);
      } else if (v1 > y_max1) {
        line(x0, y0, x0 + (y_max - y0) * p / (v - y0), y_max);
      } else if (v1 < y_min1) {
        line(x0, y0, x0 + (y_min - y0) * p / (v - y0), y_min);
      }
    } else if (!p_inside) {  // may cross the range
      // Both ends are outside, yet the piece may cut through. Each edge it meets within the range
      // gives a crossing, and pairs of crossings are joined below; a piece that misses the range
      // sets no flag.
      double yl = 0, yr = 0, xb = 0, xt = 0;
      bool left = false, right = false, bottom = false, top = false;
      if (x0 <= t_min && t_min <= t) {
        yl = x0 == t_min ? y0 : y0 + (v - y0) * (t_min - x0) / p;
        left = y_min <= yl && yl <= y_max;
      }
      if (x0 <= t_max && t_max <= t) {
        yr = x0 == t_max ? y0 : y0 + (v - y0) * (t_max - x0) / p;
        right = y_min <= yr && yr <= y_max;
      }
      // A piece lying on the bottom or top edge has no crossing there.
      if (((y0 <= y_min && y_min <= v) || (v <= y_min && y_min <= y0)) && v != y0) {
        xb = x0 + (y_min - y0) * p / (v - y0);
        bottom = t_min <= xb && xb <= t_max;
      }
      if (((y0 <= y_max && y_max <= v) || (v <= y_max && y_max <= y0)) && v != y0) {
        xt = x0 + (y_max - y0) * p / (v - y0);
        top = t_min <= xt && xt <= t_max;
      }
      if (left && right) line(t_min, yl, t_max, yr);
      if (left && bottom) line(t_min, yl, xb, y_min);
      if (left && top) line(t_min, yl, xt, y_max);
      if (right && bottom) line(t_max, yr, xb, y_min);
      if (right && top) line(t_max, yr, xt, y_max);
      if (bottom && top) line(xb, y_min, xt, y_max);
    } else {  // enters the range
      if (x0 < t_min) {
        // The same cut seen from the inner end, going back in time: from (1, 10) to (2, 0) with
        // t_min 1.5 the height is 5, and with y_max 4 the line starts at x = 1.6.
        const double ys = v + (y0 - v) * (t - t_min) / p;
        if (y_min <= ys && ys <= y_max)
          line(t_min, ys, t, v);
        else if (ys > y_max)
          line(t - (y_max - v) * p / (y0 - v), y_max, t, v);
        else if (ys < y_min)
          line(t - (y_min - v) * p / (y0 - v), y_min, t, v);
      } else if (y0 > y_max) {
        line(t - (y_max - v) * p / (y0 - v), y_max, t, v);
      } else if (y0 < y_min) {
        line(t - (y_min - v) * p / (y0 - v), y_min, t, v);
      }
    }
    // The true sample is carried on, not the clipped point, so the next piece keeps its slope.
    x0 = t;
    y0 = v;
    q_inside = p_inside;
  }
}

}  // namespace drivara2
