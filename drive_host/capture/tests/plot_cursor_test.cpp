// The main plot's cursor on a recording canvas: its index, read-out,
// label side, gate, and figures that a release draws again to erase.
#include <map>
#include <tuple>

#include "platform/number_text.h"
#include "plot_fixture.h"

namespace drivara2::plot_test {
namespace {

using platform::ui::DrawMode;

// Three channels of ten samples, half a second apart, with the value channel * 10 + sample. Every
// value up to sample 9 tells its channel and sample at sight: 23 is sample 3 of channel 2. The
// first plot is made here and its log dropped, so a test sees only what the cursor draws.
struct PlotCursorTest : PlotFixture {
  PlotCursorTest() {
    capture.setup.ChannelCount = 3;
    capture.setup.ByteCount = 4 * 3 * 10;
    capture.setup.SamplingPeriod = 0.5;
    for (int s = 1; s <= 3; ++s)
      for (int j = 1; j <= 10; ++j) capture.samples.at(s, 0, j) = s * 10 + j;
    Downloaded();
    plot.Graphic_Display(true);
    canvas.log.clear();
  }
  const platform::ui::ChildLabel& Readout() { return canvas.Label(kReadoutLabel); }
};

TEST_F(PlotCursorTest, IndexRoundsHalvesToEvenAndTheTimeLineShowsTheSample) {
  // The index is the time divided by the period. 1.25 / 0.5 = 2.5 goes to 2 and 1.75 / 0.5 = 3.5
  // goes to 4; rounding halves up would give 3 for the first. The time shown is that of the
  // sample, 2 * 0.5 = 1, not the pointer's 1.25.
  plot.MouseDown(1, 0, 2.5f * 0.5f, 0);
  EXPECT_EQ(plot.Cursor().CursorIndex, 2);
  EXPECT_EQ(Readout().caption.substr(0, Readout().caption.find("\r\n")), "Time:1.00000(sec)");
  plot.MouseMove(1, 0, 3.5f * 0.5f, 0);
  EXPECT_EQ(plot.Cursor().CursorIndex, 4);
  plot.MouseUp(1, 0, 3.5f * 0.5f, 0);
  EXPECT_FALSE(Readout().visible);
}

TEST_F(PlotCursorTest, ReadoutShowsRawSamplesPerChannelWhileMarkersSitOnTheCurve) {
  capture.channels[1].Multiplier = 2;
  capture.channels[1].Offset = 100;
  // The markers use the values computed at the last plot, so the new ratio and offset need a
  // redraw before they count. The caption reads the stored samples and is not affected.
  plot.Graphic_Display(false);
  canvas.log.clear();
  plot.MouseDown(1, 0, 1.0f, 0);  // index 2, sample 3
  EXPECT_EQ(Readout().caption,
            "Time:1.00000(sec)\r\n1: Sensor X1_A(Red)   :13.000\r\n2: Sensor X1_B(Green) :23.000\r\n"
            "3: Sensor X2_A(Yellow):33.000");
  const auto circles = canvas.Of(PrimitiveKind::kCircle);
  ASSERT_EQ(circles.size(), 3u);
  EXPECT_DOUBLE_EQ(circles[0].x1, 1.0);
  // Sample 3 of channel 1 is 13, and the marker sits at 2 * 13 + 100 = 126 while the caption keeps
  // 13.000.
  EXPECT_DOUBLE_EQ(circles[0].y1, 2 * 13 + 100);
  const double span = platform::LeadingNumberValue(form["TMax"].text) - platform::LeadingNumberValue(form["TMin"].text);
  EXPECT_DOUBLE_EQ(circles[0].radius, span / 150);
  for (const DrawnPrimitive& p : canvas.log) {
    EXPECT_EQ(p.mode, DrawMode::kXorPen);
    EXPECT_EQ(p.color, kPlotWhite);
  }
  // One channel: two lines of caption.
  plot.MouseUp(1, 0, 1.0f, 0);
  capture.setup.ChannelCount = 1;
  capture.setup.ByteCount = 40;
  Downloaded();
  plot.MouseDown(1, 0, 1.0f, 0);
  EXPECT_EQ(Readout().caption, "Time:1.00000(sec)\r\n1: Sensor X1_A(Red)   :13.000");
}

TEST_F(PlotCursorTest, LabelGoesLeftOfThePointerFromTheExactMiddleOn) {
  Range("0", "14", "-100", "100");  // scale -2..15: the middle is 6.5
  // Setting the range only fills the boxes; drawing the frame carries it to the canvas scale, from
  // which the middle is taken.
  plot.Graph_Frame_Draw();
  // 6.5 is exact in single precision, so the pointer is on the boundary itself and not just beside
  // it. There the label already ends at the pointer; at 0.5 it starts there.
  const float middle = 6.5f;
  plot.MouseDown(1, 0, middle, 7);
  EXPECT_DOUBLE_EQ(Readout().left, middle - canvas.LabelWidth(Readout()));
  EXPECT_DOUBLE_EQ(Readout().top, 7);
  plot.MouseMove(1, 0, 0.5f, 7);
  EXPECT_DOUBLE_EQ(Readout().left, 0.5);
  plot.MouseUp(1, 0, 0.5f, 7);
}

TEST_F(PlotCursorTest, ReleaseDrawsTheSameFiguresAgainAndRestoresTheCopyPen) {
  plot.MouseDown(1, 0, 1.0f, 0);
  plot.MouseMove(1, 0, 2.0f, 0);
  plot.MouseMove(1, 0, 2.6f, 0);
  // The release has to erase at 2.6, where the cursor was last drawn. Drawing at 3.0 would leave
  // the figures of 2.6 on the picture and add new ones.
  plot.MouseUp(1, 0, 3.0f, 0);  // a release away from the last move
  // Every figure is drawn an even number of times.
  std::map<std::tuple<int, double, double, double, double, double>, int> figures;
  // Coordinates are compared exactly, because an exclusive-or line only vanishes when the very
  // same pixels are drawn again.
  for (const DrawnPrimitive& p : canvas.log)
    ++figures[{static_cast<int>(p.kind), p.x1, p.y1, p.x2, p.y2, p.radius}];
  for (const auto& [figure, times] : figures) EXPECT_EQ(times % 2, 0);
  EXPECT_EQ(canvas.GetDrawMode(), DrawMode::kCopyPen);
  EXPECT_EQ(plot.Cursor().CursorHeld, 0);
}

TEST_F(PlotCursorTest, GateAndOtherButtons) {
  plot.Cursor().InputBoxFocused = -1;
  plot.MouseDown(1, 0, 1.0f, 0);
  EXPECT_TRUE(canvas.log.empty());
  EXPECT_FALSE(Readout().visible);
  plot.Cursor().InputBoxFocused = 0;
  capture.setup.DataCaptured = 0;
  plot.MouseDown(1, 0, 1.0f, 0);
  EXPECT_TRUE(canvas.log.empty());
  capture.setup.DataCaptured = -1;
  plot.MouseDown(2, 0, 1.0f, 0);  // right button
  EXPECT_TRUE(canvas.log.empty());

  plot.MouseDown(1, 0, 1.0f, 0);
  const std::size_t drawn = canvas.log.size();
  plot.MouseDown(2, 0, 2.0f, 0);  // right press mid-drag
  // The button argument of a move is a bit mask, 1 for left and 2 for right, so 3 means both and
  // is not taken as a left drag.
  plot.MouseMove(3, 0, 2.0f, 0);  // two buttons held
  EXPECT_EQ(canvas.log.size(), drawn);
  EXPECT_FLOAT_EQ(plot.Cursor().CursorX, 1.0f);
  // A right release ends the cursor as the left one does.
  plot.MouseUp(2, 0, 2.0f, 0);
  // The release draws as many items as the press did, which shows that the ignored right press and
  // move added none.
  EXPECT_EQ(canvas.log.size(), 2 * drawn);
  EXPECT_FALSE(Readout().visible);
  EXPECT_EQ(canvas.GetDrawMode(), DrawMode::kCopyPen);
}

TEST_F(PlotCursorTest, ACursorOutsideTheStoresMarksAndReadsNothing) {
  // -3 / 0.5 = -6 lies before the first sample. The channel lines stay in the caption with their
  // values empty, and no marker is drawn.
  plot.MouseDown(1, 0, -3.0f, 0);  // index -6 in the left margin
  EXPECT_TRUE(canvas.Of(PrimitiveKind::kCircle).empty());
  EXPECT_EQ(Readout().caption,
            "Time:-3.00000(sec)\r\n1: Sensor X1_A(Red)   :\r\n2: Sensor X1_B(Green) :\r\n3: Sensor X2_A(Yellow):");
  plot.MouseMove(1, 0, 1.0f, 0);
  EXPECT_EQ(canvas.Of(PrimitiveKind::kCircle).size(), 3u);
  plot.MouseUp(1, 0, 1.0f, 0);
  // The move out of the margin had no markers to erase and drew three; the release draws the same
  // three again, which makes six.
  EXPECT_EQ(canvas.Of(PrimitiveKind::kCircle).size(), 6u);
}

TEST_F(PlotCursorTest, ARedrawWhileHeldDropsTheCursorAndDrawsWithTheCopyPen) {
  plot.MouseDown(1, 0, 1.0f, 0);
  canvas.log.clear();
  plot.Graphic_Redraw();
  EXPECT_EQ(plot.Cursor().CursorHeld, 0);
  EXPECT_FALSE(Readout().visible);
  bool cleared = false;
  // Before the clear, the cursor may still be erased in exclusive-or mode. After it the copy pen
  // is required, since curves drawn in the other mode would mix with what lies beneath. Dropping
  // the held state also matters: a later release would otherwise paint the old figures onto the
  // fresh picture.
  for (const DrawnPrimitive& p : canvas.log) {
    cleared |= p.kind == PrimitiveKind::kClear;
    if (cleared) {
      EXPECT_EQ(p.mode, DrawMode::kCopyPen);
    }
  }
  EXPECT_TRUE(cleared);
}

}  // namespace
}  // namespace drivara2::plot_test
