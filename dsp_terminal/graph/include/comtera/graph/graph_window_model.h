#pragma once
// The graph window without its widgets: axes, displayed range, cursor and
// selection, grid, keys, mouse tracking, the analysis results and the print
// snapshot. Pixel positions are relative to the plot bitmap (W x H).
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "comtera/graph/curve_table.h"
#include "comtera/graph/graph_grid.h"
#include "comtera/graph/harmonic_analysis.h"
#include "comtera/sys_state.h"

namespace comtera {

inline constexpr std::int32_t kNoCurve = 0xFFFFF;

// Text sizes in the font a part of the window is drawn with.
class TextMetrics {
 public:
  virtual ~TextMetrics() = default;
  virtual int Height() const = 0;
  virtual int Width(std::string_view text) const = 0;
};

// What "Print..." and "Refresh printing data" keep for the print view.
struct PrintSnapshot {
  std::int32_t x_axis = kNoCurve;
  std::int32_t y_axis = kNoCurve;
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  std::int32_t grid_on = 0;
  double x_step = 1.0;
  double y_step = 1.0;
  std::int32_t x_positions = 10;
  std::int32_t y_positions = 10;
  LabelFormat x_format;
  LabelFormat y_format;
  std::int32_t plot_height = 0;
  std::int32_t plot_width = 0;
  std::int32_t bottom_band = 0;
  std::int32_t left_band = 0;
  bool operator==(const PrintSnapshot&) const = default;
};

// Sample value to pixel offset along one axis: trunc((v - min) x extent /
// (max - min)); a curve with no span lies across the middle.
struct AxisScale {
  double minimum = 0;
  double span = 0;
  int extent = 0;
  int Offset(double v) const {
    if (!(span > 0)) return extent / 2;
    const double d = (v - minimum) * extent / span;
    if (!(d > -1e7)) return -10000000;  // NaN and far below
    if (d > 1e7) return 10000000;
    return static_cast<int>(d);
  }
};

// The same offsets for many samples: a multiplication by the reciprocal,
// corrected where it lands on the other side of a whole pixel, so every
// offset equals AxisScale::Offset's.
struct FastAxisScale {
  explicit FastAxisScale(const AxisScale& a)
      : scale(a), inverse(a.span > 0 ? 1.0 / a.span : 0.0) {}
  int Offset(double v) const {
    if (!(scale.span > 0)) return scale.extent / 2;
    const double q = (v - scale.minimum) * scale.extent;
    const double d = q * inverse;
    if (!(d > -1e7)) return scale.Offset(v);
    if (d > 1e7) return 10000000;
    const int t = static_cast<int>(d);  // toward zero, as trunc
    // Near a whole pixel the division's own result decides.
    const double fraction = std::fabs(d - t);
    if ((fraction < 1e-6) | (fraction > 1 - 1e-6)) return static_cast<int>(q / scale.span);
    return t;
  }
  AxisScale scale;
  double inverse;
};

enum class GraphKey { kLeft, kUp, kRight, kDown, kPageUp, kPageDown, kHome, kEnd, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kPlus, kMinus };

// What a key leaves the view to do after the model's part.
enum class GraphRequest { kNone, kFourier, kAverage, kPrint, kWriteOptions };

enum class EscapeStep { kCloseFourier, kCloseAverage, kAskClose };

enum class FourierOutcome { kNoYAxis, kOpened, kRefreshed };

struct GridMark {
  int position = 0;    // x of a vertical line, y of a horizontal one
  int label_left = 0;  // left edge of the label
  int label_top = 0;
  std::string label;
};

struct Readouts {
  std::string xbeg, xend, xdif, ybeg, yend, ydif;
};

class GraphWindowModel {
 public:
  GraphWindowModel(const CurveTable& curves, CSysState& settings);

  // The dialog's initialisation with the plot bitmap's size.
  void Open(int plot_width, int plot_height, const TextMetrics& plot_font);

  // --- State.
  std::int32_t XAxis() const { return x_axis_; }
  std::int32_t YAxis() const { return y_axis_; }
  std::uint32_t First() const { return first_; }
  std::uint32_t Last() const { return last_; }
  std::uint32_t Cursor() const { return cursor_; }
  std::uint32_t SelectionStart() const { return selection_start_; }
  bool KeyboardSelection() const { return keyboard_selection_; }
  bool MouseSelection() const { return mouse_selection_; }
  bool SelectionActive() const { return keyboard_selection_ || mouse_selection_; }
  bool FreshPress() const { return fresh_press_; }
  bool Tracking() const { return tracking_; }
  bool TwoDisplayed() const { return two_displayed_; }
  bool GridOn() const { return grid_on_; }
  std::uint32_t PageStep() const { return page_step_; }
  int LeftBand() const { return left_band_; }
  int BottomBand() const { return bottom_band_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  const GridResult& XGrid() const { return x_grid_; }
  const GridResult& YGrid() const { return y_grid_; }
  const CurveRecord& Record(int c) const { return settings_.curves[static_cast<std::size_t>(c)]; }
  bool Displayed(int c) const { return Record(c).state == static_cast<std::uint8_t>(CurveState::kDisplayed); }
  bool CheckEnabled(int c) const { return Record(c).state != 0; }
  const CurveTable& Curves() const { return curves_; }
  CSysState& Settings() { return settings_; }
  const CSysState& Settings() const { return settings_; }
  bool CanZoomToFit() const;
  // The curve whose legend commands run (menu 154).
  int context_curve = 0;

  // --- Keys and mouse.
  GraphRequest Key(GraphKey key);
  void Enter();  // zoom to the selection
  EscapeStep Escape();
  // A left press at a plot pixel; true when it starts tracking.
  bool Press(int x, int y);
  void Move(int x, int y);
  void Release();
  void TimerTick();  // the first tick of the tracking timer
  void LegendLeftClick(int c);
  bool InCurveArea(int x, int y) const;
  // The sample for a plot x, on curve 0's range; -1 when there is none.
  long long SampleAt(int x) const;

  // --- Commands.
  void AxisX(int c);
  void AxisY(int c);
  void SetLineWeight(int c, int weight);
  void SetLineStyle(int c, int style);
  void ZoomToFit();
  void ToggleGrid();
  void ToggleCaptions();
  void SetPagePercent(int percent);
  void ApplyGridOptions(int c, double step, std::int32_t lines, const std::string& caption);
  void PlotFontChanged(const TextMetrics& plot_font);
  void Check(int c, bool checked);
  void TakeSnapshot() { snapshot_ = Snapshot(); }
  const PrintSnapshot& LastSnapshot() const { return snapshot_; }
  PrintSnapshot Snapshot() const;
  bool print_open = false;

  // --- Analysis windows.
  FourierOutcome Fourier();
  void RunAnalysis();
  void Average();
  void SetHarmonics(int value);
  void SetPeriods(int value);
  bool fourier_open = false;
  bool average_open = false;
  const std::string& FourierText() const { return fourier_text_; }
  const std::string& XMean() const { return x_mean_; }
  const std::string& YMean() const { return y_mean_; }
  const FourierTables& Tables() const { return tables_; }

  // --- What painting shows.
  void UpdateTwoDisplayed();
  AxisScale XScale() const;
  AxisScale YScale(int c) const;
  // Plot pixel of sample i of curve j against the X axis.
  int PixelX(const AxisScale& x, double v) const {
    const int dx = x.Offset(v);
    return dx != 0 ? left_band_ + dx - 1 : left_band_;
  }
  int PixelY(const AxisScale& y, double v) const {
    const int dy = y.Offset(v);
    return dy != 0 ? (height_ - bottom_band_) - dy : (height_ - bottom_band_) - 1;
  }
  std::string LegendText(int c) const { return LegendValueText(Record(c).cursor_value); }
  Readouts ReadoutTexts() const;
  bool SelectionShown() const { return keyboard_selection_ || (mouse_selection_ && !fresh_press_); }
  std::string IndexText() const;
  std::vector<GridMark> XGridMarks(const TextMetrics& plot_font) const;
  std::vector<GridMark> YGridMarks(const TextMetrics& plot_font) const;
  // Zero lines with the grid off: x of the vertical one, y of the horizontal
  // one, or -1 when there is none.
  int ZeroLineX() const;
  int ZeroLineY() const;
  void RefreshCursorValues();

 private:
  void RecomputeRange(int c);
  void RecomputeAllRanges();
  void GridFor(int c);
  void ComputeBands();
  void ClearSelection();
  void SetFlag(int c, bool x, bool value);
  double Sample(int c, std::uint32_t i) const { return curves_.Curve(c)[i]; }

  const CurveTable& curves_;
  CSysState& settings_;
  const TextMetrics* plot_font_ = nullptr;
  std::int32_t x_axis_ = kNoCurve;
  std::int32_t y_axis_ = kNoCurve;
  std::uint32_t first_ = 0;
  std::uint32_t last_ = 0;
  std::uint32_t cursor_ = 0;
  std::uint32_t selection_start_ = 0;
  bool keyboard_selection_ = false;
  bool mouse_selection_ = false;
  bool fresh_press_ = false;
  bool tracking_ = false;
  bool two_displayed_ = false;
  bool grid_on_ = false;
  GridResult x_grid_;
  GridResult y_grid_;
  int bottom_band_ = 0;
  int left_band_ = 0;
  std::uint32_t page_step_ = 0;
  int width_ = 0;
  int height_ = 0;
  PrintSnapshot snapshot_;
  FourierTables tables_;
  std::string fourier_text_;
  std::string x_mean_;
  std::string y_mean_;
};

// The Y band's width for an axis's grid: 5 + the widest band label, plus
// the caption's room.
int LeftBandWidth(const GridResult& grid, const TextMetrics& font, bool captions);

}  // namespace comtera
