// The compensation graph on a recording canvas: frame and labels, clipped
// curves with their dots, agreement of the clipper with an independent clip,
// the auto scale through the editor, the marker line and the cursor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <random>
#include <tuple>

#include "drive_compensation/compensation_graph.h"
#include "editor_fixture.h"
#include "host_on_lockstep.h"
#include "platform/ui/recording_canvas.h"

namespace drivara2::compensation {
namespace {

using platform::ui::DrawMode;
using platform::ui::DrawnPrimitive;
using platform::ui::PrimitiveKind;
using platform::ui::RecordingCanvas;

// Checks what the compensation graph draws, using a canvas that records each primitive instead of
// painting it. The first tests drive the graph alone over a form and a store they fill; the
// clipper is then compared with a second algorithm on random segments. The later tests run the
// whole editor, load files through it and send mouse and box events. A test that needs the figures
// of one step clears the log first and then filters it by kind, colour or draw mode.
constexpr platform::ui::OleColor kRed{0x0000FF};
// An OLE colour keeps red in its lowest byte and green in the next, so 0x0000FF is red and
// 0x00FFFF is yellow. The tests expect them for tables 1 and 3.
constexpr platform::ui::OleColor kYellow{0x00FFFF};

struct Line {
  double x1, y1, x2, y2;
};

// The lines of a log, and whether one matches (in single precision).
std::vector<Line> LinesOf(const std::vector<DrawnPrimitive>& log) {
  std::vector<Line> lines;
  for (const DrawnPrimitive& p : log)
    if (p.kind == PrimitiveKind::kLine) lines.push_back({p.x1, p.y1, p.x2, p.y2});
  return lines;
}
// End points are compared in order, so a line drawn from its other end does not match. The
// tolerance is absolute, in graph units.
bool Has(const std::vector<Line>& lines, Line want, double tolerance = 1e-4) {
  return std::any_of(lines.begin(), lines.end(), [&](const Line& l) {
    return std::abs(l.x1 - want.x1) < tolerance && std::abs(l.y1 - want.y1) < tolerance &&
           std::abs(l.x2 - want.x2) < tolerance && std::abs(l.y2 - want.y2) < tolerance;
  });
}
// Takes the centre of each circle, in drawing order. The cursor tests use it too, on a log already
// reduced to XOR figures.
std::vector<std::pair<double, double>> DotsOf(const std::vector<DrawnPrimitive>& log) {
  std::vector<std::pair<double, double>> dots;
  for (const DrawnPrimitive& p : log)
    if (p.kind == PrimitiveKind::kCircle) dots.emplace_back(p.x1, p.y1);
  return dots;
}

// The graph alone over the editor's form and a store the test fills.
struct GraphTest : ::testing::Test {
  FormState form;
  CompensationTable store;
  PlotCursorState cursor;
  RecordingCanvas canvas{586, 213};
  // Declared last because it is built from the four members above, and members are constructed in
  // the order of their declaration.
  CompensationGraph graph{canvas, store, form, cursor};

  // The controls have to be declared before a test or the graph looks up a box in the form.
  GraphTest() { DeclareEditorControls(form); }
  void Limits(const std::string& x_max, const std::string& y_max, const std::string& y_min) {
    form["XMax"].text = x_max;
    form["YMax"].text = y_max;
    form["YMin"].text = y_min;
  }
  // Points 1.. of a shown table.
  void Table(int t, const std::vector<std::string>& values, const std::string& pitch = "1") {
    std::vector<std::string> points{pitch};
    points.insert(points.end(), values.begin(), values.end());
    store.Commit(t, points, points.size());
  }
  // Clears the log first, so the result holds the figures of this one call; the scale and fill
  // colour of the canvas carry over from earlier calls.
  std::vector<DrawnPrimitive> Curve(int t, double count) {
    canvas.log.clear();
    graph.Curve_Draw_TKX(count, static_cast<std::int16_t>(t));
    return canvas.log;
  }
  // Frame first, then the shown tables in rising order, with the limits read from the boxes. A
  // later table therefore covers an earlier one.
  void Refresh() {
    graph.Graph_Frame_Draw_TKX(ValueOf(form["XMax"].text), ValueOf(form["YMax"].text), ValueOf(form["YMin"].text));
    for (std::int16_t t = 1; t <= kTableCount; ++t)
      if (store.TableShown[t] == kTrue) graph.Curve_Draw_TKX(ValueOf(form["XMax"].text), t);
  }
};

TEST_F(GraphTest, FrameOf599By127HasItsAxesTicksAndLabels) {
  canvas.log.clear();
  graph.Graph_Frame_Draw_TKX(599, 127, -127);
  EXPECT_EQ(canvas.Texts(), (std::vector<std::string>{" 1", " 599", "   127", "     0", "  -127"}));
  // The margins are a twentieth of the range on each side. For points 1 to 599 that is 598 / 20 =
  // 29.9, which puts the left edge at -28.9; for values it is 254 / 20 = 12.7.
  EXPECT_FLOAT_EQ(static_cast<float>(canvas.ScaleLeft()), 1 - 598.0f / 20);
  EXPECT_FLOAT_EQ(static_cast<float>(canvas.ScaleTop()), 127 + 12.7f);
  EXPECT_FLOAT_EQ(static_cast<float>(canvas.ScaleLeft() + canvas.ScaleWidth()), 599 + 598.0f / 20);
  EXPECT_FLOAT_EQ(static_cast<float>(canvas.ScaleTop() + canvas.ScaleHeight()), -127 - 12.7f);
  ASSERT_EQ(canvas.log.front().kind, PrimitiveKind::kClear);

  const auto lines = LinesOf(canvas.log);
  // Two axes and three ticks. The vertical axis stands at point 1, the horizontal one at value 0;
  // the ticks mark the last point and both value limits.
  EXPECT_EQ(lines.size(), 5u);
  const double tick = 598.0 / 70;
  for (Line l : {Line{1, -127, 1, 127}, Line{1, 0, 599, 0}, Line{599, 0, 599, 12.7}, Line{1, 127, 1 + tick, 127},
                 Line{1, -127, 1 + tick, -127}})
    EXPECT_TRUE(Has(lines, l)) << l.x1 << "," << l.y1 << " " << l.x2 << "," << l.y2;

  // Each label by its top-left corner: the x labels on the axis, the value
  // labels in the left margin a sixtieth of the range above their height.
  const auto texts = canvas.Of(PrimitiveKind::kText);
  const double corners[5][2] = {{1, 0}, {599, 0}, {-28.9, 127 + 254.0 / 60}, {-28.9, 254.0 / 60}, {-28.9, -127 + 254.0 / 60}};
  for (std::size_t k = 0; k < 5; ++k) {
    EXPECT_NEAR(texts[k].x1, corners[k][0], 1e-4) << texts[k].text;
    EXPECT_NEAR(texts[k].y1, corners[k][1], 1e-4) << texts[k].text;
  }
  for (const DrawnPrimitive& p : canvas.log) {
    // The clear is no pen figure, so its colour and mode are not compared.
    if (p.kind == PrimitiveKind::kClear) continue;
    EXPECT_EQ(p.color, kGraphWhite);
    EXPECT_EQ(p.mode, DrawMode::kCopyPen);
  }
  EXPECT_EQ(texts[0].font_size, 8);
}

// The values 10, 100, 10 rise and fall by 90 per point. The limit of 50 is 40 above the first
// value, so the line is cut 40/90 of the way from point 1 and, mirrored, 40/90 before point 3.
TEST_F(GraphTest, CurveOverTheTopIsCutAtTheLimitAndThePointAboveGetsNoDot) {
  Limits("3", "50", "-50");
  Table(1, {"10", "100", "10"});
  graph.Graph_Frame_Draw_TKX(3, 50, -50);
  const auto log = Curve(1, 3);
  const auto lines = LinesOf(log);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(Has(lines, {1, 10, 1 + 40.0 / 90, 50}));
  EXPECT_TRUE(Has(lines, {3 - 40.0 / 90, 50, 3, 10}));
  EXPECT_EQ(DotsOf(log), (std::vector<std::pair<double, double>>{{1, 10}, {3, 10}}));
  EXPECT_EQ(canvas.Of(PrimitiveKind::kPoint).size(), 1u);  // the first point's pixel
  for (const DrawnPrimitive& p : log) {
    EXPECT_EQ(p.color, kRed);
    if (p.kind == PrimitiveKind::kCircle) {
      // The dot radius follows the width of the graph: points 1 to 3 span 2, and a 250th of that
      // is expected.
      EXPECT_FLOAT_EQ(static_cast<float>(p.radius), 2.0f / 250);
    }
  }
  EXPECT_EQ(canvas.FillColor(), kRed);
}

TEST_F(GraphTest, ASegmentThroughTheWholeRangeIsDrawnBetweenItsLimitsEitherWay) {
  Limits("2", "50", "-50");
  // The segment covers 240 in one step. Starting at 120 it passes 50 after 70/240 and -50 after
  // 170/240; starting at -120 it meets the limits at the same places in reverse.
  const double low = 1 + 70.0 / 240, high = 1 + 170.0 / 240;
  Table(1, {"120", "-120"});
  auto log = Curve(1, 2);
  EXPECT_TRUE(DotsOf(log).empty());
  ASSERT_EQ(LinesOf(log).size(), 1u);
  // The expected line starts at the lower limit here too, although the curve falls. Has compares
  // ends in order, so this direction is part of the check.
  EXPECT_TRUE(Has(LinesOf(log), {high, -50, low, 50}));
  Table(1, {"-120", "120"});
  log = Curve(1, 2);
  ASSERT_EQ(LinesOf(log).size(), 1u);
  EXPECT_TRUE(Has(LinesOf(log), {low, -50, high, 50}));
}

TEST_F(GraphTest, PointsOnTheBorderAreInsideAndCountsStayInTheStore) {
  Limits("3", "50", "-50");
  Table(1, {"-50", "0", "50", "7"});
  const auto log = Curve(1, 3);
  // Values equal to a limit still get their dots. The count of 3 leaves out the fourth value, 7.
  EXPECT_EQ(DotsOf(log), (std::vector<std::pair<double, double>>{{1, -50}, {2, 0}, {3, 50}}));
  // A text that is no number counts 0; a count past the store stops at it.
  Table(1, {"abc", "1"});
  EXPECT_EQ(DotsOf(Curve(1, 2)).front(), (std::pair<double, double>{1, 0}));
  Limits("599", "127", "-127");
  EXPECT_NO_THROW(Curve(1, 10000));
  // A count below 1 reaches no value point, so not even a dot may appear.
  EXPECT_TRUE(Curve(1, 0.4).empty());
}

TEST_F(GraphTest, TheLaterTableIsDrawnOverTheEarlierInItsColour) {
  Limits("4", "10", "-10");
  Table(1, {"1", "2", "3", "4"});
  Table(3, {"1", "2", "3", "4"});
  canvas.log.clear();
  Refresh();
  std::vector<platform::ui::OleColor> order;
  // Runs of one colour collapse into one entry. Lines of the two tables mixed together would give
  // more than three entries and fail the comparison.
  for (const DrawnPrimitive& p : canvas.log)
    if (p.kind == PrimitiveKind::kLine && (order.empty() || order.back() != p.color)) order.push_back(p.color);
  EXPECT_EQ(order, (std::vector<platform::ui::OleColor>{kGraphWhite, kRed, kYellow}));
  EXPECT_EQ(canvas.FillColor(), kYellow);  // the cursor fills with the last table's colour
}

// Liang-Barsky: the piece of a segment inside a rectangle, as the parameter
// interval [enter, leave] along it.
std::optional<Line> ClipIndependently(Line s, double left, double right, double bottom, double top) {
  // Starts with the whole segment, t from 0 to 1; each edge can only narrow the interval.
  double enter = 0, leave = 1;
  const double dx = s.x2 - s.x1, dy = s.y2 - s.y1;
  // Keeps the part on the inner side of one edge: p * t <= q.
  auto keep = [&enter, &leave](double p, double q) {
    // With p zero the segment runs parallel to the edge, so it lies wholly on one side and no
    // division is possible.
    if (p == 0) return q >= 0;
    // Crossing parameter of the edge. A positive p means the segment is heading out, so it bounds
    // the end; a negative p bounds the start. Going from 0 to 10 with the top at 5 gives p = 10, q
    // = 5 and leave = 0.5.
    const double t = q / p;
    if (p > 0) leave = std::min(leave, t);
    else enter = std::max(enter, t);
    return enter <= leave;
  };
  // The edges are taken one after another and share the interval. Once enter passes leave nothing
  // is left inside, and the remaining edges are skipped.
  if (!keep(-dx, s.x1 - left) || !keep(dx, right - s.x1) || !keep(-dy, s.y1 - bottom) || !keep(dy, top - s.y1))
    return std::nullopt;
  return Line{s.x1 + enter * dx, s.y1 + enter * dy, s.x1 + leave * dx, s.y1 + leave * dy};
}

TEST(GraphClip, AgreesWithLiangBarskyOnRandomSegments) {
  // The fixed seed repeats the same segments on each run with the same library, so a reported
  // trial number can be found again.
  std::mt19937 random(8120);
  std::uniform_int_distribution<int> quarter(0, 24);
  std::uniform_int_distribution<int> point(2, 6);
  std::uniform_real_distribution<double> value(-6, 6);
  int compared = 0;
  for (int trial = 0; trial < 100000 && !::testing::Test::HasFailure(); ++trial) {
    // Limits in quarters, so that every border is exact.
    const double x_max = 1 + quarter(random) / 4.0;
    // Limits fall between -3 and 3 while the values reach 6 either way, so segments inside, cut
    // and wholly outside all occur.
    int lo = quarter(random) - 12, hi = quarter(random) - 12;
    // Skips areas without height or width, for which a drawn length has no meaning.
    if (lo == hi || x_max <= 1) continue;
    if (lo > hi) std::swap(lo, hi);
    const GraphArea area{x_max, lo / 4.0, hi / 4.0};
    // The segment runs from i - 1 to i, one unit wide, so its height at x is p + (v - p) * (x - (i
    // - 1)), the line the pieces are held to below.
    const int i = point(random);
    const double p = value(random), v = value(random);
    const auto pieces = ClipGraphSegment(area, i, p, v);
    const auto expected = ClipIndependently({i - 1.0, p, double(i), v}, 1, area.x_max, area.y_min, area.y_max);
    const double length = expected ? std::hypot(expected->x2 - expected->x1, expected->y2 - expected->y1) : 0;
    // Covers both a miss and a mere touch of a border or corner. The clipper may return pieces
    // there, provided they have no length.
    if (length < 1e-9) {
      for (const GraphPiece& g : pieces) EXPECT_LT(std::hypot(g.x2 - g.x1, g.y2 - g.y1), 1e-9) << "trial " << trial;
      continue;
    }
    ASSERT_FALSE(pieces.empty()) << "trial " << trial;
    // Every piece lies on the clipped segment; together they reach its ends.
    double first = 1e9, last = -1e9;
    for (const GraphPiece& g : pieces) {
      for (auto [x, y] : {std::pair{g.x1, g.y1}, std::pair{g.x2, g.y2}}) {
        EXPECT_GE(x, expected->x1 - 1e-9) << "trial " << trial;
        EXPECT_LE(x, expected->x2 + 1e-9) << "trial " << trial;
        EXPECT_NEAR(y, p + (v - p) * (x - (i - 1)), 1e-9) << "trial " << trial;
        first = std::min(first, x);
        last = std::max(last, x);
      }
    }
    EXPECT_NEAR(first, expected->x1, 1e-9) << "trial " << trial;
    EXPECT_NEAR(last, expected->x2, 1e-9) << "trial " << trial;
    ++compared;
  }
  // Keeps the test from passing on skipped trials alone: more than 30000 of the 100000 must have
  // been compared in full.
  EXPECT_GT(compared, 30000);
}

// The editor with its graph on a recording canvas of the picture's size.
struct OnCanvas : testing::EditorOn<drivara2::testing::HostOnLockstep, GraphSlot> {
  RecordingCanvas canvas{586, 213};
  // Built on the editor's own store, form and cursor, so events sent to the editor and the drawing
  // work on the same state.
  CompensationGraph real{canvas, editor.Store(), editor.Form(), editor.Cursor()};
  // The editor draws through the slot of the fixture, so nothing reaches this canvas until the
  // slot points at the real graph.
  OnCanvas() { graph.target = &real; }
  // Each frame begins with a clear, so dropping the texts there leaves those of the last redraw,
  // however many a load caused.
  std::vector<std::string> LabelsOfLastFrame() const {
    std::vector<std::string> texts;
    for (const DrawnPrimitive& p : canvas.log) {
      if (p.kind == PrimitiveKind::kClear) texts.clear();
      if (p.kind == PrimitiveKind::kText) texts.push_back(p.text);
    }
    return texts;
  }
};

std::string FileOf(const std::vector<std::string>& points) {
  std::string text = "START\r\n";
  for (const std::string& p : points) text += p + "\r\n";
  return text + "END\r\n";
}

// The first file has three zero values, so the scale ends at point 3 with 127 and -127. In the
// second, the -45 at point 2 sets both value limits to a magnitude of 45.
TEST(GraphAutoScale, ALoadedTableOfZerosScalesTo127AndOneOf45To45) {
  OnCanvas t;
  t.LoadFile("X", FileOf({"1", "0", "0", "0"}));
  EXPECT_EQ(t.LabelsOfLastFrame(), (std::vector<std::string>{" 1", " 3", "   127", "     0", "  -127"}));
  t.LoadFile("X", FileOf({"1", "30", "-45", "12", "45"}));
  EXPECT_EQ(t.LabelsOfLastFrame(), (std::vector<std::string>{" 1", " 4", "    45", "     0", "   -45"}));
  // A table of one value still gets a scale two points wide.
  t.LoadFile("X", FileOf({"1", "5"}));
  EXPECT_EQ(t.editor.Form()["XMax"].text, "2");
  EXPECT_EQ(t.LabelsOfLastFrame().at(1), " 2");
}

TEST(GraphMarker, ACommittedPointPlacesTheLineOverTheWholeHeightAndALimitBoxHidesIt) {
  OnCanvas t;
  t.LoadFile("X", FileOf({"1", "10", "20", "30", "40"}));
  t.Enter("txtDataNum_TKX", "3");
  const platform::ui::ChildLine& line = t.canvas.LineObjects().at(kMarkerLine);
  EXPECT_TRUE(line.visible);
  EXPECT_FLOAT_EQ(static_cast<float>(line.x1), 3);
  EXPECT_FLOAT_EQ(static_cast<float>(line.x2), 3);
  EXPECT_DOUBLE_EQ(line.y1, t.canvas.ScaleTop());
  EXPECT_DOUBLE_EQ(line.y2, t.canvas.ScaleTop() + t.canvas.ScaleHeight());
  // Leaving the number box commits it again, which shows the marker once more; the line must then
  // be hidden by the focus of YMax.
  t.editor.LostFocus("txtDataNum_TKX");
  t.editor.GotFocus("YMax");
  EXPECT_FALSE(t.canvas.LineObjects().at(kMarkerLine).visible);
}

// Cursor figures of a stretch of the log: lines and circles in XOR.
std::vector<DrawnPrimitive> XorFigures(const std::vector<DrawnPrimitive>& log) {
  std::vector<DrawnPrimitive> figures;
  for (const DrawnPrimitive& p : log)
    if (p.mode == DrawMode::kXorPen) figures.push_back(p);
  return figures;
}

TEST(GraphCursor, APressShowsTheNearestPointOfEachShownTable) {
  OnCanvas t;
  std::vector<std::string> x{"1.5"}, a{"2.5"};
  for (int p = 1; p <= 40; ++p) {
    x.push_back(std::to_string(p));
    a.push_back(std::to_string(-p));
  }
  t.LoadFile("X", FileOf(x));
  t.LoadFile("A", FileOf(a));
  // Table 2 has no file loaded, so its number box must come through the presses unchanged.
  const std::string before_y = t.Box("txtDataNum", 2).text;
  const struct {
    double x;
    int point;
  } cases[] = {{37.4, 37}, {36.5, 36}, {37.5, 38}};
  // The halves show the rounding rule: 36.5 gives 36 and 37.5 gives 38, so a tie goes to the even
  // point.
  for (const auto& c : cases) {
    t.canvas.log.clear();
    t.editor.picTKX_MouseDown(true, c.x);
    const std::string p = std::to_string(c.point);
    EXPECT_EQ(t.Box("txtDataNum", 1).text, p) << c.x;
    EXPECT_EQ(t.Box("txtData", 1).text, p) << c.x;
    EXPECT_EQ(t.Box("txtDataNum", 3).text, p) << c.x;
    EXPECT_EQ(t.Box("txtData", 3).text, "-" + p) << c.x;
    EXPECT_EQ(t.Box("txtDataNum", 2).text, before_y);  // not shown
    const auto figures = XorFigures(t.canvas.log);
    ASSERT_EQ(figures.size(), 3u);  // the line and one circle per shown table
    EXPECT_EQ(figures[0].kind, PrimitiveKind::kLine);
    // The line stands at the mouse position itself, while the circles sit on the nearest point; at
    // 37.4 that is 37.
    EXPECT_FLOAT_EQ(static_cast<float>(figures[0].x1), static_cast<float>(c.x));
    EXPECT_EQ(DotsOf(figures), (std::vector<std::pair<double, double>>{{c.point, c.point}, {c.point, -c.point}}));
    // The scale has 40 points, so the radius is the width 39 divided by 150, or 0.26.
    EXPECT_FLOAT_EQ(static_cast<float>(figures[1].radius), (40.0f - 1) / 150);
    EXPECT_EQ(figures[1].color, kGraphWhite);
    // Ends the held cursor, so the next case starts with the copy pen and no figure on the
    // picture.
    t.editor.picTKX_MouseUp(true, c.x);
    EXPECT_EQ(t.canvas.GetDrawMode(), DrawMode::kCopyPen);
  }
}

TEST(GraphCursor, EveryFigureADragDrawsIsDrawnAgainOnceAndTheReleaseRestoresTheCopyPen) {
  OnCanvas t;
  t.LoadFile("X", FileOf({"1.5", "10", "-20", "30", "5"}));
  t.canvas.log.clear();
  t.editor.picTKX_MouseDown(true, 1.2);
  for (double x : {1.6, 2.1, 2.2, 3.9, 3.5})
    t.editor.picTKX_MouseMove(true, x);
  t.editor.picTKX_MouseUp(true, 7);  // released elsewhere than the last move
  EXPECT_EQ(t.canvas.GetDrawMode(), DrawMode::kCopyPen);
  // XOR figures cancel in pairs: each drawn an even number of times.
  std::map<std::tuple<int, double, double, double, double, double>, int> seen;
  for (const DrawnPrimitive& p : XorFigures(t.canvas.log))
    ++seen[{static_cast<int>(p.kind), p.x1, p.y1, p.x2, p.y2, p.radius}];
  for (const auto& [figure, times] : seen) EXPECT_EQ(times % 2, 0);
  // The last move was to 3.5, which rounds to the even point 4. The release at 7 changes neither
  // box.
  EXPECT_EQ(t.Box("txtDataNum", 1).text, "4");  // the last read-out stays
  EXPECT_EQ(t.Box("txtData", 1).text, "5");
}

TEST(GraphCursor, PointsOutsideTheStoreShowOnlyTheirNumberAndThePitchShowsAtZero) {
  OnCanvas t;
  t.LoadFile("X", FileOf({"1.5", "10", "-20"}));
  const struct {
    double x;
    const char* number;
    const char* value;
    std::size_t circles;
  } cases[] = {
      {-0.3, "0", "1.5", 1}, {-3, "-3", "1.5", 0}, {600.2, "600", "", 1}, {601, "601", "", 0}, {1e9, "32767", "", 0}};
  // The cases build on each other. At -3 the value box still holds the pitch text left by the case
  // before, and at 601 the empty text of entry 600, because a point outside the store changes the
  // number alone. The number stops at 32767, the largest 16-bit signed value.
  for (const auto& c : cases) {
    t.canvas.log.clear();
    t.editor.picTKX_MouseDown(true, c.x);
    EXPECT_EQ(t.Box("txtDataNum", 1).text, c.number) << c.x;
    EXPECT_EQ(t.Box("txtData", 1).text, c.value) << c.x;
    EXPECT_EQ(t.canvas.Of(PrimitiveKind::kCircle).size(), c.circles) << c.x;
    // A shift of 0.1 keeps the same nearest point in the cases with a circle, so the circles of
    // press, move and release can be counted together.
    t.editor.picTKX_MouseMove(true, c.x + 0.1);
    t.editor.picTKX_MouseUp(true, c.x + 0.1);
    EXPECT_EQ(t.canvas.Of(PrimitiveKind::kCircle).size(), 4 * c.circles) << c.x;  // drawn, erased, drawn, erased
  }
}

TEST(GraphCursor, ARightReleaseEndsTheCursorAndARefreshDropsAHeldOne) {
  OnCanvas t;
  t.LoadFile("X", FileOf({"1.5", "10", "-20", "30"}));
  t.canvas.log.clear();
  t.editor.picTKX_MouseDown(true, 2);
  // The first argument is false for the right button; its release must end the cursor just as the
  // left one does.
  t.editor.picTKX_MouseUp(false, 2);
  EXPECT_EQ(t.editor.Cursor().CursorHeld, kFalse);
  EXPECT_EQ(t.canvas.GetDrawMode(), DrawMode::kCopyPen);
  EXPECT_EQ(XorFigures(t.canvas.log).size(), 4u);  // line and circle, each twice

  // A commit redraws while the cursor is held: the graph draws with the copy
  // pen and the cursor is over; the left release then draws nothing.
  t.editor.picTKX_MouseDown(true, 2);
  // The press read out point 2, so the 12 goes to that point. Data_Input_Process then redraws the
  // graph, and this ends the held cursor.
  t.Enter("txtData_TKX", "12");
  EXPECT_EQ(t.editor.Cursor().CursorHeld, kFalse);
  t.canvas.log.clear();
  t.editor.GraphRefresh();
  for (const DrawnPrimitive& p : t.canvas.log) EXPECT_EQ(p.mode, DrawMode::kCopyPen);
  t.editor.picTKX_MouseMove(true, 3);
  t.editor.picTKX_MouseUp(true, 3);
  // The log was cleared after the cursor had ended, so one XOR figure here would mean that the
  // move or the release still drew.
  EXPECT_TRUE(XorFigures(t.canvas.log).empty());
}

}  // namespace
}  // namespace drivara2::compensation
