// The clipped curve: the cases of leaving, entering and crossing the range,
// and agreement with an independent clip on random pieces.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <random>

#include "platform/number_text.h"
#include "plot_fixture.h"

namespace drivara2::plot_test {
namespace {

struct Segment {
  double x1, y1, x2, y2;
};

struct CurveClipTest : PlotFixture {
  // Draws channel 1 through `values` (point i at i x period); the last
  // value is the sample the curve never reaches.
  std::vector<DrawnPrimitive> Draw(std::vector<double> values, double period = 1) {
    // The order matters: the samples go in, the plot values are worked out from them, and the log
    // is emptied last so that it holds only what Curve_Draw adds. The tests set the range before
    // they call this.
    OneChannel(values, period);
    plot.Compute_Plot_Values();
    canvas.log.clear();
    plot.Curve_Draw(1);
    return canvas.log;
  }

  // The ends must match in the order they were drawn, so a line drawn backwards does not count as
  // found.
  static bool Has(const std::vector<DrawnPrimitive>& drawn, Segment s, double tolerance = 1e-5) {
    return std::any_of(drawn.begin(), drawn.end(), [&](const DrawnPrimitive& p) {
      return p.kind == PrimitiveKind::kLine && std::abs(p.x1 - s.x1) < tolerance && std::abs(p.y1 - s.y1) < tolerance &&
             std::abs(p.x2 - s.x2) < tolerance && std::abs(p.y2 - s.y2) < tolerance;
    });
  }
  static std::size_t Count(const std::vector<DrawnPrimitive>& drawn, PrimitiveKind kind) {
    return static_cast<std::size_t>(
        std::count_if(drawn.begin(), drawn.end(), [kind](const DrawnPrimitive& p) { return p.kind == kind; }));
  }
};

TEST_F(CurveClipTest, PiecesLeavingEnteringAndCrossingTheRange) {
  struct Case {
    const char* what;
    const char* t_min;
    const char* t_max;
    double period;
    std::vector<double> values;
    Segment expected;
  };
  // Each expected segment is the crossing worked out by hand. Leaving through the top runs from
  // (2, 0.5) to (3, 1.5) and meets y = 1 at x = 2.5. A piece that leaves starts at its inside
  // point, and one that enters starts at the crossing. Both band crossings start at the lower
  // edge, even the falling one, whose first end therefore has the larger x.
  const Case cases[] = {
      {"leaves through the top", "0", "10", 1, {0, 0, 0.5, 1.5, 0}, {2, 0.5, 2.5, 1}},
      {"leaves through the right edge", "0", "1", 0.4, {0.2, 0.2, 0.2, 0.6, 0}, {0.8, 0.2, 1, 0.4}},
      {"enters from below", "0", "10", 1, {0, 0, -2, 0, 0}, {2.5, -1, 3, 0}},
      {"enters from the left", "0.5", "10", 1, {0, 0.5, 0}, {0.5, 0.25, 1, 0.5}},
      {"crosses the band rising", "0", "10", 1, {0, 0, -3, 3, 0}, {2 + 1.0 / 3, -1, 2 + 2.0 / 3, 1}},
      {"crosses the band falling", "0", "10", 1, {0, 0, 3, -3, 0}, {2 + 2.0 / 3, -1, 2 + 1.0 / 3, 1}},
      {"a value beyond single precision is trimmed", "0", "10", 1, {0, 0, 0.5, 1e300, 0}, {2, 0.5, 2, 1}},
  };
  for (const Case& c : cases) {
    Range(c.t_min, c.t_max, "-1", "1");
    const auto drawn = Draw(c.values, c.period);
    // Only the presence of the piece is checked, as the other samples add a dot and lines of their
    // own.
    EXPECT_TRUE(Has(drawn, c.expected)) << c.what;
    for (const DrawnPrimitive& p : drawn) EXPECT_EQ(p.color, kChannelColors[1]);
  }
}

TEST_F(CurveClipTest, InsideCurveDrawsADotAndOneLinePerPieceButNotTheLastSample) {
  Range("0", "10", "-1", "1");
  const auto drawn = Draw({0.1, 0.2, 0.3, 0.4, 0.9});
  ASSERT_EQ(Count(drawn, PrimitiveKind::kPoint), 1u);
  EXPECT_EQ(drawn[0].kind, PrimitiveKind::kPoint);
  // Compared as floats, since 0.1 held in single precision is not equal to the double 0.1.
  EXPECT_FLOAT_EQ(static_cast<float>(drawn[0].y1), 0.1f);
  // Five samples reach four points, 0 to 3, and so give three lines; 0.9 is never drawn to.
  EXPECT_EQ(Count(drawn, PrimitiveKind::kLine), 3u);
  EXPECT_TRUE(Has(drawn, {2, 0.3, 3, 0.4}));

  EXPECT_TRUE(Draw({0.5}).empty());  // N of 1
  const auto two = Draw({0.5, 0.6});  // N of 2: the dot alone
  EXPECT_EQ(two.size(), 1u);
  EXPECT_EQ(two[0].kind, PrimitiveKind::kPoint);
}

TEST_F(CurveClipTest, NothingOutsideAndAValueEqualToYMaxIsInside) {
  Range("0", "10", "-1", "1");
  // The closing 0 lies inside the range, but the piece from 6 down to it belongs to the sample
  // that is never reached, so nothing may appear.
  EXPECT_TRUE(Draw({5, 5, 6, 0}).empty());
  // 0.1 as a float is slightly larger than 0.1 as a double. Sample and limit must therefore be
  // compared in the same precision, or this point would fall outside.
  Range("0", "10", "-1", "0.1");
  const auto drawn = Draw({0.1, 0.1, 0});
  EXPECT_EQ(Count(drawn, PrimitiveKind::kPoint), 1u);
  EXPECT_EQ(Count(drawn, PrimitiveKind::kLine), 1u);
  // A piece lying on the top edge from outside has no crossing there.
  Range("0", "10", "-1", "1");
  EXPECT_EQ(Count(Draw({0, 0, 0, 0}), PrimitiveKind::kLine), 2u);
}

// Liang-Barsky clip of a segment against a rectangle.
std::optional<Segment> LiangBarsky(Segment s, double x_min, double x_max, double y_min, double y_max) {
  const double dx = s.x2 - s.x1, dy = s.y2 - s.y1;
  double lo = 0, hi = 1;
  // Each edge, in the order left, right, bottom, top, is the condition p * t <= q for the position
  // t along the segment, with t from 0 to 1.
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {s.x1 - x_min, x_max - s.x1, s.y1 - y_min, y_max - s.y1};
  for (int i = 0; i < 4; ++i) {
    // Parallel to this edge: the segment is wholly outside it when q is negative, otherwise the
    // edge sets no limit.
    if (p[i] == 0) {
      if (q[i] < 0) return std::nullopt;
      continue;
    }
    const double r = q[i] / p[i];
    // A negative p means the segment is coming in across this edge, which raises the start; a
    // positive one means it is going out, which lowers the end. From (0, 0) to (1, 2) under a top
    // of 1, p = 2 and q = 1 give an end of 0.5, the point (0.5, 1).
    if (p[i] < 0)
      lo = std::max(lo, r);
    else
      hi = std::min(hi, r);
  }
  if (lo > hi) return std::nullopt;
  return Segment{s.x1 + lo * dx, s.y1 + lo * dy, s.x1 + hi * dx, s.y1 + hi * dy};
}

TEST_F(CurveClipTest, AgreesWithLiangBarskyOnRandomPieces) {
  // The fixed seed repeats the same trials on every run with a given standard library, so a
  // reported trial number can be found again.
  std::mt19937 random(20261217);
  // Limits are quarters, which are exact both in binary and as decimal text, so passing them
  // through Range as text loses nothing.
  std::uniform_int_distribution<int> quarter(-8, 12);
  std::uniform_real_distribution<double> value(-4, 4);
  int compared = 0;
  for (int trial = 0; trial < 100000; ++trial) {
    int a = quarter(random), b = quarter(random), c = quarter(random) - 2, d = quarter(random) - 2;
    // Equal limits would leave a range without width or height.
    if (a == b || c == d) continue;
    if (a > b) std::swap(a, b);
    if (c > d) std::swap(c, d);
    const double t_min = a / 4.0, t_max = b / 4.0, y_min = c / 4.0, y_max = d / 4.0;
    Range(platform::DecimalText(t_min), platform::DecimalText(t_max), platform::DecimalText(y_min),
          platform::DecimalText(y_max));
    // Rounded to single precision first, so that a sample stored as a float is still exactly the
    // value the reference clips.
    const double v0 = static_cast<float>(value(random)), v1 = static_cast<float>(value(random));
    const auto drawn = Draw({v0, v1, 0});
    const Segment piece{0, v0, 1, v1};
    const auto expected = LiangBarsky(piece, t_min, t_max, y_min, y_max);
    std::vector<Segment> lines;
    for (const DrawnPrimitive& p : drawn)
      if (p.kind == PrimitiveKind::kLine) lines.push_back({p.x1, p.y1, p.x2, p.y2});
    const double length = expected ? std::hypot(expected->x2 - expected->x1, expected->y2 - expected->y1) : 0;
    // A piece that misses the range or merely touches a corner may be drawn or not, depending on
    // rounding, but whatever is drawn must be no longer than a dot.
    if (length < 1e-6) {
      for (const Segment& l : lines) EXPECT_LT(std::hypot(l.x2 - l.x1, l.y2 - l.y1), 1e-5);
      continue;
    }
    ASSERT_FALSE(lines.empty()) << "trial " << trial;
    // The drawn pieces cover the clipped segment: their extreme ends along
    // the piece are its ends.
    double lo_x = 2, hi_x = -2, lo_y = 0, hi_y = 0;
    for (const Segment& l : lines)
      for (auto [x, y] : {std::pair{l.x1, l.y1}, std::pair{l.x2, l.y2}}) {
        // The piece runs from x = 0 to x = 1, so the smallest and largest x mark its two ends. The
        // starting values 2 and -2 lie beyond both, so the first end looked at replaces them.
        if (x < lo_x) lo_x = x, lo_y = y;
        if (x > hi_x) hi_x = x, hi_y = y;
        EXPECT_GE(x, t_min - 1e-5);
        EXPECT_LE(x, t_max + 1e-5);
        EXPECT_GE(y, y_min - 1e-5);
        EXPECT_LE(y, y_max + 1e-5);
      }
    EXPECT_NEAR(lo_x, expected->x1, 1e-5) << "trial " << trial;
    EXPECT_NEAR(lo_y, expected->y1, 1e-5) << "trial " << trial;
    EXPECT_NEAR(hi_x, expected->x2, 1e-5) << "trial " << trial;
    EXPECT_NEAR(hi_y, expected->y2, 1e-5) << "trial " << trial;
    ++compared;
    // EXPECT does not end the test, so the loop stops here before one fault is reported thousands
    // of times.
    if (HasFailure()) break;
  }
  // Many trials are skipped above; this makes sure that enough real comparisons were left for the
  // agreement to mean something.
  EXPECT_GT(compared, 10000);
}

}  // namespace
}  // namespace drivara2::plot_test
