// Homing runs on the lockstep simulated card beyond the plain mode table:
// order levels, index skips, limits behind the axis, aborts, failures,
// reversed axes, the default FIFO threshold and switch polarity.
#include <gtest/gtest.h>

#include <algorithm>

#include "homing_stage.h"
#include "library_state.h"

namespace qmx::test {
namespace {

using G = StageGeometry;

constexpr std::int64_t kOffset = 250;
constexpr std::int64_t kRunOut = 318;  // decelerating from find speed with T = 8

class HomingRunTest : public HomingStageTest {
 protected:
  // A fresh library on a fresh card, homing channel 0 alone; the card keeps
  // the polarity and card count set before.
  void StartAlone(const HomeAxis& axis, int threshold = 8) {
    const bool closed = normallyClosed;
    const int cards = cardCount;
    TearDown();
    SetUp();
    normallyClosed = closed;
    cardCount = cards;
    ASSERT_EQ(Open({axis}, threshold), 0);
    ASSERT_EQ(QMX_Home(0, 255, 255, 255, 255, 255, 0), 0);
  }
  void ExpectOrigin(int channel) {
    EXPECT_EQ(lib->Card().OutputCounter(channel), 0);
    EXPECT_EQ(lib->Card().EncoderCount(channel), 0);
  }
};

TEST_F(HomingRunTest, OrderLevelsRunOneAfterTheOther) {
  HomeAxis x;
  x.channel = 0;
  x.mode = 13;
  HomeAxis y = x;
  y.channel = 1;
  ASSERT_EQ(Open({x, y}), 0);
  ASSERT_EQ(QMX_Home(1, 0, 255, 255, 255, 255, 0), 0);  // Y first, then X

  int cycle = 0;
  for (; cycle < 5000 && Position(0) == x.start; ++cycle) {
    ASSERT_TRUE(Advance(1));
    if (Position(0) != x.start) break;
  }
  ASSERT_LT(cycle, 5000) << "X never moved";
  // X starts only once Y's level has finished its search: Y stands on its sensor.
  EXPECT_GE(Position(1), G::kHomeLow);
  EXPECT_EQ(State().homing.job.level.Load(), 1);
  EXPECT_EQ(State().homing.channel[1].phase, homing::kFinished);

  ASSERT_EQ(RunHoming(), 1);
  const std::int64_t home = G::MarkBeyond(G::kHomeLow, +1) + kOffset;
  EXPECT_NEAR(Position(0), home, 4);
  EXPECT_NEAR(Position(1), home, 4);
  ExpectOrigin(0);
  ExpectOrigin(1);
}

TEST_F(HomingRunTest, IndexSkipCountsMarksFromTheSensor) {
  struct Case {
    std::uint16_t mode;
    int dir;
  } cases[] = {{6, +1}, {6, -1}, {13, +1}, {13, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " dir " << c.dir);
    HomeAxis axis;
    axis.mode = c.mode;
    axis.findDir = c.dir;
    axis.indexSkip = 2;
    axis.start = c.dir > 0 ? 6000 : 16000;
    ASSERT_NO_FATAL_FAILURE(StartAlone(axis));
    ASSERT_EQ(RunHoming(), 1);
    // The third mark after the sensor edge is the home index.
    const std::int64_t mark = G::MarkBeyond(G::EntryEdge(c.dir), c.dir, 2) + kOffset;
    if (c.mode == 13) {
      EXPECT_NEAR(Position(0), mark, 4);
    } else {
      EXPECT_EQ((Position(0) - mark) * c.dir >= 0, true) << Position(0);
      EXPECT_LE((Position(0) - mark) * c.dir, kRunOut) << Position(0);
    }
  }
}

TEST_F(HomingRunTest, ChannelsOfOneLevelCountTheirOwnIndexPulses) {
  // X counts three marks after its sensor; Y finds its own sensor while X has
  // counted one. Y's sensor must not start X's count again.
  HomeAxis x;
  x.channel = 0;
  x.mode = 6;
  x.indexSkip = 2;
  x.start = 9000;
  HomeAxis y;
  y.channel = 1;
  y.mode = 3;
  y.start = 8000;
  ASSERT_EQ(Open({x, y}), 0);
  ASSERT_EQ(QMX_Home(0, 0, 255, 255, 255, 255, 0), 0);
  ASSERT_EQ(RunHoming(), 1);
  const std::int64_t mark = G::MarkBeyond(G::kHomeLow, +1, 2) + kOffset;
  EXPECT_GE(Position(0), mark);
  EXPECT_LE(Position(0), mark + kRunOut);
}

TEST_F(HomingRunTest, LimitBehindTheAxisStopsItUntilAborted) {
  struct Case {
    std::uint16_t mode;
    int dir;
    std::int64_t start;
  } cases[] = {
      {9, +1, G::kLimitMinus - 500},   // the minus limit is pressed, the search goes plus
      {3, -1, G::kLimitPlus + 500},
      {16, +1, G::kLimitMinus - 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode);
    ASSERT_NO_FATAL_FAILURE(StartAlone(ModeAxis(c.mode, c.dir, c.start)));
    ASSERT_TRUE(Advance(2000));
    EXPECT_EQ(QMX_GetGoHomeStatus(), 0);
    EXPECT_EQ(State().homing.channel[0].phase, homing::kBlockedByLimit);
    EXPECT_EQ(Position(0), c.start);
    EXPECT_EQ(QMX_AbortGoHome(), 0);
    EXPECT_EQ(QMX_GetGoHomeStatus(), 1);
    EXPECT_EQ(QMX_AbortGoHome(), QMX_NOT_HOMING);
    EXPECT_EQ(Position(0), c.start);
  }
}

TEST_F(HomingRunTest, AbortStopsTheAxisAndTheGroupTakesItsPositionFromTheCard) {
  HomeAxis axis;
  axis.mode = 13;
  ASSERT_EQ(Open({axis}), 0);
  EXPECT_EQ(QMX_AbortGoHome(), QMX_NOT_HOMING);
  ASSERT_EQ(QMX_Home(0, 255, 255, 255, 255, 255, 0), 0);
  ASSERT_TRUE(Advance(100));
  ASSERT_GT(Position(0), axis.start);
  EXPECT_EQ(QMX_AbortGoHome(), 0);
  EXPECT_EQ(QMX_GetGoHomeStatus(), 1);
  const std::int64_t stopped = Position(0);
  EXPECT_EQ(State().groups[0].resyncMask.Load() & 1, 1);
  ASSERT_TRUE(Advance(50));
  EXPECT_EQ(Position(0), stopped);  // the queued FIFO entries were dropped
  EXPECT_EQ(State().groups[0].resyncMask.Load(), 0);
  double x = 0.0;
  ASSERT_EQ(QMX_GetCurPos(&x, nullptr, nullptr, nullptr, nullptr, nullptr, 0), 0);
  EXPECT_DOUBLE_EQ(x * G::kPulsesPerMm, static_cast<double>(stopped - axis.start));
  EXPECT_EQ(QMX_GetMotionStatus(0), QMX_STOPPED);
}

TEST_F(HomingRunTest, AbortThatTheCycleDoesNotServeTimesOut) {
  HomeAxis axis;
  axis.mode = 13;
  ASSERT_EQ(Open({axis}), 0);
  ASSERT_EQ(QMX_Home(0, 255, 255, 255, 255, 255, 0), 0);
  ASSERT_TRUE(Advance(20));
  lib->Card().StallInterruptThread(1000);
  EXPECT_EQ(QMX_AbortGoHome(), QMX_TIMEOUT);
  EXPECT_EQ(QMX_GetGoHomeStatus(), 0);
  EXPECT_EQ(State().groups[0].resyncMask.Load(), 0);
  // The reset stays raised and is served once the cycle runs again.
  ASSERT_TRUE(Advance(1000));
  EXPECT_EQ(QMX_GetGoHomeStatus(), 1);
}

TEST_F(HomingRunTest, EncoderCountingAgainstTheOutputEndsWithTheFailureStatus) {
  encoderSign = -1;
  HomeAxis axis;
  axis.mode = 13;
  ASSERT_EQ(Open({axis}), 0);
  ASSERT_EQ(QMX_Home(0, 255, 255, 255, 255, 255, 0), 0);
  ASSERT_EQ(RunHoming(5000), QMX_FAILED);
  const std::int64_t end = Position(0);
  // The correction gave up after one round instead of driving away.
  EXPECT_LT(std::llabs(end - (G::MarkBeyond(G::kHomeLow, +1) + kOffset)), 2000);
  ASSERT_TRUE(Advance(200));
  EXPECT_EQ(Position(0), end);
  EXPECT_EQ(QMX_GetGoHomeStatus(), QMX_FAILED);
  // No origin: the group took its position back from the card.
  double x = 0.0;
  ASSERT_EQ(QMX_GetCurPos(&x, nullptr, nullptr, nullptr, nullptr, nullptr, 0), 0);
  EXPECT_DOUBLE_EQ(x * G::kPulsesPerMm, static_cast<double>(end - axis.start));
  EXPECT_EQ(QMX_GetMotionStatus(0), QMX_STOPPED);
  // The next start clears the failure.
  ASSERT_EQ(QMX_Home(0, 255, 255, 255, 255, 255, 0), 0);
  EXPECT_EQ(QMX_GetGoHomeStatus(), 0);
}

// Modes 0-2 started beyond their sensor (mode 2 on a stage without index
// marks) run into the limit ahead: the axis stops there at once and the run
// is given up without an origin, whichever way the pulses are turned.
TEST_F(HomingRunTest, SensorModeSearchMeetingTheLimitAheadStopsThereAndFails) {
  struct Case {
    std::uint16_t mode;
    int findDir;
    std::uint16_t direction;
  } cases[] = {{0, +1, 0}, {1, -1, 0}, {2, +1, 0}, {0, -1, 1}, {1, +1, 1}, {2, -1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " find " << c.findDir << " direction " << c.direction);
    indexPeriod = c.mode == 2 ? 0 : G::kIndexPeriod;
    HomeAxis axis = ModeAxis(c.mode, c.findDir, c.findDir > 0 ? 16000 : 6000);
    axis.direction = c.direction;
    ASSERT_NO_FATAL_FAILURE(StartAlone(axis));
    ASSERT_EQ(RunHoming(), QMX_FAILED);
    const std::int64_t limit = G::LimitAhead(c.findDir);
    const std::int64_t end = Position(0);
    // At the switch, stopped within what the FIFO held: not past it.
    EXPECT_GE(c.findDir * (end - limit), 0);
    EXPECT_LE(c.findDir * (end - limit), 10 * 20);
    ASSERT_TRUE(Advance(200));
    EXPECT_EQ(Position(0), end);
    EXPECT_EQ(QMX_GetGoHomeStatus(), QMX_FAILED);
    double x = 0.0;
    ASSERT_EQ(QMX_GetCurPos(&x, nullptr, nullptr, nullptr, nullptr, nullptr, 0), 0);
    const double travelled = static_cast<double>(end - axis.start) * (c.direction == 1 ? -1.0 : 1.0);
    EXPECT_DOUBLE_EQ(x * G::kPulsesPerMm, travelled);
    EXPECT_EQ(QMX_GetMotionStatus(0), QMX_STOPPED);
  }
  indexPeriod = G::kIndexPeriod;
}

// A sensor at the switch is still found: the limit is pressed on the sensor.
TEST_F(HomingRunTest, SensorAtTheSwitchIsStillFound) {
  limitPlus = G::kHomeLow;
  HomeAxis axis = ModeAxis(1, +1, 6000);
  ASSERT_NO_FATAL_FAILURE(StartAlone(axis));
  EXPECT_EQ(RunHoming(), 1);
  ExpectOrigin(0);
  limitPlus = G::kLimitPlus;
}

TEST_F(HomingRunTest, ReversedAxisEndsAtTheOffsetInItsOwnDirection) {
  struct Case {
    std::uint16_t mode;
    std::int64_t low, high;  // before the offset
  } cases[] = {
      {13, G::MarkBeyond(G::kHomeLow, +1) - 4, G::MarkBeyond(G::kHomeLow, +1) + 4},
      {2, G::MarkBeyond(6000, +1) - 4, G::MarkBeyond(6000, +1) + 4},
      {4, G::kHomeLow, G::kHomeLow + 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode);
    HomeAxis axis;
    axis.mode = c.mode;
    axis.direction = 1;  // positive pulses drive the stage toward minus
    axis.findDir = +1;   // physically
    ASSERT_NO_FATAL_FAILURE(StartAlone(axis));
    ASSERT_EQ(RunHoming(), 1);
    EXPECT_GE(Position(0), c.low - kOffset);
    EXPECT_LE(Position(0), c.high - kOffset);
    ExpectOrigin(0);
  }
}

TEST_F(HomingRunTest, DefaultThresholdKeepsIndexReferencedModesOnTheirMark) {
  for (std::uint16_t mode : {0, 2, 13, 14, 15}) {
    SCOPED_TRACE(testing::Message() << "mode " << mode);
    HomeAxis axis;
    axis.mode = mode;
    ASSERT_NO_FATAL_FAILURE(StartAlone(axis, 60));
    ASSERT_EQ(RunHoming(), 1);
    const std::int64_t mark = mode == 0    ? G::MarkBeyond(G::kHomeLow, -1)
                              : mode == 2  ? G::MarkBeyond(axis.start, +1)
                              : mode == 13 ? G::MarkBeyond(G::kHomeLow, +1)
                              : mode == 14 ? G::MarkBeyond(G::kHomeLow, -1)
                                           : G::MarkBeyond(G::kLimitPlus, -1);
    EXPECT_NEAR(Position(0), mark + kOffset, 4);
    ExpectOrigin(0);
  }
}

TEST_F(HomingRunTest, NormallyClosedSwitchesWithInvertedLogic) {
  normallyClosed = true;
  struct Case {
    std::uint16_t mode;
    int dir;
    std::int64_t start, low, high;
  } cases[] = {
      {4, -1, 16000, G::kHomeHigh - 8, G::kHomeHigh},
      {10, +1, 6000, G::MarkBeyond(G::kLimitPlus, -1) - 8, G::MarkBeyond(G::kLimitPlus, -1)},
      {15, -1, 11000, G::MarkBeyond(G::kLimitMinus, +1) - 4, G::MarkBeyond(G::kLimitMinus, +1) + 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode);
    ASSERT_NO_FATAL_FAILURE(StartAlone(ModeAxis(c.mode, c.dir, c.start)));
    std::uint16_t onSensor = 9;
    ASSERT_EQ(QMX_GetHomeSensorStatus(&onSensor, 0, 0), 0);
    EXPECT_EQ(onSensor, c.start == 11000 ? 1 : 0);
    ASSERT_EQ(RunHoming(), 1);
    EXPECT_GE(Position(0), c.low + kOffset);
    EXPECT_LE(Position(0), c.high + kOffset);
  }
}

TEST_F(HomingRunTest, LeavingInTheFindDirectionExitsThroughTheFarEdge) {
  for (std::uint16_t mode : {0, 1}) {
    SCOPED_TRACE(testing::Message() << "mode " << mode);
    HomeAxis axis;
    axis.mode = mode;
    axis.findDir = +1;
    axis.leaveDir = +1;
    ASSERT_NO_FATAL_FAILURE(StartAlone(axis));
    ASSERT_EQ(RunHoming(), 1);
    if (mode == 0) {
      EXPECT_NEAR(Position(0), G::MarkBeyond(G::kHomeHigh, +1) + kOffset, 4);
    } else {
      EXPECT_GE(Position(0), G::kHomeHigh + kOffset);
      EXPECT_LE(Position(0), G::kHomeHigh + 8 + kOffset);
    }
  }
}

TEST_F(HomingRunTest, WithTwoCardsListedModeZeroLooksAtTheIndexBeforeArming) {
  cardCount = 2;
  for (int f : {+1, -1}) {
    SCOPED_TRACE(testing::Message() << "dir " << f);
    HomeAxis axis;
    axis.mode = 0;
    axis.findDir = f;
    axis.start = f > 0 ? 6000 : 16000;
    ASSERT_NO_FATAL_FAILURE(StartAlone(axis));
    ASSERT_EQ(RunHoming(), 1);
    EXPECT_NEAR(Position(0), G::MarkBeyond(G::ExitEdge(-f), -f) + kOffset, 4);
    ExpectOrigin(0);
  }
}

// Mode 0 searching and leaving upwards with the default 300 ms ramps and T =
// 60, on a stage whose limits lie far out. The sensor is seen only when the
// stage reaches it, with T entries of full speed still in the FIFO, so the
// search stops about F x (T + D / 2) past the near edge (F pulses per cycle,
// D = 62 cycles). Within the 2000 pulses of the sensor that is up to about
// 22 pulses per cycle (4400 pulses/s): leaving ends at the far edge and the
// next mark is home whatever the speed. Faster, the search stops beyond the
// sensor, the finishing stage finds it released and arms the index where the
// axis is then: home is the first mark past that place, further out the
// faster the search.
TEST_F(HomingRunTest, ModeZeroPastTheSensorTakesTheMarkAfterTheFinishingStageBegins) {
  limitMinus = -90000;
  limitPlus = 90000;
  // Per speed, whether X and Y end on the first mark beyond the sensor.
  struct Case {
    double pulsesPerSecond;
    bool xOnFirstMark, yOnFirstMark;
  } cases[] = {{2000, true, true}, {4000, true, true}, {8000, false, true}, {20000, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pulsesPerSecond << " pulses/s");
    TearDown();
    SetUp();
    HomeAxis x;
    x.mode = 0;
    x.findDir = +1;
    x.leaveDir = +1;
    x.offsetMm = 0.0;
    x.accMs = x.decMs = 300.0;
    HomeAxis y = x;
    y.channel = 1;
    y.start = 7000;
    ASSERT_EQ(Open({x, y}, 60), 0);
    const double speed = c.pulsesPerSecond / G::kPulsesPerMm;
    ASSERT_EQ(QMX_GoHome(speed, speed, 1, 1, 1, 1, 0, 1, 255, 255, 255, 255, 0), 0);  // X, then Y

    // Where each axis stands when the finishing stage begins.
    std::int64_t atFinish[2] = {0, 0};
    for (int n = 0; n < 5000 && State().homing.job.stage.Load() == homing::kSearching; ++n) {
      ASSERT_TRUE(Advance(1));
      atFinish[0] = Position(0);
      atFinish[1] = Position(1);
    }
    ASSERT_EQ(RunHoming(), 1);
    const std::int64_t firstMark = G::MarkBeyond(G::kHomeHigh, +1);
    for (int ch : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "channel " << ch);
      // Still on the sensor, leaving arms the index at the far edge.
      EXPECT_NEAR(Position(ch), G::MarkBeyond(std::max(atFinish[ch], G::kHomeHigh), +1), 4);
      const bool onFirstMark = ch == 0 ? c.xOnFirstMark : c.yOnFirstMark;
      if (onFirstMark) {
        EXPECT_NEAR(Position(ch), firstMark, 4);
      } else {
        EXPECT_GT(Position(ch), firstMark + 4);
      }
      ExpectOrigin(ch);
    }
  }
}

}  // namespace
}  // namespace qmx::test
