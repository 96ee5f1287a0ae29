// Jogs: by distance and to a travel limit through the command queue, and by
// pulses straight to the pulse queue, stopping short of the soft limit.
#include <gtest/gtest.h>

#include "QMXLPCI_50.h"
#include "exports_fixture.h"
#include "library_state.h"
#include "motion_control.h"
#include "queues.h"

namespace qmx::test {
namespace {

// X gets a travel range of -3 to 2 with a soft maximum of 1.0, so a test can tell which of the two
// limits a jog obeys. The record is set before the group opens, and the moves of MoveXTo count as
// absolute unless a test switches to increments.
class Jogs : public ExportsTest {
 protected:
  void SetUp() override {
    ExportsTest::SetUp();
    MACH_PARAM x = PlainAxisRecord();
    x.dfHighLimit = 2.0;
    x.dfHighLimitMargin = 1.0;  // soft maximum 1.0 = 1000 pulses
    x.dfLowimit = -3.0;
    ASSERT_EQ(QMX_SetMachParam(&x, 0, 0), 0);
    OpenGroup();
  }
  static double Target(int axis) { return State().groups[0].target[axis].Load(); }
  void MoveXTo(double x) {
    ASSERT_GE(QMX_LineX(x, 0), 0);
    Settle();
  }
};

TEST_F(Jogs, ContinuousJogTargetsTheTravelLimitExactly) {
  // Unit and incremental mode are both changed to show that neither scales nor shifts the limit a
  // continuous jog aims at.
  ASSERT_EQ(QMX_SetUnit(2, 0), 2);
  ASSERT_EQ(QMX_SetIncrease(0), 0);
  // From such an uneven start, a target built as start plus distance could miss 2.0 by rounding;
  // the exact comparison below would catch that.
  State().groups[0].target[0].Store(0.1234567);
  ASSERT_GE(QMX_JogConti(1, 50.0, 0, 0), 0);
  IPO_COMMAND jog = TakeLast();
  EXPECT_EQ(jog.code, QMX_CMD_JOG);
  EXPECT_EQ(jog.speed, 50.0);
  EXPECT_EQ(jog.target[0], 2.0) << "the travel limit, not the soft limit";
  ASSERT_GE(QMX_JogConti(-1, 50.0, 0, 0), 0);
  EXPECT_EQ(TakeLast().target[0], -3.0);
  EXPECT_EQ(QMX_JogConti(0, 50.0, 0, 0), QMX_BAD_ARGUMENT);
  EXPECT_EQ(QMX_JogConti(1, 50.0, 5, 0), QMX_NO_GROUP) << "axis W is not mapped";
}

TEST_F(Jogs, JogByDistanceIsRelativeWhateverTheCoordinateMode) {
  State().groups[0].target[1].Store(4.0);
  ASSERT_GE(QMX_JogSpace(1.5, 20.0, 1, 0), 0);
  EXPECT_EQ(TakeLast().target[1], 5.5);
  ASSERT_EQ(QMX_SetIncrease(0), 0);
  // The second jog counts from the target the first one left: 5.5 - 0.5 = 5.0, the same sum with
  // incremental mode on.
  ASSERT_GE(QMX_JogSpace(-0.5, 20.0, 1, 0), 0);
  EXPECT_EQ(TakeLast().target[1], 5.0);
  for (double ratio : {0.0, 150.0, -1.0}) EXPECT_EQ(QMX_JogSpace(1.0, ratio, 1, 0), QMX_BAD_ARGUMENT) << ratio;
  EXPECT_EQ(QMX_JogSpace(1.0, 50.0, -1, 0), QMX_NO_GROUP);
}

TEST_F(Jogs, JogsWaitUntilTheGroupStands) {
  ASSERT_GE(QMX_LineX(0.5, 0), 0);
  // One cycle sets the line going; from then on both kinds of jog are refused until it settles.
  Cycles(1);
  EXPECT_EQ(QMX_JogSpace(1.0, 50.0, 1, 0), QMX_NOT_STOPPED);
  EXPECT_EQ(QMX_JogPulse(10, 1, 0), QMX_NOT_STOPPED);
  Settle();
  EXPECT_GE(QMX_JogSpace(1.0, 50.0, 1, 0), 0);
}

TEST_F(Jogs, PulseJogSendsNoMoreThanTheRoomAndTheCardLimits) {
  struct Case {
    std::int32_t maxSpeed, maxAcc, asked, sent;
  };
  // From 960 pulses the room to the soft maximum is 1000 - 960 = 40, so 100 asked sends 40. A
  // speed limit of 25 or an acceleration limit of 10 cuts it further, the smallest bound winning.
  // A jog of -50 moves away from the limit and is not cut by the room, and 0 is accepted but sends
  // nothing.
  const Case cases[] = {{32767, 32767, 100, 40},  {25, 32767, 100, 25},  {32767, 10, 100, 10},
                        {32767, 32767, 30, 30},   {32767, 32767, -50, -50}, {32767, 32767, 0, 0}};
  for (const Case c : cases) {
    // Without the stop at 0.5, X would come down to 0.96 after the first case, which ends at 1000
    // pulses.
    MoveXTo(0.5);  // the last cycle of the approach sends a few pulses up, as the jog does
    MoveXTo(0.96);
    ASSERT_EQ(QMX_SetMaxPulseSpeed(c.maxSpeed, 32767, 32767, 32767, 32767, 32767, 0), 0);
    ASSERT_EQ(QMX_SetMaxPulseAcc(c.maxAcc, 32767, 32767, 32767, 32767, 32767, 0), 0);
    ASSERT_EQ(QMX_JogPulse(c.asked, 0, 0), 0) << c.asked;
    Settle();
    EXPECT_EQ(card.Output(0, 0), 960 + c.sent) << "asked " << c.asked;
    EXPECT_DOUBLE_EQ(Target(0), (960 + c.sent) / kPulsesPerUnit);
    EXPECT_EQ(GroupErrorCode(0), 0) << "the jog stays within the dispatch limits";
  }
}

TEST_F(Jogs, PulseJogRefusals) {
  // Pulse counts that are too large are refused outright in either direction, not cut down to what
  // fits.
  EXPECT_EQ(QMX_JogPulse(3000, 0, 0), QMX_BAD_ARGUMENT);
  EXPECT_EQ(QMX_JogPulse(-2049, 0, 0), QMX_BAD_ARGUMENT);
  EXPECT_EQ(QMX_JogPulse(10, 4, 0), QMX_NO_GROUP);
  MoveXTo(0.96);
  MACH_PARAM lower = PlainAxisRecord();
  lower.dfHighLimit = 0.5;  // the axis now stands beyond its soft maximum
  ASSERT_EQ(QMX_SetMachParam(&lower, 0, 0), 0);
  // Outside the range there is no room outward, so the jog is refused, while 5 pulses inward go
  // from 960 to 955.
  EXPECT_EQ(QMX_JogPulse(5, 0, 0), QMX_TIMEOUT);
  EXPECT_EQ(QMX_JogPulse(-5, 0, 0), 0) << "back toward the range is allowed";
  Settle();
  EXPECT_EQ(card.Output(0, 0), 955);
  // With a dispatch error standing, even the inward jog that was accepted above is refused.
  State().groups[0].dispatchError.Store(4);
  EXPECT_EQ(QMX_JogPulse(-5, 0, 0), QMX_FAILED);
}

}  // namespace
}  // namespace qmx::test

namespace qmx::test {
namespace {

// The cycle rewrites the group's positions when it takes them back from the
// card; a pulse jog writes them too, so it waits, as every command does.
TEST_F(Jogs, PulseJogWaitsForThePositionsAfterAnAbort) {
  ASSERT_GE(QMX_LineX(0.9, 0), 0);
  Cycles(30);
  ASSERT_EQ(QMX_AbortMotion(0), 0);
  // Single cycles catch the moment when the group has stopped but the next cycle has not yet taken
  // the positions back; a longer run would pass it.
  int cycles = 0;
  while (MotionStatus(0) != QMX_STOPPED && cycles++ < 100) Cycles(1);
  ASSERT_NE(State().groups[0].resyncMask.Load(), 0) << "stopped, the positions not yet taken back";
  EXPECT_EQ(QMX_JogPulse(10, 0, 0), QMX_RESYNC_PENDING);
  Cycles(1);
  ASSERT_EQ(State().groups[0].resyncMask.Load(), 0);
  // Where the abort stops the axis is not known beforehand, so the jog is measured from the card's
  // own count.
  const std::int32_t stood = card.Output(0, 0);
  ASSERT_EQ(QMX_JogPulse(10, 0, 0), 0);
  Settle();
  EXPECT_EQ(card.Output(0, 0), stood + 10);
  EXPECT_DOUBLE_EQ(Target(0), (stood + 10) / kPulsesPerUnit);
}

TEST_F(Jogs, MovesAfterAPulseJogStartWhereTheAxisStands) {
  MoveXTo(0.5);
  // The jog leaves X at 500 - 200 = 300 pulses, and the increment of 0.1 then ends at 400. Had the
  // jog not moved the target too, the line would have aimed at 0.6.
  ASSERT_EQ(QMX_JogPulse(-200, 0, 0), 0);
  Settle();
  ASSERT_EQ(QMX_SetIncrease(0), 0);
  ASSERT_GE(QMX_LineX(0.1, 0), 0);
  Settle();
  EXPECT_EQ(card.Output(0, 0), 400);
  double x = 0.0;
  ASSERT_EQ(QMX_GetCurPos(&x, nullptr, nullptr, nullptr, nullptr, nullptr, 0), 0);
  EXPECT_DOUBLE_EQ(x, 0.4);
  ASSERT_EQ(QMX_SetAbsolute(0), 0);
  ASSERT_GE(QMX_LineX(0.0, 0), 0);
  Settle();
  EXPECT_EQ(card.Output(0, 0), 0);
}

}  // namespace
}  // namespace qmx::test
