// Pulse output: FIFO pacing, the dispatch checks, direction, dry run, dwell.
#include <limits>

#include "cycle.h"
#include "library_fixture.h"
#include "lookups.h"
#include "motion_common/default_axis.h"
#include "motion_control.h"
#include "pulse_output.h"
#include "queues.h"

namespace qmx::test {
namespace {

using PulseOutputTest = LibraryTest;

class PacingTest : public LibraryTest, public ::testing::WithParamInterface<int> {};

// Runs one long line at each threshold. The depth is compared for equality, which catches both a
// FIFO that stops filling early and one that is overrun.
TEST_P(PacingTest, FifoIsPacedByTheStockThresholdAndNeverExceedsIt) {
  const int threshold = GetParam();
  ASSERT_EQ(Open(), 0);
  ASSERT_EQ(QMX_SetMaxPulseStockNum(threshold), threshold);
  ASSERT_GE(QueueLine({10.0, 0.0}, 10.0), 0);  // about 204 cycles of 49 pulses
  ASSERT_TRUE(RunUntilStopped());
  EXPECT_EQ(card.MaxDepth(0, 0), threshold) << "the FIFO fills up to the threshold";
  EXPECT_EQ(card.Sent(0, 0), 10000) << "and every pulse of the move gets out";
  EXPECT_EQ(card.Output(0, 0), 10000);
}

// 1 is the lowest threshold the setter keeps, so there the move has to get through with a single
// record in stock.
INSTANTIATE_TEST_SUITE_P(Thresholds, PacingTest, ::testing::Values(60, 5, 1));

// The setter clamps instead of refusing and returns the value it kept: -5 becomes 1, 100 becomes
// 63. The getter has to agree with it.
TEST_F(PulseOutputTest, StockThresholdIsKeptWithinOneTo63) {
  const std::int32_t cases[][2] = {{0, 1}, {1, 1}, {-5, 1}, {2, 2}, {40, 40}, {63, 63}, {64, 63}, {100, 63}};
  for (const auto& c : cases) {
    EXPECT_EQ(QMX_SetMaxPulseStockNum(c[0]), c[1]) << c[0];
    EXPECT_EQ(GetStockThreshold(), c[1]);
  }
}

// One cycle's counts for four axes with the limits and switches they are judged by. maxSpeed and
// maxAcc go to all four channels alike, up and down hold one state per axis, and error 0 means the
// counts are expected to go out.
struct DispatchCase {
  const char* what;
  std::int32_t pulses[4];
  std::int32_t maxSpeed;
  std::int32_t maxAcc;
  std::uint16_t up[4];
  std::uint16_t down[4];
  bool limitCheck;
  std::uint16_t error;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's text instead of its raw
// bytes, so it has to stay in the struct's namespace.
void PrintTo(const DispatchCase& c, std::ostream* os) { *os << c.what; }

class DispatchCheckTest : public LibraryTest, public ::testing::WithParamInterface<DispatchCase> {};

// Puts one hand-made record in group 0's pulse queue and calls the dispatcher directly, so no
// interpolation shapes the counts and the stored limits and switches decide the result.
TEST_P(DispatchCheckTest, RefusesOrSends) {
  const DispatchCase& c = GetParam();
  ASSERT_EQ(Open(), 0);
  LibraryState& s = State();
  for (int ch = 0; ch < 4; ++ch) {
    s.channels[ch].maxPulseSpeed.Store(c.maxSpeed);
    s.channels[ch].maxPulseAcc.Store(c.maxAcc);
    s.channels[ch].upSwitch.Store(c.up[ch]);
    s.channels[ch].downSwitch.Store(c.down[ch]);
  }
  s.limitCheck.Store(c.limitCheck ? 1 : 0);
  s.systemState.Store(kSysRunning);
  PulseRecord record{};
  for (int axis = 0; axis < 4; ++axis) record.pulses[axis] = c.pulses[axis];
  ASSERT_TRUE(PushPulseRecord(0, record));
  DispatchPulses();
  EXPECT_EQ(GroupErrorCode(0), c.error) << c.what;
  // A refusal covers the group's whole cycle: with Y at -51 against a limit of 50, X's count of 0
  // is not sent either, although a zero count is normally a record of its own.
  if (c.error != 0) {
    EXPECT_EQ(card.SendCount(0, 0), 0) << c.what << ": nothing of the refused cycle is sent";
    EXPECT_FALSE(PulsesPending(0)) << c.what << ": the pulse queue is flushed";
  } else {
    for (int axis = 0; axis < 4; ++axis) EXPECT_EQ(card.Sent(0, axis), c.pulses[axis]) << c.what;
  }
}

constexpr std::int32_t kMax = 0x7FFF;
// Limits compare magnitudes, so -51 breaks a limit of 50. The acceleration case jumps from
// standstill to 60, a change of 60 against 50. A switch refuses motion towards it only: up blocks
// positive counts and down negative ones, but with both raised -5 still passes. The switch error
// is the X code plus the axis number, so U gives +3.
INSTANTIATE_TEST_SUITE_P(
    DispatchErrors, DispatchCheckTest,
    ::testing::Values(
        DispatchCase{"within the limits", {100, -100, 0, 5}, kMax, kMax, {}, {}, true, 0},
        DispatchCase{"0x8000 pulses", {0x8000, 0, 0, 0}, kMax, kMax, {}, {}, false, QMX_ERROR_PULSE_SPEED},
        DispatchCase{"speed", {0, -51, 0, 0}, 50, kMax, {}, {}, false, QMX_ERROR_PULSE_SPEED},
        DispatchCase{"acceleration", {0, 0, 60, 0}, kMax, 50, {}, {}, false, QMX_ERROR_PULSE_ACC},
        DispatchCase{"speed is looked at first", {100, 0, 0, 0}, 50, 50, {}, {}, false, QMX_ERROR_PULSE_SPEED},
        DispatchCase{"X up switch", {1, 0, 0, 0}, kMax, kMax, {1, 0, 0, 0}, {}, true, QMX_ERROR_LIMIT_SWITCH_X},
        DispatchCase{"Y down switch", {0, -1, 0, 0}, kMax, kMax, {}, {0, 1, 0, 0}, true, QMX_ERROR_LIMIT_SWITCH_X + 1},
        DispatchCase{"U down switch", {0, 0, 0, -3}, kMax, kMax, {}, {0, 0, 0, 1}, true, QMX_ERROR_LIMIT_SWITCH_X + 3},
        DispatchCase{"both switches: only positive refused", {0, -5, 0, 0}, kMax, kMax, {0, 1, 0, 0}, {0, 1, 0, 0},
                     true, 0},
        DispatchCase{"moving away from the switch", {-5, 0, 0, 0}, kMax, kMax, {1, 0, 0, 0}, {}, true, 0},
        DispatchCase{"standing on the switch", {0, 0, 0, 0}, kMax, kMax, {1, 1, 1, 1}, {1, 1, 1, 1}, true, 0},
        DispatchCase{"switch check off", {5, 0, 0, 0}, kMax, kMax, {1, 0, 0, 0}, {}, false, 0}));

// A count the card refuses is never booked as sent: the group stops with the
// pulse-speed error and each reference position holds what its card took.
TEST_F(PulseOutputTest, CountTheCardRefusesStopsTheGroupUnbooked) {
  ASSERT_EQ(Open(), 0);
  ASSERT_GE(QueueLine({10.0, 10.0}, 10.0), 0);
  Cycles(20);
  // Y must have sent something before the refusal starts, or the reference check below could pass
  // as 0 against 0.
  ASSERT_GT(card.Sent(0, 1), 0);
  card.refusedSendAxis = 1;
  ASSERT_TRUE(RunUntilStopped());
  EXPECT_EQ(GroupErrorCode(0), QMX_ERROR_PULSE_SPEED);
  EXPECT_FALSE(PulsesPending(0));
  for (int axis = 0; axis < 2; ++axis) {
    std::int32_t reference = 0;
    // With false as the last argument the reference comes back in the card's own sign, the one
    // Sent counts in.
    ASSERT_TRUE(ReferencePosition(0, axis, &reference, false));
    EXPECT_EQ(reference, card.Sent(0, axis)) << "axis " << axis;
  }
  EXPECT_LT(card.Sent(0, 0), 10000) << "the group stopped";
}

// The cycle sends every group's counts in one call to the card: a count the
// card refuses stops its own group only; the groups after it in the call are
// sent and booked as before.
TEST_F(PulseOutputTest, CountTheCardRefusesStopsOnlyItsGroup) {
  ASSERT_EQ(QMX_CreateGroup(0, 1, -1, -1, -1, -1, 0), 0);
  // Channels 2 and 3 become X and Y of group 1, so the checks on card axes 2 and 3 below are about
  // that group.
  ASSERT_EQ(QMX_CreateGroup(2, 3, -1, -1, -1, -1, 0), 1);
  CARD_CONFIG cards[1] = {{QMX_CARD_PCI_4, 0, 0, 0}};
  ASSERT_EQ(QMX_InitSystem(5, cards, 1), 0);
  ASSERT_GE(QueueLine({10.0, 10.0}, 10.0, 0), 0);
  ASSERT_GE(QueueLine({10.0, 10.0}, 10.0, 1), 0);
  Cycles(20);
  ASSERT_GT(card.Sent(0, 1), 0);
  card.refusedSendAxis = 1;  // group 0's Y
  ASSERT_TRUE(RunUntilStopped(0));
  ASSERT_TRUE(RunUntilStopped(1));
  EXPECT_EQ(GroupErrorCode(0), QMX_ERROR_PULSE_SPEED);
  EXPECT_EQ(GroupErrorCode(1), 0);
  EXPECT_LT(card.Sent(0, 0), 10000) << "group 0 stopped";
  EXPECT_EQ(card.Sent(0, 2), 10000) << "group 1 ran its line to the end";
  EXPECT_EQ(card.Sent(0, 3), 10000);
  for (int axis = 0; axis < 2; ++axis) {
    std::int32_t reference = 0;
    ASSERT_TRUE(ReferencePosition(1, axis, &reference, false));
    EXPECT_EQ(reference, 10000) << "group 1 booked every count, axis " << axis;
  }
}

TEST_F(PulseOutputTest, ReversedAxisGetsNegatedCountsAndReference) {
  MACH_PARAM& r = State().axisRecords[0];
  r = MotionDefaultAxisRecord();
  // Only X is reversed; Y gets the same 0.5 unit move and shows the plain sign.
  r.wDirection = 1;
  r.dfHighLimit = 1e6;
  r.dfLowimit = -1e6;
  State().userMark[0] = kUserSetMark;
  ASSERT_EQ(Open(), 0);
  ASSERT_GE(QueueLine({0.5, 0.5}), 0);
  ASSERT_TRUE(RunUntilStopped());
  EXPECT_EQ(card.Sent(0, 0), -500);
  EXPECT_EQ(card.Sent(0, 1), 500);
  std::int32_t reference = 0;
  ASSERT_TRUE(ReferencePosition(0, 0, &reference, false));
  EXPECT_EQ(reference, -500);
  // True undoes the reversal: the reference held as -500 is returned as 500, the sign the caller
  // moved in.
  ASSERT_TRUE(ReferencePosition(0, 0, &reference, true));
  EXPECT_EQ(reference, 500);

  // The reference wraps like the card's counter; its sign flip wraps too.
  State().channels[0].referencePosition.Store(std::numeric_limits<std::int32_t>::min());
  ASSERT_TRUE(ReferencePosition(0, 0, &reference, true));
  // Negating -2147483648 gives 2147483648, one past the largest 32-bit value, which wraps back to
  // -2147483648. Plain signed negation would be undefined behaviour here.
  EXPECT_EQ(reference, std::numeric_limits<std::int32_t>::min());
}

TEST_F(PulseOutputTest, DryRunSendsNothingAndTheGroupTakesItsPositionBack) {
  ASSERT_EQ(Open(), 0);
  State().dryRunStaged.Store(kRaised);
  ASSERT_GE(QueueLine({1.0, 0.0}), 0);
  ASSERT_TRUE(RunUntilStopped());
  EXPECT_EQ(card.SendCount(0, 0), 0);
  EXPECT_EQ(card.Output(0, 0), 0);
  EXPECT_EQ(State().channels[0].referencePosition.Load(), 1000) << "the cycle ran as usual";

  State().dryRunStaged.Store(0);
  // With the dry run off, the idle group takes the card's position during these cycles. The card
  // was sent nothing, so the 1000 pulses booked above go back to 0.
  Cycles(3);
  EXPECT_EQ(State().channels[0].referencePosition.Load(), 0) << "the reference returns to the start";
  EXPECT_EQ(State().groups[0].resyncMask.Load(), 0) << "the idle group has resynchronised";
  // The interpolation position and the group target have to return together with the reference.
  // Had they stayed at 1.0, the 0.25 line below would send -750 pulses instead of 250.
  EXPECT_EQ(State().kernel[0].outputPosition.machine[0], 0.0);
  EXPECT_EQ(State().groups[0].target[0].Load(), 0.0);

  ASSERT_GE(QueueLine({0.25, 0.0}), 0);
  ASSERT_TRUE(RunUntilStopped());
  EXPECT_EQ(card.Output(0, 0), 250) << "the next move starts from where the card stands";
}

// A cycle lasts about 4.9 ms, so 12 ms is 2.4 cycles and is rounded up to three records, each
// carrying a zero count for all four axes.
TEST_F(PulseOutputTest, TwelveMillisecondDwellIsThreeZeroRecords) {
  ASSERT_EQ(Open(), 0);
  ASSERT_GE(QueueDwell(12.0), 0);
  ASSERT_TRUE(RunUntilStopped());
  for (int axis = 0; axis < 4; ++axis) {
    EXPECT_EQ(card.SendCount(0, axis), 3);
    EXPECT_EQ(card.ZeroSendCount(0, axis), 3);
  }
}

TEST_F(PulseOutputTest, ADwellCountsOnlyTheRecordsItGotOut) {
  ASSERT_EQ(Open(), 0);
  card.fifoDrains = false;
  card.SetStock(0, 0, 60);  // the output stands still: the pulse queue fills up
  ASSERT_GE(QueueDwell(12.0), 0);
  Cycles(20);
  // Twenty cycles are far more than the three this dwell needs, so still dwelling shows that
  // passing time alone does not finish it.
  EXPECT_EQ(MotionStatus(0), QMX_DWELLING);
  EXPECT_EQ(card.SendCount(0, 0), 0);
  card.fifoDrains = true;
  ASSERT_TRUE(RunUntilStopped());
  EXPECT_EQ(card.ZeroSendCount(0, 0), 3);
}

TEST_F(PulseOutputTest, FractionsOfAPulseCarryOverAndNothingIsLost) {
  ASSERT_EQ(Open(), 0);
  // A fraction of a pulse per cycle (1000 pulses per unit).
  const double speed = 0.0003 / (State().interpolationPeriod.Load() * 0.001);
  // At 0.3 pulses a cycle a whole pulse goes out when the running sum passes the next integer.
  // Truncation is towards zero on both sides: -3.1 gives -3, where rounding down would give -4.
  ASSERT_GE(QueueLine({0.0031, -0.0031}, speed), 0);
  ASSERT_TRUE(RunUntilStopped());
  EXPECT_EQ(card.Sent(0, 0), 3) << "3.1 pulses truncate to 3";
  EXPECT_EQ(card.Sent(0, 1), -3);
  EXPECT_EQ(card.SendCount(0, 0) - card.ZeroSendCount(0, 0), 3) << "one whole pulse at a time";
}

}  // namespace
}  // namespace qmx::test

namespace qmx::test {
namespace {

TEST_F(PulseOutputTest, OriginAndPositionFromTheEncoder) {
  ASSERT_EQ(Open(), 0);
  ASSERT_GE(QueueLine({0.3, 0.2}), 0);
  ASSERT_TRUE(RunUntilStopped());
  Cycles(2);
  card.SetEncoderLag(0, 1, 7);  // Y's encoder stands 7 counts behind its output
  std::int32_t e = 0;
  ASSERT_TRUE(DefinePositionFromEncoder(0, 1, &e));
  // Y went 0.2 units, or 200 pulses, so an encoder 7 counts behind reads 193.
  EXPECT_EQ(e, 193);
  EXPECT_EQ(State().channels[1].referencePosition.Load(), 193);
  std::int32_t p = 0;
  ASSERT_TRUE(ReadPulsePosition(1, &p, 0));
  EXPECT_EQ(p, 193) << "the pulse position now reads the encoder";

  ASSERT_TRUE(DefineOriginAxis(0, 0));
  ASSERT_TRUE(ReadPulsePosition(0, &p, 0));
  EXPECT_EQ(p, 0) << "an idle group's position comes from the last interrupt's reading, taken before the clear";
  // This interrupt reads the card after the clear, so the zero now has to hold for a new reading
  // as well.
  Cycles(1);
  ASSERT_TRUE(ReadPulsePosition(0, &p, 0));
  EXPECT_EQ(p, 0);
  EXPECT_EQ(State().channels[0].referencePosition.Load(), 0);
  EXPECT_FALSE(DefineOriginAxis(0, 4)) << "axis not mapped";
}

}  // namespace
}  // namespace qmx::test
