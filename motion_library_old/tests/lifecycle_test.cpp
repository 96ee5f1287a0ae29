// Opening and closing on the simulated card.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>

#include "cycle.h"
#include "group_step.h"
#include "library_state.h"
#include "lifecycle.h"
#include "lockstep_fixture.h"
#include "waits.h"

namespace pelmor::test {
namespace {

using Lifecycle = LockstepTest;

TEST_F(Lifecycle, OpensAtTheCardsRealCycleAndCloses) {
  Install();
  ASSERT_EQ(Open(), QMX_OK);
  // The period kept is the one the card can really produce, not the one asked for. 4.9152 ms is
  // four times the 1.2288 ms that the 0.999 ms test gets.
  EXPECT_FLOAT_EQ(static_cast<float>(L().interpPeriod.Load()), 4.9152f);
  EXPECT_TRUE(Card().EngineRunning());
  EXPECT_TRUE(Card().PulseOutputSelected());
  EXPECT_FALSE(Card().PositionReady());
  EXPECT_EQ(L().activeGroupCount, 1) << "no group defined: group 0 on card 0";
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(CloseSystem(), QMX_OK);
  EXPECT_FALSE(Card().EngineRunning());
  EXPECT_EQ(L().cardOpen[0].Load(), 0);
  EXPECT_EQ(Open(), QMX_OK) << "closed cards open again";
}

TEST_F(Lifecycle, RegisterTraceShowsTheBringUpInOrder) {
  Install({marvek_sim::CardModel::FourAxis, marvek_sim::CardModel::FourAxis});
  ASSERT_EQ(Open(5.0, 2), QMX_OK);
  // This matcher wants the exact value, while bitSet below accepts any write with the bit set,
  // whatever else the register holds. Both capture by value, because the returned lambdas outlive
  // the parameters.
  auto write = [](std::uint32_t offset, std::uint16_t value) {
    return [=](const marvek_sim::TraceEntry& e) {
      return e.write && e.space == 2 && e.offset == offset && e.value == value;
    };
  };
  auto bitSet = [](std::uint32_t offset, std::uint16_t bit) {
    return [=](const marvek_sim::TraceEntry& e) {
      return e.write && e.space == 2 && e.offset == offset && (e.value & bit);
    };
  };
  struct Step {
    const char* what;
    std::function<bool(const marvek_sim::TraceEntry&)> matches;
  };
  const Step first[] = {
      {"card reset before set-up", write(0x00, 0x0200)},
      {"cycle: code 5, divider 5", write(0x3A, 0x5005)},
      {"cycle interrupt on", bitSet(0x38, 0x4000)},
      {"encoder 3 cleared", write(0x5C, 0x0008)},
      {"encoders counting", bitSet(0x5A, 0x8000)},
      {"engine started", bitSet(0x38, 0x0080)},
  };
  const Step second[] = {
      {"card reset before set-up", write(0x00, 0x0200)},
      {"cycle of card 0, code 5", write(0x3A, 0x5005)},
      {"encoders counting", bitSet(0x5A, 0x8000)},
      {"engine started", bitSet(0x38, 0x0080)},
  };
  const std::vector<marvek_sim::TraceEntry> t0 = Card(0).Trace();
  auto at = t0.begin();
  for (const Step& step : first) {
    // The search resumes at the entry last found, so the steps must appear in this order with any
    // other accesses between them. It does not step past that entry, which is harmless while
    // neighbouring steps use different offsets; two neighbours on one register could match a
    // single write.
    at = std::find_if(at, t0.end(), step.matches);
    ASSERT_NE(at, t0.end()) << "card 0: " << step.what << " missing or out of order";
  }
  const std::vector<marvek_sim::TraceEntry> t1 = Card(1).Trace();
  at = t1.begin();
  for (const Step& step : second) {
    at = std::find_if(at, t1.end(), step.matches);
    ASSERT_NE(at, t1.end()) << "card 1: " << step.what << " missing or out of order";
  }
  // This search covers the whole trace of card 1, not just the part after the last step, so
  // enabling the cycle interrupt at any point of the bring-up would fail.
  EXPECT_EQ(std::find_if(t1.begin(), t1.end(), bitSet(0x38, 0x4000)), t1.end()) << "card 1 has no cycle interrupt";
}

// Counts the group step's passes per cycle.
struct PassCounter {
  int steps = 0;
};
void CountPasses(int group, int, void* context) {
  // The context must point to a living PassCounter, which is why tests remove the step before
  // their counter goes out of scope. With one active group, one call equals one pass.
  static_cast<PassCounter*>(context)->steps++;
  TakePlannerRequests(group);
}

TEST_F(Lifecycle, EveryPeriodRunsItsCycleFromTheRightSource) {
  struct Case {
    double period;
    bool timer;
  };
  // The periods sit on both sides of the switch: 1.0 still runs from the card's own cycle, 0.999
  // already needs the timer. Each case gets a fresh bus, open and close.
  for (const Case c : {Case{1.0, false}, Case{0.999, true}, Case{0.5, true}, Case{0.4, true}, Case{5.0, false}}) {
    SCOPED_TRACE(c.period);
    Install();
    ASSERT_EQ(Open(c.period), QMX_OK);
    EXPECT_EQ(L().timerMode.Load(), c.timer);
    EXPECT_GT(L().interpPeriod.Load(), 0.0);
    PassCounter counter;
    InstallGroupStep(&CountPasses, &counter);
    const std::uint64_t before = Card().Cycles();
    ASSERT_TRUE(Advance(40));
    EXPECT_GT(counter.steps, 0) << "the cycle runs";
    if (c.timer) {
      // Each timer interrupt runs 2 + trunc(5 / period) passes over the group.
      const double period = L().cyclePeriod.Load();
      const int passes = 2 + static_cast<int>(std::trunc(5.0 / period)) + (period < 0.25 ? 1 : 0);
      // How many interrupts fall within the advance is not fixed, so only whole multiples are
      // required. The next check rules out 0, which would also divide evenly.
      EXPECT_EQ(counter.steps % passes, 0) << counter.steps << " steps, " << passes << " per interrupt";
      EXPECT_GT(counter.steps, passes - 1);
    } else {
      // From the card's own cycle, the group step runs twice per card cycle, so 40 cycles give 80
      // steps. The cycle count is taken after the step is installed and before the advance, so
      // both counts cover the same stretch.
      EXPECT_EQ(static_cast<std::uint64_t>(counter.steps), 2 * (Card().Cycles() - before));
    }
    InstallGroupStep(nullptr, nullptr);
    ASSERT_EQ(CloseSystem(), QMX_OK);
    bus_.reset();
  }
}

TEST_F(Lifecycle, BadArgumentsAreRefusedBeforeAnyCardIsTouched) {
  Install();
  struct Case {
    const char* what;
    double period;
    std::uint16_t count;
    CARD_CONFIG entry;
  };
  const Case cases[] = {
      {"negative period", -0.5, 1, {QMX_CARD_PCI_4, 0, 0, 0}},
      {"period above 200", 200.5, 1, {QMX_CARD_PCI_4, 0, 0, 0}},
      {"period not a number", std::nan(""), 1, {QMX_CARD_PCI_4, 0, 0, 0}},
      {"13 cards", 5.0, 13, {QMX_CARD_PCI_4, 0, 0, 0}},
      {"address card below 0x200", 5.0, 1, {QMX_CARD_ISA_6, 0x1F0, 5, 0}},
      {"address card with line 4", 5.0, 1, {QMX_CARD_ISA_4, 0x300, 4, 0}},
      {"unknown type", 5.0, 1, {7, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CARD_CONFIG list[13];
    // Each entry gets the same configuration, so the 13-card case has 13 otherwise valid entries
    // and only the count is wrong. The array has to hold 13 for that case to stay in bounds.
    std::fill(std::begin(list), std::end(list), c.entry);
    EXPECT_EQ(InitCore(c.period, list, c.count), QMX_BAD_ARGUMENT);
    EXPECT_EQ(L().cardOpen[0].Load(), 0);
    EXPECT_FALSE(Card().EngineRunning());
  }
  EXPECT_EQ(InitCore(5.0, nullptr, 1), QMX_BAD_ARGUMENT);
}

TEST_F(Lifecycle, AnAddressCardIsMarkedOpenButNeverOpened) {
  Install();
  CARD_CONFIG list[2] = {{QMX_CARD_PCI_4, 0, 0, 0}, {QMX_CARD_ISA_4, 0x200, 5, 0}};
  ASSERT_EQ(InitCore(5.0, list, 2), QMX_OK);
  EXPECT_EQ(L().cardOpen[1].Load(), 1);
}

TEST_F(Lifecycle, AFailedOpenClosesEveryCardItOpenedAndARetryOpens) {
  Install();  // one card on the bus, two listed: the second init fails
  EXPECT_EQ(Open(5.0, 2), QMX_FAILED);
  // A failed open leaves its own state, kOpenFailed, not the 0 seen after a normal close. The
  // retry below shows that this state does not block another open.
  EXPECT_EQ(L().systemOpen.Load(), kOpenFailed);
  EXPECT_FALSE(Card().EngineRunning());
  for (int c = 0; c < kCards; ++c) EXPECT_EQ(L().cardOpen[c].Load(), 0);
  EXPECT_EQ(Open(5.0, 1), QMX_OK) << "the first card was released";
}

TEST_F(Lifecycle, WithoutAFirstCycleTheOpenGivesUpAfter10000Polls) {
  Install();
  // Set before the open, so the first cycle interrupt never arrives while the card goes on
  // counting its cycles. That count is what measures the wait exactly.
  Card().SetNeverInterrupts(true);
  EXPECT_EQ(Open(), QMX_FAILED);
  EXPECT_EQ(Card().Cycles(), 10000u + 100u) << "one card cycle per 1 ms poll, then the close's 100 ms pause";
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], "Error|Cannot open this device !\n Please check your system resources ! ");
  Card().SetNeverInterrupts(false);
  EXPECT_EQ(Open(), QMX_OK);
}

TEST_F(Lifecycle, ASecondOpenWhileOpenChangesNothing) {
  Install();
  ASSERT_EQ(Open(), QMX_OK);
  // The queue's storage is compared by address, which would reveal a second open that replaced it.
  // The open state is checked too, since a failed open elsewhere ends in kOpenFailed.
  const void* storage = L().commandQueue[0].pData;
  EXPECT_EQ(Open(), QMX_FAILED);
  EXPECT_EQ(L().commandQueue[0].pData, storage);
  EXPECT_EQ(L().systemOpen.Load(), kOpen);
}

// A group that comes to rest held and drops resets while holding.
void HoldingGroup(int group, int, void*) {
  // These values are written again on each pass, so a reset request is dropped and motion never
  // reads as done. The close must still come to an end and return QMX_OK.
  PlannerGroup& p = L().planner[group];
  p.bRunStateOut.Store(static_cast<std::uint8_t>(RunState::Held));
  p.bResetReq.Store(0);
  p.bMotionDone.Store(0);
}

TEST_F(Lifecycle, CloseEndsWithAHoldingGroupAndWithADeadCycle) {
  Install();
  ASSERT_EQ(Open(), QMX_OK);
  InstallGroupStep(&HoldingGroup, nullptr);
  EXPECT_EQ(CloseSystem(), QMX_OK);
  EXPECT_EQ(L().systemOpen.Load(), 0);
  InstallGroupStep(nullptr, nullptr);

  // The second half starts from a fresh open with the normal group step back, so the close meets
  // only one obstacle: interrupts that stop after a good bring-up.
  ASSERT_EQ(Open(), QMX_OK);
  Card().SetNeverInterrupts(true);
  EXPECT_EQ(CloseSystem(), QMX_OK);
  EXPECT_FALSE(Card().EngineRunning());
}

}  // namespace
}  // namespace pelmor::test

namespace pelmor::test {
namespace {

// Atomic because the installed routine counts during the cycle interrupt while the test thread
// clears and reads the value.
std::atomic<int> g_cycles{0};
void CountCycle() { g_cycles.fetch_add(1); }

TEST_F(Lifecycle, ResetDeviceAndANewPeriodKeepTheCycleRunning) {
  Install();
  ASSERT_EQ(Open(), QMX_OK);
  ASSERT_EQ(QMX_SetCycleInterruptRoutine(&CountCycle), QMX_OK);
  EXPECT_EQ(QMX_ResetDevice(0), QMX_OK);
  EXPECT_EQ(QMX_ResetDevice(1), QMX_BAD_ARGUMENT) << "not open";
  // Cleared after the reset, so cycles counted before it cannot hide a cycle that stayed off. The
  // same is done after the period change below.
  g_cycles = 0;
  ASSERT_TRUE(Advance(20));
  EXPECT_GT(g_cycles.load(), 0) << "the cycle interrupt is on again after the reset";

  // The export answers 2 for a request of 2.0, while the period in force is the card's own step
  // and may be shorter. The getter must agree with the cycle period the library runs on.
  EXPECT_EQ(QMX_SetInterpolateTime(2.0), 2);
  EXPECT_GT(QMX_GetInterpolateTime(), 1.0);
  EXPECT_LE(QMX_GetInterpolateTime(), 2.0) << "the card's step at or below the request";
  EXPECT_DOUBLE_EQ(QMX_GetInterpolateTime(), L().cyclePeriod.Load());
  g_cycles = 0;
  ASSERT_TRUE(Advance(20));
  EXPECT_GT(g_cycles.load(), 0);
}

}  // namespace
}  // namespace pelmor::test

namespace pelmor::test {
namespace {

// A timer-mode open comes back from a device reset with the local timer and
// its interrupt running the cycle, as the bring-up started them.
TEST_F(Lifecycle, ResetDeviceInTimerModeBringsTheCycleBack) {
  for (const double period : {0.999, 0.5}) {
    SCOPED_TRACE(period);
    Install();
    ASSERT_EQ(Open(period), QMX_OK);
    ASSERT_TRUE(L().timerMode.Load());
    const double before = L().cyclePeriod.Load();
    PassCounter counter;
    InstallGroupStep(&CountPasses, &counter);
    // The local timer runs on its own clock: card cycles until it has run out twice.
    auto runsTwice = [&] {
      // Counting restarts on each use, so the second call sees only steps made after the reset.
      // For a real period of 1.2288 ms there are 6 passes per interrupt, so 12 steps are needed;
      // the loop gives up after 40 advances.
      counter.steps = 0;
      const int passes = 2 + static_cast<int>(std::trunc(5.0 / before));
      for (int n = 0; n < 40 && counter.steps < 2 * passes; ++n)
        if (!Advance(10)) return false;
      return counter.steps >= 2 * passes;
    };
    // Running once before the reset proves the timer already drove the cycle, so a failure
    // afterwards can be put down to the reset.
    ASSERT_TRUE(runsTwice());
    EXPECT_EQ(QMX_ResetDevice(0), QMX_OK);
    EXPECT_TRUE(runsTwice()) << "the timer interrupt runs the cycle again";
    EXPECT_TRUE(L().timerMode.Load()) << "the source chosen at the open is kept";
    EXPECT_DOUBLE_EQ(L().cyclePeriod.Load(), before);
    InstallGroupStep(nullptr, nullptr);
    ASSERT_EQ(CloseSystem(), QMX_OK);
    bus_.reset();
  }
}

// 0.999 ms is below the card's 1 ms floor of the DDA source: the card's next
// step, 1.2288 ms, runs from the timer with 2 + trunc(5 / 1.2288) = 6 passes.
TEST_F(Lifecycle, APeriodOf0999GivesTheCards12288AndRunsFromTheTimer) {
  Install();
  ASSERT_EQ(Open(0.999), QMX_OK);
  EXPECT_EQ(static_cast<float>(L().cyclePeriod.Load()), 1.2288f);
  EXPECT_EQ(static_cast<float>(L().interpPeriod.Load()), 1.2288f);
  EXPECT_TRUE(L().timerMode.Load());
  PassCounter counter;
  InstallGroupStep(&CountPasses, &counter);
  ASSERT_TRUE(Advance(40));
  EXPECT_GT(counter.steps, 0);
  // The remainder shows which period sets the passes: the requested 0.999 would give 2 +
  // trunc(5.005) = 7 per interrupt, the real 1.2288 gives 6.
  EXPECT_EQ(counter.steps % 6, 0) << counter.steps;
  InstallGroupStep(nullptr, nullptr);
}

// Which routine may serve waits inline: only the one on the cycle's card.
struct Marks {
  // A mark of -1 means the routine has not run, so it cannot be mistaken for either answer, 0 or
  // 1.
  std::atomic<int> onCycleCard{-1}, onOtherCard{-1}, calls0{0}, calls1{0};
};
Marks g_marks;
void MarkCard0(char*) {
  // The mark is stored before the count goes up, so a test that sees a count above 0 also sees a
  // valid mark.
  g_marks.onCycleCard = OnCycleThread() ? 1 : 0;
  g_marks.calls0.fetch_add(1);
}
void MarkCard1(char*) {
  g_marks.onOtherCard = OnCycleThread() ? 1 : 0;
  g_marks.calls1.fetch_add(1);
}

TEST_F(Lifecycle, TheInInterruptMarkerIsThatOfTheCycleCardsThreadOnly) {
  Install({marvek_sim::CardModel::FourAxis, marvek_sim::CardModel::FourAxis});
  ASSERT_EQ(Open(5.0, 2), QMX_OK);
  ASSERT_EQ(QMX_SetLIORoutine(&MarkCard0, 0), QMX_OK);
  ASSERT_EQ(QMX_SetLIORoutine(&MarkCard1, 1), QMX_OK);
  for (std::uint16_t card : {0, 1}) {
    // The timer is used to get the local I/O routine called on both cards. Its value and trigger
    // are set before it is enabled.
    ASSERT_EQ(QMX_SetTimer(200000, card), QMX_OK);
    ASSERT_EQ(QMX_EnableTimerTrigger(card), QMX_OK);
    ASSERT_EQ(QMX_EnableTimer(card), QMX_OK);
  }
  ASSERT_TRUE(Advance(10));
  EXPECT_GT(g_marks.calls0.load(), 0);
  EXPECT_GT(g_marks.calls1.load(), 0);
  EXPECT_EQ(g_marks.onCycleCard.load(), 1) << "card 0 runs the cycle: its routines serve waits inline";
  EXPECT_EQ(g_marks.onOtherCard.load(), 0) << "card 1's routines wait as callers do";
  EXPECT_FALSE(OnCycleThread()) << "nor does the test's own thread";
  // The routines are taken out again so that neither card keeps calling into this test's marks.
  for (std::uint16_t card : {0, 1}) QMX_SetLIORoutine(nullptr, card);
}

}  // namespace
}  // namespace pelmor::test
