// The compensation graph's cursor: while the left button is held, a white
// line at the pointer and a circle on each shown table's curve at the
// nearest point, drawn with the XOR pen so that drawing them again takes
// them away; each shown table's boxes read the point out.
#include <cmath>
#include <limits>

#include "drive_compensation/compensation_editor.h"
#include "drive_compensation/compensation_graph.h"
#include "drive_compensation/number_forms.h"

namespace drivara2::compensation {
namespace {

using platform::ui::DrawMode;

}  // namespace

std::int16_t PointOfX(float x) {
  const double p = std::nearbyint(static_cast<double>(x));  // halves to even
  if (std::isnan(p)) return 0;
  constexpr double kLow = std::numeric_limits<std::int16_t>::min(), kHigh = std::numeric_limits<std::int16_t>::max();
  return static_cast<std::int16_t>(p < kLow ? kLow : p > kHigh ? kHigh : p);
}

void CompensationGraph::CursorLine(float x) {
  const double top = canvas_.ScaleTop();
  canvas_.Line(x, static_cast<float>(top), x, static_cast<float>(top + canvas_.ScaleHeight()));
  drawn_line_x_ = x;
  line_drawn_ = true;
}

void CompensationGraph::CirclesAt(std::int16_t p, bool readout) {
  // A point outside the store has no value: no circle, and its value boxes
  // keep their texts.
  const bool in_store = p >= 0 && p <= kMaxPoints;
  const float radius = static_cast<float>((Limit("XMax") - 1) / 150);
  for (std::int16_t t = 1; t <= kTableCount; ++t) {
    if (store_.TableShown[static_cast<std::size_t>(t)] != kTrue) continue;
    const std::string& text = store_.TableText[static_cast<std::size_t>(t)][in_store ? static_cast<std::size_t>(p) : 0];
    if (in_store) {
      const CursorCircle circle{static_cast<float>(p), static_cast<float>(ValueOf(text)), radius};
      canvas_.Circle(circle.x, circle.y, circle.radius);
      drawn_circles_.push_back(circle);
    }
    if (!readout) continue;
    form_[CompensationEditor::BoxName("txtDataNum", t)].text = NumberText(p);
    if (in_store) form_[CompensationEditor::BoxName("txtData", t)].text = text;
  }
}

void CompensationGraph::EraseCursor() {
  if (line_drawn_) canvas_.Line(drawn_line_x_, static_cast<float>(canvas_.ScaleTop()), drawn_line_x_,
                                static_cast<float>(canvas_.ScaleTop() + canvas_.ScaleHeight()));
  for (const CursorCircle& c : drawn_circles_) canvas_.Circle(c.x, c.y, c.radius);
  line_drawn_ = false;
  drawn_circles_.clear();
}

void CompensationGraph::Graph_MouseDown_Process_TKX(double x) {
  const float fx = static_cast<float>(x);  // the pointer comes in single precision
  canvas_.SetDrawMode(DrawMode::kXorPen);
  cursor_.CursorX = fx;
  cursor_.PreviousIndex = PointOfX(cursor_.CursorX);
  cursor_.CursorIndex = PointOfX(fx);
  canvas_.SetForeColor(kGraphWhite);
  line_drawn_ = false;
  drawn_circles_.clear();
  CursorLine(cursor_.CursorX);
  CirclesAt(cursor_.PreviousIndex, true);
}

void CompensationGraph::Graph_MouseMove_Process_TKX(double x) {
  const float fx = static_cast<float>(x);
  canvas_.SetDrawMode(DrawMode::kXorPen);
  canvas_.SetForeColor(kGraphWhite);
  cursor_.CursorIndex = PointOfX(fx);
  cursor_.PreviousIndex = PointOfX(cursor_.CursorX);
  // What the press or the last drag drew, exactly.
  EraseCursor();
  CursorLine(fx);
  CirclesAt(cursor_.CursorIndex, true);
  cursor_.CursorX = fx;
}

void CompensationGraph::Graph_MouseUp_Process_TKX(double) {
  canvas_.SetDrawMode(DrawMode::kXorPen);
  canvas_.SetForeColor(kGraphWhite);
  // Erased where it was drawn, even when the release comes elsewhere than
  // the last move: a line left in XOR would stay in the picture.
  EraseCursor();
  canvas_.SetDrawMode(DrawMode::kCopyPen);
}

}  // namespace drivara2::compensation
