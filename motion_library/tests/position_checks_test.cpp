// Tracking error and in-position checks against the encoder.
#include <cmath>

#include "library_fixture.h"
#include "lookups.h"
#include "motion_control.h"
#include "position_checks.h"

namespace qmx::test {
namespace {

// One encoder disturbance and its outcome. The mask has one bit per axis from X at bit 0, the lag
// is in pulses and is negative when the encoder leads, and an error of 0 means the move goes on.
struct TrackingCase {
  const char* what;
  std::int32_t mask;
  int lagAxis;
  std::int32_t lag;
  std::uint16_t error;
};

// The test framework finds this by the type's namespace and prints the case by its text instead of
// its raw bytes.
void PrintTo(const TrackingCase& c, std::ostream* os) { *os << c.what; }

class TrackingTest : public LibraryTest, public ::testing::WithParamInterface<TrackingCase> {};

// Every axis gets the same limit, 0.010 units or 10 pulses, so the mask alone decides which one is
// checked. The error must be 0 before the lag is set, which ties the later error to the lag. One
// cycle is enough to raise it.
TEST_P(TrackingTest, EncoderLagBeyondTheLimitStopsTheGroup) {
  const TrackingCase& c = GetParam();
  ASSERT_EQ(Open(), 0);
  ASSERT_EQ(QMX_EnableTrackError(0, c.mask), 0);
  for (std::uint8_t axis = 0; axis < 4; ++axis) ASSERT_EQ(QMX_SetTrackErrorLimit(0.010, axis, 0), 0);
  ASSERT_GE(QueueLine({2.0, 2.0, 2.0, 2.0}), 0);
  Cycles(5);
  ASSERT_EQ(GroupErrorCode(0), 0);
  card.SetEncoderLag(0, c.lagAxis, c.lag);
  Cycles(1);
  EXPECT_EQ(GroupErrorCode(0), c.error) << c.what;
  if (c.error == 0) return;
  EXPECT_EQ(card.Depth(0, 0), 0) << c.what << ": the card FIFOs were erased";
  ASSERT_TRUE(RunUntilStopped()) << c.what;
  const std::int32_t stoppedAt = card.Output(0, 0);
  Cycles(10);
  EXPECT_EQ(card.Output(0, 0), stoppedAt) << c.what << ": the group stays stopped";
  EXPECT_LT(stoppedAt, 2000) << c.what << ": the move was cut short";
}

// A lag equal to the limit passes and 11 fails, and the sign doesn't matter. In mask 0x41 bit 0
// selects X and bit 6 belongs to no axis, so it has no effect.
INSTANTIATE_TEST_SUITE_P(
    Lags, TrackingTest,
    ::testing::Values(TrackingCase{"Y lags 50 of 10 allowed", 0x02, 1, 50, QMX_ERROR_TRACKING_X + 1},
                      TrackingCase{"Y lags 10: at the limit", 0x02, 1, 10, 0},
                      TrackingCase{"U leads by 11", 0x08, 3, -11, QMX_ERROR_TRACKING_X + 3},
                      TrackingCase{"mask 0x41 is X only", 0x41, 0, 50, QMX_ERROR_TRACKING_X},
                      TrackingCase{"mask 0x41 leaves Y unchecked", 0x41, 1, 50, 0},
                      TrackingCase{"check off", 0x00, 0, 5000, 0}));

// Leaves the group stopped with the check switched on and one move behind it, so that the moves in
// the tests are checked.
class InPositionTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    ASSERT_EQ(Open(), 0);
    ASSERT_GE(QMX_EnableInPos(0), 0);
    // The first move ends before any check round started; from the second on
    // each move is checked.
    ASSERT_GE(QueueLine({0.1, 0.1}), 0);
    ASSERT_TRUE(RunUntilStopped());
    ASSERT_TRUE(InPositionEnabled(0));
  }
  // Runs until the group's output has drained; the last cycle set the stamps.
  void RunUntilDrained() {
    // An empty card FIFO alone doesn't end the wait: the countdown must have run out and the start
    // stamp must be set, since the check times its limits from there. The bound of 1000 cycles
    // ends a wait that would never succeed.
    for (int n = 0; n < 1000 && !(State().groups[0].drainCountdown.Load() == 0 && card.Depth(0, 0) == 0 &&
                                  State().groups[0].inPosStartStamp.Load() != 0);
         ++n)
      Cycles(1);
  }
  // Tolerance 1 pulse while X's encoder stands 3 counts off; the first of two
  // moves has just drained.
  void TwoMovesWithXStandingOff() {
    ASSERT_EQ(QMX_SetInPosTolerance(1, 1, 1, 1, 0, 0, 0), 0);
    card.SetEncoderLag(0, 0, 3);
    ASSERT_GE(QueueLine({0.5, 0.2}), 0);
    ASSERT_GE(QueueLine({0.0, 0.0}), 0);
    // Two cycles get the first move going before the wait for its end begins.
    Cycles(2);
    RunUntilDrained();
  }
  // Returns the number of cycles run until all axes are in position, or -1 if the limit passes
  // first. It looks only after a cycle, so the smallest result is 1.
  int CyclesUntilInPosition(int limit) {
    for (int n = 1; n <= limit; ++n) {
      Cycles(1);
      if (AllInPosition(0)) return n;
    }
    return -1;
  }
};

// The cycle that sets the stamps doesn't judge the position yet, so the group is in position one
// cycle later even with no encoder error.
TEST_F(InPositionTest, ModeZeroSettlesOneCycleAfterTheStamps) {
  ASSERT_GE(QueueLine({0.5, 0.2}), 0);
  Cycles(2);
  EXPECT_FALSE(AllInPosition(0)) << "a running move is not in position";
  RunUntilDrained();
  EXPECT_FALSE(AllInPosition(0));
  EXPECT_EQ(CyclesUntilInPosition(10), 1);
}

// 100 / 4.9152 is 20.3, rounded up to 21 cycles. The time counts from the drain, not from the
// start of the move.
TEST_F(InPositionTest, ModeTwoNeedsTheSettleTimeWithinTolerance) {
  ASSERT_EQ(QMX_SetInPosMode(2, 0), 0);
  ASSERT_EQ(QMX_SetInPosSettleTime(100, 0), 0);
  ASSERT_GE(QueueLine({0.5, 0.2}), 0);
  Cycles(2);
  RunUntilDrained();
  EXPECT_EQ(CyclesUntilInPosition(100), 21) << "ceil(100 / 4.9152) cycles";
}

TEST_F(InPositionTest, ModeZeroTimesOutWithAnErrorAndHoldsBackTheNextCommand) {
  TwoMovesWithXStandingOff();
  const std::int32_t at = card.Output(0, 0);
  // X is 3 counts off with 1 allowed, so it can't settle. The wait stops one cycle short of the
  // limit, and the single cycle after it must raise the error, which pins the timeout to exactly
  // 204.
  EXPECT_EQ(CyclesUntilInPosition(203), -1);
  EXPECT_EQ(GroupErrorCode(0), 0);
  Cycles(1);
  EXPECT_EQ(GroupErrorCode(0), QMX_ERROR_IN_POSITION_TIMEOUT) << "after ceil(1000 / 4.9152) = 204 cycles";
  Cycles(20);
  EXPECT_EQ(card.Output(0, 0), at) << "the second line never started";
  EXPECT_EQ(MotionStatus(0), QMX_STOPPED);
}

// Same encoder error and same 204 cycles as in mode 0, but here the timeout counts as in position.
// No error is set and the second line brings the output back to 0.
TEST_F(InPositionTest, ModeOneTimesOutIntoPositionAndGoesOn) {
  ASSERT_EQ(QMX_SetInPosMode(1, 0), 0);
  TwoMovesWithXStandingOff();
  EXPECT_EQ(CyclesUntilInPosition(300), 204);
  ASSERT_TRUE(RunUntilStopped());
  EXPECT_EQ(GroupErrorCode(0), 0);
  EXPECT_EQ(card.Output(0, 0), 0) << "the second line ran";
}

TEST_F(InPositionTest, SwitchingTheCheckOffMarksEveryAxisInPosition) {
  card.SetEncoderLag(0, 1, 3);
  ASSERT_EQ(QMX_SetInPosTolerance(1, 1, 1, 1, 0, 0, 0), 0);
  ASSERT_GE(QueueLine({0.5, 0.2}), 0);
  Cycles(3);
  EXPECT_FALSE(AllInPosition(0));
  // This takes effect at once, without a cycle, even though the move is still running and Y is off
  // by more than its tolerance.
  ASSERT_TRUE(SetInPositionCheck(false, 0));
  EXPECT_TRUE(AllInPosition(0));
  EXPECT_FALSE(InPositionEnabled(0));
}

using InPositionExportTest = LibraryTest;

// Only X and Y are mapped. Each export is checked for what it does with the other axes: the
// tracking limit is refused, tolerances are left unwritten and the status reads 255.
TEST_F(InPositionExportTest, SettingsAndReadBack) {
  ASSERT_EQ(Open(QMX_CARD_PCI_4, {0, 1}), 0);
  EXPECT_EQ(QMX_SetInPosMode(4, 0), QMX_BAD_ARGUMENT);
  EXPECT_EQ(QMX_SetInPosMode(3, 9), QMX_NO_GROUP);
  EXPECT_EQ(QMX_SetTrackErrorLimit(std::nan(""), 0, 0), QMX_BAD_ARGUMENT);
  EXPECT_EQ(QMX_SetTrackErrorLimit(1.0, 2, 0), QMX_NO_GROUP) << "Z is not mapped";
  ASSERT_EQ(QMX_SetTrackErrorLimit(-0.5, 0, 0), 0);
  double limit = 0.0;
  ASSERT_EQ(QMX_GetTrackErrorLimit(&limit, 0, 0), 0);
  EXPECT_DOUBLE_EQ(limit, 0.5) << "stored as its magnitude";
  // 1e12 units would be 1e15 pulses, far beyond 32 bits, so the largest positive value is stored.
  ASSERT_EQ(QMX_SetTrackErrorLimit(1e12, 0, 0), 0);
  EXPECT_EQ(State().channels[0].trackingLimit.Load(), 0x7FFFFFFF) << "saturated, not wrapped";
  EXPECT_EQ(QMX_GetTrackErrorLimit(nullptr, 0, 0), QMX_NO_GROUP);

  // Filled with 1 beforehand, so an axis that the call doesn't write can be recognised.
  uint16_t tol[6] = {1, 1, 1, 1, 1, 1};
  ASSERT_EQ(QMX_GetInPosTolerance(&tol[0], &tol[1], &tol[2], &tol[3], &tol[4], &tol[5], 0), 0);
  EXPECT_EQ(tol[0], 0xFFFF) << "the default reads as its low 16 bits";
  EXPECT_EQ(tol[2], 1) << "unmapped axes are not written";
  // 0.004 units make 4 counts, and -0.002 is stored as its magnitude. The values of 9 belong to
  // unmapped axes and have no effect.
  ASSERT_EQ(QMX_SetInPosToleranceEx(0.004, -0.002, 9, 9, 9, 9, 0), 0);
  double x = 0, y = 0, z = -1;
  ASSERT_EQ(QMX_GetInPosToleranceEx(&x, &y, &z, nullptr, nullptr, nullptr, 0), 0);
  EXPECT_DOUBLE_EQ(x, 0.004);
  EXPECT_DOUBLE_EQ(y, 0.002);
  EXPECT_EQ(z, -1);
  EXPECT_EQ(QMX_SetInPosToleranceEx(0.004, std::nan(""), 0, 0, 0, 0, 0), QMX_BAD_ARGUMENT);
  EXPECT_EQ(State().channels[0].inPosTolerance.Load(), 4) << "a refused call changes nothing";

  uint8_t status[6] = {7, 7, 7, 7, 7, 7};
  State().channels[1].inPosStatus.Store(0);
  ASSERT_EQ(QMX_GetInPosStatus(&status[0], &status[1], &status[2], &status[3], &status[4], &status[5], 0), 0);
  EXPECT_EQ(status[0], 255);
  EXPECT_EQ(status[1], 0);
  EXPECT_EQ(status[2], 255) << "unmapped reads as in position";

  // Bit 6 is dropped when the mask is stored, so 0x41 reads back as 1.
  ASSERT_EQ(QMX_EnableTrackError(0, 0x41), 0);
  EXPECT_EQ(State().groups[0].trackingMask.Load(), 1);
  ASSERT_EQ(QMX_DisableTrackError(0), 0);
  EXPECT_EQ(State().groups[0].trackingMask.Load(), 0);
}

// Switching the check on or off is refused under the same conditions as a move. Once both fields
// are 0 again, the same call succeeds.
TEST_F(InPositionExportTest, SwitchCommandsWaitForErrorsAndResyncs) {
  ASSERT_EQ(Open(), 0);
  State().groups[0].resyncMask.Store(1);
  EXPECT_EQ(QMX_EnableInPos(0), QMX_RESYNC_PENDING);
  State().groups[0].resyncMask.Store(0);
  State().groups[0].dispatchError.Store(kDispatchPulseAcc);
  EXPECT_EQ(QMX_DisableInPos(0), QMX_FAILED);
  State().groups[0].dispatchError.Store(0);
  EXPECT_EQ(QMX_EnableInPos(0), 0);
}

}  // namespace
}  // namespace qmx::test
