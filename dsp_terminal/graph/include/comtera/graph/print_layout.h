#pragma once
// The printed graph as a pure layout: from the snapshot, the curves, the
// settings, the device's resolution and the page set-up to the frame, grid
// lines, labels and curve points a painter draws.
#include <cstdint>
#include <string>
#include <vector>

#include "comtera/graph/curve_table.h"
#include "comtera/graph/graph_window_model.h"
#include "comtera/sys_state.h"

namespace comtera {

enum class PrintPageLayout : std::int32_t { kWholePage = 0, kUpperHalf = 1, kLowerHalf = 2 };
inline constexpr const char* kPrintLayoutNames[3] = {" 1 (1)", " 1 (2)", " 2 (2)"};
inline constexpr double kInchesPerCentimetre = 0.39370078740157477;

struct PrintPageSetup {
  double top = 2.5;     // cm
  double left = 2.0;
  double right = 2.0;
  double bottom = 2.5;
  std::int32_t layout = 0;
};

struct PrintDevice {
  int page_width = 0;  // printable area in device pixels
  int page_height = 0;
  int dpi_x = 600;
  int dpi_y = 600;
};

struct PrintPoint {
  int x = 0;
  int y = 0;
  bool operator==(const PrintPoint&) const = default;
};

struct PrintLine {
  enum class Pen { kGridDotted, kZeroGrey } pen = Pen::kGridDotted;
  PrintPoint from;
  PrintPoint to;
};

struct PrintText {
  int left = 0;
  int top = 0;
  std::string text;
  bool vertical = false;  // turned by 90 degrees, running upward
};

struct PrintCurve {
  int curve = 0;
  std::int32_t style = 0;
  std::int32_t weight = 1;
  std::vector<PrintPoint> points;  // one point: drawn as a dot of the pen
};

struct PrintLayoutResult {
  int left = 0, right = 0, top = 0, bottom = 0;
  int plot_height = 0, plot_width = 0;
  int d = 0;
  int bottom_band = 0, left_band = 0;
  int font_points = 0;  // the print font's size
  PrintPoint frame_from;  // black, 2 pixels wide, white inside
  PrintPoint frame_to;
  std::vector<PrintLine> lines;
  std::vector<PrintText> texts;
  std::vector<PrintCurve> curves;
};

// `font` measures texts in the print font on the device.
PrintLayoutResult LayOutPrint(const PrintSnapshot& snapshot, const CurveTable& curves, const CSysState& settings,
                              const PrintDevice& device, const PrintPageSetup& setup, const TextMetrics& font);

}  // namespace comtera
