// The X-Y window: grid and offset boxes, auto grid, frame labels, both
// clipping routines (and their agreement with Liang-Barsky), and the sensor
// offsets read from the simulated drive when it opens.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>

#include "drive_capture/lissajous.h"
#include "host_on_lockstep.h"
#include "host_on_pty.h"
#include "platform/number_text.h"
#include "platform/ui/recording_canvas.h"

namespace drivara2 {
namespace {

using platform::ui::DrawnPrimitive;
using platform::ui::PrimitiveKind;

struct Segment {
  double x1, y1, x2, y2;
};

inline FormState LissajousForm() {
  FormState form;
  DeclareLissajousControls(form);
  return form;
}

struct LissajousGraphicTest : ::testing::Test {
  CaptureData capture;
  FormState form = LissajousForm();
  platform::ui::RecordingCanvas canvas{400, 400};
  LissajousState state;
  LissajousGraphic graphic{capture, form, canvas, state};

  LissajousGraphicTest() {
    capture.SetStartupValues();
    SetGrid(1, 1);
  }
  void SetGrid(double px, double py) {
    state.PerGridX = px;
    state.PerGridY = py;
    state.ClipXMax = 5 * px, state.ClipXMin = -5 * px, state.ClipYMax = 5 * py, state.ClipYMin = -5 * py;
  }
  std::vector<Segment> Lines() const {
    std::vector<Segment> out;
    for (const DrawnPrimitive& p : canvas.Of(PrimitiveKind::kLine)) out.push_back({p.x1, p.y1, p.x2, p.y2});
    return out;
  }
  // The one line of a clip, ends in either order.
  static bool Same(const Segment& a, Segment b) {
    auto near = [](double u, double v) { return std::abs(u - v) < 1e-9; };
    return (near(a.x1, b.x1) && near(a.y1, b.y1) && near(a.x2, b.x2) && near(a.y2, b.y2)) ||
           (near(a.x1, b.x2) && near(a.y1, b.y2) && near(a.x2, b.x1) && near(a.y2, b.y1));
  }
  // A two-channel capture, channel 1 horizontal and 2 vertical.
  void Capture(const std::vector<std::pair<double, double>>& points) {
    capture.setup.CapturedChannelCount = 2;
    capture.setup.CapturedSignals[1] = 1;
    capture.setup.CapturedSignals[2] = 2;
    capture.setup.CapturedByteCount = 8.0 * static_cast<double>(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
      capture.samples.at(1, 0, static_cast<int>(i + 1)) = points[i].first;
      capture.samples.at(2, 0, static_cast<int>(i + 1)) = points[i].second;
    }
    state.XChannel = 1;
    state.YChannel = 2;
  }
};

TEST_F(LissajousGraphicTest, GridAndOffsetBoxesTakeOnlyNumbersInRange) {
  form["txtPerGrid_Y"].text = "100";
  for (const char* refused : {"0", "-5", "abc", "20000001"}) {
    graphic.Lissajous_PerGrid_Input(refused, 1);
    EXPECT_EQ(form["txtPerGrid_X"].text, "1") << refused;
  }
  EXPECT_TRUE(canvas.log.empty());
  graphic.Lissajous_PerGrid_Input("20000000", 1);
  EXPECT_EQ(state.PerGridX, 2e7);
  graphic.Lissajous_PerGrid_Input("50", 1);
  EXPECT_EQ(state.PerGridY, 50);
  EXPECT_EQ(form["txtPerGrid_Y"].text, "100");
  const auto texts = canvas.Texts();
  EXPECT_EQ(texts[texts.size() - 2], "X Axis per grid = 50");
  EXPECT_EQ(texts.back(), "Y Axis per grid = 50");

  for (const char* accepted : {"10000000", "-10000000"}) {
    graphic.Lissajous_Offset_Input(accepted, 2);
    EXPECT_EQ(form["txtData_Offset_Y"].text, accepted);
  }
  graphic.Lissajous_Offset_Input("10000001", 2);
  EXPECT_EQ(form["txtData_Offset_Y"].text, "-10000000");
}

TEST_F(LissajousGraphicTest, AutoGridFromThePeaksRoundsHalvesToEven) {
  struct Case {
    double x_peak, y_peak, grid_x, grid_y;
  };
  const Case cases[] = {{1234, 0.3, 247, 1}, {12.5, 17.5, 2, 4}};
  for (const Case& c : cases) {
    Capture({{0, 0}, {-c.x_peak, c.y_peak}, {1, -0.1}});
    graphic.Lissajous_Auto_Scale();
    EXPECT_EQ(state.PerGridX, c.grid_x);
    EXPECT_EQ(state.PerGridY, c.grid_y);
    EXPECT_EQ(form["txtPerGrid_X"].text, platform::DecimalText(c.grid_x));
  }
  Capture({{0, 5}, {0, 9}});  // a channel at 0 throughout: nothing changes
  graphic.Lissajous_Auto_Scale();
  EXPECT_EQ(state.PerGridX, 2);
  Capture({{6e7, 5}, {1, 9}});
  graphic.Lissajous_Auto_Scale();
  EXPECT_EQ(state.PerGridY, 4);
}

TEST_F(LissajousGraphicTest, ClippingCases) {
  struct Case {
    Segment piece;
    std::optional<Segment> drawn;
  };
  const Case cases[] = {
      {{0, 0, 8, 8}, Segment{0, 0, 5, 5}},
      {{0, 0, 9, 6}, Segment{0, 0, 5, 10.0 / 3}},
      {{-6, 0, 6, 0}, Segment{-5, 0, 5, 0}},
      {{6, 0, -6, 0}, Segment{-5, 0, 5, 0}},
      {{-6, 6, 6, -6}, Segment{-5, 5, 5, -5}},
      {{6, -6, -6, 6}, Segment{-5, 5, 5, -5}},
      {{-7, 0, 0, 7}, Segment{-5, 2, -2, 5}},
      {{-5, -7, -5, 7}, Segment{-5, -5, -5, 5}},
      {{-7, 6, 7, 6}, std::nullopt},
  };
  for (const Case& c : cases) {
    canvas.log.clear();
    Capture({{c.piece.x1, c.piece.y1}, {c.piece.x2, c.piece.y2}});
    graphic.Lissajous_Curve_Draw();
    const auto lines = Lines();
    if (!c.drawn) {
      EXPECT_TRUE(lines.empty());
      continue;
    }
    ASSERT_EQ(lines.size(), 1u) << c.piece.x1 << "," << c.piece.y1;
    EXPECT_TRUE(Same(lines[0], *c.drawn)) << c.piece.x1 << "," << c.piece.y1 << " -> " << lines[0].x1 << ","
                                          << lines[0].y1 << " " << lines[0].x2 << "," << lines[0].y2;
  }
  // Inside and outside with unequal grids; a first point inside is one pixel.
  SetGrid(10, 1);
  canvas.log.clear();
  Capture({{40, 0}, {0, 8}});
  graphic.Lissajous_Curve_Draw();
  EXPECT_EQ(canvas.Of(PrimitiveKind::kPoint).size(), 1u);
  canvas.log.clear();
  Capture({{0, 8}, {0, 9}});
  graphic.Lissajous_Curve_Draw();
  EXPECT_TRUE(canvas.log.empty());
}

// Signals 4 and 5 recorded, then 1 and 2 confirmed without a new download:
// the grid and the line come from the recorded rows, the ones the window's
// lists name; a channel the download did not record draws nothing.
TEST_F(LissajousGraphicTest, DrawsTheSignalsOfTheLastDownload) {
  capture.setup.CapturedChannelCount = 2;
  capture.setup.CapturedSignals = {0, 4, 5, 0};
  capture.setup.CapturedByteCount = 8.0 * 2;
  capture.channels[1].SignalNumber = 1;
  capture.channels[2].SignalNumber = 2;
  const double recorded[2][2] = {{10, -20}, {30, 40}};  // samples 1 and 2 of rows 4 and 5
  for (int i = 1; i <= 2; ++i) {
    capture.samples.at(4, 0, i) = recorded[0][i - 1];
    capture.samples.at(5, 0, i) = recorded[1][i - 1];
    capture.samples.at(1, 0, i) = 1000.0 * i;
    capture.samples.at(2, 0, i) = -1000.0 * i;
  }
  state.XChannel = 1;
  state.YChannel = 2;
  graphic.Lissajous_Auto_Scale();
  EXPECT_EQ(state.PerGridX, 4);  // 20 / 5
  EXPECT_EQ(state.PerGridY, 8);  // 40 / 5
  canvas.log.clear();
  graphic.Lissajous_Curve_Draw();
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(Same(lines[0], {10, 30, -20, 40})) << lines[0].x2 << "," << lines[0].y2;

  state.YChannel = 3;
  canvas.log.clear();
  graphic.Lissajous_Curve_Draw();
  EXPECT_TRUE(canvas.log.empty());
}

std::optional<Segment> LiangBarsky(Segment s, double lo_x, double hi_x, double lo_y, double hi_y) {
  const double dx = s.x2 - s.x1, dy = s.y2 - s.y1;
  double lo = 0, hi = 1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {s.x1 - lo_x, hi_x - s.x1, s.y1 - lo_y, hi_y - s.y1};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return std::nullopt;
      continue;
    }
    const double r = q[i] / p[i];
    if (p[i] < 0) lo = std::max(lo, r);
    else hi = std::min(hi, r);
  }
  if (lo > hi) return std::nullopt;
  return Segment{s.x1 + lo * dx, s.y1 + lo * dy, s.x1 + hi * dx, s.y1 + hi * dy};
}

TEST_F(LissajousGraphicTest, AgreesWithLiangBarskyOnRandomSegments) {
  std::mt19937 random(4711);
  std::uniform_real_distribution<double> coordinate(-9, 9);
  SetGrid(1, 1);
  int compared = 0;
  for (int trial = 0; trial < 100000; ++trial) {
    const Segment s{coordinate(random), coordinate(random), coordinate(random), coordinate(random)};
    canvas.log.clear();
    Capture({{s.x1, s.y1}, {s.x2, s.y2}});
    graphic.Lissajous_Curve_Draw();
    const auto lines = Lines();
    const auto expected = LiangBarsky(s, -5, 5, -5, 5);
    const double length = expected ? std::hypot(expected->x2 - expected->x1, expected->y2 - expected->y1) : 0;
    if (length < 1e-9) {
      for (const Segment& l : lines) EXPECT_LT(std::hypot(l.x2 - l.x1, l.y2 - l.y1), 1e-6);
      continue;
    }
    ASSERT_EQ(lines.size(), 1u) << trial;
    auto near = [](double a, double b) { return std::abs(a - b) < 1e-9; };
    const Segment& l = lines[0];
    const bool same = (near(l.x1, expected->x1) && near(l.y1, expected->y1) && near(l.x2, expected->x2) &&
                       near(l.y2, expected->y2)) ||
                      (near(l.x1, expected->x2) && near(l.y1, expected->y2) && near(l.x2, expected->x1) &&
                       near(l.y2, expected->y1));
    ASSERT_TRUE(same) << trial;
    ++compared;
  }
  EXPECT_GT(compared, 10000);
}

// The window's model on the simulated drive with one captured channel.
struct LissajousOnDrive {
  testing::HostOnPty t;
  platform::ui::RecordingCanvas canvas;
  LissajousState state;
  LissajousWindow window{t.host, canvas, state};

  LissajousOnDrive() {
    t.StartLoaded();
    CaptureSetup& setup = t.capture.setup;
    setup.CapturedChannelCount = 1;
    setup.CapturedSignals[1] = 7;
    setup.CapturedByteCount = 4 * 20;
    t.capture.channels[1].SignalNumber = 7;
    for (int i = 1; i <= 20; ++i) t.capture.samples.at(7, 0, i) = 10.0 * i - 100;
    setup.DataCaptured = -1;
  }
  std::vector<std::string> Shown() {
    std::vector<std::string> out;
    for (const char* label : kSensorOffsetLabels) out.push_back(window.Form()[label].text);
    return out;
  }
  // The frame was drawn: the window opens on it.
  bool FrameDrawn() const {
    const std::vector<std::string> texts = canvas.Texts();
    return std::find(texts.begin(), texts.end(), "X Axis per grid = 100") != texts.end();
  }
};

TEST(LissajousWindowTest, OpeningReadsTheSixSensorOffsetsAndPlotDrawsTheDiagonal) {
  LissajousOnDrive w;
  testing::HostOnPty& t = w.t;
  platform::ui::RecordingCanvas& canvas = w.canvas;
  LissajousState& state = w.state;
  LissajousWindow& window = w.window;

  window.Form_Load();
  EXPECT_EQ(t.NewLines(), (std::vector<std::string>{"NN0", "NN1", "NN2", "NN3", "NN4", "NN5"}));
  FormState& form = window.Form();
  for (int k = 0; k <= 5; ++k)
    EXPECT_EQ(form[kSensorOffsetLabels[static_cast<std::size_t>(k)]].text,
              (*t.table.Find("NN" + std::to_string(k)))[1]);
  EXPECT_EQ(form["cboData_X"].items, std::vector<std::string>{"7: X1 Feedback Position"});
  EXPECT_EQ(form["cboData_Y"].list_index, 0);
  EXPECT_FALSE(form["txtPerGrid_X"].enabled);

  canvas.log.clear();
  window.cmdPlot_Click();
  EXPECT_TRUE(form["txtPerGrid_X"].enabled);
  EXPECT_EQ(state.PerGridX, state.PerGridY);
  bool any = false;
  for (const DrawnPrimitive& p : canvas.Of(PrimitiveKind::kLine))
    if (p.color == kLissajousYellow) {
      any = true;
      EXPECT_DOUBLE_EQ(p.x1, p.y1);
      EXPECT_DOUBLE_EQ(p.x2, p.y2);
    }
  EXPECT_TRUE(any);

  // A reply without a value keeps the group; its label shows "None".
  const ParameterGroup before = *t.table.Find("NN2");
  t.drive.engine.Parameters().Values("NN2").clear();
  window.Form_Load();
  EXPECT_EQ(form["labLisX2_A_P1"].text, "None");
  EXPECT_EQ(*t.table.Find("NN2"), before);
  EXPECT_EQ(form["labLisX1_A_P1"].text, (*t.table.Find("NN0"))[1]);
}

// A drive that falls mute at NN2: the wait ends at its time-out, both boxes,
// the parameters count as not loaded, the labels say "None" and the window
// opens; groups read before keep what the drive sent. The next opening asks
// the drive nothing.
TEST(LissajousWindowTest, AMuteDriveEndsTheReadingAtItsTimeOutAndTheNextOpeningSendsNothing) {
  LissajousOnDrive w;
  testing::HostOnPty& t = w.t;
  t.drive.engine.Parameters().Values("NN0") = {"-321", "7"};
  t.drive.engine.AddCommand("NN2", [](kerv_sim::DriveEngine& drive, const kerv_sim::CommandLine&) {
    drive.Faults().mute = true;  // no answer, no prompt
  });
  w.window.Form_Load();
  EXPECT_EQ(t.NewLines(), (std::vector<std::string>{"NN0", "NN1", "NN2"}));
  EXPECT_EQ(t.NewBoxes(), (std::vector<std::string>{"stop:" + std::string(kCommunicationError), "warn:" + std::string(kNoSensorOffsets)}));
  EXPECT_EQ(w.Shown(), std::vector<std::string>(6, "None"));
  EXPECT_EQ(t.host.ParametersLoaded, kFalse);
  EXPECT_EQ(*t.table.Find("NN0"), (ParameterGroup{"NN0", "-321", "7"}));
  EXPECT_TRUE(w.FrameDrawn());
  EXPECT_FALSE(t.link.ExchangeRunning());

  // Opened again, with the drive speaking again: nothing is sent.
  t.drive.engine.Faults().mute = false;
  const std::size_t lines = t.drive.engine.CommandLog().size();
  w.canvas.log.clear();
  w.window.Form_Load();
  EXPECT_EQ(t.drive.engine.CommandLog().size(), lines);
  EXPECT_EQ(t.NewBoxes().back(), "warn:" + std::string(kNoSensorOffsets));
  EXPECT_EQ(w.Shown(), std::vector<std::string>(6, "None"));
  EXPECT_TRUE(w.FrameDrawn());
}

// The drive hangs up between two reads and is back at once: the opening
// ends there as with a mute drive, nothing more reaches the drive that came
// back, and the next action does.
TEST(LissajousWindowTest, ALineLostBetweenTwoReadsEndsTheOpening) {
  testing::HostOnLockstep h;
  h.StartLoaded();
  platform::ui::RecordingCanvas canvas;
  LissajousState state;
  LissajousWindow window{h.host, canvas, state};
  h.HangUpAfterAnswerTo("NN2");
  window.Form_Load();
  EXPECT_EQ(h.NewLines(), (std::vector<std::string>{"NN0", "NN1", "NN2"}));
  EXPECT_EQ(h.NewBoxes(), (std::vector<std::string>{"stop:" + std::string(kCommunicationError), "warn:" + std::string(kNoSensorOffsets)}));
  EXPECT_EQ(h.host.ParametersLoaded, kFalse);

  h.host.mnuLoadParameters_Click();
  EXPECT_EQ(h.host.ParametersLoaded, kTrue);
}

// A drive that answers but refuses some groups ("?", the keyword alone,
// another group's line): those labels say "None" and those groups stay;
// the others show what the drive sent, as sent; no box, still loaded.
TEST(LissajousWindowTest, RefusedGroupsShowNoneAndKeepTheirContents) {
  LissajousOnDrive w;
  testing::HostOnPty& t = w.t;
  t.drive.engine.Parameters().Values("NN0") = {"+0012.50", "3"};
  t.drive.engine.AddCommand("NN1", [](kerv_sim::DriveEngine& d, const kerv_sim::CommandLine&) { d.ReplyUnknown(); });
  t.drive.engine.AddCommand("NN3", [](kerv_sim::DriveEngine& d, const kerv_sim::CommandLine&) { d.Reply("NN3"); });
  t.drive.engine.AddCommand("NN4", [](kerv_sim::DriveEngine& d, const kerv_sim::CommandLine&) { d.Reply("NN5 99 98"); });
  const ParameterGroup nn1 = *t.table.Find("NN1"), nn3 = *t.table.Find("NN3"), nn4 = *t.table.Find("NN4");
  w.window.Form_Load();
  EXPECT_EQ(t.NewLines(), (std::vector<std::string>{"NN0", "NN1", "NN2", "NN3", "NN4", "NN5"}));
  EXPECT_TRUE(t.NewBoxes().empty());
  EXPECT_EQ(t.host.ParametersLoaded, kTrue);
  const std::vector<std::string> shown = w.Shown();
  EXPECT_EQ(shown[0], "+0012.50");
  EXPECT_EQ(shown[1], "None");
  EXPECT_EQ(shown[2], (*t.table.Find("NN2"))[1]);
  EXPECT_EQ(shown[3], "None");
  EXPECT_EQ(shown[4], "None");
  EXPECT_EQ(shown[5], (*t.table.Find("NN5"))[1]);
  EXPECT_EQ(*t.table.Find("NN1"), nn1);
  EXPECT_EQ(*t.table.Find("NN3"), nn3);
  EXPECT_EQ(*t.table.Find("NN4"), nn4);
}

}  // namespace
}  // namespace drivara2
