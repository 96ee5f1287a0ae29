// The main plot's frame: scale, axes, tick marks with their labels, the
// time unit and the dotted grid.
#include <cmath>
#include <cstdint>
#include <string>

#include "drive_capture/main_plot.h"
#include "drive_capture/plot_text.h"
#include "platform/number_text.h"

namespace drivara2 {
namespace {

using platform::ui::LineStyle;

// Exact powers of ten as doubles (up to 10^22).
double Power10(int n) {
  double p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

// factor x 10^n as the double nearest to it, so that steps compare equal to
// the listed ones (5 x 10^-3 == 0.005).
double Step(double factor, int n) { return n >= 0 ? factor * Power10(n) : factor / Power10(-n); }

// Decade of r for the small ranges: 10^(e - 2), e = trunc(log10 r) + 1.
bool PowerStep(double r, double& step) {
  if (!(r > 0) || !std::isfinite(r)) return false;
  const int e = static_cast<int>(std::trunc(std::log(r) / std::log(10.0))) + 1;
  if (e - 2 < -300) return false;
  step = Step(1, e - 2);
  return true;
}

bool GridStep(double r, bool value_axis, double& step) {
  if (!(r > 0) || !std::isfinite(r)) return false;
  if (r < 0.01) return PowerStep(r, step);
  step = r;
  if (value_axis)
    MainPlot::YGrid_Step_Calculate(step);
  else
    MainPlot::XGrid_Step_Calculate(step);
  return true;
}

int FormatDecimalsForTimeStep(double s) {
  for (int n = 0; n <= 3; ++n)
    for (double f : {1.0, 2.0, 5.0})
      if (s == Step(f, n)) return 0;
  for (int n = 1; n <= 4; ++n)
    for (double f : {1.0, 2.0, 5.0})
      if (s == Step(f, -n)) return n;
  return -1;
}

// What a frame is drawn from beyond the canvas: the range and the grids.
std::string FrameKey(const double (&bounds)[4], std::int16_t grid_x, std::int16_t grid_y) {
  std::string key(reinterpret_cast<const char*>(bounds), sizeof bounds);
  key.append(reinterpret_cast<const char*>(&grid_x), sizeof grid_x);
  key.append(reinterpret_cast<const char*>(&grid_y), sizeof grid_y);
  return key;
}

// A dotted grey grid line; the frame's solid white pen again after it.
void GridLine(platform::ui::PictureCanvas& pic, double x1, double y1, double x2, double y2) {
  pic.SetDrawStyle(LineStyle::kDotted);
  pic.SetForeColor(kPlotGray);
  pic.Line(x1, y1, x2, y2);
  pic.SetDrawStyle(LineStyle::kSolid);
  pic.SetForeColor(kPlotWhite);
}

std::string RightAligned9(const std::string& text) {
  return text.size() >= 9 ? text : std::string(9 - text.size(), ' ') + text;
}

}  // namespace

void MainPlot::XGrid_Step_Calculate(double& r) {
  int k = 0;
  if (r >= 0.01 && r < 0.1)
    k = -2;
  else if (r >= 0.1 && r < 1)
    k = -1;
  else if (r >= 1 && r < 10)
    k = 0;
  else if (r >= 10 && r < 100)
    k = 1;
  else if (r >= 100 && r < 1000)
    k = 2;
  else if (r >= 1000 && r < 10000)
    k = 3;
  else if (r == 10000)
    k = 4;
  const double p = Step(1, k);
  if (r == p)
    r = Step(1, k - 1);
  else if (p < r && r <= 2 * p)
    r = Step(2, k - 1);
  else if (2 * p < r && r <= 6 * p)
    r = Step(5, k - 1);
  else if (6 * p < r && r < 10 * p)
    r = Step(1, k);
}

void MainPlot::YGrid_Step_Calculate(double& r) {
  if (r >= 1e7 && r <= 2e7) {
    r = 1e6;
    return;
  }
  int k = 0;
  for (int n = -2; n <= 6; ++n)
    if (Step(1, n) <= r && r < Step(1, n + 1)) k = n;
  const double p = Step(1, k);
  if (r == p)
    r = Step(0.5, k - 1);
  else if (p < r && r < 3 * p)
    r = Step(1, k - 1);
  else if (3 * p <= r && r < 4 * p)
    r = Step(2, k - 1);
  else if (4 * p <= r && r < 7 * p)
    r = Step(2.5, k - 1);
  else if (7 * p <= r && r < 10 * p)
    r = Step(5, k - 1);
}

void MainPlot::Graph_Frame_Draw() {
  platform::ui::PictureCanvas& pic = canvas_;
  pic.SetForeColor(kPlotWhite);
  pic.SetFontSize(8);
  pic.SetDrawStyle(LineStyle::kSolid);
  const double t_min = Bound("TMin"), t_max = Bound("TMax");
  const double y_min = Bound("YMin"), y_max = Bound("YMax");
  const double rt = t_max - t_min, ry = y_max - y_min;
  pic.Scale(t_min - rt / 7, y_max + ry / 20, t_max + rt / 14, y_min - ry / 20);
  // An unchanged frame (a new multiplier, offset or capture) is copied back
  // whole: its labels cost more than the curves.
  const std::string key = FrameKey({t_min, t_max, y_min, y_max}, GridXOn, GridYOn);
  if (pic.RestoreKept(key)) return;
  Frame_Lines_And_Labels(t_min, t_max, y_min, y_max);
  pic.Keep(key);
}

void MainPlot::Frame_Lines_And_Labels(double t_min, double t_max, double y_min, double y_max) {
  platform::ui::PictureCanvas& pic = canvas_;
  const double rt = t_max - t_min, ry = y_max - y_min;
  pic.Clear();
  pic.Line(t_min, y_max, t_min, y_min);
  const bool axis_at_bottom = y_min > 0 || y_max < 0;
  const double y0 = axis_at_bottom ? y_min : 0.0;
  pic.Line(t_min, y0, t_max, y0);

  double sx = 0;
  if (GridStep(rt, false, sx) && sx > 0 && std::isfinite(t_min / sx)) {
    double i = std::trunc(t_min / sx) + 1;
    double last = -INFINITY;
    for (int n = 0; n < kMaxTicksPerAxis; ++n, i += 1) {
      const double x = sx * i;
      if (t_max <= x || !(x > last)) break;
      last = x;
      if (t_min < x) XAxis_Tick_Draw(x, y0, sx);
    }
  }
  XAxis_Tick_Draw(t_min, y0, 0);
  XAxis_Tick_Draw(t_max, y0, 0);

  pic.SetCurrentX(t_max + rt / 50);
  pic.SetCurrentY(axis_at_bottom ? y_min + ry / 50 : ry / 30);
  pic.Print("(sec)");

  double sy = 0;
  if (GridStep(ry, true, sy) && sy > 0 && std::isfinite(y_min / sy)) {
    const int every = ValueLabelEvery(sy);
    double j = std::trunc(y_min / sy) + (y_min > 0 ? 1 : 0);
    double last = -INFINITY;
    for (int n = 0; n < kMaxTicksPerAxis; ++n, j += 1) {
      const double y = sy * j;
      if (y_max <= y || !(y > last)) break;
      last = y;
      if (y != y_min) YAxis_Tick(t_min, y, sy, std::fmod(j, every) == 0);
    }
  }
  YAxis_Tick_Draw(t_min, y_max, 0);
  if (y_min < 0 && y_max > 0) YAxis_Tick_Draw(t_min, 0, 0);
  YAxis_Tick_Draw(t_min, y_min, 0);
}

void MainPlot::XAxis_Tick_Draw(double x, double y0, double s) {
  platform::ui::PictureCanvas& pic = canvas_;
  const double t_min = Bound("TMin"), t_max = Bound("TMax");
  const double y_min = Bound("YMin"), y_max = Bound("YMax");
  const double rt = t_max - t_min, ry = y_max - y_min;
  if (GridXOn == -1 && x != t_min) GridLine(pic, x, y_min, x, y_max);
  pic.Line(x, y0, x, y0 + ry / 50);
  pic.SetCurrentY(pic.CurrentY() - ry / 40);
  const int step_decimals = FormatDecimalsForTimeStep(s);
  if (step_decimals >= 0) {
    pic.Print(FixedText(x, step_decimals));
    return;
  }
  if (x == t_max)
    pic.SetCurrentX(pic.CurrentX() + rt / 40);
  else if (x == t_min)
    pic.SetCurrentX(pic.CurrentX() + rt / 100);
  else
    pic.SetCurrentX(pic.CurrentX() - rt / 60);
  const int d = DecimalsOf(platform::DecimalText(x));
  if (d <= 4) pic.Print(FixedText(x, d));
}

int MainPlot::ValueLabelEvery(double step) const {
  // Up to 30 value steps on a picture a few hundred pixels high would
  // print the labels over one another: on a low picture only every second
  // (or fifth, tenth) step from zero is labelled; every tick and grid line
  // stays, and so do the end labels.
  platform::ui::PictureCanvas& pic = canvas_;
  const std::string font = pic.FontName();
  pic.SetFontName("courier new");
  const double line = std::fabs(pic.TextHeight("0"));
  pic.SetFontName(font);
  for (const int every : {1, 2, 5, 10})
    if (!(step * every < line)) return every;
  return 10;
}

void MainPlot::YAxis_Tick_Draw(double x, double y, double s) { YAxis_Tick(x, y, s, true); }

void MainPlot::YAxis_Tick(double x, double y, double s, bool labelled) {
  platform::ui::PictureCanvas& pic = canvas_;
  const double t_min = Bound("TMin"), t_max = Bound("TMax");
  const double y_min = Bound("YMin"), y_max = Bound("YMax");
  const double rt = t_max - t_min, ry = y_max - y_min;
  if (GridYOn == -1 && y != 0 && (y != y_min || (y_min < 0 && y_max > 0))) GridLine(pic, t_min, y, t_max, y);
  const std::string font = pic.FontName();
  pic.SetFontName("courier new");
  pic.Line(x, y, x + rt / 100, y);
  pic.SetCurrentX(pic.ScaleLeft());
  pic.SetCurrentY(y + ry / 30);
  std::string label;
  bool printed = true;
  if (s == 0.1)
    label = FixedText(y, 1);
  else if (s == 0.01)
    label = FixedText(y, 2);
  else if (s == 0.001)
    label = FixedText(y, 3);
  else {
    if (s == 0) {
      if (y == y_max)
        pic.SetCurrentY(y + ry / 15);
      else if (y == y_min)
        pic.SetCurrentY(y - ry / 20000);
    }
    const std::string standard = platform::DecimalText(y);
    const int d = DecimalsOf(standard);
    if (d == 0)
      label = standard;
    else if (d <= 3)
      label = FixedText(y, d);
    else
      printed = false;
  }
  // A label too long for its nine columns is left out rather than cut into
  // another number.
  if (labelled && printed && !label.empty() && label.size() <= 9) pic.Print(RightAligned9(label));
  pic.SetFontName(font);
}

}  // namespace drivara2
