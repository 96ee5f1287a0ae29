// The cycle's system state machine, the posted hardware request and the waits.
#include <thread>
#include <utility>

#include "cycle.h"
#include "library_fixture.h"
#include "motion_common/interrupt_context.h"
#include "system_open.h"
#include "waits.h"

namespace qmx::test {
namespace {

// These tests work on an opened library at two levels. Some set the request words themselves and
// call SystemStateStep or ServiceStep directly, to pin down a single transition; the others let
// the fake card's interrupts run the cycle through Cycles or the sleeps inside PostRequest. The
// assertion in SetUp is fatal, so a failed open skips the test body.
class StateMachineTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    ASSERT_EQ(Open(), 0);
  }
};

TEST_F(StateMachineTest, TransitionsAndRequestPriorities) {
  // These bits exist only for the table, which uses them to combine requests; each is turned into
  // its own request word below.
  enum Req { kStop = 1, kHomeDone = 2, kHome = 4, kStart = 8, kReset = 16 };
  struct Case {
    const char* what;
    SystemState from;
    int raised;
    SystemState to;
    bool pending;
  };
  // When idle, home wins over start and start over reset; when running, reset wins over stop. A
  // reset in idle needs no abort, so the state stays idle with nothing pending. Only the cases
  // that enter kSysAborting leave a transition pending, for ServiceStep to finish.
  const Case cases[] = {
      {"idle: start", kSysIdle, kStart, kSysRunning, false},
      {"idle: start beats reset", kSysIdle, kStart | kReset, kSysRunning, false},
      {"idle: reset", kSysIdle, kReset, kSysIdle, false},
      {"idle: home", kSysIdle, kHome, kSysHoming, false},
      {"idle: home before start", kSysIdle, kHome | kStart, kSysHoming, false},
      {"idle: stop is dropped", kSysIdle, kStop, kSysIdle, false},
      {"running: stop", kSysRunning, kStop, kSysIdle, false},
      {"running: reset replaces stop", kSysRunning, kStop | kReset, kSysAborting, true},
      {"running: start is dropped", kSysRunning, kStart, kSysRunning, false},
      {"running: home is dropped", kSysRunning, kHome, kSysRunning, false},
      {"homing: reset aborts", kSysHoming, kReset, kSysAborting, true},
      {"homing: done", kSysHoming, kHomeDone, kSysIdle, false},
      {"homing: start is dropped", kSysHoming, kStart, kSysHoming, false},
  };
  LibraryState& s = State();
  for (const Case& c : cases) {
    s.systemState.Store(c.from);
    // The state, the pending mark and all five request words are written for every case, zeros
    // included, so nothing carries over from the case before.
    s.transitionPending.Store(0);
    s.stopRequest.Store((c.raised & kStop) ? kRaised : 0);
    s.homeDoneRequest.Store((c.raised & kHomeDone) ? kRaised : 0);
    s.homeRequest.Store((c.raised & kHome) ? kRaised : 0);
    s.startRequest.Store((c.raised & kStart) ? kRaised : 0);
    s.resetRequest.Store((c.raised & kReset) ? kRaised : 0);
    SystemStateStep();
    EXPECT_EQ(s.systemState.Load(), c.to) << c.what;
    EXPECT_EQ(s.transitionPending.Load() != 0, c.pending) << c.what;
    // A request that does not suit the state is dropped, not kept. Left raised, a start ignored
    // while homing would set off a motion as soon as the state became idle.
    const bool anyLeft = s.stopRequest.Load() || s.homeDoneRequest.Load() || s.homeRequest.Load() || s.startRequest.Load() || s.resetRequest.Load();
    EXPECT_FALSE(anyLeft) << c.what << ": every raised request is lowered";
  }
}

TEST_F(StateMachineTest, AnAbortLastsOneServiceStepAndSwallowsAResetRaisedMeanwhile) {
  LibraryState& s = State();
  s.systemState.Store(kSysRunning);
  s.resetRequest.Store(kRaised);
  SystemStateStep();
  ASSERT_EQ(s.systemState.Load(), kSysAborting);
  // Raised a second time while the abort is already under way; it must not cause another abort
  // after this one.
  s.resetRequest.Store(kRaised);
  // Leaves no posted request for ServiceStep to take, so the step has only the abort to finish.
  s.posted.slot.Clear();
  ServiceStep();
  EXPECT_EQ(s.systemState.Load(), kSysIdle);
  EXPECT_EQ(s.transitionPending.Load(), 0);
  EXPECT_EQ(s.resetRequest.Load(), 0) << "the reset at the end of the abort clears it";
}

TEST_F(StateMachineTest, PostedRequestsAreTakenByTheCycle) {
  const std::int32_t speeds[6] = {100, 200, 300, 400, 500, 600};
  const unsigned before = card.sleeps;
  EXPECT_EQ(PostRequest(kPostMaxPulseSpeed, 0, speeds), 0);
  // The caller sleeps while the cycle picks the request up, which should take no more than two
  // sleeps.
  EXPECT_LE(card.sleeps - before, 2u);
  for (int ch = 0; ch < 6; ++ch) EXPECT_EQ(State().channels[ch].maxPulseSpeed.Load(), speeds[ch]);
  const std::int32_t accs[6] = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(PostRequest(kPostMaxPulseAcc, 0, accs), 0);
  EXPECT_EQ(State().channels[5].maxPulseAcc.Load(), 6);
}

TEST_F(StateMachineTest, GainsAreAppliedAsTheCardCanAndStoredBack) {
  // Pairs of the gain asked and the gain kept. 300 = 75 x 4 and 16256 = 127 x 128 fit exactly, 100
  // needs no shift, and 301 and 1001 lose their remainder.
  const std::int32_t gains[][2] = {{300, 300}, {301, 300}, {16256, 16256}, {1001, 1000}, {100, 100}};
  for (const auto& g : gains) {
    // For this request the gains travel in the channel state and not in the posted values, which
    // is why the array below is all zeros and the cycle can write the rounded gain back to the
    // same place.
    for (int ch = 0; ch < 6; ++ch) State().channels[ch].gain.Store(g[0]);
    const std::int32_t unused[6]{};
    card.tracing = true;
    // Cleared on each pass, so after the loop the trace holds only the calls for the last gain,
    // 100.
    card.trace.clear();
    ASSERT_EQ(PostRequest(kPostGains, 0, unused), 0);
    EXPECT_EQ(State().channels[0].gain.Load(), g[1]) << g[0];
    EXPECT_EQ(State().channels[4].gain.Load(), g[0]) << "a four-axis card has channels 0-3 only";
  }
  EXPECT_NE(std::find(card.trace.begin(), card.trace.end(), "PCL_SetScaleGain(3,100,0,0)"), card.trace.end());
  State().channels[0].gain.Store(300);
  card.trace.clear();
  const std::int32_t unused[6]{};
  ASSERT_EQ(PostRequest(kPostGains, 0, unused), 0);
  // 300 = 75 x 2^2 gives factor 75 and shift -2. Being the first entry also shows that channel 0
  // is set before the others.
  EXPECT_EQ(card.trace.front(), "PCL_SetScaleGain(0,75,-2,0)");
}

TEST_F(StateMachineTest, PostedRequestNotTakenInTimeIsWithdrawn) {
  // Without interrupts no cycle runs, so the request stays posted until the wait gives up.
  card.raisesInterrupts = false;
  const std::int32_t speeds[6] = {7, 7, 7, 7, 7, 7};
  const unsigned before = card.sleeps;
  EXPECT_EQ(PostRequest(kPostMaxPulseSpeed, 0, speeds), QMX_TIMEOUT);
  EXPECT_EQ(card.sleeps - before, 407u);

  card.raisesInterrupts = true;
  // A request still posted would be taken within these cycles, so the unchanged limit below proves
  // that the timeout removed it.
  Cycles(3);
  EXPECT_EQ(State().channels[0].maxPulseSpeed.Load(), 0x7FFF) << "a withdrawn request never takes effect";
  const std::int32_t other[6] = {9, 9, 9, 9, 9, 9};
  // The withdrawal must also free the slot, or this next request could not be posted.
  EXPECT_EQ(PostRequest(kPostMaxPulseSpeed, 0, other), 0);
  EXPECT_EQ(State().channels[0].maxPulseSpeed.Load(), 9);
}

TEST_F(StateMachineTest, WaitsOnTheCycleThreadServeTheCycleInline) {
  const std::int32_t speeds[6] = {11, 11, 11, 11, 11, 11};
  {
    // Marks this thread as the one that runs the cycle. Sleeping here would hold up the very cycle
    // the wait depends on, so PostRequest has to serve the request itself.
    motion_common::CallbackScope scope(0);  // as inside a user routine of the first card
    const unsigned before = card.sleeps;
    EXPECT_EQ(PostRequest(kPostMaxPulseSpeed, 0, speeds), 0);
    EXPECT_EQ(card.sleeps, before) << "no sleep on the cycle's own thread";
  }
  EXPECT_EQ(State().channels[2].maxPulseSpeed.Load(), 11);
}

TEST_F(StateMachineTest, WaitsOnOtherCardsThreadsSleepAsUsual) {
  const std::int32_t speeds[6] = {12, 12, 12, 12, 12, 12};
  // The wait must look at which card's routine it is in, not just whether it is in one: serving
  // the cycle from this thread would run it beside the thread that owns it.
  motion_common::CallbackScope scope(2);  // a user routine of a later card: the cycle runs elsewhere
  const unsigned before = card.sleeps;
  EXPECT_EQ(PostRequest(kPostMaxPulseSpeed, 0, speeds), 0);
  EXPECT_GT(card.sleeps, before);
}

TEST_F(StateMachineTest, PostingNeedsAReadyLibrary) {
  ASSERT_EQ(QMX_CloseSystem(), 0);
  const std::int32_t values[6]{};
  EXPECT_EQ(PostRequest(kPostMaxPulseSpeed, 0, values), QMX_NOT_READY);
}

TEST_F(StateMachineTest, LimitSwitchesArePolledByTheCyclePeriod) {
  // X up switch (bit 0) and Y down switch (bit 4 + 1) read against the sensor modes.
  State().copies[0].upSensorMode.Store(1);
  // Written straight to the copies the cycle works from, leaving the axis records alone.
  State().copies[1].downSensorMode.Store(0);
  card.localInputs[0] = 0x1;
  Cycles(1);
  EXPECT_EQ(State().channels[0].upSwitch.Load(), 1);
  EXPECT_EQ(State().channels[1].downSwitch.Load(), 1) << "input 5 is 0, which is the normally-open active level";
  EXPECT_EQ(State().channels[2].upSwitch.Load(), 0) << "sensor mode 2: switch not used";
}

// The switch states follow the inputs and, with the inputs standing still,
// a sensor mode the axis records change.
TEST_F(StateMachineTest, SwitchStatesFollowInputsAndSensorModes) {
  MACH_PARAM& x = State().axisRecords[0];
  x.wOverTravelUpSensorMode = 1;
  // The cycle does not look at the axis records themselves, so a changed sensor mode has no effect
  // until the copies are taken again.
  TakeAxisCopies(true);
  card.localInputs[0] = 0x1;
  Cycles(1);
  EXPECT_EQ(State().channels[0].upSwitch.Load(), 1);
  card.localInputs[0] = 0x0;
  Cycles(1);
  EXPECT_EQ(State().channels[0].upSwitch.Load(), 0) << "the input dropped";
  // One more cycle with nothing changed, to show that the state holds.
  Cycles(1);
  EXPECT_EQ(State().channels[0].upSwitch.Load(), 0);
  x.wOverTravelUpSensorMode = 0;  // normally closed: an input at 0 is active
  TakeAxisCopies(true);
  // The input has not moved since the last poll, so a cycle that worked out the switches only when
  // an input changed would miss the new mode.
  Cycles(1);
  EXPECT_EQ(State().channels[0].upSwitch.Load(), 1) << "the same input under the new sensor mode";
}

// About every 5 ms: every interrupt from a 4.9152 ms cycle on, every 6th at 0.8192 ms.
class LimitPollTest : public LibraryTest, public ::testing::WithParamInterface<std::pair<int, unsigned>> {};

TEST_P(LimitPollTest, SwitchesAreReadAboutEveryFiveMilliseconds) {
  const auto [periodMs, every] = GetParam();
  // Opened here and not in SetUp, because the cycle period is the test's parameter.
  ASSERT_EQ(Open(QMX_CARD_PCI_4, {0, 1, 2, 3}, periodMs), 0);
  State().copies[0].upSensorMode.Store(1);
  // Counts the cycles until the switch shows the wanted state. The cap of 20 lies well above the
  // longest interval of 6, so a switch that never follows gives a failed comparison and not an
  // endless loop.
  const auto cyclesUntil = [&](std::uint16_t state) {
    unsigned cycles = 0;
    while (State().channels[0].upSwitch.Load() != state && cycles < 20) {
      Cycles(1);
      ++cycles;
    }
    return cycles;
  };
  card.localInputs[0] = 0x1;
  // The change may fall anywhere between two polls, so only an upper bound holds. The loop stops
  // right after the poll that saw it, which puts the next change at the start of an interval and
  // lets the second count be exact.
  ASSERT_LE(cyclesUntil(1), every) << "the first poll after the change";
  card.localInputs[0] = 0x0;
  EXPECT_EQ(cyclesUntil(0), every) << "the next poll, one interval after it";
}

// A period of 1 ms really runs at 0.8192 ms, and 6 x 0.8192 = 4.9152 ms, the same spacing as one
// interrupt at 5 ms. At 10 ms a single cycle is already longer than that, so each one polls.
INSTANTIATE_TEST_SUITE_P(Periods, LimitPollTest,
                         ::testing::Values(std::pair{5, 1u}, std::pair{1, 6u}, std::pair{10, 1u}));

}  // namespace
}  // namespace qmx::test
