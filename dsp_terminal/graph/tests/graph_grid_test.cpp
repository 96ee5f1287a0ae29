// Grid steps, widened ranges, label formats and number texts.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "comtera/graph/graph_grid.h"

namespace comtera {
namespace {

// Checks the path from a data range to the texts on a grid. ComputeGrid takes a typed step or
// rounds one from the line count, widens the range to whole steps and chooses a label format,
// which GridLabelText and the exponent labels then use. Positions include both ends of the range;
// the helper here skips those two and labels the rest.
std::vector<std::string> InnerLabels(const GridResult& g) {
  std::vector<std::string> labels;
  for (int j = 1; j <= g.positions - 2; ++j) labels.push_back(GridLabelText(j * g.step + g.minimum, g.format));
  return labels;
}

TEST(ComputeGrid, DocumentedRanges) {
  // Traced for 0 to 7.3 with 10 lines: 0.73 rounds down to a step of 0.5, the maximum widens to
  // 7.5, and 7.5 / 0.5 + 1 gives 16 positions. A positive scale divides the label and a negative
  // one multiplies it, so 0.0002 with -100 reads 0.02 beside E-2.
  const struct {
    double min, max;
    double step, new_min, new_max;
    int positions, decimals;
    double scale;
    const char* first_label;
    const char* last_label;
    const char* exponent;
  } cases[] = {
      {0.0, 7.3, 0.5, 0, 7.5, 16, 1, 1, "0.5", "7", ""},
      {0, 2000, 200, 0, 2000, 11, 0, 100, "2", "18", "E2>"},
      {0, 0.004, 0.0002, 0, 0.004, 21, 2, -100, "0.02", "0.38", "E-2>"},
      {-3.2, 4.1, 0.5, -3.5, 4.5, 17, 1, 1, "-3", "4", ""},
      {-20, -3, 1, -20, -3, 18, 0, 1, "-19", "-4", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.min << " .. " << c.max);
    const GridResult g = ComputeGrid(c.min, c.max, 0, 10);
    EXPECT_DOUBLE_EQ(g.step, c.step);
    EXPECT_NEAR(g.minimum, c.new_min, 1e-12);
    EXPECT_NEAR(g.maximum, c.new_max, 1e-12);
    EXPECT_EQ(g.positions, c.positions);
    EXPECT_EQ(g.format.decimals, c.decimals);
    EXPECT_EQ(g.format.scale, c.scale);
    const auto labels = InnerLabels(g);
    ASSERT_EQ(static_cast<int>(labels.size()), c.positions - 2);
    EXPECT_EQ(labels.front(), c.first_label);
    EXPECT_EQ(labels.back(), c.last_label);
    EXPECT_EQ(ScreenExponentLabel(g.format), c.exponent);
  }
  EXPECT_EQ(InnerLabels(ComputeGrid(0, 7.3, 0, 10))[2], "1.5");
  EXPECT_EQ(PrintExponentLabel(ComputeGrid(0, 2000, 0, 10).format), "e2");
  EXPECT_EQ(PrintExponentLabel(ComputeGrid(0, 0.004, 0, 10).format), "e-2");
}

TEST(ComputeGrid, WidenedRangeCoversWithARoundStepAndBoundedCount) {
  // The fixed seed repeats the same ranges on each run.
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> exponent(-9, 9);
  std::uniform_real_distribution<double> unit(-1, 1);
  for (int n = 0; n < 5000; ++n) {
    const double scale = std::pow(10.0, exponent(random));
    double a = unit(random) * scale, b = unit(random) * scale;
    if (n % 7 == 0) a = std::fabs(a);
    if (n % 11 == 0) b = -std::fabs(b);
    const double mn = std::min(a, b), mx = std::max(a, b);
    const int lines = 1 + n % 20;
    const GridResult g = ComputeGrid(mn, mx, 0, lines);
    SCOPED_TRACE(testing::Message() << mn << " .. " << mx << " / " << lines);
    ASSERT_LE(g.minimum, mn);
    ASSERT_GE(g.maximum, mx);
    // Without the small nudge, a logarithm landing just under a whole number would pick the decade
    // below and give a mantissa of 10 instead of 1.
    const double mantissa = g.step / std::pow(10.0, std::floor(std::log10(g.step) + 1e-9));
    ASSERT_TRUE(std::fabs(mantissa - 1) < 1e-6 || std::fabs(mantissa - 2) < 1e-6 || std::fabs(mantissa - 5) < 1e-6)
        << g.step;
    ASSERT_GE(g.positions, 2);
    // Rounding down costs at most a factor of 2.5, as when just under 5 becomes 2. The extra 3
    // covers widening at both ends and the closing position.
    ASSERT_LE(g.positions, static_cast<int>(std::ceil(2.5 * lines)) + 3);
  }
}

TEST(ComputeGrid, NoSpanAndBadSettingsStayBounded) {
  // A range without span would give a step of 0, so it has to be widened before dividing.
  const GridResult flat = ComputeGrid(5, 5, 0, 10);  // one step either side
  EXPECT_LT(flat.minimum, 5);
  EXPECT_GT(flat.maximum, 5);
  EXPECT_LE(flat.positions, 5);
  const GridResult zero = ComputeGrid(0, 0, 0, 10);
  EXPECT_LT(zero.minimum, 0);
  EXPECT_GT(zero.maximum, 0);
  EXPECT_EQ(ComputeGrid(0, 10, -1, 10).step, 1);  // a step not above 0: the line count
  EXPECT_EQ(ComputeGrid(0, 10, 0, 0).step, 1);    // no lines: 10
  EXPECT_EQ(ComputeGrid(0, 10, 0, -4).step, 1);
  const GridResult tiny = ComputeGrid(0, 10, 1e-9, 10);  // would give 10^10 positions
  EXPECT_LE(tiny.positions, kMaxGridPositions);
  // 10 / 2.5 + 1 positions; a typed step is not rounded to 1, 2 or 5.
  EXPECT_EQ(ComputeGrid(0, 10, 2.5, 10).positions, 5);  // a typed step is used
  const GridResult huge = ComputeGrid(-1e300, 1e300, 0, 10);
  EXPECT_LE(huge.positions, kMaxGridPositions + 1);
}

TEST(RoundStep, SearchesDecades) {
  const struct {
    double r, step;
  } cases[] = {{1, 1}, {1.7, 1}, {2, 2}, {4.9, 2}, {5, 5}, {9.9, 5}, {10, 10}, {730, 500},
               {0.73, 0.5}, {0.3, 0.2}, {0.15, 0.1}, {0.099, 0.05}, {0.0004, 0.0002}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(RoundStep(c.r), c.step) << c.r;
}

TEST(NumberTexts, TrimLegendAndLabels) {
  const struct {
    const char* in;
    const char* out;
  } trims[] = {{"               100.0000000000", "100"}, {"          0.2500000000", "0.25"},
               {"          0.0000000000", "0"}, {"         -3.5000000000", "-3.5"}, {"  000.0500", "0.05"},
               {"", ""}};
  for (const auto& t : trims) {
    std::string s = t.in;
    TrimNumberText(s);
    EXPECT_EQ(s, t.out) << t.in;
  }
  // Legend texts are 15 characters wide; 9999999 with seven decimals just fills them, while
  // -12345678 would not fit and takes the exponent form.
  EXPECT_EQ(LegendValueText(1.5), "      1.5000000");
  EXPECT_EQ(LegendValueText(-12345678.0), "   -1.23457E+07");
  EXPECT_EQ(LegendValueText(9999999.0), "9999999.0000000");
  // Labels are cut, not rounded, to their decimals.
  EXPECT_EQ(GridLabelText(0.129, {2, 1, 0}), "0.12");
  // 1250 / 100 is 12.5, cut to 12 at no decimals.
  EXPECT_EQ(GridLabelText(1250, {0, 100, 2}), "12");
  // The negative scale multiplies: -0.0015 x 1000.
  EXPECT_EQ(GridLabelText(-0.0015, {1, -1000, 3}), "-1.5");
  EXPECT_EQ(ScreenExponentLabel({0, 1, 0}), "");
  EXPECT_EQ(ScreenExponentLabel({0, 1000, 3}), "E3>");
}

}  // namespace
}  // namespace comtera
