// Whole homing runs on the lockstep card's stage (homing_stage.h): skipped
// index marks, leave speed 0, order steps, runs mixing the sensor modes
// 0-2 with 3-16, limit checks during a run, reversed wiring, abort codes
// and a second card whose group keeps its positions.
#include <gtest/gtest.h>

#include <algorithm>

#include "homing_stage.h"

namespace pelmor::test {
namespace {

constexpr std::int64_t F = kFindStep, V = kLeaveStep, R = kRampDown, Lag = kLagCycles;
constexpr std::int64_t kMarkInside = kLimitPlus - 500;  // the last mark before the plus limit
constexpr std::int64_t kSensorEnd = kHomeLow + R + Lag * F;  // mode 3 from below ramps down within this

// The cycles of a run in which a channel of card 0 moved.
struct Moved {
  long first = -1, last = -1;
  std::int64_t farthest = 0;  // the largest position it reached
};

class HomingRuns : public HomingStageTest {
 protected:
  // The home record as a caller sets it after the open: mode, find
  // direction, index marks to pass over.
  static void SetHomeConfig(std::uint16_t axis, std::uint16_t mode, std::uint16_t findDir, std::int32_t skip) {
    HOME_PARAM p{};
    p.wType = mode;
    p.wPhase0Dir = findDir;
    p.wSensorMode = 0;
    p.nIndexSkip = skip;
    p.dfAccTime = p.dfDecTime = 50.0;
    p.dfFindSpeed = kFindSpeed;
    p.dfLeaveSpeed = kLeaveSpeed;
    ASSERT_EQ(QMX_SetHomeConfig(&p, axis, 0), QMX_OK);
  }

  // Runs to the end like RunToEnd, noting when each of channels 0-3 moved.
  bool RunTracking(Moved (&moved)[4], int limit = 3000) {
    for (int k = 0; k < 4; ++k) moved[k] = Moved{-1, -1, Card().AxisPosition(k)};
    for (long n = 0; n < limit; ++n) {
      if (QMX_GetGoHomeStatus() == 1) return true;
      std::int64_t before[4];
      for (int k = 0; k < 4; ++k) before[k] = Card().AxisPosition(k);
      if (!Advance(1)) return false;
      for (int k = 0; k < 4; ++k) {
        const std::int64_t now = Card().AxisPosition(k);
        moved[k].farthest = std::max(moved[k].farthest, now);
        if (now == before[k]) continue;
        if (moved[k].first < 0) moved[k].first = n;
        moved[k].last = n;
      }
    }
    return false;
  }
};

// nIndexSkip n passes over n marks and takes the next; the mode and the skip
// come from QMX_SetHomeConfig after the open.
TEST_F(HomingRuns, SkippedIndexMarksArePassedOver) {
  struct Case {
    std::uint16_t mode;
    std::int32_t skip;
    std::int64_t mark;  // where the run ends, within a pulse
  } cases[] = {
      {13, 0, 10500}, {13, 1, 11500}, {13, 2, 12500},  // marks on and past the sensor, in plus
      {15, 2, kLimitPlus - 2500},                      // back from the limit, in minus
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " skip " << c.skip);
    TearDown();
    SetUp();
    HomeAxis a;
    a.mode = 3;  // the record the card opened with
    OpenStage({{a}});
    SetHomeConfig(0, c.mode, 0, c.skip);
    ASSERT_EQ(GoHome(0), QMX_OK);
    ASSERT_TRUE(RunToEnd());
    EXPECT_GE(Card().AxisPosition(0), c.mark - 1);
    EXPECT_LE(Card().AxisPosition(0), c.mark + 1);
    ExpectHomed(0);
  }
}

// Without a leave speed (its load value 0) the modes that search at the leave
// speed still move, at one pulse per cycle, and end where the stage says.
TEST_F(HomingRuns, LeaveSpeedZeroStillFinishes) {
  constexpr std::int64_t One = 1;
  struct Case {
    std::uint16_t mode;
    std::int64_t lo, hi;
  } cases[] = {
      {4, kHomeLow, kHomeLow + Lag * One},           {5, 10500, 10500 + Lag * One},
      {7, 9500 - Lag * One, 9500},                   {10, kMarkInside - Lag * One, kMarkInside},
      {12, kHomeLow - Lag * One, kHomeLow - 1},      {16, kLimitPlus - Lag * One, kLimitPlus - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode);
    TearDown();
    SetUp();
    HomeAxis a;
    a.mode = c.mode;
    OpenStage({{a}}, 0.0);
    ASSERT_EQ(L().homeLeaveStepSet[0].Load(), 0.0);
    ASSERT_EQ(GoHome(0), QMX_OK);
    ASSERT_TRUE(RunToEnd(4000));
    EXPECT_GE(Card().AxisPosition(0), c.lo);
    EXPECT_LE(Card().AxisPosition(0), c.hi);
    ExpectHomed(0);
  }
}

// Orders (0, 0, 1, 255): X and Y search together, Z once both have stopped,
// U stays; only the homed slots aim at the new origin. Orders (0, 2): the
// empty step between passes, and Y follows X.
TEST_F(HomingRuns, OrderStepsRunOneAfterAnother) {
  HomeAxis x, y, z, u;
  y.start = 9500;  // nearer its sensor: stops before X
  OpenStage({{x, y, z, u}});
  for (int s = 0; s < 4; ++s) L().group[0].targetPos[s] = 5.0;
  ASSERT_EQ(GoHome(0, 0, 1, 255), QMX_OK);
  EXPECT_EQ(L().group[0].targetPos[0], 0.0);
  EXPECT_EQ(L().group[0].targetPos[1], 0.0);
  EXPECT_EQ(L().group[0].targetPos[2], 0.0);
  EXPECT_EQ(L().group[0].targetPos[3], 5.0);
  Moved m[4];
  ASSERT_TRUE(RunTracking(m));
  EXPECT_LT(m[0].first, 5);
  EXPECT_LT(m[1].first, 5);
  EXPECT_LT(m[1].last, m[0].last);
  EXPECT_GT(m[2].first, m[0].last);
  EXPECT_EQ(m[3].first, -1) << "U was left out";
  EXPECT_EQ(Card().AxisPosition(3), 9000);
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_GE(Card().AxisPosition(k), kHomeLow);
    EXPECT_LE(Card().AxisPosition(k), kSensorEnd);
    ExpectHomed(k);
  }

  ASSERT_EQ(GoHome(0, 2), QMX_OK);
  ASSERT_TRUE(RunTracking(m));
  EXPECT_GT(m[1].first, m[0].last);
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    EXPECT_GE(Card().AxisPosition(k), kHomeLow);
    EXPECT_LE(Card().AxisPosition(k), kSensorEnd);
    ExpectHomed(k);
  }
}

// A mode-2 axis of the second step has its index armed when its step
// begins: it runs to the first mark ahead and ends on it.
TEST_F(HomingRuns, ModeTwoInTheSecondStepFindsItsIndex) {
  HomeAxis x, y;
  y.mode = 2;
  y.start = 9200;
  OpenStage({{x, y}});
  Moved m[4];
  ASSERT_EQ(GoHome(0, 1), QMX_OK);
  ASSERT_TRUE(RunTracking(m));
  EXPECT_GT(m[1].first, m[0].last);
  EXPECT_GE(Card().AxisPosition(1), 9499);
  EXPECT_LE(Card().AxisPosition(1), 9501);
  ExpectHomed(0);
  ExpectHomed(1);
}

// Modes 0-2 beside 3-16 in one run: the 0-2 axes still leave their sensor
// (mode 1 stops off it, mode 0 creeps on to the mark below it), whatever
// the mode-3 axis did in the search.
TEST_F(HomingRuns, SensorModesLeaveTheirSensorInAMixedRun) {
  HomeAxis x, y, z;
  y.mode = 1;
  z.mode = 0;
  OpenStage({{x, y, z}});
  ASSERT_EQ(GoHome(0, 0, 1), QMX_OK);
  ASSERT_TRUE(RunToEnd());
  EXPECT_GE(Card().AxisPosition(0), kHomeLow);
  EXPECT_LE(Card().AxisPosition(0), kSensorEnd);
  EXPECT_GE(Card().AxisPosition(1), kHomeLow - Lag * V);
  EXPECT_LE(Card().AxisPosition(1), kHomeLow - 1);
  EXPECT_GE(Card().AxisPosition(2), 9499);
  EXPECT_LE(Card().AxisPosition(2), 9501);
  for (int k = 0; k < 3; ++k) ExpectHomed(k);
}

// With the limit check on (stop moving into a pressed switch), the searches
// that meet a limit still end where they do without it; mode 16 keeps its
// queued pulses at the limit and ramps down past it.
TEST_F(HomingRuns, LimitCheckDuringARun) {
  struct Case {
    std::uint16_t mode;
    std::int64_t start, lo, hi;
  } cases[] = {
      {9, 9000, kLimitPlus, kLimitPlus + Lag * F},
      {10, 11000, kMarkInside - Lag * V, kMarkInside},
      {15, 13000, kMarkInside - 1, kMarkInside + 1},
      {16, 9000, kLimitPlus - Lag * V, kLimitPlus - 1},
      {3, 13000, kHomeLow, kSensorEnd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " from " << c.start);
    TearDown();
    SetUp();
    HomeAxis a;
    a.mode = c.mode;
    a.start = c.start;
    OpenStage({{a}});
    ASSERT_EQ(QMX_EnableLimitSwitchCheck(0), QMX_OK);
    ASSERT_EQ(GoHome(0), QMX_OK);
    Moved m[4];
    ASSERT_TRUE(RunTracking(m));
    EXPECT_GE(Card().AxisPosition(0), c.lo);
    EXPECT_LE(Card().AxisPosition(0), c.hi);
    if (c.mode == 16) {
      EXPECT_GT(m[0].farthest, kLimitPlus + Lag * F) << "ramped down, not cut at the limit";
    }
    ExpectHomed(0);
  }
}

// A limit against the motion (limit contacts of the other kind than the
// setting says, so both read pressed; or the motor's direction reversed,
// so the search runs into the limit behind it) freezes the axis: nothing
// more is sent, the run never ends, until QMX_AbortGoHome.
// Modes 0-2 started beyond their sensor (mode 2 on a stage without marks)
// meet the limit switch ahead of their travel: the axis stops there at once,
// the run ends without an origin and the group takes its position back.
TEST_F(HomingRuns, SensorModeSearchStopsAtTheLimitAheadAndFails) {
  struct Case {
    std::uint16_t mode, findDir, direction;
    std::int64_t start;
    int physical;  // the way the axis really moves
  } cases[] = {
      {0, 0, 0, 13000, +1}, {1, 1, 0, 9000, -1}, {2, 0, 0, 13000, +1}, {1, 0, 1, 9000, -1}, {0, 1, 1, 13000, +1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " find " << c.findDir << " direction " << c.direction);
    TearDown();
    SetUp();
    HomeAxis a;
    a.mode = c.mode;
    a.findDir = c.findDir;
    a.direction = c.direction;
    a.start = c.start;
    a.indexPeriod = c.mode == 2 ? 0 : kIndexPeriod;
    OpenStage({{a}});
    ASSERT_EQ(GoHome(0), QMX_OK);
    std::int32_t status = 0;
    for (int n = 0; n < 3000 && status == 0; ++n) {
      ASSERT_TRUE(Advance(1));
      status = QMX_GetGoHomeStatus();
    }
    ASSERT_EQ(status, QMX_FAILED);
    const std::int64_t limit = c.physical > 0 ? kLimitPlus : kLimitMinus;
    const std::int64_t end = Card().AxisPosition(0);
    EXPECT_GE(c.physical * (end - limit), 0);
    EXPECT_LE(c.physical * (end - limit), Lag * F);
    ASSERT_TRUE(Advance(200));
    EXPECT_EQ(Card().AxisPosition(0), end);
    EXPECT_EQ(Card().FifoStock(0), 0);
    EXPECT_EQ(QMX_GetGoHomeStatus(), QMX_FAILED);
    EXPECT_EQ(L().systemStateOut.Load(), static_cast<std::uint8_t>(SystemState::Idle));
    // No origin: the counter keeps the travel (as sent to the card) and the
    // group's pulse position reads it.
    const std::int64_t travel = end - c.start;
    EXPECT_EQ(Card().OutputCounter(0), travel);
    std::int32_t p[kAxes];
    ASSERT_EQ(QMX_GetPulsePos(&p[0], &p[1], &p[2], &p[3], &p[4], &p[5], 0), QMX_OK);
    EXPECT_EQ(p[0], travel);
  }
}

TEST_F(HomingRuns, AReversedLimitFreezesTheAxisUntilAborted) {
  struct Case {
    const char* what;
    bool wiringReversed;
    std::uint16_t direction;
    std::int64_t lo, hi;  // where the axis stands frozen
  } cases[] = {
      {"limit contacts reversed", true, 0, 9000, 9000},
      {"motor direction reversed", false, 1, kLimitMinus - Lag * F, kLimitMinus},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    HomeAxis a;
    a.mode = 9;
    a.wiringReversed = c.wiringReversed;
    a.direction = c.direction;
    OpenStage({{a}});
    ASSERT_EQ(GoHome(0), QMX_OK);
    ASSERT_FALSE(RunToEnd(400));
    const std::int64_t frozen = Card().AxisPosition(0);
    EXPECT_GE(frozen, c.lo);
    EXPECT_LE(frozen, c.hi);
    ASSERT_TRUE(Advance(200));
    EXPECT_EQ(Card().AxisPosition(0), frozen);
    EXPECT_EQ(Card().FifoStock(0), 0);
    EXPECT_EQ(QMX_GetGoHomeStatus(), 0);
    EXPECT_EQ(L().systemStateOut.Load(), static_cast<std::uint8_t>(SystemState::Homing));
    EXPECT_EQ(QMX_AbortGoHome(), QMX_OK);
    EXPECT_EQ(L().systemStateOut.Load(), static_cast<std::uint8_t>(SystemState::Idle));
    EXPECT_EQ(QMX_GetGoHomeStatus(), 0) << "an aborted run reads 0 until a later run ends";
    ASSERT_TRUE(Advance(20));
    EXPECT_EQ(Card().AxisPosition(0), frozen);
  }
}

// QMX_AbortGoHome: -10 while not homing, -3 when the system is not idle
// after 500 polls (the abort still goes on in the cycle), 0, and -1 once
// the library is closed.
TEST_F(HomingRuns, AbortCodes) {
  OpenStage({{HomeAxis{}}});
  EXPECT_EQ(QMX_AbortGoHome(), QMX_NOT_HOMING);
  ASSERT_EQ(GoHome(0), QMX_OK);
  ASSERT_TRUE(Advance(30));
  Card().SetNeverInterrupts(true);
  const std::uint64_t before = Card().Cycles();
  EXPECT_EQ(QMX_AbortGoHome(), QMX_TIMEOUT);
  EXPECT_EQ(Card().Cycles() - before, 500u);
  Card().SetNeverInterrupts(false);
  ASSERT_TRUE(Advance(3));
  EXPECT_EQ(L().systemStateOut.Load(), static_cast<std::uint8_t>(SystemState::Idle));
  EXPECT_EQ(QMX_AbortGoHome(), QMX_NOT_HOMING);
  const std::int64_t stopped = Card().AxisPosition(0);
  ASSERT_TRUE(Advance(20));
  EXPECT_EQ(Card().AxisPosition(0), stopped);
  EXPECT_EQ(QMX_GetGoHomeStatus(), 0);
  // A later run ends and reads 1.
  ASSERT_EQ(GoHome(0), QMX_OK);
  ASSERT_TRUE(RunToEnd());
  ExpectHomed(0);
  ASSERT_EQ(QMX_CloseSystem(), QMX_OK);
  EXPECT_EQ(QMX_AbortGoHome(), QMX_NOT_READY);
  EXPECT_EQ(QMX_GetGoHomeStatus(), QMX_NOT_READY);
}

// Homing card 0 leaves card 1 alone: its group keeps its positions and its
// counters, and card 0's FIFO is never overfilled by the engine running for
// both cards' interrupts.
TEST_F(HomingRuns, AGroupOnASecondCardKeepsItsPositions) {
  ASSERT_EQ(QMX_SetGroupContent(0, 0, 0, 1, 2, 3, -1, -1), QMX_OK);
  ASSERT_EQ(QMX_SetGroupContent(1, 1, 0, 1, 2, 3, -1, -1), QMX_OK);
  HomeAxis x;
  OpenStage({{x}, {HomeAxis{}, HomeAxis{}}});
  // Each jog has gone out before the next (a push while the stop is pending would wait for the next start).
  ASSERT_EQ(QMX_JogPulse(1500, 0, 1), QMX_OK);
  ASSERT_TRUE(Advance(5));
  ASSERT_EQ(QMX_JogPulse(-700, 1, 1), QMX_OK);
  ASSERT_TRUE(Advance(5));
  std::int32_t p[6];
  ASSERT_EQ(QMX_GetPulsePos(&p[0], &p[1], &p[2], &p[3], &p[4], &p[5], 1), QMX_OK);
  ASSERT_EQ(p[0], 1500);
  ASSERT_EQ(p[1], -700);
  const std::int64_t at0 = Card(1).AxisPosition(0), at1 = Card(1).AxisPosition(1);
  ASSERT_EQ(at0, 9000 + 1500);
  const std::int32_t encoder = Card(1).EncoderCount(0);
  ASSERT_EQ(GoHome(0), QMX_OK);
  ASSERT_TRUE(RunToEnd());
  EXPECT_GE(Card(0).AxisPosition(0), kHomeLow);
  EXPECT_LE(Card(0).AxisPosition(0), kSensorEnd);
  ExpectHomed(0, 0);
  EXPECT_EQ(Card(0).FifoOverflows(0), 0u);
  ASSERT_EQ(QMX_GetPulsePos(&p[0], &p[1], &p[2], &p[3], &p[4], &p[5], 1), QMX_OK);
  EXPECT_EQ(p[0], 1500);
  EXPECT_EQ(p[1], -700);
  EXPECT_EQ(Card(1).AxisPosition(0), at0);
  EXPECT_EQ(Card(1).AxisPosition(1), at1);
  EXPECT_EQ(Card(1).OutputCounter(0), 1500);
  EXPECT_EQ(Card(1).OutputCounter(1), -700);
  EXPECT_EQ(Card(1).EncoderCount(0), encoder);
}

}  // namespace
}  // namespace pelmor::test
