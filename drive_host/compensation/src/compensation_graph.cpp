// The compensation graph's frame, curves and marker line.
#include "drive_compensation/compensation_graph.h"

#include <cmath>
#include <string>

#include "drive_compensation/number_forms.h"

namespace drivara2::compensation {
namespace {

using platform::ui::DrawMode;

// A number right-aligned in six columns; a longer text keeps its first six.
std::string SixColumns(double value) {
  const std::string text = NumberText(value);
  return text.size() >= 6 ? text.substr(0, 6) : std::string(6 - text.size(), ' ') + text;
}

// The surface takes every coordinate in single precision.
float Single(double v) { return static_cast<float>(v); }

}  // namespace

CompensationGraph::CompensationGraph(platform::ui::PictureCanvas& canvas, const CompensationTable& store,
                                     FormState& form, PlotCursorState& cursor)
    : canvas_(canvas), store_(store), form_(form), cursor_(cursor) {
  canvas_.SetFillSolid(true);  // the picture's layout: dots and cursor circles are filled
}

double CompensationGraph::Limit(const char* box) const {
  const FormControl* c = form_.Find(box);
  return c ? ValueOf(c->text) : 0.0;
}

GraphArea CompensationGraph::Area() const { return {Limit("XMax"), Limit("YMin"), Limit("YMax")}; }

void CompensationGraph::Graph_Frame_Draw_TKX(double x_max, double y_max, double y_min) {
  // A cursor still held would go on drawing in XOR over the new graph: the
  // clear below takes its figures, and the graph draws with the copy pen.
  if (cursor_.CursorHeld != kFalse) {
    cursor_.CursorHeld = kFalse;
    line_drawn_ = false;
    drawn_circles_.clear();
  }
  platform::ui::PictureCanvas& pic = canvas_;
  pic.SetDrawMode(DrawMode::kCopyPen);
  pic.SetForeColor(kGraphWhite);
  pic.SetFontSize(8);
  const double dx = (x_max - 1) / 20;
  const double dy = (y_max - y_min) / 20;
  pic.Scale(Single(1 - dx), Single(y_max + dy), Single(x_max + dx), Single(y_min - dy));
  pic.Clear();
  const auto line = [&pic](double xa, double ya, double xb, double yb) {
    pic.Line(Single(xa), Single(ya), Single(xb), Single(yb));
  };
  const auto text_at = [&pic](double x, double y, const std::string& text) {
    pic.SetCurrentX(Single(x));
    pic.SetCurrentY(Single(y));
    pic.Print(text);
  };
  line(1, y_min, 1, y_max);
  line(1, 0, x_max, 0);
  text_at(1, 0, ArgumentForm(1));
  line(x_max, 0, x_max, dy);
  text_at(x_max, 0, ArgumentForm(x_max));
  const double tick = (x_max - 1) / 70;
  const double lift = (y_max - y_min) / 60;  // labels stand a little above their height
  line(1, y_max, 1 + tick, y_max);
  text_at(1 - dx, y_max + lift, SixColumns(y_max));
  text_at(1 - dx, lift, SixColumns(0));
  line(1, y_min, 1 + tick, y_min);
  text_at(1 - dx, y_min + lift, SixColumns(y_min));
}

void CompensationGraph::Curve_Draw_TKX(double count, std::int16_t table) {
  const TableNames* names = TableInfo(table);
  if (!names) return;
  platform::ui::PictureCanvas& pic = canvas_;
  pic.SetDrawMode(DrawMode::kCopyPen);
  pic.SetForeColor({names->colour});
  pic.SetFillColor({names->colour});
  const GraphArea area = Area();
  const float radius = Single((area.x_max - 1) / 250);
  const double rounded = std::nearbyint(count);
  // Never past the store, whatever count comes.
  const int n = rounded >= kMaxPoints ? kMaxPoints : rounded < 1 || std::isnan(rounded) ? 0 : static_cast<int>(rounded);
  const auto& texts = store_.TableText[static_cast<std::size_t>(table)];
  const auto dot = [&pic, radius](int i, double v) { pic.Circle(static_cast<float>(i), Single(v), radius); };

  double previous = ValueOf(texts[1]);
  if (n >= 1 && area.Inside(1, previous)) {
    pic.PSet(1.0f, Single(previous));
    dot(1, previous);
  }
  for (int i = 2; i <= n; ++i) {
    const double v = ValueOf(texts[static_cast<std::size_t>(i)]);
    for (const GraphPiece& p : ClipGraphSegment(area, i, previous, v))
      pic.Line(Single(p.x1), Single(p.y1), Single(p.x2), Single(p.y2));
    if (area.Inside(i, v)) dot(i, v);
    previous = v;
  }
}

void CompensationGraph::MarkerChanged() {
  const FormControl* state = form_.Find(kMarkerLine);
  platform::ui::ChildLine& line = canvas_.LineObject(kMarkerLine);
  line.color = kGraphWhite;
  line.visible = state && state->visible;
  if (state) {
    // Over the whole height, in the scale of the moment it is placed.
    const float x = Single(ValueOf(state->text));
    line.x1 = line.x2 = x;
    line.y1 = canvas_.ScaleTop();
    line.y2 = canvas_.ScaleTop() + canvas_.ScaleHeight();
  }
  canvas_.ChildrenChanged();
}

}  // namespace drivara2::compensation
