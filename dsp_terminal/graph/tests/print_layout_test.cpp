// The printed page's layout at 600 dpi.
#include <gtest/gtest.h>

#include "comtera/graph/print_layout.h"
#include "window_support.h"

namespace comtera {
namespace {

using testing::FixedMetrics;

// Fixture whose three curves have easily computed extremes: curve 0 runs 0 to 1.0 as the X axis,
// curve 1 runs 0 to 2000 as the Y axis, and curve 4 is a constant 5.0. Each test changes the
// public state it needs, then calls Lay and compares pixels.
class PrintLayout : public ::testing::Test {
 protected:
  PrintLayout() {
    curves.count = 101;
    for (std::uint32_t i = 0; i < curves.count; ++i) {
      curves.Curve(0)[i] = i * 0.01;
      curves.Curve(1)[i] = i * 20.0;
      curves.Curve(4)[i] = 5.0;
    }
    // Curve 4 stays out of the layout until a test gives it state 2 as well.
    for (const int c : {0, 1}) settings.curves[static_cast<std::size_t>(c)].state = 2;
    settings.curves[0].maximum = 1.0;
    settings.curves[1].maximum = 2000.0;
    settings.graph.graph_font_height = 16;
    settings.axis_captions[0] = "Time";
    settings.axis_captions[1] = "Space";
    snapshot.x_axis = 0;
    snapshot.y_axis = 1;
    snapshot.first = 0;
    snapshot.last = 100;
  }
  // Uses the fixture's state as it is at the call, so a test can change a field and lay out again.
  PrintLayoutResult Lay(PrintPageSetup setup = {}) {
    return LayOutPrint(snapshot, curves, settings, device, setup, font);
  }
  CurveTable curves;
  CSysState settings;
  PrintSnapshot snapshot;
  // 4800 x 6600 pixels at 600 dpi, a printable area of 8 x 11 inches.
  PrintDevice device{4800, 6600, 600, 600};
  FixedMetrics font{133, 60};
};

TEST_F(PrintLayout, MarginsBandsAndHalves) {
  settings.graph.axis_caption_flag = 1;
  snapshot.grid_on = 1;
  PrintLayoutResult p = Lay();
  EXPECT_EQ(p.top, 590);
  EXPECT_EQ(p.bottom, 590);
  EXPECT_EQ(p.left, 472);
  EXPECT_EQ(p.right, 472);
  EXPECT_EQ(p.d, 133);
  // 276 is two text heights of 133 plus 10.
  EXPECT_EQ(p.bottom_band, 276);
  EXPECT_EQ(p.plot_height, 6600 - 1180);
  EXPECT_EQ(p.plot_width, 4800 - 944);
  // The frame starts 5 pixels left of the plot (472 - 5 = 467) and ends 5 below it.
  EXPECT_EQ(p.frame_from, (PrintPoint{467, 590}));
  EXPECT_EQ(p.frame_to, (PrintPoint{4800 - 472, 6600 - 590 + 5}));
  PrintPageSetup lower;
  lower.layout = 2;
  // The lower half starts at 6600 / 2 = 3300, plus half the usual margin, 295. The upper half gets
  // the same 3595 as its bottom margin.
  EXPECT_EQ(Lay(lower).top, 3595);
  PrintPageSetup upper;
  upper.layout = 1;
  EXPECT_EQ(Lay(upper).bottom, 3595);
}

TEST_F(PrintLayout, GridLinesFromPositionZeroAndLabelsLow) {
  snapshot.grid_on = 1;
  snapshot.x_step = 0.1, snapshot.x_positions = 11, snapshot.x_format = {1, 1, 0};
  snapshot.y_step = 200, snapshot.y_positions = 11, snapshot.y_format = {0, 100, 2};
  const PrintLayoutResult p = Lay();
  int vertical = 0, horizontal = 0;
  // The conditional picks the counter and ++ raises it. The totals of 10 and 10 also show that the
  // grid adds no separate zero lines.
  for (const auto& l : p.lines) (l.from.x == l.to.x ? vertical : horizontal)++;
  EXPECT_EQ(vertical, 10);  // positions 0 .. n - 2
  EXPECT_EQ(horizontal, 10);
  EXPECT_EQ(p.lines[0].from.x, p.left + p.left_band);  // the line at position 0
  // The left band: 5 + the widest of "0", "2" ... "20" (values / 100).
  EXPECT_EQ(p.left_band, 5 + 2 * 60);
  bool found_y_label = false, found_exponent = false;
  for (const auto& t : p.texts) {
    // The label "2" stands for 200 / 100 and must end 5 pixels before the band's right edge. If it
    // lies elsewhere, nothing matches and the flag check after the loop fails.
    if (t.text == "2" && t.left == p.left + p.left_band - 60 - 5) {
      const int y = static_cast<int>((p.plot_height - p.bottom_band) - 1 -
                                     (p.plot_height - p.bottom_band) * 200.0 / 2000.0);
      EXPECT_EQ(t.top, p.top + y - 133 + 20);
      found_y_label = true;
    }
    if (t.text == "e2") found_exponent = true;
  }
  EXPECT_TRUE(found_y_label);
  EXPECT_TRUE(found_exponent);
}

TEST_F(PrintLayout, GridOffReservesNoBandAndPrintsNoCaption) {
  // The caption flag is on but the grid is off, so this shows that captions need the grid.
  settings.graph.axis_caption_flag = 1;
  const PrintLayoutResult p = Lay();
  EXPECT_EQ(p.bottom_band, 0);
  EXPECT_EQ(p.left_band, 0);
  EXPECT_TRUE(p.texts.empty());
  // ASSERT stops the test here, since the checks below index both lines.
  ASSERT_EQ(p.lines.size(), 2u);  // the two zero lines
  EXPECT_EQ(p.lines[0].pen, PrintLine::Pen::kZeroGrey);
  EXPECT_EQ(p.lines[0].from.x, p.left);  // a = 0 counts as 1: left + 1 - 1
  EXPECT_EQ(p.lines[1].from.y, p.top + p.plot_height - 1);
}

TEST_F(PrintLayout, RepeatedPointsDroppedAndACollapsedCurveIsOnePoint) {
  // 101 samples across 3856 pixels: every sample its own point.
  PrintLayoutResult p = Lay();
  ASSERT_EQ(p.curves.size(), 1u);
  EXPECT_EQ(p.curves[0].points.size(), 101u);
  EXPECT_EQ(p.curves[0].points.front(), (PrintPoint{p.left, p.top + p.plot_height - 1}));
  // A page so narrow and low that samples share pixels.
  device = {60, 60, 600, 600};
  PrintPageSetup tight{0.0, 0.0, 0.0, 0.0, 0};
  p = Lay(tight);
  // Samples 0 and 1 both truncate to dx 0. Steps of 0.6 are below one pixel, so no dx is skipped
  // and 61 values remain.
  EXPECT_EQ(p.curves[0].points.size(), 61u);  // dx = trunc(i x 0.6): 0 .. 60
  // A constant curve with a constant X collapses to one point.
  settings.curves[4].state = 2;
  // Equal minimum and maximum give a range of zero length, which must still lay out.
  settings.curves[4].minimum = settings.curves[4].maximum = 5.0;
  for (std::uint32_t i = 0; i < curves.count; ++i) curves.Curve(0)[i] = 0.5;
  settings.curves[0].minimum = settings.curves[0].maximum = 0.5;
  p = Lay();
  // Curves 1 and 4 give one polyline each; the X curve gives none.
  ASSERT_EQ(p.curves.size(), 2u);
  EXPECT_EQ(p.curves[1].curve, 4);
  EXPECT_EQ(p.curves[1].points.size(), 1u);
}

}  // namespace
}  // namespace comtera
