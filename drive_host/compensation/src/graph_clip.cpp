// The part of one curve segment that lies in the graph's drawing area. The
// points are one x unit apart, so every crossing is a linear interpolation
// over a unit step.
#include "drive_compensation/compensation_graph.h"

namespace drivara2::compensation {
namespace {

// Where the segment from (x0, p) to (x0 + 1, v) reaches value `level`.
double XAtLevel(double x0, double p, double v, double level) { return x0 + (level - p) / (v - p); }
// Its value at `x`.
double LevelAtX(double x0, double p, double v, double x) { return p + (v - p) * (x - x0); }

bool Between(double a, double lo, double hi) { return lo <= a && a <= hi; }

}  // namespace

GraphPieces ClipGraphSegment(const GraphArea& area, int i, double previous, double current) {
  const double x0 = i - 1, x1 = i;
  const bool from_inside = area.Inside(x0, previous);
  const bool to_inside = area.Inside(x1, current);
  GraphPieces pieces;
  if (from_inside && to_inside) {
    pieces.Add({x0, previous, x1, current});
    return pieces;
  }
  if (from_inside) {
    // Leaves: through the right border, or through the top or bottom.
    double level = current > area.y_max ? area.y_max : area.y_min;
    if (x1 > area.x_max) {
      const double at_right = LevelAtX(x0, previous, current, area.x_max);
      if (Between(at_right, area.y_min, area.y_max)) {
        pieces.Add({x0, previous, area.x_max, at_right});
        return pieces;
      }
      level = at_right > area.y_max ? area.y_max : area.y_min;
    } else if (Between(current, area.y_min, area.y_max)) {
      return pieces;
    }
    pieces.Add({x0, previous, XAtLevel(x0, previous, current, level), level});
    return pieces;
  }
  if (to_inside) {
    // Enters through the top or bottom: the previous point lies left of the
    // right border and, being at x >= 1, is outside by its value only.
    if (Between(previous, area.y_min, area.y_max)) return pieces;
    const double level = previous > area.y_max ? area.y_max : area.y_min;
    pieces.Add({XAtLevel(x0, previous, current, level), level, x1, current});
    return pieces;
  }

  // Both ends outside: the valid crossings with the four borders, paired in
  // the order left-right, left-bottom, left-top, right-bottom, right-top,
  // bottom-top.
  struct Crossing {
    bool valid = false;
    double x = 0, y = 0;
  };
  Crossing border[4];  // left, right, bottom, top
  const double verticals[2] = {1, area.x_max};
  for (int k = 0; k < 2; ++k) {
    const double x = verticals[k];
    if (!Between(x, x0, x1)) continue;
    const double y = LevelAtX(x0, previous, current, x);
    border[k] = {Between(y, area.y_min, area.y_max), x, y};
  }
  const double levels[2] = {area.y_min, area.y_max};
  for (int k = 0; k < 2; ++k) {
    const double y = levels[k];
    if (previous == current) continue;
    if (!Between(y, previous, current) && !Between(y, current, previous)) continue;
    const double x = XAtLevel(x0, previous, current, y);
    border[2 + k] = {Between(x, 1, area.x_max), x, y};
  }
  static constexpr int kPairs[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
  for (const auto& [a, b] : kPairs)
    if (border[a].valid && border[b].valid) pieces.Add({border[a].x, border[a].y, border[b].x, border[b].y});
  return pieces;
}

}  // namespace drivara2::compensation
