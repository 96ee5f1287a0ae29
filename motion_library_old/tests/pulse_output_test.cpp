// Scripted pulse records through the output step onto the simulated card.
#include <gtest/gtest.h>

#include "Pelmor.h"
#include "group_step.h"
#include "library_state.h"
#include "lifecycle.h"
#include "lockstep_fixture.h"
#include "scripted_group.h"
#include "waits.h"

extern "C" {
// Pulse records are replayed from a ScriptedRecords list, and the sums that reach the card's
// output counters are compared with the library's own counts. A test opens the library, fills a
// script, hooks it in with InstallScript and lets RunOut advance cycles until nothing is left to
// send. The script is hooked in by pointer, so a test can refill its records, set next back to 0
// and run again. Dry run changes and posted requests are picked up by the cycle, so those tests
// advance it before checking.
QMX_RESULT QMX_SetMaxPulseSpeed(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t);
QMX_RESULT QMX_SetMaxPulseAcc(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t);
QMX_RESULT QMX_SetGroupContent(uint16_t, uint16_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t);
QMX_RESULT QMX_EnableDryRun(void);
QMX_RESULT QMX_DisableDryRun(void);
}

namespace pelmor::test {
namespace {

class PulseOutput : public LockstepTest {
 protected:
  void SetUp() override {
    LockstepTest::SetUp();
    Install();
  }
  void TearDown() override {
    InstallScript(nullptr);
    LockstepTest::TearDown();
  }
  // Runs until the script is out and the card's FIFOs are empty.
  void RunOut(ScriptedRecords& script) {
    // All three must be over: records not yet taken, pulses still in the card's FIFO, and a system
    // state other than idle. Reaching 2000 cycles is not a failure here; the counts checked by the
    // test show it.
    for (int n = 0; n < 2000 && (script.next < script.records.size() || Card().FifoStock(0) > 0 ||
                                 L().systemStateOut.Load() != static_cast<std::uint8_t>(SystemState::Idle));
         ++n)
      ASSERT_TRUE(Advance(1));
  }
};

TEST_F(PulseOutput, EveryCountReachesTheCardExactly) {
  ASSERT_EQ(Open(), QMX_OK);
  ScriptedRecords script;
  // Totals over 50 records: 50 * 7 = 350, 50 * -3 = -150, and ten rounds of 0 to 4 make 100.
  for (int i = 0; i < 50; ++i) script.records.push_back(Pulses(7, -3, i % 5));
  InstallScript(&script);
  RunOut(script);
  EXPECT_EQ(Card().OutputCounter(0), 350);
  EXPECT_EQ(Card().OutputCounter(1), -150);
  EXPECT_EQ(Card().OutputCounter(2), 100);
  EXPECT_EQ(L().cycle[0].refPosOffset[0].Load(), 350) << "the library's own count";
  EXPECT_EQ(L().systemStateOut.Load(), static_cast<std::uint8_t>(SystemState::Idle)) << "empty queues stop the run";
  EXPECT_EQ(L().stateErrorOut.Load(), 0);
}

TEST_F(PulseOutput, GroupsOnOneChannelAreSummed) {
  ASSERT_EQ(QMX_SetGroupContent(0, 0, 0, -1, -1, -1, -1, -1), QMX_OK);
  ASSERT_EQ(QMX_SetGroupContent(1, 0, 0, 1, -1, -1, -1, -1), QMX_OK);
  ASSERT_EQ(Open(), QMX_OK);
  ScriptedRecords script;
  script.group = -1;  // every group pushes the same script in turn
  for (int i = 0; i < 40; ++i) script.records.push_back(Pulses(5, 2));
  InstallScript(&script);
  RunOut(script);
  EXPECT_EQ(Card().OutputCounter(0), 200) << "both groups' X on channel 0";
  // The 40 records are shared out, each going to one group, so only the sum of 40 * 5 = 200 is
  // fixed. How many each group took is left open.
  const std::int32_t group0 = L().cycle[0].refPosOffset[0].Load(), group1 = L().cycle[1].refPosOffset[0].Load();
  EXPECT_GT(group0, 0);
  EXPECT_GT(group1, 0);
  EXPECT_EQ(group0 + group1, 200);
  EXPECT_EQ(Card().OutputCounter(1), L().cycle[1].refPosOffset[1].Load()) << "only group 1 maps Y";
}

TEST_F(PulseOutput, DryRunSendsNothingCountsAndRestoresThePosition) {
  ASSERT_EQ(Open(), QMX_OK);
  ScriptedRecords script;
  for (int i = 0; i < 10; ++i) script.records.push_back(Pulses(4));
  InstallScript(&script);
  RunOut(script);
  ASSERT_EQ(Card().OutputCounter(0), 40);
  ASSERT_EQ(QMX_EnableDryRun(), QMX_OK);
  ASSERT_TRUE(Advance(2));
  // Ten records of 6 add 60 to the library's count of 40, giving 100, while the card stays at 40.
  script.records.assign(10, Pulses(6));
  script.next = 0;
  RunOut(script);
  EXPECT_EQ(Card().OutputCounter(0), 40) << "no pulse reached the card";
  EXPECT_EQ(L().cycle[0].refPosOffset[0].Load(), 100);
  ASSERT_EQ(QMX_DisableDryRun(), QMX_OK);
  ASSERT_TRUE(Advance(2));
  EXPECT_EQ(L().cycle[0].refPosOffset[0].Load(), 40) << "back to the start of the dry run";
}

TEST_F(PulseOutput, PulseLimitsRecordTheirErrorButTheRecordIsStillSent) {
  ASSERT_EQ(Open(), QMX_OK);
  ASSERT_EQ(QMX_SetMaxPulseSpeed(1000, 32767, 32767, 32767, 32767, 32767), QMX_OK);
  ScriptedRecords script;
  // 900 is under the limit of 1000 and 2000 is over it, yet the card gets both, 2900 in all.
  script.records = {Pulses(900), Pulses(2000)};
  InstallScript(&script);
  RunOut(script);
  EXPECT_EQ(Card().OutputCounter(0), 2900);
  EXPECT_EQ(L().stateErrorOut.Load(), 4);
  EXPECT_EQ(L().errorOut.Load(), kRaised);

  // Clears the recorded 4, so that the 5 checked below can only come from the second script.
  L().resetRequest.Store(kRaised);
  ASSERT_TRUE(Advance(2));
  ASSERT_EQ(L().stateErrorOut.Load(), 0);
  ASSERT_EQ(QMX_SetMaxPulseAcc(100, 32767, 32767, 32767, 32767, 32767), QMX_OK);
  // From 50 to 200 is a change of 150, over the limit of 100. Both records still go out: 2900 +
  // 250 = 3150.
  script.records = {Pulses(50), Pulses(200)};
  script.next = 0;
  RunOut(script);
  EXPECT_EQ(L().stateErrorOut.Load(), 5);
  EXPECT_EQ(Card().OutputCounter(0), 3150);
}

TEST_F(PulseOutput, PostedRequestsTimeOutRunLaterAndServeInlineOnTheCycleThread) {
  ASSERT_EQ(Open(), QMX_OK);
  Card().SetNeverInterrupts(true);
  const std::uint64_t before = Card().Cycles();
  EXPECT_EQ(PostHwRequest(HwRequest::MaxPulseSpeed, 0), QMX_TIMEOUT);
  EXPECT_EQ(Card().Cycles() - before, 500u) << "500 polls of 1 ms";
  // Stored only after the request timed out: the value is read when the request is served, not
  // when it is posted.
  L().maxPulseSpeed[0].Store(77);
  Card().SetNeverInterrupts(false);
  ASSERT_TRUE(Advance(2));
  EXPECT_TRUE(L().hwRequest.Free()) << "the timed-out request ran later";
  EXPECT_EQ(L().maxPulseSpeedUse[0], 77);

  // From a routine on the cycle's thread the request is served inline.
  static std::int32_t inlineResult;
  inlineResult = 99;
  L().maxPulseAcc[0].Store(55);
  L().userCycleRoutine.Store([] { inlineResult = PostHwRequest(HwRequest::MaxPulseAcc, 0); });
  ASSERT_TRUE(Advance(1));
  L().userCycleRoutine.Store(nullptr);
  EXPECT_EQ(inlineResult, QMX_OK);
  EXPECT_EQ(L().maxPulseAccUse[0], 55);
}

}  // namespace
}  // namespace pelmor::test
