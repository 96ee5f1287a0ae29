/*
 * Turns a plot snapshot and the settings into device coordinates for a printed page, leaving the
 * drawing to the caller. Margins and label bands are settled first, because the later positions
 * subtract them. Then come either grid lines with labels and captions or plain zero lines, and
 * finally one list of points for each displayed curve other than X.
 */
#include "comtera/graph/print_layout.h"

#include <algorithm>
#include <cmath>

namespace comtera {
namespace {

int Margin(double cm, int dpi) { return static_cast<int>(cm * kInchesPerCentimetre * dpi); }

// A value of 3 in a range of 0 to 10 over 500 dots gives 150, and a flat range gives the middle.
// Far-off results are limited before the conversion, since casting a double outside the int range
// is undefined; the negated test sends NaN to the low limit too.
int Offset(double v, double minimum, double maximum, int extent) {
  const double span = maximum - minimum;
  if (!(span > 0)) return extent / 2;
  const double d = (v - minimum) * extent / span;
  if (!(d > -1e7)) return -10000000;
  if (d > 1e7) return 10000000;
  return static_cast<int>(d);
}

}  // namespace

// Steps and index range come from the snapshot but the extremes come from the settings, so both
// must describe the same view.
PrintLayoutResult LayOutPrint(const PrintSnapshot& snap, const CurveTable& curves, const CSysState& settings,
                              const PrintDevice& device, const PrintPageSetup& setup, const TextMetrics& font) {
  PrintLayoutResult p;
  const GraphSettings& g = settings.graph;
  const int page_height = device.page_height;
  const int page_width = device.page_width;
  p.left = Margin(setup.left, device.dpi_x);
  p.right = Margin(setup.right, device.dpi_x);
  p.top = Margin(setup.top, device.dpi_y);
  p.bottom = Margin(setup.bottom, device.dpi_y);
  // Converts the font height from points, 72 to the inch, to dots: 12 points at 600 dpi give 100.
  p.d = device.dpi_y * g.graph_font_height / 72;
  // A half page is made by enlarging one margin. With a page of 1100 and a top of 100, the upper
  // half gets a bottom margin of 600 and a plot height of 400.
  if (setup.layout == static_cast<std::int32_t>(PrintPageLayout::kUpperHalf)) p.bottom = (p.top + page_height) / 2;
  if (setup.layout == static_cast<std::int32_t>(PrintPageLayout::kLowerHalf)) p.top = (p.top + page_height) / 2;
  p.plot_height = page_height - p.top - p.bottom;
  p.plot_width = page_width - p.left - p.right;
  const bool captions = g.axis_caption_flag != 0;
  const bool has_x = snap.x_axis >= 0 && snap.x_axis < kCurveCount;
  const bool has_y = snap.y_axis >= 0 && snap.y_axis < kCurveCount;
  if (has_x && snap.grid_on) p.bottom_band = (p.d + 5) * (captions ? 2 : 1);
  p.font_points = g.graph_font_height;
  if (has_y && snap.grid_on) {
    GridResult y;
    const CurveRecord& r = settings.curves[static_cast<std::size_t>(snap.y_axis)];
    y.minimum = r.minimum, y.maximum = r.maximum, y.step = snap.y_step, y.positions = snap.y_positions;
    y.format = snap.y_format;
    // Captions are left out of this call because their height is added below from p.d, in printer
    // dots, instead of from the font metrics.
    p.left_band = LeftBandWidth(y, font, false);
    if (captions) p.left_band += p.d + 5;
  }
  const int left = p.left, top = p.top, ph = p.plot_height, pw = p.plot_width;
  const int bb = p.bottom_band, lb = p.left_band;
  p.frame_from = {left - 5, top};
  p.frame_to = {page_width - p.right, page_height - p.bottom + 5};

  if (snap.grid_on) {
    if (has_x) {
      const CurveRecord& r = settings.curves[static_cast<std::size_t>(snap.x_axis)];
      const double span = r.maximum - r.minimum;
      // Position 0 gets a line but no label, and a flat range gets neither, which also avoids
      // dividing by zero.
      for (int j = 0; j <= snap.x_positions - 2 && span > 0; ++j) {
        const int x = static_cast<int>((pw - lb) * (j * snap.x_step) / span + lb);
        p.lines.push_back({PrintLine::Pen::kGridDotted, {left + x, top}, {left + x, top + ph - bb + 5}});
        if (j >= 1) {
          const std::string label = GridLabelText(j * snap.x_step + r.minimum, snap.x_format);
          p.texts.push_back({left + x - font.Width(label) / 2, top + ph - bb + 5, label, false});
        }
      }
      const std::string exponent = PrintExponentLabel(snap.x_format);
      if (!exponent.empty()) p.texts.push_back({left, top + ph - bb + 5, exponent, false});
      if (captions) {
        const std::string& caption = settings.axis_captions[static_cast<std::size_t>(snap.x_axis)];
        p.texts.push_back({left + pw / 2 - font.Width(caption) / 2, top + ph - font.Height(), caption, false});
      }
    }
    if (has_y) {
      const CurveRecord& r = settings.curves[static_cast<std::size_t>(snap.y_axis)];
      const double span = r.maximum - r.minimum;
      for (int j = 0; j <= snap.y_positions - 2 && span > 0; ++j) {
        const int y = static_cast<int>((ph - bb) - 1 - (ph - bb) * (j * snap.y_step) / span);
        p.lines.push_back({PrintLine::Pen::kGridDotted, {left + pw, top + y}, {left + lb - 5, top + y}});
        if (j >= 1) {
          const std::string label = GridLabelText(j * snap.y_step + r.minimum, snap.y_format);
          p.texts.push_back({left + lb - font.Width(label) - 5, top + y - font.Height() + 20, label, false});
        }
      }
      const std::string exponent = PrintExponentLabel(snap.y_format);
      if (!exponent.empty()) p.texts.push_back({left, top + ph - font.Height() - bb, exponent, false});
      if (captions) {
        const std::string& caption = settings.axis_captions[static_cast<std::size_t>(snap.y_axis)];
        // The caption runs along the plot's height, so its width, not its height, centres it
        // vertically.
        p.texts.push_back({left, top + ph / 2 - font.Width(caption) / 2, caption, true});
      }
    }
  } else {
    if (has_x) {
      const CurveRecord& r = settings.curves[static_cast<std::size_t>(snap.x_axis)];
      if (r.minimum <= 0 && 0 <= r.maximum) {
        int a = r.maximum > r.minimum ? static_cast<int>(pw * -r.minimum / (r.maximum - r.minimum)) : pw / 2;
        // The line is drawn at a - 1, so 0 is raised to 1 to keep it from landing left of the
        // plot.
        if (a == 0) a = 1;
        p.lines.push_back({PrintLine::Pen::kZeroGrey, {left + a - 1, top + ph - 1}, {left + a - 1, top}});
      }
    }
    if (has_y) {
      const CurveRecord& r = settings.curves[static_cast<std::size_t>(snap.y_axis)];
      if (r.minimum <= 0 && 0 <= r.maximum) {
        const int b = r.maximum > r.minimum ? static_cast<int>(-r.minimum * ph / (r.maximum - r.minimum)) : ph / 2;
        // With b at 0, the formula would put the line just below the plot, so the last row inside
        // is taken.
        const int y = b == 0 ? top + ph - 1 : top + ph - b;
        p.lines.push_back({PrintLine::Pen::kZeroGrey, {left, y}, {left + pw - 1, y}});
      }
    }
  }

  if (!has_x || curves.count == 0) return p;
  // Keeps the index inside the table if the snapshot reaches further than the curves do.
  const std::uint32_t last = std::min(snap.last, curves.count - 1);
  const CurveRecord& xr = settings.curves[static_cast<std::size_t>(snap.x_axis)];
  const double* xs = curves.Curve(snap.x_axis);
  for (int c = 0; c < kCurveCount; ++c) {
    const CurveRecord& r = settings.curves[static_cast<std::size_t>(c)];
    if (c == snap.x_axis || r.state != static_cast<std::uint8_t>(CurveState::kDisplayed)) continue;
    PrintCurve curve;
    curve.curve = c;
    curve.style = r.line_style;
    curve.weight = r.line_weight;
    const double* ys = curves.Curve(c);
    int previous_dx = 0, previous_dy = 0;
    for (std::uint32_t i = snap.first; i <= last; ++i) {
      const int dx = Offset(xs[i], xr.minimum, xr.maximum, pw - lb);
      const int dy = Offset(ys[i], r.minimum, r.maximum, ph - bb);
      // Drops samples that fall on the same dot as the last kept point, which shortens the list
      // when there are many more samples than dots. The first sample is kept whatever its
      // position.
      if (i != snap.first && dx == previous_dx && dy == previous_dy) continue;
      previous_dx = dx;
      previous_dy = dy;
      // Offsets start at 1 for the first dot inside the plot, and 0 is drawn on that same edge
      // dot: with left + lb at 100, both 0 and 1 give 100.
      curve.points.push_back({dx != 0 ? left + lb + dx - 1 : left + lb, dy != 0 ? top + (ph - bb) - dy : top + (ph - bb) - 1});
    }
    p.curves.push_back(std::move(curve));
  }
  return p;
}

}  // namespace comtera
