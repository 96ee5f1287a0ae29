/*
 * Holds the state behind a plot window and derives pixel positions and texts from it, without
 * drawing anything. Keys, mouse events and option calls change the visible index range, the
 * cursor, the selection and the curves acting as X and Y axes. After a change of range or axis,
 * RecomputeRange rescans the samples and stores the extremes in the curve's settings record, where
 * GridFor may replace them with grid bounds and resize the label bands. Scales, grid marks and
 * zero lines read those records, so recomputing has to come first. The axis choice is kept both in
 * x_axis_ and y_axis_ and as record flags, which must change together.
 */
#include "comtera/graph/graph_window_model.h"

#include <algorithm>
#include <cstdio>

namespace comtera {
namespace {

constexpr auto kDisplayedState = static_cast<std::uint8_t>(CurveState::kDisplayed);
constexpr auto kPresentState = static_cast<std::uint8_t>(CurveState::kDataPresent);

}  // namespace

// Measures the label at each grid position below the maximum, then the maximum itself, which the
// steps may not land on exactly. With a widest label of 30 and a font height of 12, the band is 35
// without captions and 52 with them.
int LeftBandWidth(const GridResult& grid, const TextMetrics& font, bool captions) {
  int widest = 0;
  const double s = grid.step;
  for (int j = 0; j < grid.positions; ++j) {
    const double v = grid.minimum + j * s;
    // Written as a negated comparison so that a NaN in the value or the maximum also ends the
    // loop.
    if (!(v < grid.maximum)) break;
    widest = std::max(widest, font.Width(TrimmedNumber(BandValue(v, grid.format))));
  }
  widest = std::max(widest, font.Width(TrimmedNumber(BandValue(grid.maximum, grid.format))));
  int band = 5 + widest;
  if (captions) band += font.Height() + 5;
  return band;
}

// An empty table gives last_ = 0 instead of count - 1, so a loop from first_ to last_ would still
// visit index 0; code that reads samples must check the count first.
GraphWindowModel::GraphWindowModel(const CurveTable& curves, CSysState& settings)
    : curves_(curves), settings_(settings), last_(curves.count > 0 ? curves.count - 1 : 0) {}

// Discards the axis flags found in the settings and chooses afresh: the lowest displayed curve
// becomes X, and curve 1 becomes Y if it is displayed and not already X. With curves 0, 1 and 3
// displayed, X is 0 and Y is 1; with 1 and 3, X is 1 and there is no Y.
void GraphWindowModel::Open(int plot_width, int plot_height, const TextMetrics& plot_font) {
  width_ = plot_width;
  height_ = plot_height;
  first_ = 0;
  last_ = curves_.count > 0 ? curves_.count - 1 : 0;
  // Only the address is kept, so the font object must stay alive until PlotFontChanged or another
  // Open replaces it.
  plot_font_ = &plot_font;
  auto& records = settings_.curves;
  for (auto& r : records) r.y_axis = 0;
  for (auto& r : records) r.x_axis = 0;
  x_axis_ = y_axis_ = kNoCurve;
  for (int c = 0; c < kCurveCount; ++c) {
    if (Displayed(c)) {
      x_axis_ = c;
      break;
    }
  }
  if (x_axis_ != kNoCurve) records[static_cast<std::size_t>(x_axis_)].x_axis = 1;
  if (Displayed(1) && x_axis_ != 1) {
    y_axis_ = 1;
    records[1].y_axis = 1;
  }
  RefreshCursorValues();
  RecomputeAllRanges();
  two_displayed_ = false;
  // The integer division comes first, so the page grows in whole hundreds of visible samples: 1050
  // samples at a setting of 5 give 10 * 5 = 50, and fewer than 100 samples give 0.
  page_step_ = (last_ - first_ + 1) / 100 * static_cast<std::uint32_t>(std::max(0, settings_.graph.page_step));
  settings_.graph.graph_font_height = plot_font.Height();
}

bool GraphWindowModel::CanZoomToFit() const {
  const std::uint32_t end = curves_.count > 0 ? curves_.count - 1 : 0;
  return first_ != 0 || last_ != end;
}

// Caches the sample under the cursor for displayed curves; a hidden curve keeps its old value
// until Check or a later refresh updates it.
void GraphWindowModel::RefreshCursorValues() {
  if (curves_.count == 0) return;
  for (int c = 0; c < kCurveCount; ++c)
    if (Displayed(c)) settings_.curves[static_cast<std::size_t>(c)].cursor_value = Sample(c, cursor_);
}

// Scans first_ to last_ inclusive and skips NaN and infinities; with no finite sample the range
// becomes 0 to 0. If the grid is on and the curve is an axis, GridFor then overwrites these raw
// extremes, so the axis fields must already hold their new values when this is called.
void GraphWindowModel::RecomputeRange(int c) {
  CurveRecord& r = settings_.curves[static_cast<std::size_t>(c)];
  bool any = false;
  double mn = 0, mx = 0;
  if (curves_.count > 0) {
    for (std::uint32_t i = first_; i <= last_; ++i) {
      const double v = Sample(c, i);
      if (!std::isfinite(v)) continue;
      // The first finite sample seeds both extremes, which is why one later value can never need
      // to update both and the else-if chain is enough.
      if (!any) {
        mn = mx = v;
        any = true;
      } else if (v < mn) {
        mn = v;
      } else if (v > mx) {
        mx = v;
      }
    }
  }
  r.minimum = mn;
  r.maximum = mx;
  if (grid_on_ && (c == x_axis_ || c == y_axis_)) GridFor(c);
}

void GraphWindowModel::RecomputeAllRanges() {
  for (int c = 0; c < kCurveCount; ++c)
    if (Displayed(c)) RecomputeRange(c);
}

// Expects the raw extremes just stored by RecomputeRange and a curve that is X or Y, since
// whatever is not X is handled as Y.
void GraphWindowModel::GridFor(int c) {
  CurveRecord& r = settings_.curves[static_cast<std::size_t>(c)];
  const GridResult g = ComputeGrid(r.minimum, r.maximum, r.grid_step, r.grid_lines);
  r.minimum = g.minimum;
  r.maximum = g.maximum;
  const bool captions = settings_.graph.axis_caption_flag != 0;
  if (c == x_axis_) {
    x_grid_ = g;
    const int h = plot_font_ ? plot_font_->Height() : 0;
    // A font height of 12 gives a band of 17, or 34 when a caption line is added below the labels.
    bottom_band_ = (h + 5) * (captions ? 2 : 1);
  } else {
    y_grid_ = g;
    if (plot_font_) left_band_ = LeftBandWidth(g, *plot_font_, captions);
  }
}

// Resizes the bands from the grids already computed, without rescanning samples, which is enough
// when just the font has changed. With the grid off the bands are left as they are.
void GraphWindowModel::ComputeBands() {
  const bool captions = settings_.graph.axis_caption_flag != 0;
  if (!grid_on_ || !plot_font_) return;
  if (x_axis_ != kNoCurve) bottom_band_ = (plot_font_->Height() + 5) * (captions ? 2 : 1);
  if (y_axis_ != kNoCurve) left_band_ = LeftBandWidth(y_grid_, *plot_font_, captions);
}

void GraphWindowModel::ClearSelection() {
  keyboard_selection_ = mouse_selection_ = false;
  selection_start_ = 0;
  fresh_press_ = false;
}

// Writes just the flag in the record; the caller has to update x_axis_ or y_axis_ alongside it.
void GraphWindowModel::SetFlag(int c, bool x, bool value) {
  CurveRecord& r = settings_.curves[static_cast<std::size_t>(c)];
  (x ? r.x_axis : r.y_axis) = value ? 1 : 0;
}

// Handles movement and selection itself and returns a request for work that the caller must carry
// out, such as opening the print or Fourier window. Whether a selection exists is read once,
// before the switch, so a case that clears it still acts on the state at the time of the key
// press.
GraphRequest GraphWindowModel::Key(GraphKey key) {
  GraphRequest request = GraphRequest::kNone;
  const bool selection = SelectionActive();
  switch (key) {
    case GraphKey::kPageUp:
      // The sum is made in 64 bits so it cannot wrap before being limited: cursor 980 with a page
      // of 50 and last_ 999 ends at 999.
      cursor_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{cursor_} + page_step_, last_));
      break;
    case GraphKey::kPageDown:
      if (!selection) {
        // Comparing before subtracting keeps the unsigned cursor from wrapping below zero. With
        // first_ 100, a page of 50 and the cursor at 130, the cursor stops at 100.
        cursor_ = cursor_ >= first_ + page_step_ ? cursor_ - page_step_ : first_;
      } else if (cursor_ - selection_start_ < page_step_) {
        ClearSelection();
      } else {
        cursor_ -= page_step_;
      }
      break;
    case GraphKey::kEnd: cursor_ = last_; break;
    case GraphKey::kHome: cursor_ = selection ? selection_start_ : first_; break;
    case GraphKey::kLeft:
      if (!selection) {
        if (cursor_ > first_) --cursor_;
      } else if (cursor_ > selection_start_) {
        --cursor_;
      } else {
        ClearSelection();
      }
      break;
    case GraphKey::kRight:
      if (cursor_ < last_) ++cursor_;
      break;
    case GraphKey::kDown:
      if (!selection) {
        keyboard_selection_ = true;
        selection_start_ = cursor_;
      } else {
        ClearSelection();
      }
      break;
    case GraphKey::kPlus:
      // Plus and minus move the start of the selection, not the cursor. The start may meet the
      // cursor, leaving an empty selection, but cannot pass it.
      if (selection && selection_start_ < cursor_) ++selection_start_;
      break;
    case GraphKey::kMinus:
      if (selection && selection_start_ > first_) --selection_start_;
      break;
    case GraphKey::kF2:
      if (CanZoomToFit()) ZoomToFit();
      break;
    case GraphKey::kF3: request = GraphRequest::kFourier; break;
    case GraphKey::kF4: request = GraphRequest::kAverage; break;
    case GraphKey::kF5: ToggleGrid(); break;
    case GraphKey::kF6: ToggleCaptions(); break;
    case GraphKey::kF7:
      // While print_open is set this key does nothing, so it cannot replace the snapshot in use.
      if (!print_open) {
        TakeSnapshot();
        request = GraphRequest::kPrint;
      }
      break;
    case GraphKey::kF8: TakeSnapshot(); break;
    case GraphKey::kF9: request = GraphRequest::kWriteOptions; break;
    case GraphKey::kUp: break;
  }
  RefreshCursorValues();
  return request;
}

// Zooms into the selection: a start of 200 and a cursor of 500 make 200 to 500 the visible range,
// with the cursor at 200. An empty selection is just dropped and the range stays. The range has to
// be set before the extremes are recomputed from it.
void GraphWindowModel::Enter() {
  if (!SelectionActive()) return;
  keyboard_selection_ = mouse_selection_ = false;
  if (selection_start_ < cursor_) {
    first_ = selection_start_;
    last_ = cursor_;
    cursor_ = first_;
    selection_start_ = 0;
    RecomputeAllRanges();
  } else {
    selection_start_ = 0;
  }
  RefreshCursorValues();
}

// Undoes one thing per call, Fourier before average, and asks to close the window when neither is
// open. Clearing the flag here is what lets the next call move on.
EscapeStep GraphWindowModel::Escape() {
  if (fourier_open) {
    fourier_open = false;
    return EscapeStep::kCloseFourier;
  }
  if (average_open) {
    average_open = false;
    return EscapeStep::kCloseAverage;
  }
  return EscapeStep::kAskClose;
}

bool GraphWindowModel::InCurveArea(int x, int y) const {
  return x >= left_band_ && x < width_ && y >= 0 && y < height_ - bottom_band_;
}

// Converts the pixel to a value on the scale of curve 0, then walks to the first sample not below
// it and picks the nearer of that one and its predecessor. This needs curve 0 to rise with the
// index. For example, a width of 100, no left band and a range of 0 to 50 turn pixel 20 into 10.5;
// between samples 10 and 11 the tie goes to the later. The result is -1 if no sample reaches the
// value.
long long GraphWindowModel::SampleAt(int x) const {
  if (curves_.count == 0 || width_ - left_band_ <= 0) return -1;
  const CurveRecord& r0 = Record(0);
  const double m =
      static_cast<double>(x - left_band_ + 1) * (r0.maximum - r0.minimum) / (width_ - left_band_) + r0.minimum;
  const double* t = curves_.Curve(0);
  for (std::uint32_t i = first_; i <= last_; ++i) {
    if (t[i] < m) continue;
    if (t[i] == m) return i;
    if (i > 0 && (m - t[i - 1]) < (t[i] - m)) return i - 1;
    return i;
  }
  return -1;
}

// Starts a drag only if curve 0 is displayed and is the X axis, because SampleAt searches that
// curve. A false result means the press was not taken. A keyboard selection gives way to the mouse
// one.
bool GraphWindowModel::Press(int x, int y) {
  if (!two_displayed_ || !Displayed(0) || x_axis_ != 0 || curves_.count == 0 || !InCurveArea(x, y)) return false;
  tracking_ = true;
  // Move ignores the pointer until TimerTick clears this, so a quick click places the cursor, and
  // Release then drops the selection.
  fresh_press_ = true;
  mouse_selection_ = true;
  keyboard_selection_ = false;
  const long long i = SampleAt(x);
  if (i >= 0) cursor_ = selection_start_ = static_cast<std::uint32_t>(i);
  RefreshCursorValues();
  return true;
}

void GraphWindowModel::Move(int x, int y) {
  if (!tracking_ || fresh_press_ || !InCurveArea(x, y)) return;
  const long long i = SampleAt(x);
  if (i >= 0) cursor_ = static_cast<std::uint32_t>(i);
  // Dragging back to or past the start ends the selection. Moving right again shifts just the
  // cursor, as Press alone turns mouse_selection_ on.
  if (selection_start_ >= cursor_) {
    selection_start_ = 0;
    mouse_selection_ = false;
  }
  RefreshCursorValues();
}

void GraphWindowModel::TimerTick() { fresh_press_ = false; }

void GraphWindowModel::Release() {
  if (!tracking_) return;
  tracking_ = false;
  if (fresh_press_ || selection_start_ >= cursor_) {
    selection_start_ = 0;
    mouse_selection_ = false;
  }
  fresh_press_ = false;
  RefreshCursorValues();
}

void GraphWindowModel::LegendLeftClick(int c) {
  if (Displayed(c)) AxisY(c);
}

// Makes a curve the X axis even if it is currently Y, in which case Y is left vacant, so that one
// curve never holds both roles.
void GraphWindowModel::AxisX(int c) {
  if (c == x_axis_) return;
  if (x_axis_ != kNoCurve) {
    const int old = x_axis_;
    SetFlag(old, true, false);
    // Has to precede the recomputation of the old curve; otherwise that curve would still count as
    // an axis and get grid bounds instead of its raw extremes.
    x_axis_ = kNoCurve;
    bottom_band_ = 0;
    RecomputeRange(old);
  }
  if (c == y_axis_) {
    SetFlag(c, false, false);
    y_axis_ = kNoCurve;
    left_band_ = 0;
  }
  x_axis_ = c;
  SetFlag(c, true, true);
  RecomputeRange(c);
}

// Unlike AxisX, this refuses a curve that holds the other role, so choosing Y never leaves the
// plot without an X axis.
void GraphWindowModel::AxisY(int c) {
  if (c == x_axis_ || c == y_axis_) return;
  if (y_axis_ != kNoCurve) {
    const int old = y_axis_;
    SetFlag(old, false, false);
    y_axis_ = kNoCurve;
    left_band_ = 0;
    RecomputeRange(old);
  }
  y_axis_ = c;
  SetFlag(c, false, true);
  RecomputeRange(c);
}

// Values outside 1 to 5 are pulled to the nearest limit, so 9 is stored as 5.
void GraphWindowModel::SetLineWeight(int c, int weight) {
  settings_.curves[static_cast<std::size_t>(c)].line_weight = std::clamp(weight, 1, 5);
}

void GraphWindowModel::SetLineStyle(int c, int style) {
  settings_.curves[static_cast<std::size_t>(c)].line_style = std::clamp(style, 0, 4);
}

void GraphWindowModel::ZoomToFit() {
  first_ = 0;
  last_ = curves_.count > 0 ? curves_.count - 1 : 0;
  ClearSelection();
  cursor_ = 0;
  RecomputeAllRanges();
  RefreshCursorValues();
}

// Recomputes in both directions: switching on rounds the axis extremes to the grid and sizes the
// bands, switching off brings back the raw extremes. The flag must flip first because
// RecomputeRange tests it.
void GraphWindowModel::ToggleGrid() {
  grid_on_ = !grid_on_;
  if (!grid_on_) {
    bottom_band_ = left_band_ = 0;
  }
  if (x_axis_ != kNoCurve) RecomputeRange(x_axis_);
  if (y_axis_ != kNoCurve) RecomputeRange(y_axis_);
}

void GraphWindowModel::ToggleCaptions() {
  auto& flag = settings_.graph.axis_caption_flag;
  flag = flag ? 0 : 1;
  // With the grid off there are no bands to resize; the new flag takes effect when the grid is
  // switched on.
  if (!grid_on_) return;
  if (x_axis_ != kNoCurve) RecomputeRange(x_axis_);
  if (y_axis_ != kNoCurve) RecomputeRange(y_axis_);
}

void GraphWindowModel::SetPagePercent(int percent) {
  settings_.graph.page_step = percent;
  // A negative percentage is stored as given in the settings but counts as 0 for the page.
  page_step_ = static_cast<std::uint32_t>(std::max(0, percent)) * ((last_ - first_ + 1) / 100);
}

void GraphWindowModel::ApplyGridOptions(int c, double step, std::int32_t lines, const std::string& caption) {
  CurveRecord& r = settings_.curves[static_cast<std::size_t>(c)];
  r.grid_lines = lines;
  r.grid_step = step;
  settings_.axis_captions[static_cast<std::size_t>(c)] = caption;
  // The new step and line count act through GridFor, which runs just for axis curves; for others
  // they wait in the record until the curve becomes an axis.
  if (c == x_axis_ || c == y_axis_) RecomputeRange(c);
}

void GraphWindowModel::PlotFontChanged(const TextMetrics& plot_font) {
  plot_font_ = &plot_font;
  settings_.graph.graph_font_height = plot_font.Height();
  ComputeBands();
}

// Shows or hides a curve and keeps an X axis as long as one curve is displayed. Hiding X passes
// the role to the lowest displayed curve, even if that is Y: with X = 0 and Y = 1, hiding 0 gives
// X = 1 and no Y. The count behind two_displayed_ is not updated here, so UpdateTwoDisplayed must
// follow.
void GraphWindowModel::Check(int c, bool checked) {
  auto& records = settings_.curves;
  int new_x = kNoCurve;
  if (checked) {
    records[static_cast<std::size_t>(c)].state = kDisplayedState;
    if (x_axis_ == kNoCurve) {
      x_axis_ = c;
      SetFlag(c, true, true);
    }
  } else {
    // Set before the search below, which would otherwise find the curve being hidden.
    records[static_cast<std::size_t>(c)].state = kPresentState;
    if (c == x_axis_) {
      SetFlag(c, true, false);
      x_axis_ = kNoCurve;
      bottom_band_ = 0;
      for (int k = 0; k < kCurveCount; ++k) {
        if (!Displayed(k)) continue;
        new_x = k;
        if (k == y_axis_) {
          SetFlag(k, false, false);
          y_axis_ = kNoCurve;
          left_band_ = 0;
        }
        x_axis_ = k;
        SetFlag(k, true, true);
        break;
      }
    } else if (c == y_axis_) {
      SetFlag(c, false, false);
      y_axis_ = kNoCurve;
      left_band_ = 0;
    }
  }
  RecomputeRange(c);
  if (curves_.count > 0) records[static_cast<std::size_t>(c)].cursor_value = Sample(c, cursor_);
  if (new_x != kNoCurve) {
    RecomputeRange(new_x);
    if (curves_.count > 0) records[static_cast<std::size_t>(new_x)].cursor_value = Sample(new_x, cursor_);
  }
}

// Carries the grid steps and index range but not the curve extremes, which the print layout reads
// from the settings. With the grid off, the steps may be left from an earlier grid, and grid_on
// tells the layout not to use them.
PrintSnapshot GraphWindowModel::Snapshot() const {
  PrintSnapshot s;
  s.x_axis = x_axis_;
  s.y_axis = y_axis_;
  s.first = first_;
  s.last = last_;
  s.grid_on = grid_on_ ? 1 : 0;
  s.x_step = x_grid_.step;
  s.y_step = y_grid_.step;
  s.x_positions = x_grid_.positions;
  s.y_positions = y_grid_.positions;
  s.x_format = x_grid_.format;
  s.y_format = y_grid_.format;
  s.plot_height = height_;
  s.plot_width = width_;
  s.bottom_band = bottom_band_;
  s.left_band = left_band_;
  return s;
}

FourierOutcome GraphWindowModel::Fourier() {
  if (y_axis_ == kNoCurve || x_axis_ == kNoCurve) return FourierOutcome::kNoYAxis;
  const bool opened = !fourier_open;
  // Set before the call, as RunAnalysis returns at once while the flag is false.
  fourier_open = true;
  RunAnalysis();
  return opened ? FourierOutcome::kOpened : FourierOutcome::kRefreshed;
}

// Analyses the selection if there is one, otherwise the visible range. An early return leaves the
// previous text in place.
void GraphWindowModel::RunAnalysis() {
  if (!fourier_open || x_axis_ == kNoCurve || y_axis_ == kNoCurve || curves_.count == 0) return;
  const GraphSettings& g = settings_.graph;
  // The text starts after the first periods_quantity orders, so those are computed as well: 25
  // harmonics and 2 periods need orders up to 27.
  const int count = g.harmonics_quantity + g.periods_quantity;
  const double* x = curves_.Curve(x_axis_);
  const double* y = curves_.Curve(y_axis_);
  if (SelectionActive()) {
    if (!(selection_start_ < cursor_)) return;
    HarmonicAnalysis(selection_start_, cursor_, x, y, count, tables_);
  } else {
    HarmonicAnalysis(first_, last_, x, y, count, tables_);
  }
  fourier_text_ = FourierResultText(tables_, g.harmonics_quantity, g.periods_quantity);
}

void GraphWindowModel::Average() {
  // Cleared first so that an empty table or an empty selection shows no mean instead of an old
  // one.
  x_mean_.clear();
  y_mean_.clear();
  average_open = true;
  if (curves_.count == 0) return;
  std::uint32_t from = first_, to = last_;
  if (SelectionActive()) {
    if (!(selection_start_ < cursor_)) return;
    from = selection_start_;
    to = cursor_;
  }
  if (x_axis_ != kNoCurve) x_mean_ = MeanText(curves_.Curve(x_axis_), from, to);
  if (y_axis_ != kNoCurve) y_mean_ = MeanText(curves_.Curve(y_axis_), from, to);
}

void GraphWindowModel::SetHarmonics(int value) {
  settings_.graph.harmonics_quantity = value == 0 ? 25 : value;
  RunAnalysis();
}

void GraphWindowModel::SetPeriods(int value) {
  settings_.graph.periods_quantity = value;
  RunAnalysis();
}

// The result gates Press, ReadoutTexts and IndexText, so it must be refreshed after curves are
// shown or hidden.
void GraphWindowModel::UpdateTwoDisplayed() {
  int displayed = 0;
  for (int c = 0; c < kCurveCount; ++c) displayed += Displayed(c) ? 1 : 0;
  two_displayed_ = displayed >= 2;
}

AxisScale GraphWindowModel::XScale() const {
  if (x_axis_ == kNoCurve) return {};
  const CurveRecord& r = Record(x_axis_);
  return {r.minimum, r.maximum - r.minimum, width_ - left_band_};
}

// Takes any curve, not just the Y axis: each is stretched over the full plot height by its own
// extremes.
AxisScale GraphWindowModel::YScale(int c) const {
  const CurveRecord& r = Record(c);
  return {r.minimum, r.maximum - r.minimum, height_ - bottom_band_};
}

Readouts GraphWindowModel::ReadoutTexts() const {
  Readouts r;
  if (!two_displayed_ || curves_.count == 0) return r;
  auto fill = [&](int c, std::string& beg, std::string& end, std::string& dif, const char* name) {
    if (c == kNoCurve) return;
    if (SelectionShown()) {
      beg = std::string(name) + "beg=" + LegendValueText(Sample(c, selection_start_)) + ";";
      end = std::string(name) + "end=" + LegendValueText(Sample(c, cursor_)) + ";";
      dif = std::string(name) + "dif=" + LegendValueText(Sample(c, cursor_) - Sample(c, selection_start_));
    } else {
      beg = std::string(name) + "beg=" + LegendValueText(Record(c).cursor_value);
    }
  };
  fill(x_axis_, r.xbeg, r.xend, r.xdif, "X");
  fill(y_axis_, r.ybeg, r.yend, r.ydif, "Y");
  return r;
}

std::string GraphWindowModel::IndexText() const {
  if (!two_displayed_) return {};
  char text[32];
  std::snprintf(text, sizeof text, "I=%5u", cursor_);
  return text;
}

std::vector<GridMark> GraphWindowModel::XGridMarks(const TextMetrics& font) const {
  std::vector<GridMark> marks;
  if (!grid_on_ || x_axis_ == kNoCurve) return marks;
  const CurveRecord& r = Record(x_axis_);
  const double span = r.maximum - r.minimum;
  if (!(span > 0)) return marks;
  const double s = x_grid_.step;
  // The first and last positions get no mark. With a width of 540, a left band of 40, a span of 10
  // and a step of 2, the first mark lies at 500 * 2 / 10 + 40 = 140.
  for (int j = 1; j <= x_grid_.positions - 2; ++j) {
    GridMark m;
    m.position = static_cast<int>((width_ - left_band_) * (j * s) / span + left_band_);
    m.label = GridLabelText(j * s + r.minimum, x_grid_.format);
    m.label_left = m.position - font.Width(m.label) / 2;
    m.label_top = height_ - bottom_band_ + 5;
    marks.push_back(std::move(m));
  }
  return marks;
}

std::vector<GridMark> GraphWindowModel::YGridMarks(const TextMetrics& font) const {
  std::vector<GridMark> marks;
  if (!grid_on_ || y_axis_ == kNoCurve) return marks;
  const CurveRecord& r = Record(y_axis_);
  const double span = r.maximum - r.minimum;
  if (!(span > 0)) return marks;
  const double s = y_grid_.step;
  const int h = height_ - bottom_band_;
  for (int j = 1; j <= y_grid_.positions - 2; ++j) {
    GridMark m;
    // Pixels count downward, so the offset is taken from the bottom: a height of 400 and a fifth
    // of the span give 400 - 1 - 80 = 319.
    m.position = static_cast<int>(h - 1 - h * (j * s) / span);
    m.label = GridLabelText(j * s + r.minimum, y_grid_.format);
    m.label_left = left_band_ - font.Width(m.label) - 5;
    m.label_top = m.position - font.Height() / 2;
    marks.push_back(std::move(m));
  }
  return marks;
}

int GraphWindowModel::ZeroLineX() const {
  if (grid_on_ || x_axis_ == kNoCurve) return -1;
  const CurveRecord& r = Record(x_axis_);
  if (!(r.minimum <= 0 && 0 <= r.maximum)) return -1;
  const double span = r.maximum - r.minimum;
  int p = span > 0 ? static_cast<int>(width_ * -r.minimum / span) : width_ / 2;
  // A range of -2 to 8 over 500 pixels gives 100 and then 99. Zero is left alone, since -1 would
  // mean that there is no line.
  if (p != 0) p -= 1;
  return p;
}

int GraphWindowModel::ZeroLineY() const {
  if (grid_on_ || y_axis_ == kNoCurve) return -1;
  const CurveRecord& r = Record(y_axis_);
  if (!(r.minimum <= 0 && 0 <= r.maximum)) return -1;
  const double span = r.maximum - r.minimum;
  const int q = span > 0 ? static_cast<int>(height_ * -r.minimum / span) : height_ / 2;
  // An offset of 0 would give the row just below the plot, so the last row inside it is used.
  return q == 0 ? height_ - 1 : height_ - q;
}

}  // namespace comtera
