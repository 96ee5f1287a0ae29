// The runner's calls and the arc geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "movanta/function.h"
#include "movanta/recording_library.h"

namespace {

using movanta::CircleCentre3P;
using movanta::Point;
using movanta::QuadrantAngle;
using platform::ui::ScriptedMessageService;

TEST(CircleCentre3P, WorkedHalfCircleAndItsAngles) {
  ScriptedMessageService messages;
  bool rejected = false;
  // The three points lie on a circle of radius 10000 around 10000,0. Seen from that centre the
  // start points to the left, half a turn, and the end to the right, angle 0.
  const Point s{0, 0}, v{10000, 10000}, e{20000, 0};
  const Point c = CircleCentre3P(s, v, e, messages, rejected);
  EXPECT_FALSE(rejected);
  EXPECT_TRUE(messages.Shown().empty());
  EXPECT_DOUBLE_EQ(c.x, 10000);
  EXPECT_DOUBLE_EQ(c.y, 0);
  EXPECT_DOUBLE_EQ(QuadrantAngle(s, c), 3.141596);
  EXPECT_DOUBLE_EQ(QuadrantAngle(e, c), 0);
}

TEST(CircleCentre3P, CollinearOrCoincidingPointsAreRejected) {
  // In order: three points on a line, start equal to via, start equal to end. In each case the
  // cross product of via minus start and end minus start is 0.
  const struct {
    Point s, v, e;
  } cases[] = {
      {{0, 0}, {10000, 10000}, {20000, 20000}},
      {{0, 0}, {0, 0}, {20000, 0}},
      {{5, 5}, {7, 1}, {5, 5}},
  };
  for (const auto& c : cases) {
    ScriptedMessageService messages;
    bool rejected = false;
    // A refusal returns the origin, which could also be a real centre. Callers have to look at the
    // flag to tell the two apart.
    EXPECT_EQ(CircleCentre3P(c.s, c.v, c.e, messages, rejected), Point{});
    EXPECT_TRUE(rejected);
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].text, "Please Check your ARC Argriment");
    EXPECT_EQ(messages.Shown()[0].caption, "");
  }
}

TEST(CircleCentre3P, ProductsOutOfRangeSayErrorSetting) {
  ScriptedMessageService messages;
  bool rejected = false;
  // Products such as 1e200 * 2e200 exceed the range of a double and become infinite. This is
  // reported with another text than collinear points.
  EXPECT_EQ(CircleCentre3P({0, 0}, {1e200, 1e200}, {2e200, 0}, messages, rejected), Point{});
  EXPECT_TRUE(rejected);
  ASSERT_EQ(messages.Shown().size(), 1u);
  EXPECT_EQ(messages.Shown()[0].text, "Error Setting");
}

TEST(CircleCentre3P, RandomTriplesGiveAnEquidistantCentre) {
  std::mt19937 random(16);
  std::uniform_int_distribution<int> coordinate(-100000, 100000);
  int checked = 0;
  while (checked < 500) {
    const Point s{double(coordinate(random)), double(coordinate(random))};
    const Point v{double(coordinate(random)), double(coordinate(random))};
    const Point e{double(coordinate(random)), double(coordinate(random))};
    // Collinear triples would be rejected, so they are skipped without being counted; the loop
    // still checks 500 real circles.
    if (movanta::CrossProduct(movanta::VectorDiff(v, s), movanta::VectorDiff(e, s)).z == 0) continue;
    ScriptedMessageService messages;
    bool rejected = false;
    const Point c = CircleCentre3P(s, v, e, messages, rejected);
    ASSERT_FALSE(rejected);
    const double rs = std::hypot(s.x - c.x, s.y - c.y);
    // The tolerance grows with the radius, because nearly collinear points give very large circles
    // whose rounding error is large in absolute terms.
    EXPECT_NEAR(std::hypot(v.x - c.x, v.y - c.y), rs, 1e-6 * rs + 1e-6);
    EXPECT_NEAR(std::hypot(e.x - c.x, e.y - c.y), rs, 1e-6 * rs + 1e-6);
    ++checked;
  }
}

// The expected angles build on 3.141596 for half a turn, with 6.283192, 1.570798 and 4.712394 as
// its double, half and one and a half. M_PI would not pass EXPECT_DOUBLE_EQ.
TEST(QuadrantAngle, EveryRowOfTheTable) {
  const double atan_half = std::atan(0.5);
  const struct {
    Point p;
    double angle;
  } cases[] = {
      {{2, 1}, atan_half},
      {{5, 0}, 0},
      {{2, -1}, -atan_half + 6.283192},
      {{-2, 1}, -atan_half + 3.141596},
      {{-5, 0}, 3.141596},
      {{-2, -1}, atan_half + 3.141596},
      {{0, 5}, 1.570798},
      {{0, -5}, 4.712394},
      {{0, 0}, 0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(QuadrantAngle(c.p, {}), c.angle) << c.p.x << "," << c.p.y;
  // A point just below the positive x direction lies past 2 pi.
  EXPECT_GT(QuadrantAngle({1e6, -1}, {}), 2 * M_PI);
}

TEST(VectorHelpers, DiffDotAndCross) {
  // The helpers work in the plane: z is ignored on input, so 3 and 9 give 0 here and the two 100s
  // add nothing to 2*4 + 3*5 = 23. Only the cross product fills z, with 2*5 - 3*4 = -2.
  EXPECT_EQ(movanta::VectorDiff({5, 7, 3}, {1, 2, 9}), (Point{4, 5, 0}));
  EXPECT_DOUBLE_EQ(movanta::DotProduct({2, 3, 100}, {4, 5, 100}), 23);
  EXPECT_EQ(movanta::CrossProduct({2, 3}, {4, 5}), (Point{0, 0, -2}));
}

// Distances and speeds are in pulses, with the destination before the reference point. The
// circle's speed of 0 gives the refusal test a feed speed call it can single out.
movanta::CommandProgram ThreeRows() {
  using movanta::RowKind;
  return {
      {RowKind::Line, 1000, 20000, 20000, 0, 0, movanta::CircleDirection::Clockwise},
      {RowKind::Circle, 0, 0, 0, 3000, -6000, movanta::CircleDirection::CounterClockwise},
      {RowKind::Arc, 6000, 20000, 0, 10000, 10000, movanta::CircleDirection::Clockwise},
  };
}

TEST(RunProgram, EachRowQueuesItsSpeedAndOneCommand) {
  movanta::RecordingLibrary library;
  EXPECT_FALSE(movanta::RunProgram(library, ThreeRows()));
  // Pulses are divided by 3000 on the way: speed 1000 becomes 0.333 and -6000 becomes -2. The arc
  // passes its reference point first and its destination second, the reverse of the row's order.
  EXPECT_EQ(library.Texts(), (std::vector<std::string>{
                                 "QMX_SetFeedSpeed(0.3333333333333333, 0)",
                                 "QMX_Line(6.666666666666667, 6.666666666666667, 0, 0, 0, 0, 0, 63)",
                                 "QMX_SetFeedSpeed(0, 0)",
                                 "QMX_CircleXY(1, -2, 1, 0)",
                                 "QMX_SetFeedSpeed(2, 0)",
                                 "QMX_ArcXY(3.3333333333333335, 3.3333333333333335, 6.666666666666667, 0, 0)",
                             }));
}

TEST(RunProgram, ARefusedCommandStopsTheQueuingAndAbortsWhatRuns) {
  movanta::RecordingLibrary library;
  // The feed speed of 0 is refused and not looked at; the circle is refused.
  library.answer = [](const movanta::LibraryCall& call) {
    if (call.name == "QMX_SetFeedSpeed" && call.arguments == "0, 0") return -5.0;
    return call.name == "QMX_CircleXY" ? -2.0 : 0.0;
  };
  const auto refusal = movanta::RunProgram(library, ThreeRows());
  ASSERT_TRUE(refusal);
  // Rows count from 0, so the circle is row 1, and the refusal text shows the same number.
  EXPECT_EQ(refusal->row, 1);
  EXPECT_EQ(refusal->code, -2);
  // The arc is never queued. The line before the circle was already accepted and may be moving,
  // which is why an abort follows the refusal.
  EXPECT_EQ(library.Names(), (std::vector<std::string>{"QMX_SetFeedSpeed", "QMX_Line", "QMX_SetFeedSpeed",
                                                        "QMX_CircleXY", "QMX_AbortMotionEx"}));
  EXPECT_EQ(library.Texts().back(), "QMX_AbortMotionEx(0, 0)");
  EXPECT_EQ(movanta::RefusalText(*refusal), " Program Row 1 Refused: -2 ");
}

}  // namespace
