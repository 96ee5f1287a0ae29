#pragma once
// The compensation graph drawn on a picture canvas: the frame with its
// labels, each shown table's curve clipped to the limits with a dot at every
// point inside them, the marker line, and the cursor of a held left button
// (a white XOR line and a circle per shown table) with its read-out into the
// tables' point-number and value boxes. The limits are the texts of the
// editor's boxes "XMax", "YMax" and "YMin".
#include <array>
#include <cstdint>
#include <vector>

#include "drive_capture/plot_cursor_state.h"
#include "drive_compensation/compensation_table.h"
#include "drive_compensation/graph_view.h"
#include "drivara2_host/form_state.h"
#include "platform/ui/picture_canvas.h"

namespace drivara2::compensation {

inline constexpr platform::ui::OleColor kGraphWhite{0xFFFFFF};
inline constexpr const char* kMarkerLine = "linDisplay";

// The drawing area of the curves: points 1..x_max, values y_min..y_max,
// borders included.
struct GraphArea {
  double x_max = 0;
  double y_min = 0;
  double y_max = 0;
  bool Inside(double x, double y) const { return 1 <= x && x <= x_max && y_min <= y && y <= y_max; }
};

struct GraphPiece {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// At most one line per pair of borders; kept by value, as every segment of
// every curve gets one.
struct GraphPieces {
  std::array<GraphPiece, 6> pieces{};
  int count = 0;
  void Add(GraphPiece p) { pieces[static_cast<std::size_t>(count++)] = p; }
  const GraphPiece* begin() const { return pieces.data(); }
  const GraphPiece* end() const { return pieces.data() + count; }
  bool empty() const { return count == 0; }
};

// The lines that draw the part inside `area` of the segment from point i - 1
// (value `previous`) to point i (value `current`), i >= 2. A segment that
// crosses the area from outside to outside may give the same piece more
// than once (through a corner).
GraphPieces ClipGraphSegment(const GraphArea& area, int i, double previous, double current);

// The point of a cursor x: x rounded, halves to even, held to 16 bits.
std::int16_t PointOfX(float x);

class CompensationGraph : public CompensationGraphView {
 public:
  // `form` is the editor's: its limit boxes, the tables' read-out boxes and
  // the marker line's state ("linDisplay": visible, its x as the text).
  CompensationGraph(platform::ui::PictureCanvas& canvas, const CompensationTable& store, FormState& form,
                    PlotCursorState& cursor);

  void Graph_Frame_Draw_TKX(double x_max, double y_max, double y_min) override;
  void Curve_Draw_TKX(double count, std::int16_t table) override;
  void MarkerChanged() override;
  void Graph_MouseDown_Process_TKX(double x) override;
  void Graph_MouseMove_Process_TKX(double x) override;
  void Graph_MouseUp_Process_TKX(double x) override;

  platform::ui::PictureCanvas& Canvas() { return canvas_; }

 private:
  struct CursorCircle {
    float x, y, radius;
  };
  double Limit(const char* box) const;
  GraphArea Area() const;
  void CursorLine(float x);
  // Circles of every shown table at point p (none outside the store), and
  // with `readout` the tables' boxes show p.
  void CirclesAt(std::int16_t p, bool readout);
  // Draws again what the cursor drew last: the XOR pen takes it away.
  void EraseCursor();

  platform::ui::PictureCanvas& canvas_;
  const CompensationTable& store_;
  FormState& form_;
  PlotCursorState& cursor_;
  // What the cursor has drawn and not yet erased.
  float drawn_line_x_ = 0;
  bool line_drawn_ = false;
  std::vector<CursorCircle> drawn_circles_;
};

}  // namespace drivara2::compensation
