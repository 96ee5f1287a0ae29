// The main plot's automatic range, grid steps, frame, ticks and labels, and
// what a redraw computes, read off a recording canvas.
#include <cmath>
#include <limits>

#include "plot_fixture.h"

namespace drivara2::plot_test {
namespace {

using platform::ui::LineStyle;

using MainPlotTest = PlotFixture;

// The peak is the sample of largest magnitude, rounded half to even to one leading digit; its own
// side of zero gets twice that and the other side gets it once. So 250 becomes 200 and gives 400
// and -200, while 350 becomes 400 and gives 800 and -400. For -3.7 the doubled side is the lower
// one. Peaks of 0.3 and 0.07, which round to no whole number, and 6e6 at the top get fixed ranges
// instead.
TEST_F(MainPlotTest, AutoScaleRoundsThePeakAndFallsBackForTinyOrHugeRanges) {
  struct Case {
    std::vector<double> samples;
    const char* y_max;
    const char* y_min;
  };
  const Case cases[] = {
      {{0, 0, 0}, "100", "-100"},     {{1, 3.7, -2}, "8", "-4"},       {{37}, "80", "-40"},
      {{12.3}, "20", "-10"},          {{95}, "200", "-100"},            {{250}, "400", "-200"},
      {{350}, "800", "-400"},         {{-3.7}, "4", "-8"},              {{0.7}, "2", "-1"},
      {{0.3}, "100", "-100"},         {{-0.37}, "100", "-100"},         {{0.07}, "1000", "-1000"},
      {{4e6}, "8000000", "-4000000"}, {{6e6}, "1000", "-1000"},
      // Equal magnitudes: the first met stays.
      {{0, 0, -5, 0, 0, 0, 5}, "5", "-10"},
  };
  for (const Case& c : cases) {
    OneChannel(c.samples);
    // The cases share one sample store, so the sample just past the count may be left from a
    // longer case: after {1, 3.7, -2} the case {37} clears the 3.7 in sample 2. A scan that ran
    // one sample too far would meet 0 there.
    capture.samples.at(1, 0, static_cast<int>(c.samples.size()) + 1) = 0;
    plot.Graphic_Display(true);
    EXPECT_EQ(form["TMin"].text, "0");
    EXPECT_EQ(form["YMax"].text, c.y_max) << c.samples[0];
    EXPECT_EQ(form["YMin"].text, c.y_min) << c.samples[0];
  }
}

// The end time is the sample count times the period, 8000 * 0.00025 = 2. A product that rounds to
// 0 would leave an empty time axis, so 10 stands in for it.
TEST_F(MainPlotTest, AutoScaleTimeRangeFromTheSampleCount) {
  OneChannel(std::vector<double>(8000, 1.0), 0.00025);
  plot.Graphic_Display(true);
  EXPECT_EQ(form["TMax"].text, "2");
  OneChannel(std::vector<double>(40, 1.0), 0.001);  // 0.04 s rounds to 0
  plot.Graphic_Display(true);
  EXPECT_EQ(form["TMax"].text, "10");
}

// Both functions work in place: the argument goes in as a range and comes back as the step. The
// time axis gets about 6 to 10 steps and the value axis about 15 to 20. Ranges above the largest
// listed one, 20000 and 3e7 here, come back unchanged, so the step is the whole range.
TEST_F(MainPlotTest, GridStepsOfBothAxes) {
  const std::pair<double, double> time_steps[] = {{1, 0.1}, {1.5, 0.2}, {3, 0.5}, {7, 1}, {10000, 1000}, {20000, 20000}, {0.05, 0.005}, {45, 5}};
  for (auto [range, step] : time_steps) {
    double r = range;
    MainPlot::XGrid_Step_Calculate(r);
    EXPECT_EQ(r, step) << range;
  }
  const std::pair<double, double> value_steps[] = {{1, 0.05}, {2, 0.1}, {3, 0.2}, {5, 0.25}, {8, 0.5}, {1.5e7, 1e6}, {3e7, 3e7}, {0.02, 0.001}};
  for (auto [range, step] : value_steps) {
    double r = range;
    MainPlot::YGrid_Step_Calculate(r);
    EXPECT_EQ(r, step) << range;
  }
}

// Texts printed with their top-left corner.
struct Printed {
  std::string text;
  double x, y;
};

// The order of drawing is kept, and the tests below index into it: labels from the tick loop come
// first, then the end labels.
std::vector<Printed> PrintedTexts(const platform::ui::RecordingCanvas& canvas) {
  std::vector<Printed> out;
  for (const DrawnPrimitive& p : canvas.Of(PrimitiveKind::kText)) out.push_back({p.text, p.x1, p.y1});
  return out;
}

TEST_F(MainPlotTest, TimeTicksAndLabelsFromZeroToOne) {
  Range("0", "1", "-1", "1");
  plot.Graph_Frame_Draw();
  // The margins are shares of the ranges: a seventh of the time range on the left, a fourteenth on
  // the right, and a twentieth of the value range above and below. The height is negative because
  // values grow upwards, so 1.1 at the top runs down to -1.1.
  EXPECT_DOUBLE_EQ(canvas.ScaleLeft(), -1.0 / 7);
  EXPECT_DOUBLE_EQ(canvas.ScaleTop(), 1.1);
  EXPECT_DOUBLE_EQ(canvas.ScaleWidth(), 1 + 1.0 / 7 + 1.0 / 14);
  EXPECT_DOUBLE_EQ(canvas.ScaleHeight(), -2.2);
  const auto texts = PrintedTexts(canvas);
  // Loop ticks 0.1..0.9, each label starting at its tick, rY/200 below the axis.
  for (int i = 1; i <= 9; ++i) {
    const Printed& t = texts[static_cast<std::size_t>(i - 1)];
    EXPECT_EQ(t.text, "0." + std::to_string(i));
    EXPECT_NEAR(t.x, 0.1 * i, 1e-12);
    EXPECT_NEAR(t.y, -2.0 / 200, 1e-12);
  }
  // The end labels are shifted off their ticks, the one at 0 by a hundredth and the one at 1 by a
  // fortieth of the time range.
  EXPECT_EQ(texts[9].text, "0");
  EXPECT_NEAR(texts[9].x, 1.0 / 100, 1e-12);
  EXPECT_EQ(texts[10].text, "1");
  EXPECT_NEAR(texts[10].x, 1 + 1.0 / 40, 1e-12);
  EXPECT_EQ(texts[11].text, "(sec)");
  EXPECT_NEAR(texts[11].x, 1 + 1.0 / 50, 1e-12);
  EXPECT_NEAR(texts[11].y, 2.0 / 30, 1e-12);
  // No tick line at 0 or 1 from the loop: 9 ticks plus the two end ticks.
  int time_ticks = 0;
  // A time tick is a vertical line from the axis up a fiftieth of the value range, here from 0 to
  // 0.04. The length test keeps the value axis, which is vertical too, out of the count.
  for (const DrawnPrimitive& l : Lines())
    if (l.x1 == l.x2 && l.y1 == 0 && std::abs(l.y2 - 2.0 / 50) < 1e-12) ++time_ticks;
  EXPECT_EQ(time_ticks, 11);
}

TEST_F(MainPlotTest, ValueLabelsFromMinusOneToOneEndInOneColumn) {
  Range("0", "1", "-1", "1");
  plot.Graph_Frame_Draw();
  std::vector<Printed> values;
  // Value labels are told from time labels by starting exactly at the left edge of the scale.
  for (const Printed& p : PrintedTexts(canvas))
    if (p.x == canvas.ScaleLeft()) values.push_back(p);
  // The range 2 gives the step 0.1, so the loop labels -0.9 to 0.9, which is 19 labels; YMax, 0
  // and YMin follow. Zero is therefore printed twice, as "0.0" with the step's decimals and as a
  // plain "0".
  ASSERT_EQ(values.size(), 19u + 3u);
  EXPECT_EQ(values[0].text, "     -0.9");
  EXPECT_EQ(values[9].text, "      0.0");
  EXPECT_EQ(values[18].text, "      0.9");
  // A text is placed by its top edge, so a label is raised by a thirtieth of the value range to
  // stand beside its tick. The YMax label goes up twice as far and the YMin label stays just below
  // its value, which keeps both clear of their neighbours.
  EXPECT_NEAR(values[0].y, -0.9 + 2.0 / 30, 1e-12);
  EXPECT_EQ(values[19].text, "        1");
  EXPECT_NEAR(values[19].y, 1 + 2.0 / 15, 1e-12);
  EXPECT_EQ(values[20].text, "        0");
  EXPECT_EQ(values[21].text, "       -1");
  EXPECT_NEAR(values[21].y, -1 - 2.0 / 20000, 1e-12);
  for (const Printed& p : values) EXPECT_EQ(p.text.size(), 9u);
  // Axes: the time axis at 0.
  const auto lines = Lines();
  EXPECT_EQ(lines[1].y1, 0);
  EXPECT_EQ(lines[1].y2, 0);
}

// 27 value steps: where their labels would overlap (a line is 13 pixels),
// only every second, fifth or tenth step from zero is labelled; ticks, grid
// lines and the end labels all stay. A tall picture labels every step.
TEST_F(MainPlotTest, ValueLabelsThatWouldOverlapAreThinnedFromZero) {
  struct Case {
    int pixel_height;
    std::vector<std::string> labels;  // loop labels, bottom up, then the end labels
  };
  // Pads on the left to the nine characters of a printed label. A longer text would make the
  // unsigned subtraction wrap, but the longest here has four.
  auto padded = [](std::vector<std::string> texts) {
    for (std::string& t : texts) t = std::string(9 - t.size(), ' ') + t;
    return texts;
  };
  std::vector<std::string> all;
  for (int v = -800; v <= 1700; v += 100) all.push_back(std::to_string(v));
  for (const char* end : {"1800", "0", "-900"}) all.push_back(end);
  // The scale spans 2700 * 1.1 = 2970 units. At 250 pixels a step of 100 units is 8.4 pixels, so
  // every second one is labelled (16.8). At 100 pixels it is 3.4 and every fifth fits (16.8); at
  // 40 it is 1.35 and only every tenth does (13.5).
  const Case cases[] = {
      {400, all},  // 100 units are 13.5 pixels
      {250, {"-800", "-600", "-400", "-200", "0", "200", "400", "600", "800", "1000", "1200", "1400", "1600", "1800", "0",
             "-900"}},
      {100, {"-500", "0", "500", "1000", "1500", "1800", "0", "-900"}},
      {40, {"0", "1000", "1800", "0", "-900"}},
  };
  for (const Case& c : cases) {
    platform::ui::RecordingCanvas low(800, c.pixel_height);
    // A second plot over the fixture's own form, so the range set through the fixture reaches it
    // while its drawing goes to the low canvas.
    MainPlot thin(capture, form, low);
    thin.GridYOn = -1;
    Range("0", "1", "-900", "1800");
    thin.Graph_Frame_Draw();
    std::vector<std::string> labels;
    for (const Printed& p : PrintedTexts(low))
      if (p.x == low.ScaleLeft()) labels.push_back(p.text);
    EXPECT_EQ(labels, padded(c.labels)) << c.pixel_height;
    int ticks = 0, grid = 0;
    for (const DrawnPrimitive& l : low.Of(PrimitiveKind::kLine)) {
      ticks += l.x1 == 0 && l.y1 == l.y2 && std::abs(l.x2 - 0.01) < 1e-12;
      grid += l.style == platform::ui::LineStyle::kDotted && l.y1 == l.y2;
    }
    // Zero counts twice here, once from the loop and once among the end ticks.
    EXPECT_EQ(ticks, 26 + 3) << c.pixel_height;  // -800..1700, then 1800, 0 and -900
    EXPECT_EQ(grid, 25 + 2) << c.pixel_height;   // none at 0; at 1800 and -900
  }
}

// The range 1 gives the step 0.05, and each label takes just the decimals it needs, so 2.1 stands
// between 2.05 and 2.15. Zero lies below the range, so the time axis moves to YMin.
TEST_F(MainPlotTest, ValueLabelsTakeTheirOwnDecimalsForAnUnlistedStep) {
  Range("0", "1", "2", "3");
  plot.GridYOn = -1;
  plot.Graph_Frame_Draw();
  std::vector<std::string> values;
  for (const Printed& p : PrintedTexts(canvas))
    if (p.x == canvas.ScaleLeft()) values.push_back(p.text);
  ASSERT_GE(values.size(), 3u);
  EXPECT_EQ(values[0], "     2.05");
  EXPECT_EQ(values[1], "      2.1");
  EXPECT_EQ(values[2], "     2.15");
  // Time axis at YMin = 2; no dotted line there.
  for (const DrawnPrimitive& l : Lines())
    if (l.style == LineStyle::kDotted) {
      EXPECT_NE(l.y1, 2);
    }
  EXPECT_EQ(Lines()[1].y1, 2);
}

TEST_F(MainPlotTest, EndLabelsWithTooManyDecimalsAreLeftOutButKeepTheirTicks) {
  Range("0", "0.12345", "0", "1.2345");
  plot.Graph_Frame_Draw();
  for (const std::string& t : canvas.Texts()) {
    EXPECT_EQ(t.find("0.12345"), std::string::npos);
    EXPECT_EQ(t.find("1.2345"), std::string::npos);
    // Rounding to four decimals is ruled out as well: a rounded end label would name a value that
    // is not the bound.
    EXPECT_EQ(t.find("0.1235"), std::string::npos);
  }
  bool time_end_tick = false, value_end_tick = false;
  for (const DrawnPrimitive& l : Lines()) {
    // Exact comparison holds because the bound read from the box and the literal here are the same
    // double.
    time_end_tick |= l.x1 == 0.12345 && l.x2 == 0.12345;
    value_end_tick |= l.y1 == 1.2345 && l.y2 == 1.2345 && l.x1 == 0;
  }
  EXPECT_TRUE(time_end_tick);
  EXPECT_TRUE(value_end_tick);
}

// Both bounds have ten characters with the sign. Cut to nine, the lower one would read -12345678,
// a believable number that is ten times too small.
TEST_F(MainPlotTest, AValueLabelLongerThanNineCharactersIsLeftOutNotCut) {
  Range("0", "1", "-123456789", "-100000000");
  plot.Graph_Frame_Draw();
  for (const std::string& t : canvas.Texts()) {
    EXPECT_NE(t, "-12345678");
    EXPECT_LE(t.size(), 9u);
  }
  bool end_tick = false;
  for (const DrawnPrimitive& l : Lines()) end_tick |= l.y1 == -123456789 && l.y2 == -123456789 && l.x1 == 0;
  EXPECT_TRUE(end_tick);
}

TEST_F(MainPlotTest, GridLinesFollowTheFlagsAndNeverCoverAnAxis) {
  Range("0", "1", "-1", "1");
  plot.Graph_Frame_Draw();
  for (const DrawnPrimitive& l : Lines()) EXPECT_EQ(l.style, LineStyle::kSolid);

  // The log is emptied so that the counts below cover the second drawing alone.
  canvas.log.clear();
  plot.GridXOn = -1;
  plot.GridYOn = -1;
  plot.Graph_Frame_Draw();
  int vertical = 0, horizontal = 0;
  for (const DrawnPrimitive& l : Lines()) {
    if (l.style != LineStyle::kDotted) {
      EXPECT_EQ(l.color, kPlotWhite);
      continue;
    }
    EXPECT_EQ(l.color, kPlotGray);
    if (l.x1 == l.x2) {
      ++vertical;
      EXPECT_NE(l.x1, 0);  // none at TMin
    } else {
      ++horizontal;
      EXPECT_NE(l.y1, 0);  // none on the time axis
    }
  }
  // At TMax and YMax no axis runs, so a grid line closes the picture there. Of the 19 value ticks
  // the one at 0 is left to the time axis, which makes 18.
  EXPECT_EQ(vertical, 9 + 1);       // ticks and TMax
  EXPECT_EQ(horizontal, 18 + 1 + 1);  // ticks but 0, YMax, and YMin closing the bottom
}

TEST_F(MainPlotTest, TickLoopsEndForHugeBoundsAndTinyRanges) {
  // Doubles near 1e18 are 128 apart, so the range typed as 1000 is really 1024, and a step below
  // 64 added to the bound would be lost. A loop that waits for the sum to pass the end might then
  // never stop, hence the bound on the number of drawn items.
  Range("1e18", "1.000000000000001e18", "0", "1");
  plot.Graph_Frame_Draw();
  EXPECT_LT(canvas.log.size(), 4u * kMaxTicksPerAxis);
  canvas.log.clear();
  Range("0", "1e-320", "5", "5");  // underflowing step, empty value range
  plot.Graph_Frame_Draw();
  // An empty range invites division by zero; neither infinity nor NaN may reach the canvas.
  for (const DrawnPrimitive& p : canvas.log) {
    EXPECT_TRUE(std::isfinite(p.x1) && std::isfinite(p.y1) && std::isfinite(p.x2) && std::isfinite(p.y2));
  }
}

// A plotted value is sample * Multiplier + Offset, so sample 1 gives 3 * 2 + 1 = 7. With the
// difference box checked, the second plane is read instead of the first, and sample 2 gives -9 * 2
// + 1 = -17. That peak rounds to 20 and doubles to -40 on its own side.
TEST_F(MainPlotTest, RedrawAppliesMultiplierOffsetAndDifferencePlane) {
  OneChannel({3, 5, 4});
  capture.channels[1].Multiplier = 2;
  capture.channels[1].Offset = 1;
  capture.samples.at(1, 1, 2) = -9;
  plot.Graphic_Display(false);
  EXPECT_EQ(plot.PlotValues(1)[1], 7.0f);
  form["chkDifference_Data1"].value = 1;
  plot.Difference_Change(1);
  EXPECT_EQ(plot.PlotValues(1)[2], -17.0f);
  EXPECT_EQ(form["YMin"].text, "-40");  // the auto scale saw the difference

  // Beyond single precision the value is held at the largest single.
  capture.channels[1].Multiplier = 3e38f;
  plot.Graphic_Display(false);
  EXPECT_EQ(plot.PlotValues(1)[2], -std::numeric_limits<float>::max());
}

// The byte count is four bytes times channels times samples per channel, so it has to change along
// with the channel count to keep four samples each.
TEST_F(MainPlotTest, OnlyTheCountedChannelsAreComputedAndDrawn) {
  capture.setup.ChannelCount = 3;
  capture.setup.ByteCount = 4 * 3 * 4;
  capture.setup.SamplingPeriod = 1;
  for (int s = 1; s <= 3; ++s)
    for (int j = 1; j <= 4; ++j) capture.samples.at(s, 0, j) = s;
  Downloaded();
  plot.Graphic_Display(true);
  capture.samples.at(3, 0, 1) = 99;
  capture.setup.ChannelCount = 2;
  capture.setup.ByteCount = 4 * 2 * 4;
  Downloaded();
  canvas.log.clear();
  plot.Graphic_Display(false);
  // Channel 3 still holds the 3 of the first plot, not the 99 stored since, which proves that it
  // was not computed again.
  EXPECT_EQ(plot.PlotValues(3)[1], 3.0f);
  for (const DrawnPrimitive& p : canvas.log) EXPECT_NE(p.color, kChannelColors[3]);
}

}  // namespace
}  // namespace drivara2::plot_test
