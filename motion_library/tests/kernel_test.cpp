// The per-group kernel: the fetch and its requests, holds, aborts, the soft
// limits, the push retry and the running command as callers see it.
#include <cmath>

#include "kernel.h"
#include "library_fixture.h"
#include "lookups.h"
#include "motion_control.h"
#include "queues.h"
#include "waits.h"

namespace qmx::test {
namespace {

// Tests on the kernel of group 0. Some call the kernel's functions directly, to look between the
// parts of a pass; others run whole cycles and watch the card's output and what callers read. Both
// work on the same global state, so values written into the kernel by hand carry over into later
// cycles.
class KernelTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    ASSERT_EQ(Open(), 0);
  }
  GroupKernel& K() { return State().kernel[0]; }
  // Reads the running command as a caller sees it, through the published copy and not the kernel's
  // own record. With `result` a test can tell a refused read from a zeroed command.
  CUR_COMMAND Current(std::int32_t* result = nullptr) {
    CUR_COMMAND info{};
    const std::int32_t r = QMX_GetCurCommand(&info, 0);
    if (result) *result = r;
    return info;
  }
};

TEST_F(KernelTest, WithoutBlendingTheNextCommandWaitsForTheLastOutput) {
  ASSERT_GE(QueueLine({1, 0}), 0);
  ASSERT_GE(QueueLine({2, 0}), 0);
  GroupKernel& k = K();
  ASSERT_EQ(FetchNextCommand(k), kCodeLine);  // the first line is loaded
  // The line is marked finished by hand and an empty pulse record is staged, so only the pending
  // output can keep the second line back.
  k.commandDone = 1;
  ASSERT_TRUE(PushPulseRecord(0, PulseRecord{}));
  EXPECT_EQ(FetchNextCommand(k), kCodeNothing);
  EXPECT_EQ(k.currentCommand.index, 0);
  // The pulse record is still staged; blending alone makes the difference.
  k.blendOn = 1;
  EXPECT_EQ(FetchNextCommand(k), kCodeLine) << "blending takes the next one at once";
  EXPECT_EQ(k.currentCommand.index, 1);
}

TEST_F(KernelTest, RequestsTheStateCannotServeStayRaised) {
  GroupKernel& k = K();
  ASSERT_GE(QueueLine({1, 0}), 0);
  ASSERT_EQ(FetchNextCommand(k), kCodeLine);
  // The fetch must not clear an abort it does not serve, or the request would be lost. The
  // continue is cleared instead, since left standing it could release a later hold at once.
  k.abortRequest.Store(kRaised);  // raised while the fetch runs
  k.continueRequest.Store(kRaised);
  EXPECT_EQ(FetchNextCommand(k), kCodeLine);
  EXPECT_EQ(k.abortRequest.Load(), kRaised) << "served by the next pass";
  EXPECT_EQ(k.continueRequest.Load(), 0) << "a continue while running means nothing";

  // The abort is lowered by hand so that only the queue reset is left to decide the next two
  // fetches.
  k.abortRequest.Store(0);
  k.state.Store(kGroupHolding);
  k.queueResetRequest.Store(kRaised);
  EXPECT_EQ(FetchNextCommand(k), kCodeDecelerateToHold);
  EXPECT_EQ(k.queueResetRequest.Load(), kRaised) << "the reset waits for the hold";
  k.state.Store(kGroupHeld);
  EXPECT_EQ(FetchNextCommand(k), kCodeReinit);
}

TEST_F(KernelTest, HoldOnAnIdleGroupIsDropped) {
  K().holdRequest.Store(kRaised);
  // One cycle has to clear the request; left raised, it would catch the line queued below.
  Cycles(1);
  EXPECT_EQ(K().holdRequest.Load(), 0);
  EXPECT_EQ(K().state.Load(), kGroupIdle);
  ASSERT_GE(QueueLine({0.2, 0}), 0);
  ASSERT_TRUE(RunUntilStopped()) << "the dropped hold does not hold the next move";
}

TEST_F(KernelTest, HoldAndContinueFinishTheMoveOnTarget) {
  ASSERT_GE(QueueLine({1.0, 0.5}), 0);
  Cycles(5);
  K().holdRequest.Store(kRaised);
  Cycles(2);
  // The kernel counts as held after these two cycles, but MotionStatus need not say so yet, hence
  // the wait that follows, of at most 200 cycles.
  EXPECT_EQ(K().state.Load(), kGroupHeld);
  ASSERT_TRUE([&] {
    for (int n = 0; n < 200; ++n, Cycles(1))
      if (MotionStatus(0) == QMX_HELD) return true;
    return false;
  }());
  const std::int32_t heldAt = card.Output(0, 0);
  // Ten more cycles without a pulse show that the axis really stands, and the count below 1000
  // that it stopped short of its target.
  Cycles(10);
  EXPECT_EQ(card.Output(0, 0), heldAt);
  EXPECT_LT(heldAt, 1000);
  K().continueRequest.Store(kRaised);
  ASSERT_TRUE(RunUntilStopped());
  // Both axes end on their full counts, 1.0 and 0.5 units, so the hold lost no pulses on either.
  EXPECT_EQ(card.Output(0, 0), 1000);
  EXPECT_EQ(card.Output(0, 1), 500);
}

TEST_F(KernelTest, AbortEndsTheMoveAndTheGroupTakesItsPositionFromTheCard) {
  ASSERT_GE(QueueLine({1.0, 0}), 0);
  ASSERT_GE(QueueLine({0.0, 0}), 0);
  // Eight cycles leave the first line running and the second one queued, so the abort has both to
  // deal with.
  Cycles(8);
  std::int32_t r = 0;
  EXPECT_EQ(Current(&r).nType, 1);
  AbortMotion(0);
  // 0x3F has six bits set, one for each axis: all positions are to be taken back from the card.
  EXPECT_EQ(State().groups[0].resyncMask.Load(), 0x3F);
  // Running the abort and the publishing by hand shows the aborted record before a whole cycle can
  // move on from it.
  AbortGroup(K());  // what the next pass does first
  PublishCurrentCommand(K());
  EXPECT_EQ(Current(&r).nType, -1) << "the aborted record until the group is idle";
  EXPECT_EQ(r, 0);
  ASSERT_TRUE(RunUntilStopped());
  Cycles(1);  // the resync runs at the start of the interrupt after the group came to rest
  Current(&r);
  EXPECT_EQ(r, QMX_FAILED) << "an idle group has no current command";
  EXPECT_EQ(State().groups[0].resyncMask.Load(), 0);
  const std::int32_t at = card.Output(0, 0);
  EXPECT_GT(at, 0);
  EXPECT_LT(at, 1000);
  // At 1000 pulses per unit, a stop at 400 pulses would have to give a target of 0.4. Target and
  // output position must both agree with the card, or the next move would start from the wrong
  // place.
  EXPECT_DOUBLE_EQ(State().groups[0].target[0].Load(), at / 1000.0) << "the target is where the card stands";
  EXPECT_DOUBLE_EQ(K().outputPosition.machine[0], at / 1000.0);
  Cycles(20);
  EXPECT_EQ(card.Output(0, 0), at) << "the queued line was dropped";
  // An absolute move to zero ends at count 0 only if the group knew where it stood; a wrong start
  // would show here as the remaining offset.
  ASSERT_GE(QueueLine({0.0, 0}), 0);
  ASSERT_TRUE(RunUntilStopped());
  EXPECT_EQ(card.Output(0, 0), 0) << "and the next move starts from there";
}

TEST_F(KernelTest, CurrentCommandOfADwell) {
  ASSERT_GE(QueueLine({0.05, 0}), 0);
  ASSERT_GE(QueueDwell(100.0), 0);
  std::int32_t r = 0;
  // The short line runs first, so the dwell has index 1; the loop steps until type 6 is published.
  for (int n = 0; n < 100 && Current(&r).nType != 6; ++n) Cycles(1);
  const CUR_COMMAND dwell = Current(&r);
  ASSERT_EQ(r, 0);
  EXPECT_EQ(dwell.nType, 6);
  EXPECT_EQ(dwell.nCommandIndex, 1);
  // For a dwell the speed field carries the remaining time, which is already below the 100 asked
  // once it is running.
  EXPECT_LT(dwell.dfFeedSpeed, 100.0) << "the time left";
  EXPECT_EQ(dwell.dfTarget[0], 0.0) << "no targets for a dwell";
  EXPECT_EQ(MotionStatus(0), QMX_DWELLING);
  Cycles(1);
  EXPECT_LT(Current(&r).dfFeedSpeed, dwell.dfFeedSpeed) << "the time left counts down as callers read it";
}

// The cycle publishes the running command only when it differs from what
// callers see: every field that changes alone must still reach them.
TEST_F(KernelTest, EveryChangeOfTheRunningCommandIsPublished) {
  GroupKernel& k = K();
  // `change` edits the kernel's command and `seen` looks for that edit in the published copy. The
  // lambdas capture nothing, so they convert to plain function pointers.
  struct Case {
    const char* what;
    void (*change)(IpoCommand&);
    bool (*seen)(const CommandInfo&);
  };
  // Each case changes as little as possible, so a comparison that skips a field fails on its own
  // row. The published copy has one direction for arc and helix, so the helix row sets the code
  // too. In the last row -0.0 equals 0.0 by value, and only a comparison that tells their signs
  // apart notices the change.
  const Case cases[] = {
      {"code", [](IpoCommand& c) { c.code = kCodeArc; }, [](const CommandInfo& i) { return i.code == kCodeArc; }},
      {"arc direction", [](IpoCommand& c) { c.direction = 1; }, [](const CommandInfo& i) { return i.direction == 1; }},
      {"helix direction",
       [](IpoCommand& c) {
         c.code = kCodeHelix;
         c.helixDirection = 1;
       },
       [](const CommandInfo& i) { return i.code == kCodeHelix && i.direction == 1; }},
      {"index", [](IpoCommand& c) { c.index = 7; }, [](const CommandInfo& i) { return i.index == 7; }},
      {"time left of a dwell", [](IpoCommand& c) { c.speed = 99.0; },
       [](const CommandInfo& i) { return i.speed == 99.0; }},
      {"last target", [](IpoCommand& c) { c.target[5] = 1.5; },
       [](const CommandInfo& i) { return i.target[5] == 1.5; }},
      {"sign of a zero target", [](IpoCommand& c) { c.target[0] = -0.0; },
       [](const CommandInfo& i) { return std::signbit(i.target[0]); }},
  };
  for (const Case& c : cases) {
    // Publishing a blank command first gives each case the same base, so that nothing left from
    // the row before can hide a missing update.
    k.currentCommand = IpoCommand{};
    PublishCurrentCommand(k);
    c.change(k.currentCommand);
    PublishCurrentCommand(k);
    EXPECT_TRUE(c.seen(k.published.Load())) << c.what;
  }
}

TEST_F(KernelTest, SoftLimitRefusesTheStepBeyondAndAllowsMovingBack) {
  // The limit is written straight into the kernel's geometry, and bit 0 of the mask turns the
  // check on for X.
  State().kernel[0].geometry.softMax[0] = 1.0;
  K().overTravelMask.Store(1);
  ASSERT_GE(QueueLine({2.0, 0}), 0);
  ASSERT_GE(QueueLine({0.0, 0}), 0);
  ASSERT_TRUE(RunUntilStopped());
  EXPECT_EQ(GroupErrorCode(0), QMX_ERROR_OVER_TRAVEL_X);
  Cycles(100);  // the card puts out what its FIFO holds
  EXPECT_LE(card.Output(0, 0), 1000) << "the refused step was not sent";
  EXPECT_GT(card.Output(0, 0), 900);
  EXPECT_EQ(CommandCount(0), 0) << "the queue was flushed";
  EXPECT_LE(K().outputPosition.machine[0], 1.0);

  // The error of the refused step has to be cleared before the group takes another move.
  ASSERT_TRUE(ClearErrorAndWait(1, 0));
  // X stands between 0.9 and 1.0. The target 0.7 is itself beyond the new limit of 0.5, yet the
  // move is accepted because each step brings the axis nearer to the range.
  K().geometry.softMax[0] = 0.5;  // the axis now stands beyond the limit
  ASSERT_GE(QueueLine({0.7, 0}), 0);
  ASSERT_TRUE(RunUntilStopped());
  EXPECT_EQ(GroupErrorCode(0), 0) << "moving back toward the range is allowed";
}

}  // namespace
}  // namespace qmx::test

namespace qmx::test {
namespace {

TEST_F(KernelTest, OverrideRatesAreAppliedByTheCycle) {
  struct Case {
    std::uint16_t code;
    double asked;
    double applied;
    bool replans;
  };
  // A path rate of 0.5 is raised to 1.0, while a point-to-point rate of 150 is applied as it is.
  // The latter must not replan, because the running command is a line.
  const Case cases[] = {{kFeedOverride, 50.0, 50.0, true}, {kFeedOverride, 0.5, 1.0, true},
                        {kPtpOverride, 150.0, 150.0, false}};
  // A line of 100 units is still running in every case, so there is a path to replan.
  ASSERT_GE(QueueLine({100.0, 0}), 0);
  Cycles(2);
  for (const Case& c : cases) {
    GroupKernel& k = K();
    (c.code == kFeedOverride ? k.askedFeedOverride : k.askedPtpOverride).Store(c.asked);
    // Rate and code are in place before the request goes up, so the cycle that sees the request
    // finds both.
    k.overrideCode.Store(c.code);
    // The counter runs on through the cases, so each one compares with its value just before the
    // request.
    const int replans = moves.replans;
    k.overrideRequest.Store(kRaised);
    Cycles(1);
    EXPECT_EQ(k.overrideRequest.Load(), 0);
    EXPECT_EQ(c.code == kFeedOverride ? k.feedOverride : k.ptpOverride, c.applied) << c.asked;
    EXPECT_EQ((c.code == kFeedOverride ? k.askedFeedOverride : k.askedPtpOverride).Load(), c.applied)
        << "a rate of 1 or less is raised to 1, also where it was asked";
    EXPECT_EQ(moves.replans > replans, c.replans) << "a line is replanned only for the path rate";
  }
}

TEST_F(KernelTest, AbortWithDecelerationShortensOnlyALongerRunningRamp) {
  GroupKernel& k = K();
  ASSERT_GE(QueueLine({100.0, 0}), 0);
  Cycles(2);
  // A planned ramp of 300 ms over 12 units is written by hand, well above the 50 ms asked for
  // below.
  k.plan.decTime = 300.0;
  k.plan.decDistance = 12.0;
  k.interpolationResult = 42;
  ASSERT_TRUE(RequestShortenDeceleration(0, 50.0));
  // A negative time is refused and must not disturb the valid request already waiting for the next
  // cycle.
  EXPECT_FALSE(RequestShortenDeceleration(0, -1.0));
  Cycles(1);
  // The time is rounded up to whole cycles: 50 / 4.9152 is 10.17, so 11 cycles are used.
  const double shortened = 11 * State().interpolationPeriod.Load();  // 54.0672 ms
  EXPECT_DOUBLE_EQ(k.plan.decTime, shortened);
  EXPECT_DOUBLE_EQ(k.decTime, shortened);
  // The distance shrinks in proportion to the time, which keeps the speed at the start of the
  // ramp: 12 * 54.0672 / 300 = 2.162688 units.
  EXPECT_DOUBLE_EQ(k.plan.decDistance, 12.0 * shortened / 300.0);
  k.interpolationResult = 43;  // already decelerating
  // 20 ms would be shorter than the present ramp, so only the deceleration already under way
  // explains the refusal, and the plan must stay as it was.
  EXPECT_FALSE(ShortenDeceleration(k, 20.0));
  EXPECT_DOUBLE_EQ(k.plan.decTime, shortened);
}

}  // namespace
}  // namespace qmx::test
