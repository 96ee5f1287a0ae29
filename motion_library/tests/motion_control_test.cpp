// Motion control and status: the status table, hold and continue, the aborts
// and the resync after them, reset, the error codes and their clearing.
#include <gtest/gtest.h>

#include "QMXLPCI_50.h"
#include "exports_fixture.h"
#include "library_state.h"
#include "queues.h"

namespace qmx::test {
namespace {

// Runs real cycles on an open group with a known feed. At 0.05 units per cycle a line of 2 units
// needs about 40 cycles, so the few cycles run in the tests leave a move well under way, and hold
// or abort meets it in motion.
class MotionControl : public ExportsTest {
 protected:
  void SetUp() override {
    ExportsTest::SetUp();
    OpenGroup();
    ASSERT_GT(QMX_SetFeedSpeed(10.0, 0), 0.0);  // 10 units per second: 0.05 per cycle
  }
  // Reads the four mapped axes. Null is accepted for V and W, which this group doesn't have, and
  // the call still returns 0.
  static std::vector<double> CurPos() {
    double p[4]{};
    EXPECT_EQ(QMX_GetCurPos(&p[0], &p[1], &p[2], &p[3], nullptr, nullptr, 0), 0);
    return {p[0], p[1], p[2], p[3]};
  }
  static double Target(int axis) { return State().groups[0].target[axis].Load(); }
};

// Walks one group through its states in order. A dwell that is only queued already reads as
// moving, and reads as dwelling once cycles have started it.
TEST_F(MotionControl, StatusOfEachState) {
  EXPECT_EQ(QMX_GetMotionStatus(0), QMX_STOPPED);
  ASSERT_GE(QMX_DelayMotion(100, 0), 0);
  EXPECT_EQ(QMX_GetMotionStatus(0), QMX_MOVING) << "a command is queued";
  Cycles(2);
  EXPECT_EQ(QMX_GetMotionStatus(0), QMX_DWELLING);
  EXPECT_EQ(QMX_CheckDelay(0), 1);
  Settle();
  EXPECT_EQ(QMX_CheckDelay(0), 0);
  ASSERT_GE(QMX_LineX(5.0, 0), 0);
  Cycles(3);
  EXPECT_EQ(QMX_GetMotionStatus(0), QMX_MOVING);
  ASSERT_EQ(QMX_HoldMotion(0), 0);
  // A hold is only a request. The axes need further cycles to slow down, so the held status can't
  // be expected straight after the call.
  ASSERT_TRUE(RunUntilHeld());
  EXPECT_EQ(QMX_GetMotionStatus(0), QMX_HELD);
  // The group is still held here, so the moving status shows that homing overrides the group's own
  // state.
  State().systemState.Store(kSysHoming);
  EXPECT_EQ(QMX_GetMotionStatus(0), QMX_MOVING) << "every group reads moving while the card homes";
  State().systemState.Store(kSysIdle);
  EXPECT_EQ(QMX_GetMotionStatus(7), QMX_NO_GROUP);
}

// Hold returns 0 in a stopped or held group, while continue is refused unless the group is held.
TEST_F(MotionControl, HoldAndContinueOnlyWhereTheyMeanSomething) {
  EXPECT_EQ(QMX_HoldMotion(0), 0) << "stopped: nothing to hold";
  // A request left behind by the hold on a stopped group would stop the next move, so the flag
  // must stay clear.
  EXPECT_EQ(State().kernel[0].holdRequest.Load(), 0);
  EXPECT_EQ(QMX_ContiMotion(0), QMX_NOT_HELD);
  ASSERT_GE(QMX_LineX(2.0, 0), 0);
  Cycles(3);
  EXPECT_EQ(QMX_ContiMotion(0), QMX_NOT_HELD) << "moving";
  ASSERT_EQ(QMX_HoldMotion(0), 0);
  ASSERT_TRUE(RunUntilHeld());
  EXPECT_EQ(QMX_HoldMotion(0), 0) << "held: nothing more to hold";
  const double heldAt = CurPos()[0];
  EXPECT_GT(heldAt, 0.0);
  EXPECT_LT(heldAt, 2.0);
  ASSERT_EQ(QMX_ContiMotion(0), 0);
  Settle();
  EXPECT_DOUBLE_EQ(CurPos()[0], 2.0);
  // The group is stopped, where hold would return 0 and continue would return not held. Both
  // report failure, so the error is tested before the state.
  State().kernel[0].interpolationError.Store(144);
  EXPECT_EQ(QMX_HoldMotion(0), QMX_FAILED);
  EXPECT_EQ(QMX_ContiMotion(0), QMX_FAILED);
}

TEST_F(MotionControl, AbortRefusesCommandsUntilThePositionsAreTakenBack) {
  EXPECT_EQ(QMX_AbortMotion(0), 0);
  EXPECT_EQ(State().groups[0].resyncMask.Load(), 0) << "a stopped group needs no resync";
  // Mask 3 moves X and Y by equal and opposite amounts, so wherever the abort stops them their
  // positions must mirror each other. The line after it would take X back to 0 and has to be
  // dropped by the abort.
  ASSERT_GE(QMX_Line(3.0, -3.0, 0.0, 0.0, 0.0, 0.0, 0, 3), 0);
  ASSERT_GE(QMX_LineX(0.0, 0), 0);
  Cycles(10);
  ASSERT_EQ(QMX_AbortMotion(0), 0);
  // 63 has bits 0 to 5 set, one for each of the six axes, though the group maps only four. While a
  // bit stands, no command is accepted, since the target no longer matches where the axes are.
  EXPECT_EQ(State().groups[0].resyncMask.Load(), 63);
  EXPECT_EQ(QMX_LineX(1.0, 0), QMX_RESYNC_PENDING);
  EXPECT_EQ(QMX_JogSpace(1.0, 50.0, 0, 0), QMX_NOT_STOPPED);
  Settle();
  // The mask is cleared by the cycle and not by a call, so cycles have to run on after the stop.
  // The limit of 10 makes a mask that never clears fail the test instead of hanging it.
  for (int n = 0; n < 10 && State().groups[0].resyncMask.Load() != 0; ++n) Cycles(1);
  ASSERT_EQ(State().groups[0].resyncMask.Load(), 0);
  EXPECT_EQ(CommandCount(0), 0) << "the second line was dropped";
  const std::vector<double> stoppedAt = CurPos();
  EXPECT_GT(stoppedAt[0], 0.0);
  EXPECT_LT(stoppedAt[0], 3.0);
  EXPECT_EQ(stoppedAt[1], -stoppedAt[0]);
  EXPECT_DOUBLE_EQ(Target(0), stoppedAt[0]) << "new commands start where the axes stand";
  // An incremental move is the sharpest test of the resync: if the target had kept the aborted end
  // point of 3.0 or the dropped 0.0, the move would not end 1.0 from the stop.
  ASSERT_EQ(QMX_SetIncrease(0), 0);
  ASSERT_GE(QMX_LineX(1.0, 0), 0);
  Settle();
  EXPECT_NEAR(CurPos()[0], stoppedAt[0] + 1.0, 1e-9);
}

// With a time given, the abort first holds the group and then drops its work. Its flag refuses new
// commands with the same code as a resync, and when it clears the resync still has to finish
// before a line is accepted.
TEST_F(MotionControl, AbortWithDecelerationHoldsThenStops) {
  EXPECT_EQ(QMX_AbortMotionEx(200.0, 0), 0) << "stopped: nothing to do";
  EXPECT_EQ(State().groups[0].abortWithDeceleration.Load(), 0);
  ASSERT_GE(QMX_LineX(4.0, 0), 0);
  ASSERT_GE(QMX_LineX(-4.0, 0), 0);
  Cycles(5);
  ASSERT_EQ(QMX_AbortMotionEx(200.0, 0), 0);
  EXPECT_EQ(State().groups[0].abortWithDeceleration.Load(), 1);
  EXPECT_EQ(QMX_LineX(1.0, 0), QMX_RESYNC_PENDING);
  bool sawHeld = false;
  for (int n = 0; n < 200 && State().groups[0].abortWithDeceleration.Load() != 0; ++n) {
    // The status is sampled before each cycle, because the held phase lies inside the loop and is
    // over by the time the flag clears.
    sawHeld = sawHeld || QMX_GetMotionStatus(0) == QMX_HELD;
    Cycles(1);
  }
  EXPECT_TRUE(sawHeld);
  EXPECT_EQ(State().groups[0].abortWithDeceleration.Load(), 0);
  Settle();
  for (int n = 0; n < 10 && State().groups[0].resyncMask.Load() != 0; ++n) Cycles(1);
  EXPECT_EQ(CommandCount(0), 0);
  EXPECT_DOUBLE_EQ(Target(0), CurPos()[0]);
  EXPECT_GE(QMX_LineX(0.0, 0), 0);
}

// A time of 0 skips the hold: the resync mask stands at once and the deceleration flag stays 0.
TEST_F(MotionControl, AbortWithoutATimeIsAPlainAbort) {
  ASSERT_GE(QMX_LineX(4.0, 0), 0);
  Cycles(5);
  ASSERT_EQ(QMX_AbortMotionEx(0.0, 0), 0);
  EXPECT_EQ(State().groups[0].resyncMask.Load(), 63);
  EXPECT_EQ(State().groups[0].abortWithDeceleration.Load(), 0);
}

// The group's error slot comes first, then the interpolation error, then the dispatch error. With
// 131 and 7 both set the code is 0xF304, the one for 131, and a slot of 0xF101 hides them both. An
// interpolation value of 150 reads as 0 and still hides dispatch error 7.
TEST_F(MotionControl, ErrorCodesAndTheirPrecedence) {
  struct Case {
    std::int32_t slot;
    std::uint8_t interpolation;
    std::int32_t dispatch;
    std::int32_t code;
  };
  const Case cases[] = {
      {0, 131, 0, 0xF304},      {0, 0, 7, 0xF704},   {0, 0, 10, 0xF501},       {0, 0, 2, 0xF203},
      {0, 0, 3, 0xF204},        {0, 0, 16, 0xF806},  {0, 144, 0, 0xF401},      {0, 131, 7, 0xF304},
      {0xF101, 131, 7, 0xF101}, {0, 150, 7, 0},      {0, 0, 0, 0},
  };
  for (const Case c : cases) {
    State().groups[0].errorSlot.Store(c.slot);
    State().kernel[0].interpolationError.Store(c.interpolation);
    State().groups[0].dispatchError.Store(c.dispatch);
    // The braces turn the 8-bit value into an int, since a stream would print it as a character.
    EXPECT_EQ(QMX_GetErrorCode(0), c.code) << int{c.interpolation} << " / " << c.dispatch;
  }
  State().groups[0].errorSlot.Store(0);
  State().kernel[0].interpolationError.Store(0);
  State().groups[0].dispatchError.Store(0);
}

TEST_F(MotionControl, ClearErrorTakesTheTargetsFromTheCardAfterAnInPositionTimeOut) {
  ASSERT_GE(QMX_LineX(1.0, 0), 0);
  Settle();
  // A target of 7.0 that the card never reached shows where the value after the clear comes from.
  // Dispatch error 10 makes the clear read the card, which stands at 1.0.
  State().groups[0].target[0].Store(7.0);
  State().groups[0].dispatchError.Store(10);
  EXPECT_EQ(QMX_GetErrorCode(0), 0xF501);
  EXPECT_EQ(QMX_ClearError(0), 0);
  EXPECT_EQ(QMX_GetErrorCode(0), 0);
  EXPECT_DOUBLE_EQ(Target(0), 1.0);

  State().groups[0].errorSlot.Store(QMX_ERROR_NOT_INITIALISED);
  State().groups[0].target[0].Store(7.0);
  EXPECT_EQ(QMX_ClearError(0), 0);
  EXPECT_EQ(QMX_GetErrorCode(0), 0);
  EXPECT_EQ(Target(0), 7.0) << "the stamp alone leaves the targets";
}

// A move has run, a line is waiting and an error stands, so the reset has positions, a queue and
// an error to clear. Afterwards 0.5 units give 500 pulses, counted from the new zero.
TEST_F(MotionControl, ResetStartsTheGroupAfresh) {
  ASSERT_GE(QMX_Line(1.0, 2.0, 0.0, 0.0, 0.0, 0.0, 0, 3), 0);
  Settle();
  ASSERT_GE(QMX_LineX(3.0, 0), 0);
  State().groups[0].dispatchError.Store(4);
  EXPECT_EQ(QMX_ResetMotion(), 0);
  EXPECT_EQ(QMX_GetErrorCode(0), 0);
  EXPECT_EQ(CommandCount(0), 0);
  EXPECT_EQ(CurPos(), (std::vector<double>{0.0, 0.0, 0.0, 0.0})) << "the card counters are cleared";
  EXPECT_EQ(Target(1), 0.0);
  EXPECT_EQ(QMX_LineX(0.5, 0), 0) << "the command index starts again";
  Settle();
  EXPECT_EQ(card.Output(0, 0), 500);
  EXPECT_DOUBLE_EQ(CurPos()[0], 0.5);
}

// The check reads 0 while dry run is on and 1 while it is off, so its result must not be used as a
// plain yes or no.
TEST_F(MotionControl, DryRunSwitch) {
  EXPECT_EQ(QMX_CheckDryRun(), 1);
  EXPECT_EQ(QMX_EnableDryRun(), 0);
  EXPECT_EQ(QMX_CheckDryRun(), 0);
  EXPECT_EQ(QMX_DisableDryRun(), 0);
  EXPECT_EQ(QMX_CheckDryRun(), 1);
}

// A size of 0 gets the same answer as a group number out of range. Group 3 isn't open but keeps
// its own size, while the moving group 0 refuses any change until it has stopped.
TEST_F(MotionControl, QueueSizeChangesOnlyWhileTheGroupIsIdle) {
  EXPECT_EQ(QMX_SetCmdQueueSize(0, 3), QMX_NO_GROUP);
  EXPECT_EQ(QMX_SetCmdQueueSize(10, 72), QMX_NO_GROUP);
  EXPECT_EQ(QMX_GetCmdQueueSize(3), 10000);
  EXPECT_EQ(QMX_GetCmdQueueSize(72), 0);
  EXPECT_EQ(QMX_SetCmdQueueSize(50, 3), 0) << "kept for a group not in use";
  EXPECT_EQ(QMX_GetCmdQueueSize(3), 50);
  ASSERT_GE(QMX_LineX(2.0, 0), 0);
  Cycles(2);
  EXPECT_EQ(QMX_SetCmdQueueSize(50, 0), QMX_FAILED);
  Settle();
  EXPECT_EQ(QMX_SetCmdQueueSize(50, 0), 0);
}

// The argument order is group, then axis. Two inches read as 50.8, whatever unit the caller set.
// An unmapped axis and an unknown group both read as 0.0, the same as a real position of zero.
TEST_F(MotionControl, TargetPositionIsInMachineUnits) {
  ASSERT_EQ(QMX_SetUnit(2, 0), 2);
  ASSERT_GE(QMX_LineY(2.0, 0), 0);
  EXPECT_DOUBLE_EQ(QMX_GetTargetPos(0, 1), 50.8);
  EXPECT_EQ(QMX_GetTargetPos(0, 5), 0.0) << "W is not mapped";
  EXPECT_EQ(QMX_GetTargetPos(80, 0), 0.0);
}

// The first call takes axis, then group, and the second takes group, then axis mask. An origin
// makes the current place 0 for its one axis and leaves the others alone.
TEST_F(MotionControl, DefineOriginAndDefinePositionHere) {
  ASSERT_GE(QMX_Line(1.5, -0.5, 0.0, 0.0, 0.0, 0.0, 0, 3), 0);
  Settle();
  EXPECT_EQ(QMX_DefineOrigin(4, 0), QMX_NO_GROUP);
  ASSERT_EQ(QMX_DefineOrigin(0, 0), 0);
  EXPECT_EQ(CurPos()[0], 0.0);
  EXPECT_EQ(CurPos()[1], -0.5);
  EXPECT_EQ(Target(0), 0.0);
  ASSERT_GE(QMX_LineX(0.25, 0), 0);
  Settle();
  EXPECT_DOUBLE_EQ(CurPos()[0], 0.25) << "moves go on from the new origin";

  card.SetEncoderLag(0, 1, 30);  // the encoder of Y stands 30 pulses behind its output
  EXPECT_EQ(QMX_DefinePosHere(0, 0), 0) << "an empty mask changes nothing";
  EXPECT_DOUBLE_EQ(CurPos()[1], -0.5);
  // Mask 2 is Y. The position is taken from the encoder: -0.5 less 30 pulses of 0.001 gives -0.53.
  // The target follows, so the next line to -0.5 really moves by 30 pulses.
  ASSERT_EQ(QMX_DefinePosHere(0, 2), 0);
  EXPECT_DOUBLE_EQ(CurPos()[1], -0.53);
  EXPECT_DOUBLE_EQ(Target(1), -0.53);
  ASSERT_GE(QMX_LineY(-0.5, 0), 0);
  EXPECT_EQ(QMX_DefinePosHere(0, 2), QMX_NOT_STOPPED);
  Settle();
  EXPECT_DOUBLE_EQ(CurPos()[1], -0.5);
  State().groups[0].dispatchError.Store(5);
  EXPECT_EQ(QMX_DefineOrigin(0, 0), QMX_FAILED);
  State().groups[0].dispatchError.Store(0);
}

// Setting the unit returns the unit itself and not 0, and a refused unit leaves the old one in
// force.
TEST_F(MotionControl, UnitAndCoordinateModeSettings) {
  EXPECT_EQ(QMX_SetUnit(3, 0), QMX_BAD_ARGUMENT);
  EXPECT_EQ(QMX_GetUnit(0), 1);
  EXPECT_EQ(QMX_SetUnit(2, 0), 2);
  EXPECT_EQ(QMX_GetUnit(0), 2);
  EXPECT_EQ(QMX_GetCoordType(0), 1);
  EXPECT_EQ(QMX_SetIncrease(0), 0);
  EXPECT_EQ(QMX_GetCoordType(0), 0);
  EXPECT_EQ(QMX_SetUnit(1, 71), QMX_NO_GROUP);
}

TEST_F(MotionControl, SmallRoutinesAndCounts) {
  QMX_ROUTINE previous = QMX_SetCycleInterruptRoutine(+[] {});
  EXPECT_EQ(previous, nullptr);
  // Passing null removes the routine, and the call hands back the one installed before, here the
  // lambda.
  EXPECT_NE(QMX_SetCycleInterruptRoutine(nullptr), nullptr);
  // Starts at 9 so that the 0 read at the end must have been written by the call that succeeded.
  uint16_t stock = 9;
  EXPECT_EQ(QMX_GetCurPulseStockCount(&stock, 6, 0), QMX_BAD_ARGUMENT);
  EXPECT_EQ(QMX_GetCurPulseStockCount(&stock, 0, 4), QMX_NOT_READY);
  EXPECT_EQ(QMX_GetCurPulseStockCount(&stock, 0, 0), 0);
  EXPECT_EQ(stock, 0);
  const unsigned before = card.sleeps;
  // A time of 0 or less returns without sleeping, which the card's count of sleeps shows.
  QMX_TimeDelay(0);
  QMX_TimeDelay(-4);
  EXPECT_EQ(card.sleeps, before);
  QMX_TimeDelay(3);
  EXPECT_GT(card.sleeps, before);
}

}  // namespace
}  // namespace qmx::test
