// The range, ratio and offset boxes, the check boxes and buttons beside the
// main plot, headless: what they store, write back and redraw.
#include <gtest/gtest.h>

#include "drive_capture/plot_controls.h"
#include "host_on_pty.h"
#include "platform/ui/recording_canvas.h"

namespace drivara2 {
namespace {

using platform::ui::PrimitiveKind;

// The members are built in the order they are declared: the plot needs the host's capture and main
// form as well as the canvas, and the controls need the plot. Moving one up would hand over an
// object not yet constructed.
struct PlotControlsTest : ::testing::Test {
  testing::HostOnPty t;
  platform::ui::RecordingCanvas canvas;
  MainPlot plot{t.capture, t.host.Main(), canvas};
  PlotControls controls{t.host, plot};

  PlotControlsTest() {
    t.capture.SetStartupValues();
    t.host.Main().visible = true;
    for (const char* box : {"TMin", "TMax", "YMin", "YMax"}) t.host.Main()[box].text = "0";
  }
  // The samples alternate between 6 (odd) and 2 (even). The difference plane holds their slope, 4
  // / 0.01 = 400 in size, with 0 for sample 1, which has none before it. Emptying the log at the
  // end makes the redraw counts in the tests start from zero.
  void Captured() {
    CaptureData& c = t.capture;
    c.setup.ChannelCount = 1;
    c.setup.ByteCount = 4 * 100;
    c.setup.SamplingPeriod = 0.01;
    for (int j = 1; j <= 100; ++j) {
      c.samples.at(1, 0, j) = 2 + 4.0 * (j % 2);
      c.samples.at(1, 1, j) = j == 1 ? 0 : (j % 2 ? 400 : -400);
    }
    c.setup.CapturedSignals[1] = 1;
    c.setup.CapturedChannelCount = 1;
    c.setup.CapturedByteCount = 400;
    c.setup.CapturedSamplingPeriod = 0.01;
    c.setup.DataCaptured = -1;
    plot.Graphic_Display(true);  // TMax 1, YMax 12, YMin -6
    canvas.log.clear();
  }
  std::string& Text(const char* box) { return t.host.Main()[box].text; }
  // Each redraw is counted by its clearing of the canvas, since the log was last emptied.
  std::size_t Redraws() const { return canvas.Of(PrimitiveKind::kClear).size(); }
  // Focus, typing, then Enter and/or leaving.
  void Type(const char* box, const std::string& text, bool enter, bool leave) {
    // Focus comes before the typing because a refused range puts back the text that stood in the
    // box at that moment.
    controls.Box_GotFocus(box);
    Text(box) = text;
    if (enter) controls.Box_KeyUp(box, kEnterKey);
    if (leave) controls.Box_LostFocus(box);
  }
};

TEST_F(PlotControlsTest, AnOffsetPressWithoutCapturedDataCentresNothing) {
  t.capture.setup.DataCaptured = 0;
  controls.cmdOffsetChange_Click(2);
  EXPECT_EQ(t.capture.channels[2].Centred, 0);
  EXPECT_EQ(t.host.Main()["txtOff_Data2"].text, "");
  EXPECT_EQ(Redraws(), 0u);
}

TEST_F(PlotControlsTest, RangeBoxesKeepOnlyANonEmptyRangeAndRedrawOnEveryCommit) {
  Captured();
  Text("TMax") = "2";
  Type("TMax", "5", true, false);
  EXPECT_EQ(Text("TMax"), "5");
  EXPECT_EQ(Redraws(), 1u);
  // Enter commits but does not leave the box, so the flag that holds the cursor back stays set
  // until the focus goes. Leaving then commits and redraws again, even with the text unchanged.
  EXPECT_EQ(plot.Cursor().InputBoxFocused, -1);
  controls.Box_LostFocus("TMax");
  EXPECT_EQ(Redraws(), 2u);
  EXPECT_EQ(plot.Cursor().InputBoxFocused, 0);

  Text("TMax") = "2";
  Type("TMax", "-1", false, true);
  EXPECT_EQ(Text("TMax"), "2");
  EXPECT_EQ(Redraws(), 3u);

  Type("TMin", "2", true, true);  // equal to TMax: refused both times
  EXPECT_EQ(Text("TMin"), "0");

  Text("YMin") = "-1";
  // Text without a leading number reads as 0. That lies above YMin -1, so it is accepted and
  // written back as 0; a refusal would have restored the 12 from the capture.
  Type("YMax", "abc", false, true);
  EXPECT_EQ(Text("YMax"), "0");

  Type("YMin", "1.50", true, false);  // above YMax 0: refused
  EXPECT_EQ(Text("YMin"), "-1");
  EXPECT_TRUE(t.host.Main().enabled);
}

TEST_F(PlotControlsTest, RangeTypedWithoutDataIsNotLookedAt) {
  Type("TMax", "7", true, true);
  EXPECT_EQ(Text("TMax"), "7");
  EXPECT_EQ(Redraws(), 0u);
  // The flag is cleared even when the range is ignored; left set, it would keep blocking the
  // plot's cursor.
  EXPECT_EQ(plot.Cursor().InputBoxFocused, 0);
}

TEST_F(PlotControlsTest, RatioAndOffsetBoxesStoreOnceAndRedrawOnlyOnAChange) {
  Captured();
  // Marks the channel as centred, to show that typing a ratio ends that state.
  t.capture.channels[1].Centred = -1;
  Type("txtMul_Data1", "1.50", true, false);
  EXPECT_EQ(Text("txtMul_Data1"), "1.5");
  EXPECT_EQ(t.capture.channels[1].Multiplier, 1.5f);
  EXPECT_EQ(t.capture.channels[1].Centred, 0);
  EXPECT_EQ(Redraws(), 1u);
  // Sample 1 is 6, and 6 * 1.5 + 0 = 9.
  EXPECT_EQ(plot.PlotValues(1)[1], 9.0f);
  // The same value entered again is no change, so the redraw count stays at 1.
  controls.Box_KeyUp("txtMul_Data1", kEnterKey);
  EXPECT_EQ(Redraws(), 1u);

  // Without data: taken at every key, nothing drawn; the next plot uses it.
  t.capture.setup.DataCaptured = 0;
  Text("txtOff_Data2") = "2x";
  controls.Box_KeyUp("txtOff_Data2", '2');
  EXPECT_EQ(t.capture.channels[2].Offset, 2.0f);
  EXPECT_EQ(Text("txtOff_Data2"), "2");
  EXPECT_EQ(Redraws(), 1u);
}

TEST_F(PlotControlsTest, ChecksAndButtonsRedraw) {
  t.host.Main()["chkGrid_Y"].value = 1;
  controls.chkGrid_Y_MouseUp();  // no data: the flag alone
  EXPECT_EQ(plot.GridYOn, -1);
  EXPECT_EQ(Redraws(), 0u);

  Captured();
  t.host.Main()["chkGrid_X"].value = 1;
  controls.chkGrid_X_MouseUp();
  EXPECT_EQ(plot.GridXOn, -1);
  EXPECT_EQ(Redraws(), 1u);

  Text("YMax") = "50";
  // The button runs the automatic range again, which replaces the typed 50 with 12, twice the peak
  // of 6.
  controls.cmdFocus_Click();
  EXPECT_EQ(Text("YMax"), "12");
  EXPECT_EQ(Redraws(), 2u);

  // Samples between 2 and 6: the offset centres them once; each press redraws once.
  controls.cmdOffsetChange_Click(1);
  // The middle of 2 and 6 is 4, so an offset of -4 puts the curve around zero. The second press
  // leaves the offset alone but still redraws.
  EXPECT_EQ(t.capture.channels[1].Offset, -4.0f);
  EXPECT_EQ(Text("txtOff_Data1"), "-4");
  EXPECT_EQ(Redraws(), 3u);
  controls.cmdOffsetChange_Click(1);
  EXPECT_EQ(t.capture.channels[1].Offset, -4.0f);
  EXPECT_EQ(Redraws(), 4u);

  t.host.Main()["chkDifference_Data1"].value = 1;
  controls.chkDifference_MouseUp(1);
  // Switching the plane ends the centred state, as the offset was found from the other plane, but
  // the offset itself stays: -400 - 4 = -404.
  EXPECT_EQ(t.capture.channels[1].Centred, 0);
  EXPECT_EQ(plot.PlotValues(1)[2], static_cast<float>(t.capture.samples.at(1, 1, 2) - 4));
  EXPECT_EQ(Redraws(), 5u);
  EXPECT_TRUE(t.host.Main().enabled);
}

}  // namespace
}  // namespace drivara2
