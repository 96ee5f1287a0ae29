// The graph window's state: keys, mouse, axes, check boxes, zoom, grid,
// analysis and snapshot, on a plot of known size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "comtera/graph/graph_window_model.h"
#include "window_support.h"

namespace comtera {
namespace {

using testing::FixedMetrics;

// 1001 samples: time 0 .. 1 s in ms steps, curve 1 = 10 t, curve 4 = -t.
class WindowModel : public ::testing::Test {
 protected:
  // Curves 0, 1 and 4 are displayed (state 2), curve 2 can be checked but is not displayed (state
  // 1), and the others keep their default state. Tests that need another selection change the
  // states before calling Open, which chooses the axes from them.
  WindowModel() {
    curves.count = 1001;
    for (std::uint32_t i = 0; i < curves.count; ++i) {
      curves.Curve(0)[i] = i * 0.001;
      curves.Curve(1)[i] = i * 0.01;
      curves.Curve(4)[i] = -(i * 0.001);
    }
    settings.curves[0].state = 2;
    settings.curves[1].state = 2;
    settings.curves[2].state = 1;
    settings.curves[4].state = 2;
  }
  void Open() {
    // One pixel per sample keeps the expected pixel and sample numbers close together.
    model.Open(1001 + 0, 500, metrics);  // W - L = 1001 pixels for 1001 samples
    // Needed after Open for the tests that use the mouse: presses are ignored while fewer than two
    // curves are displayed.
    model.UpdateTwoDisplayed();
  }
  CurveTable curves;
  CSysState settings;
  // Text 13 pixels high and 8 pixels per character. The band sizes expected in the grid tests
  // follow from these two numbers.
  FixedMetrics metrics{13, 8};
  // Works on the fixture's own curves and settings, so tests read results from settings and must
  // declare both before the model.
  GraphWindowModel model{curves, settings};
};

TEST_F(WindowModel, OpeningChoosesAxesAndRanges) {
  // A leftover flag on a curve that is not displayed; Open must clear it.
  settings.curves[5].x_axis = 1;  // axis flags are chosen anew
  Open();
  EXPECT_EQ(model.XAxis(), 0);
  EXPECT_EQ(model.YAxis(), 1);
  EXPECT_EQ(settings.curves[5].x_axis, 0);
  EXPECT_EQ(model.Last(), 1000u);
  EXPECT_EQ(model.PageStep(), 100u);  // 1001 / 100 x 10
  EXPECT_DOUBLE_EQ(settings.curves[1].maximum, 10.0);
  EXPECT_DOUBLE_EQ(settings.curves[4].minimum, -1.0);
  EXPECT_TRUE(model.CheckEnabled(2));
  EXPECT_FALSE(model.Displayed(2));
  EXPECT_FALSE(model.CheckEnabled(3));
  EXPECT_EQ(settings.graph.graph_font_height, 13);
}

TEST_F(WindowModel, KeysWithAndWithoutASelection) {
  Open();
  // Each row gives the state before the key and the state expected after it. PageUp moves forward
  // and PageDown back, by 100 samples, held within 0 and 1000. With a selection, a move back that
  // would pass its start leaves the cursor and ends the selection: PageDown from 150 with start
  // 100 would reach 50, so the cursor stays at 150. Plus and minus move the start, which stops at
  // the cursor and at sample 0.
  const struct {
    const char* name;
    std::uint32_t cursor, selection_start;
    bool keyboard_selection;
    GraphKey key;
    std::uint32_t cursor_after, start_after;
    bool selection_after;
  } cases[] = {
      {"PageUp", 950, 0, false, GraphKey::kPageUp, 1000, 0, false},
      {"PageUp from 5", 5, 0, false, GraphKey::kPageUp, 105, 0, false},
      {"PageDown stops at first", 50, 0, false, GraphKey::kPageDown, 0, 0, false},
      {"PageDown in a selection", 400, 100, true, GraphKey::kPageDown, 300, 100, true},
      {"PageDown past the selection start", 150, 100, true, GraphKey::kPageDown, 150, 0, false},
      {"Left", 7, 0, false, GraphKey::kLeft, 6, 0, false},
      {"Left at first", 0, 0, false, GraphKey::kLeft, 0, 0, false},
      {"Left in a selection", 101, 100, true, GraphKey::kLeft, 100, 100, true},
      {"Left at the selection start", 100, 100, true, GraphKey::kLeft, 100, 0, false},
      {"Right at last", 1000, 0, false, GraphKey::kRight, 1000, 0, false},
      {"Home", 500, 0, false, GraphKey::kHome, 0, 0, false},
      {"Home in a selection", 500, 120, true, GraphKey::kHome, 120, 120, true},
      {"End", 3, 0, false, GraphKey::kEnd, 1000, 0, false},
      {"Down starts", 40, 0, false, GraphKey::kDown, 40, 40, true},
      {"Down ends", 40, 10, true, GraphKey::kDown, 40, 0, false},
      {"plus", 40, 10, true, GraphKey::kPlus, 40, 11, true},
      {"plus up to the cursor", 40, 40, true, GraphKey::kPlus, 40, 40, true},
      {"minus", 40, 10, true, GraphKey::kMinus, 40, 9, true},
      {"minus at first", 40, 0, true, GraphKey::kMinus, 40, 0, true},
      {"plus without a selection", 40, 0, false, GraphKey::kPlus, 40, 0, false},
      {"Up", 40, 0, false, GraphKey::kUp, 40, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Brings the cursor to sample 0 and drops the selection of the previous row, so that the key
    // counts below are exact.
    model.ZoomToFit();
    for (std::uint32_t i = 0; i < c.cursor; ++i) model.Key(GraphKey::kRight);
    // The selection is built with keys: walk to the cursor, back to the start, press Down, then
    // walk forward again. For cursor 400 and start 100 that is 400 Right, 300 Left, Down, 300
    // Right.
    if (c.keyboard_selection) {
      for (std::uint32_t i = 0; i < c.cursor - c.selection_start; ++i) model.Key(GraphKey::kLeft);
      model.Key(GraphKey::kDown);
      for (std::uint32_t i = 0; i < c.cursor - c.selection_start; ++i) model.Key(GraphKey::kRight);
    }
    // Checks the setup itself, so a wrong start is not mistaken for a wrong reaction to the key.
    ASSERT_EQ(model.Cursor(), c.cursor);
    ASSERT_EQ(model.SelectionStart(), c.keyboard_selection ? c.selection_start : 0);
    model.Key(c.key);
    EXPECT_EQ(model.Cursor(), c.cursor_after);
    EXPECT_EQ(model.SelectionStart(), c.start_after);
    EXPECT_EQ(model.SelectionActive(), c.selection_after);
    // The value stored for each curve must follow the cursor, also where the key didn't move it.
    EXPECT_DOUBLE_EQ(settings.curves[1].cursor_value, curves.Curve(1)[model.Cursor()]);
  }
}

TEST_F(WindowModel, EnterZoomsToTheSelectionAndF2Back) {
  Open();
  // 200 steps, Down, then 300 steps select samples 200 to 500. Curve 1 is 0.01 per sample, hence
  // the range 2.0 to 5.0 after zooming.
  for (int i = 0; i < 200; ++i) model.Key(GraphKey::kRight);
  model.Key(GraphKey::kDown);
  for (int i = 0; i < 300; ++i) model.Key(GraphKey::kRight);
  model.Enter();
  EXPECT_EQ(model.First(), 200u);
  EXPECT_EQ(model.Last(), 500u);
  EXPECT_EQ(model.Cursor(), 200u);
  EXPECT_FALSE(model.SelectionActive());
  EXPECT_DOUBLE_EQ(settings.curves[1].minimum, 2.0);
  EXPECT_DOUBLE_EQ(settings.curves[1].maximum, 5.0);
  EXPECT_TRUE(model.CanZoomToFit());
  model.Key(GraphKey::kF2);
  EXPECT_EQ(model.First(), 0u);
  EXPECT_EQ(model.Last(), 1000u);
  EXPECT_FALSE(model.CanZoomToFit());
  // A selection that does not run forward only ends.
  model.Key(GraphKey::kDown);
  // Down alone puts the start on the cursor, so the selection has no length and there is nothing
  // to zoom to.
  model.Enter();
  EXPECT_EQ(model.Last(), 1000u);
  EXPECT_FALSE(model.SelectionActive());
}

TEST_F(WindowModel, ClickUnder100msMovesTheCursorADragSelects) {
  Open();
  // Pixel x has the time (x + 1) / 1001: pixel s - 1 lies nearest to sample s.
  EXPECT_TRUE(model.Press(299, 10));
  EXPECT_TRUE(model.FreshPress());
  // Without the tick this still counts as a click; otherwise the cursor would go to about sample
  // 599.
  model.Move(599, 10);  // ignored before the first tick
  EXPECT_EQ(model.Cursor(), 300u);
  model.Release();
  EXPECT_EQ(model.Cursor(), 300u);
  EXPECT_FALSE(model.SelectionActive());

  EXPECT_TRUE(model.Press(99, 10));
  // The tick ends the fresh press, and from here on moves select.
  model.TimerTick();
  model.Move(399, 10);
  model.Release();
  EXPECT_TRUE(model.MouseSelection());
  EXPECT_EQ(model.SelectionStart(), 100u);
  EXPECT_EQ(model.Cursor(), 400u);
  // Enter treats a mouse selection like one made with the keys: the range starts at 100 and the
  // cursor goes there.
  model.Enter();
  EXPECT_EQ(model.First(), 100u);
  EXPECT_EQ(model.Cursor(), 100u);

  // Dragging back before the press sample ends the selection.
  model.ZoomToFit();
  model.Press(499, 10);
  model.TimerTick();
  // Sample 200 lies before the press at 500. The selection ends, yet the cursor still follows the
  // mouse.
  model.Move(199, 10);
  EXPECT_FALSE(model.MouseSelection());
  model.Release();
  EXPECT_EQ(model.Cursor(), 200u);
}

TEST_F(WindowModel, HalfwayBetweenSamplesPicksTheLaterOne) {
  CurveTable even;
  even.count = 3;
  even.Curve(0)[0] = 0, even.Curve(0)[1] = 2, even.Curve(0)[2] = 4;
  even.Curve(1)[0] = 0, even.Curve(1)[1] = 1, even.Curve(1)[2] = 2;
  CSysState s;
  s.curves[0].state = s.curves[1].state = 2;
  GraphWindowModel small(even, s);
  // With times 0, 2 and 4, pixel 1 has time 1, halfway between samples 0 and 1, and pixel 5 has
  // time 3, halfway between 1 and 2. Both must give the later sample. Pixel 4, at 2.5, is still
  // nearer to sample 1.
  small.Open(8, 100, metrics);  // the time of pixel x is (x + 1) x 4 / 8
  const struct {
    int x;
    long long sample;
  } cases[] = {{0, 0}, {1, 1}, {2, 1}, {4, 1}, {5, 2}, {7, 2}};
  for (const auto& c : cases) EXPECT_EQ(small.SampleAt(c.x), c.sample) << c.x;
  // After zooming, pixels map onto the displayed range.
  small.UpdateTwoDisplayed();
  small.Key(GraphKey::kRight);
  small.Key(GraphKey::kDown);
  small.Key(GraphKey::kRight);
  // Pixel x now has the time 2 + (x + 1) x 2 / 8, so pixel 0 gives 2.25 and pixel 3 gives 3.
  small.Enter();  // samples 1 .. 2: times 2 .. 4
  EXPECT_EQ(small.SampleAt(0), 1);  // time 2.25
  EXPECT_EQ(small.SampleAt(3), 2);  // time 3: halfway
}

TEST_F(WindowModel, NoTrackingUnlessCurve0IsTheXAxis) {
  Open();
  // Curve 4 runs from 0 down to -1 and is no time axis, so a press can't be turned into a sample
  // and is refused.
  model.AxisX(4);
  EXPECT_EQ(model.XAxis(), 4);
  EXPECT_FALSE(model.Press(300, 10));
  EXPECT_EQ(model.Cursor(), 0u);
  EXPECT_FALSE(model.SelectionActive());
  // A legend click makes a displayed curve the Y axis, never the X axis.
  model.LegendLeftClick(0);
  EXPECT_EQ(model.YAxis(), 0);
  model.LegendLeftClick(4);
  EXPECT_EQ(model.YAxis(), 0);
  model.LegendLeftClick(2);  // not displayed
  EXPECT_EQ(model.YAxis(), 0);
}

TEST_F(WindowModel, OneDisplayedCurveShowsNothingAndIgnoresPresses) {
  // Leaves curve 0 as the only displayed curve.
  settings.curves[1].state = 1;
  settings.curves[4].state = 1;
  Open();
  EXPECT_FALSE(model.TwoDisplayed());
  EXPECT_FALSE(model.Press(300, 10));
  EXPECT_EQ(model.ReadoutTexts().xbeg, "");
  EXPECT_EQ(model.IndexText(), "");
}

TEST_F(WindowModel, UncheckingTheXAxisCurve) {
  Open();
  model.AxisY(1);
  // The X axis passes to the next displayed curve. One curve can't serve both axes, so curve 1
  // gives up the Y axis and nothing replaces it.
  model.Check(0, false);  // curve 1 is next and was the Y axis
  EXPECT_EQ(model.XAxis(), 1);
  EXPECT_EQ(model.YAxis(), kNoCurve);
  EXPECT_EQ(model.LeftBand(), 0);
  EXPECT_EQ(settings.curves[0].state, 1);
  EXPECT_EQ(settings.curves[1].x_axis, 1);
  EXPECT_EQ(settings.curves[1].y_axis, 0);
  // Showing one more curve leaves the axes where they are.
  model.Check(2, true);
  EXPECT_EQ(settings.curves[2].state, 2);
  EXPECT_EQ(model.XAxis(), 1);
  model.AxisY(4);
  // Unlike the X axis, the Y axis is not passed on when its curve is unchecked.
  model.Check(4, false);
  EXPECT_EQ(model.YAxis(), kNoCurve);
}

TEST_F(WindowModel, EscapeClosesFourierThenAverageThenAsks) {
  Open();
  EXPECT_EQ(model.Fourier(), FourierOutcome::kOpened);
  model.Average();
  // Each call closes one thing and reports it, so repeating the call walks through the order; with
  // nothing left open it asks about closing the window.
  EXPECT_EQ(model.Escape(), EscapeStep::kCloseFourier);
  EXPECT_EQ(model.Escape(), EscapeStep::kCloseAverage);
  EXPECT_EQ(model.Escape(), EscapeStep::kAskClose);
}

TEST_F(WindowModel, GridBandsAndLabels) {
  Open();
  model.ToggleGrid();
  EXPECT_TRUE(model.GridOn());
  // The band is the text height plus 5: 13 + 5 = 18. Captions add another 18 on both sides.
  EXPECT_EQ(model.BottomBand(), 18);
  // Y: 0 .. 10 by 1: widest label "10" is 16 pixels.
  EXPECT_EQ(model.LeftBand(), 5 + 16);
  model.ToggleCaptions();
  EXPECT_EQ(model.BottomBand(), 36);
  EXPECT_EQ(model.LeftBand(), 5 + 16 + 18);
  const auto x = model.XGridMarks(metrics);
  ASSERT_EQ(x.size(), 9u);  // 0 .. 1 by 0.1: 11 positions, 9 inner lines
  EXPECT_EQ(x[0].label, "0.1");
  // Both bands are taken off the plot: 1001 - 39 = 962 pixels remain, and 0.1 falls at 962 x 0.1 +
  // 39 = 135.2, cut to 135.
  EXPECT_EQ(x[0].position, static_cast<int>((1001 - 39) * 0.1 / 1.0 + 39));
  EXPECT_EQ(x[0].label_top, 500 - 36 + 5);
  const auto y = model.YGridMarks(metrics);
  ASSERT_EQ(y.size(), 9u);
  // The outermost positions 0 and 10 get no mark, so index 8 belongs to the value 9.
  EXPECT_EQ(y[8].label, "9");
  EXPECT_EQ(model.ZeroLineX(), -1);  // none with the grid on
  model.ToggleGrid();
  EXPECT_EQ(model.LeftBand(), 0);
  EXPECT_EQ(model.BottomBand(), 0);
  EXPECT_EQ(model.ZeroLineX(), 0);  // min 0: p = 0
  EXPECT_EQ(model.ZeroLineY(), 499);
}

TEST_F(WindowModel, GridOptionsAndPageStep) {
  Open();
  model.ToggleGrid();
  // A step of 2.5 over 0 to 10 gives the five positions 0, 2.5, 5, 7.5 and 10.
  model.ApplyGridOptions(1, 2.5, 0, "Position");
  EXPECT_EQ(model.YGrid().step, 2.5);
  EXPECT_EQ(model.YGrid().positions, 5);
  EXPECT_EQ(settings.axis_captions[1], "Position");
  model.ApplyGridOptions(1, -3, 0, "");  // not above 0: the line count (0 counts as 10)
  EXPECT_EQ(model.YGrid().step, 1);
  // 1001 / 100 is 10 in whole numbers, times 50 gives 500.
  model.SetPagePercent(50);
  EXPECT_EQ(model.PageStep(), 500u);
  EXPECT_EQ(settings.graph.page_step, 50);
}

TEST_F(WindowModel, ConstantCurveLiesAcrossTheMiddle) {
  // Minimum and maximum coincide, so there is no range to scale by and the line is put at half the
  // height.
  for (std::uint32_t i = 0; i < curves.count; ++i) curves.Curve(1)[i] = 3.0;
  Open();
  const AxisScale y = model.YScale(1);
  EXPECT_EQ(model.PixelY(y, 3.0), 500 - 250);
  model.ToggleGrid();  // gridded one step either side
  EXPECT_LT(settings.curves[1].minimum, 3.0);
  EXPECT_GT(settings.curves[1].maximum, 3.0);
}

TEST_F(WindowModel, MappingFollowsTheDocumentedRounding) {
  Open();
  const AxisScale x = model.XScale();
  EXPECT_EQ(model.PixelX(x, 0.0), 0);      // dx = 0: L
  // dx is cut to 1 and the pixel is L + dx - 1, so the first two samples share pixel 0.
  EXPECT_EQ(model.PixelX(x, 0.001), 0);    // dx = 1: L + 1 - 1
  EXPECT_EQ(model.PixelX(x, 1.0), 1000);   // dx = 1001: L + 1001 - 1
  const AxisScale y = model.YScale(1);
  EXPECT_EQ(model.PixelY(y, 0.0), 499);    // dy = 0: H - 1
  EXPECT_EQ(model.PixelY(y, 10.0), 0);     // dy = 500
  // Converting NaN to an integer is undefined in C++, so it needs a fixed position of its own.
  EXPECT_EQ(model.PixelY(y, std::nan("")), 500 + 10000000);  // far off the plot
}

TEST_F(WindowModel, ReadoutsAndSnapshot) {
  Open();
  // Sample 5: time 0.005 and curve 1 at 0.05. With no selection the end readout stays empty.
  for (int i = 0; i < 5; ++i) model.Key(GraphKey::kRight);
  Readouts r = model.ReadoutTexts();
  EXPECT_EQ(r.xbeg, "Xbeg=      0.0050000");
  EXPECT_EQ(r.ybeg, "Ybeg=      0.0500000");
  EXPECT_EQ(r.xend, "");
  model.Key(GraphKey::kDown);
  model.Key(GraphKey::kRight);
  // With a selection, Xbeg shows its start and Xend the cursor. Values followed by another one get
  // a semicolon; the last, the difference, gets none.
  r = model.ReadoutTexts();
  EXPECT_EQ(r.xbeg, "Xbeg=      0.0050000;");
  EXPECT_EQ(r.xend, "Xend=      0.0060000;");
  EXPECT_EQ(r.xdif, "Xdif=      0.0010000");
  EXPECT_EQ(model.IndexText(), "I=    6");
  EXPECT_EQ(model.Key(GraphKey::kF7), GraphRequest::kPrint);
  EXPECT_EQ(model.LastSnapshot().x_axis, 0);
  EXPECT_EQ(model.LastSnapshot().plot_width, 1001);
  // Marks printing as already open, so that F7 must not request it a second time.
  model.print_open = true;
  EXPECT_EQ(model.Key(GraphKey::kF7), GraphRequest::kNone);
  model.Key(GraphKey::kF5);
  EXPECT_EQ(model.LastSnapshot().grid_on, 0);
  // F8 turns the grid on and the snapshot shows it without another F7, including the wider left
  // band.
  model.Key(GraphKey::kF8);
  EXPECT_EQ(model.LastSnapshot().grid_on, 1);
  EXPECT_EQ(model.LastSnapshot().left_band, model.LeftBand());
}

TEST_F(WindowModel, AnalysisRightAfterDownKeepsTheTextAndEmptiesTheMeans) {
  Open();
  model.Key(GraphKey::kEnd);
  model.Fourier();
  const std::string text = model.FourierText();
  EXPECT_FALSE(text.empty());
  model.Average();
  // The mean of the times 0 to 1.
  EXPECT_EQ(model.XMean(), "        0.5000000");
  // Start and cursor are now the same sample, and one sample can't be analysed. The Fourier text
  // keeps its last result while the means are emptied.
  model.Key(GraphKey::kDown);
  model.Fourier();
  EXPECT_EQ(model.FourierText(), text);
  model.Average();
  EXPECT_EQ(model.XMean(), "");
  EXPECT_EQ(model.YMean(), "");
  // Zero is no usable number of harmonics and is replaced by 25.
  model.SetHarmonics(0);
  EXPECT_EQ(settings.graph.harmonics_quantity, 25);
}

TEST_F(WindowModel, FourierNeedsAYAxis) {
  // With only curve 0 displayed, it becomes the X axis and no curve is left for Y. Fourier must
  // then report this and leave its window closed.
  settings.curves[1].state = 1;
  settings.curves[4].state = 1;
  Open();
  EXPECT_EQ(model.Fourier(), FourierOutcome::kNoYAxis);
  EXPECT_FALSE(model.fourier_open);
}

}  // namespace
}  // namespace comtera

namespace comtera {
namespace {

// With no samples there is no last index, and an unsigned count - 1 would wrap round to a huge
// one. Keys, Enter, presses and analysis must all cope with this.
TEST(WindowModelWithoutSamples, OpensAndIgnoresEverything) {
  CurveTable empty;  // a data-and-options file whose block decoded to nothing
  CSysState settings;
  settings.curves[0].state = 2;
  settings.curves[1].state = 2;
  testing::FixedMetrics metrics(13, 8);
  GraphWindowModel model(empty, settings);
  model.Open(400, 300, metrics);
  model.UpdateTwoDisplayed();
  for (const GraphKey key : {GraphKey::kPageUp, GraphKey::kEnd, GraphKey::kRight, GraphKey::kDown, GraphKey::kPlus,
                             GraphKey::kF2, GraphKey::kF5, GraphKey::kF6})
    model.Key(key);
  model.Enter();
  EXPECT_EQ(model.Cursor(), 0u);
  EXPECT_FALSE(model.Press(200, 100));
  // -1 stands for no sample, so the result has to be signed.
  EXPECT_EQ(model.SampleAt(200), -1);
  // Opening succeeds because a Y axis exists; only the text is empty.
  EXPECT_EQ(model.Fourier(), FourierOutcome::kOpened);
  EXPECT_EQ(model.FourierText(), "");
  model.Average();
  EXPECT_EQ(model.XMean(), "");
}

}  // namespace
}  // namespace comtera

namespace comtera {
namespace {

TEST(WindowModelAnalysis, PeriodsShiftTheRowsButTheReferenceSpansAllOrders) {
  // One turn of order 1 and a stronger order 4 over the displayed range.
  CurveTable t;
  t.count = 4001;
  for (std::uint32_t i = 0; i < t.count; ++i) {
    const double x = i / 4000.0;
    t.Curve(0)[i] = x;
    // Order 4 has amplitude 2 and order 1 has 0.5, so order 4 must become the reference.
    t.Curve(1)[i] = 0.5 * std::sin(2 * M_PI * x) + 2 * std::sin(2 * M_PI * 4 * x);
  }
  CSysState s;
  s.curves[0].state = s.curves[1].state = 2;
  testing::FixedMetrics metrics(13, 8);
  GraphWindowModel model(t, s);
  model.Open(800, 400, metrics);
  model.Fourier();
  model.SetPeriods(2);
  model.SetHarmonics(3);  // orders 1..5 computed, rows show 3, 4, 5
  EXPECT_EQ(model.Tables().amplitude[4], 1.0);  // order 4 is the reference, outside rows 1..2's orders
  EXPECT_NEAR(model.Tables().amplitude[0], 2.0, 1e-3);
  const std::string& text = model.FourierText();
  // With two periods skipped, row 2 is order 4, the reference itself: relative amplitude 1 and
  // phase 0.
  EXPECT_NE(text.find("\r\n 2           1.0000000           0.0000000\r\n"), std::string::npos) << text;
  // The heading and the reference line are each followed by an empty line, then come three rows.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2 + 2 + 3);
}

}  // namespace
}  // namespace comtera
