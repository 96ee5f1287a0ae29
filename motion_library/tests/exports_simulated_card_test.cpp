// The exports on the lockstep simulated card, through the card driver and its
// interrupt thread, with the library's own interpolators: moves reach the
// card, limits stop them, user routines see the card's interrupts, and the
// card I/O exports reach its registers or refuse in their order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <optional>
#include <vector>

#include "QMXLPCI_50.h"
#include "RAVODrv.h"
#include "exports_fixture.h"
#include "library_state.h"
#include "marvek_sim/bus.h"
#include "platform/clock.h"
#include "qmx_testing/sim_fixture.h"

namespace qmx::test {
namespace {

// A test calls Install to build the simulated card and then Open to configure and start the
// library on it. Settings that must be there before the start go in between, or even before
// Install, since SetUp has already reset the library state.
class ExportsOnSimulatedCard : public ::testing::Test {
 protected:
  void SetUp() override { ResetLibraryStateForTests(); }
  void TearDown() override {
    // The simulated library goes first, while the state it has been working on still stands; only
    // then is that state reset for the next test.
    lib_.reset();
    ResetLibraryStateForTests();
  }
  // Changes to the card, such as limit switch positions, are passed in here because they go into
  // the configuration the card is built from. The adjust function is captured by reference, so it
  // has to run before Install returns.
  void Install(const std::function<void(marvek_sim::CardConfig&)>& adjust = {}) {
    lib_.emplace(qmx_testing::CardClock::kLockstep, [&](marvek_sim::BusConfig& config) {
      if (adjust) adjust(config.cards[0]);
    });
  }
  // Channels 0-3 of a four-axis card with the record (1000 pulses per unit) as
  // X..U of group 0, or the given channels.
  void Open(const MACH_PARAM& record = PlainAxisRecord(), std::vector<int> channels = {0, 1, 2, 3}) {
    for (std::uint16_t channel = 0; channel < 4; ++channel) {
      // A channel whose record the test has already set keeps it. This lets a test give one
      // channel a record of its own before Open fills in the rest.
      if (State().userMark[channel] == kUserSetMark) continue;
      ASSERT_EQ(QMX_SetMachParam(&record, channel, 0), 0);
    }
    // Slots without a channel become -1: {0, 1} turns into {0, 1, -1, -1, -1, -1}, a group with
    // just X and Y mapped.
    channels.resize(6, -1);
    ASSERT_EQ(QMX_CreateGroup(channels[0], channels[1], channels[2], channels[3], channels[4], channels[5], 0), 0);
    CARD_CONFIG cards[1] = {{QMX_CARD_PCI_4, 0, 0, 0}};
    ASSERT_EQ(QMX_InitSystem(5, cards, 1), 0);
    ASSERT_GT(QMX_SetFeedSpeed(20.0, 0), 0.0);
  }
  bool AdvanceUntil(const std::function<bool()>& done, unsigned limit = 5000) { return lib_->RunUntil(done, limit); }
  bool RunUntilStopped(unsigned limit = 5000) { return lib_->RunUntilStopped(0, limit); }
  // Retries a command refused while the group takes its positions back.
  std::int32_t QueueAfterResync(const std::function<std::int32_t()>& command) {
    std::int32_t result = QMX_RESYNC_PENDING;
    // The command is itself the condition of the wait, so it is tried again at each check and ends
    // the wait with its first other result, success or error. It is therefore accepted at most
    // once. If the limit runs out, the pending code is returned.
    AdvanceUntil([&] { return (result = command()) != QMX_RESYNC_PENDING; }, 200);
    return result;
  }
  std::vector<double> CurPos() {
    double p[4]{};
    // EXPECT and not ASSERT, because ASSERT needs a function that returns void.
    EXPECT_EQ(QMX_GetCurPos(&p[0], &p[1], &p[2], &p[3], nullptr, nullptr, 0), 0);
    return {p[0], p[1], p[2], p[3]};
  }
  // Returns copies in trace order, so the caller may clear the trace afterwards. Clearing it
  // before an export is called narrows the result to what that export wrote.
  std::vector<marvek_sim::TraceEntry> WritesTo(std::uint32_t offset) {
    std::vector<marvek_sim::TraceEntry> writes;
    for (const marvek_sim::TraceEntry& e : Card0().Trace())
      if (e.write && e.space == 2 && e.offset == offset) writes.push_back(e);
    return writes;
  }
  marvek_sim::Card& Card0() { return lib_->Card(); }

  // Optional, so that the card can be built after SetUp with the test's own configuration, and
  // built anew for each case of a loop.
  std::optional<qmx_testing::SimulatedCardLibrary> lib_;
};

TEST_F(ExportsOnSimulatedCard, LineEndsOnItsTargetInPositionCounterAndEncoder) {
  Install();
  Open();
  ASSERT_GE(QMX_Line(1.5, -0.75, 0.25, 2.0, 0.0, 0.0, 0, 0x0F), 0);
  ASSERT_TRUE(RunUntilStopped());
  // Exact comparison works, as all four targets are sums of powers of two and have an exact binary
  // form.
  EXPECT_EQ(CurPos(), (std::vector<double>{1.5, -0.75, 0.25, 2.0}));
  const std::int32_t pulses[4] = {1500, -750, 250, 2000};
  for (int axis = 0; axis < 4; ++axis) {
    EXPECT_EQ(Card0().OutputCounter(axis), pulses[axis]) << "axis " << axis;
    EXPECT_EQ(Card0().EncoderCount(axis), pulses[axis]) << "axis " << axis;
    int32_t encoder = 0;
    ASSERT_EQ(QMX_GetENCValue(&encoder, static_cast<uint16_t>(axis), 0), 0);
    EXPECT_EQ(encoder, pulses[axis]);
  }
  EXPECT_EQ(QMX_GetErrorCode(0), 0);
}

// An axis whose count per cycle at its maximum speed would not fit the card's
// pulse word (10^6 pulses per unit at 50 units per second, about 245,760 per
// cycle): every kind of move is planned within the word, runs at it and ends
// on its target.
TEST_F(ExportsOnSimulatedCard, MovesOfAFineAxisStayWithinThePulseWord) {
  struct Move {
    const char* name;
    std::function<std::int32_t()> queue;
    // Expected final counts of X and Y: the target times 1,000,000, so 0.5 becomes 500000. The
    // circle returns to its start and ends at 0.
    std::int32_t end[2];
  };
  const Move moves[] = {
      {"line", [] { return QMX_LineX(5.0, 0); }, {5000000, 0}},
      {"line with Y", [] { return QMX_Line(5.0, 0.5, 0, 0, 0, 0, 0, 0x03); }, {5000000, 500000}},
      {"point to point", [] { return QMX_PtPX(5.0, 0); }, {5000000, 0}},
      {"circle", [] { return QMX_CircleXY(1.0, 0.0, 1, 0); }, {0, 0}},
      {"jog", [] { return QMX_JogSpace(5.0, 100.0, 0, 0); }, {5000000, 0}},
  };
  for (const Move& move : moves) {
    // Each move gets a fresh library and card by calling the fixture's own SetUp and TearDown. The
    // framework's TearDown still follows the last pass, where resetting the empty optional does
    // nothing.
    SetUp();
    Install();
    MACH_PARAM record = PlainAxisRecord();
    record.dwPPR = 1000000;
    Open(record);
    ASSERT_GT(QMX_SetFeedSpeed(50.0, 0), 0.0) << move.name;
    ASSERT_GT(QMX_SetPtPSpeed(100.0, 0), 0.0) << move.name;
    ASSERT_GE(move.queue(), 0) << move.name;
    std::int32_t last[2]{};
    std::int32_t largest = 0;
    // A bound against a move that never ends: 5,000,000 pulses at no more than 32767 a cycle need
    // at least 153 cycles, far below 5000. Whether the move did stop is checked after the loop.
    for (int cycle = 0; cycle < 5000 && QMX_GetMotionStatus(0) != QMX_STOPPED; ++cycle) {
      ASSERT_TRUE(lib_->Advance(1)) << move.name;
      for (int axis = 0; axis < 2; ++axis) {
        const std::int32_t now = Card0().OutputCounter(axis);
        // The change of the output counter over one cycle is what the card was given for that
        // cycle. The absolute value matters for the circle, which runs each axis in both
        // directions.
        largest = std::max(largest, std::abs(now - last[axis]));
        last[axis] = now;
      }
    }
    EXPECT_EQ(QMX_GetErrorCode(0), 0) << move.name;
    EXPECT_EQ(QMX_GetMotionStatus(0), QMX_STOPPED) << move.name;
    EXPECT_EQ(Card0().OutputCounter(0), move.end[0]) << move.name;
    EXPECT_EQ(Card0().OutputCounter(1), move.end[1]) << move.name;
    // 32767 is the largest signed 16-bit value. The lower bound that follows keeps a planner from
    // passing merely by crawling.
    EXPECT_LE(largest, 32767) << move.name;
    EXPECT_GT(largest, 30000) << move.name << ": the move runs at the word, not slower";
    TearDown();
  }
}

// The lockstep card's clock, throwing from one chosen sleep of a wait.
struct ThrowingClock {
  // A weak pointer, so this global does not keep a bus alive after its test. Once the bus is gone,
  // a sleep returns at once and the time reads 0.
  std::weak_ptr<marvek_sim::Bus> bus;
  int sleeps = 0;
  // Counted from 1, because the sleep counter is raised before it is compared; with 0 nothing is
  // thrown.
  int throwAt = 0;
  void (*raise)() = nullptr;
};
ThrowingClock g_throwingClock;
void ThrowingSleep(void*, unsigned ms) {
  // The throw comes before the bus is advanced, so the sleep that fails lets no simulated time
  // pass.
  if (++g_throwingClock.sleeps == g_throwingClock.throwAt) g_throwingClock.raise();
  if (auto bus = g_throwingClock.bus.lock()) bus->Advance(ms);
}
std::uint64_t ThrowingNow(void*) {
  auto bus = g_throwingClock.bus.lock();
  return bus ? bus->NowUs() : 0;
}
const platform::ClockHooks kThrowingHooks{ThrowingSleep, ThrowingNow, nullptr};

// An exception inside an export never unwinds into its C caller: it becomes
// the export's failure value (a negative number for the double exports), a
// request the export had raised does not take effect later, and the export
// works again afterwards.
TEST_F(ExportsOnSimulatedCard, ExceptionsInsideExportsBecomeErrorCodes) {
  struct Case {
    const char* name;
    // Integer results are converted to double, so that one table can hold the integer exports, the
    // double ones and the one without a result.
    double (*call)();
    double failure;
    void (*raise)();
    bool whileMoving;
  };
  const Case cases[] = {
      {"origin, out of memory", [] { return double(QMX_DefineOrigin(0, 0)); }, QMX_FAILED,
       [] { throw std::bad_alloc(); }, true},
      {"position here, any exception", [] { return double(QMX_DefinePosHere(0, 0x1)); }, QMX_FAILED,
       [] { throw std::runtime_error("clock"); }, false},
      {"override rate", [] { return QMX_OverrideSpeed(50.0, 0); }, QMX_FAILED, [] { throw std::bad_alloc(); }, true},
      {"time delay, no result",
       [] {
         QMX_TimeDelay(5);
         return 0.0;
       },
       0.0, [] { throw std::bad_alloc(); }, false},
  };
  for (const Case& c : cases) {
    SetUp();
    Install();
    Open();
    ASSERT_GE(QMX_LineX(1.0, 0), 0) << c.name;
    // The cases with whileMoving set are called in the middle of the line, the others once it has
    // ended.
    ASSERT_TRUE(c.whileMoving ? lib_->Advance(20) : RunUntilStopped()) << c.name;
    // The clock data is filled in before the hooks go live. With throwAt at 1, the first sleep
    // inside the export throws, and later ones behave normally.
    g_throwingClock = ThrowingClock{lib_->Bus().weak_from_this(), 0, 1, c.raise};
    platform::SetClockHooks(&kThrowingHooks);
    // Starts at a value that is no case's failure result, so the check also shows that the call
    // returned and assigned something.
    double result = 1.0;
    EXPECT_NO_THROW(result = c.call()) << c.name;
    EXPECT_EQ(result, c.failure) << c.name;
    ASSERT_TRUE(RunUntilStopped()) << c.name;
    // The line to 1.0 ends at 1000 pulses. Had the origin request stayed pending and been served
    // later, the counter would have been set to 0 on the way.
    EXPECT_EQ(Card0().OutputCounter(0), 1000) << c.name << ": nothing was redefined behind the caller's back";
    // The hooks are still in place, but the sleep count is past throwAt, so this second call waits
    // as on a normal clock.
    EXPECT_GE(c.call(), 0.0) << c.name << ": and the export works again";
    platform::SetClockHooks(nullptr);
    TearDown();
  }
}

TEST_F(ExportsOnSimulatedCard, PulseJogAndPositionDefinitionsKeepCardAndKernelTogether) {
  Install();
  Open();
  ASSERT_GE(QMX_LineX(1.0, 0), 0);
  ASSERT_TRUE(RunUntilStopped());
  ASSERT_EQ(QMX_JogPulse(25, 0, 0), 0);
  ASSERT_TRUE(RunUntilStopped());
  EXPECT_EQ(Card0().OutputCounter(0), 1025);
  // 1000 pulses of the line plus 25 of the jog make 1.025 units. That has no exact binary form,
  // hence the comparison with a tolerance.
  EXPECT_DOUBLE_EQ(QMX_GetTargetPos(0, 0), 1.025);

  ASSERT_EQ(QMX_DefineOrigin(0, 0), 0);
  EXPECT_EQ(CurPos()[0], 0.0);
  EXPECT_EQ(Card0().OutputCounter(0), 0);
  EXPECT_EQ(Card0().EncoderCount(0), 0);
  ASSERT_GE(QMX_LineX(0.5, 0), 0);
  ASSERT_TRUE(RunUntilStopped());
  EXPECT_EQ(Card0().OutputCounter(0), 500);
  // Defining the origin sets the counters to 0 but moves nothing: the stage stood at 1025 and the
  // 500 pulses of the next line take it to 1525.
  EXPECT_EQ(Card0().AxisPosition(0), 1525) << "the stage itself moved on from where it stood";

  ASSERT_EQ(QMX_DefinePosHere(0, 1), 0);
  EXPECT_EQ(CurPos()[0], 0.5) << "the encoder agrees with the commanded position";
  ASSERT_GE(QMX_LineX(0.0, 0), 0);
  ASSERT_TRUE(RunUntilStopped());
  EXPECT_EQ(Card0().EncoderCount(0), 0);
}

TEST_F(ExportsOnSimulatedCard, AbortRefusesCommandsUntilTheResyncThenTakesThemAgain) {
  Install();
  Open();
  ASSERT_GE(QMX_LineX(5.0, 0), 0);
  // A line of 5 at speed 20 needs at least a quarter of a second, so the abort meets it on its
  // way.
  ASSERT_TRUE(lib_->Advance(40));
  ASSERT_EQ(QMX_AbortMotion(0), 0);
  EXPECT_EQ(QMX_LineX(0.0, 0), QMX_RESYNC_PENDING);
  ASSERT_GE(QueueAfterResync([] { return QMX_LineX(0.0, 0); }), 0);
  const double stoppedAt = Card0().OutputCounter(0) / 1000.0;
  EXPECT_GT(stoppedAt, 0.0);
  EXPECT_LT(stoppedAt, 5.0);
  ASSERT_TRUE(RunUntilStopped());
  // The return to exactly 0 depends on the resync: the new line must start from the count at which
  // the card really stopped, or it would miss by the difference.
  EXPECT_EQ(Card0().OutputCounter(0), 0);
  EXPECT_EQ(CurPos()[0], 0.0);
}

TEST_F(ExportsOnSimulatedCard, DwellReadsDwellingAndAsTheRunningCommand) {
  Install();
  Open();
  ASSERT_GE(QMX_DelayMotion(100, 0), 0);
  ASSERT_TRUE(lib_->Advance(3));
  // The dwell is asked for as 100 and only 3 have passed, so it is still running for both queries.
  EXPECT_EQ(QMX_GetMotionStatus(0), QMX_DWELLING);
  CUR_COMMAND info{};
  ASSERT_EQ(QMX_GetCurCommand(&info, 0), 0);
  EXPECT_EQ(info.nType, 6);
  ASSERT_TRUE(RunUntilStopped());
}

TEST_F(ExportsOnSimulatedCard, LimitSwitchesStopTheGroupInTheirDirectionOnly) {
  Install([](marvek_sim::CardConfig& card) {
    // Switch positions are in pulses: X trips at 1.2 units upwards, Y at 0.8 units downwards.
    card.axes[0].limit_plus = 1200;
    card.axes[1].limit_minus = -800;
  });
  MACH_PARAM record = PlainAxisRecord();
  record.wOverTravelUpSensorMode = 0;  // normally open: active while the input reads 0
  record.wOverTravelDownSensorMode = 0;
  Open(record);
  ASSERT_EQ(QMX_EnableLimitSwitchCheck(1), 0);

  ASSERT_GE(QMX_LineX(3.0, 0), 0);
  ASSERT_TRUE(AdvanceUntil([] { return QMX_GetErrorCode(0) != 0; }));
  EXPECT_EQ(QMX_GetErrorCode(0), QMX_ERROR_LIMIT_SWITCH_X);
  ASSERT_TRUE(RunUntilStopped());
  // The switch becomes active at 1200, so the stop cannot come earlier; staying below 3000 shows
  // that the line was cut short.
  EXPECT_GE(Card0().OutputCounter(0), 1200);
  EXPECT_LT(Card0().OutputCounter(0), 3000);
  // Each variable starts at the opposite of the expected state, so a call that succeeds without
  // writing is noticed.
  uint16_t up = 0, down = 1;
  ASSERT_EQ(QMX_GetLimitSwitchStatus(&up, 1, 0, 0), 0);
  ASSERT_EQ(QMX_GetLimitSwitchStatus(&down, 0, 0, 0), 0);
  EXPECT_EQ(up, 1);
  EXPECT_EQ(down, 0);

  ASSERT_EQ(QMX_ClearError(0), 0);
  // The axis still stands at or beyond the upper switch, and the move down to 500 is nevertheless
  // accepted and runs without an error.
  ASSERT_GE(QueueAfterResync([] { return QMX_LineX(0.5, 0); }), 0) << "away from the switch";
  ASSERT_TRUE(RunUntilStopped());
  EXPECT_EQ(QMX_GetErrorCode(0), 0);
  EXPECT_EQ(Card0().OutputCounter(0), 500);

  ASSERT_GE(QMX_LineY(-2.0, 0), 0);
  ASSERT_TRUE(AdvanceUntil([] { return QMX_GetErrorCode(0) != 0; }));
  EXPECT_EQ(QMX_GetErrorCode(0), QMX_ERROR_LIMIT_SWITCH_X + 1);
}

// The same switch as in the test above, but without QMX_EnableLimitSwitchCheck: the line runs past
// 1200 to its target at 1500.
TEST_F(ExportsOnSimulatedCard, WithoutTheCheckASwitchStopsNothing) {
  Install([](marvek_sim::CardConfig& card) { card.axes[0].limit_plus = 1200; });
  MACH_PARAM record = PlainAxisRecord();
  record.wOverTravelUpSensorMode = 0;
  Open(record);
  ASSERT_GE(QMX_LineX(1.5, 0), 0);
  ASSERT_TRUE(RunUntilStopped());
  EXPECT_EQ(Card0().OutputCounter(0), 1500);
  EXPECT_EQ(QMX_GetErrorCode(0), 0);
}

TEST_F(ExportsOnSimulatedCard, SoftwareOverTravelChecksOnlyTheMaskedMappedAxes) {
  Install();
  MACH_PARAM record = PlainAxisRecord();
  record.dfHighLimit = 2.0;
  record.dfHighLimitMargin = 0.5;  // soft maximum 1.5
  Open(record, {0, 1});
  ASSERT_EQ(QMX_SetOverTravelCheck(1, 1, 1, 1, 1, 1, 0), 0);
  int32_t checks[6];
  ASSERT_EQ(QMX_GetOverTravelCheck(&checks[0], &checks[1], &checks[2], &checks[3], &checks[4], &checks[5], 0), 0);
  // All six checks were asked for, but the four axes without a channel read back 0.
  EXPECT_EQ(std::vector<int32_t>(checks, checks + 6), (std::vector<int32_t>{1, 1, 0, 0, 0, 0}));

  ASSERT_GE(QMX_LineX(3.0, 0), 0);
  ASSERT_TRUE(AdvanceUntil([] { return QMX_GetErrorCode(0) != 0; }));
  EXPECT_EQ(QMX_GetErrorCode(0), QMX_ERROR_OVER_TRAVEL_X);
  ASSERT_TRUE(RunUntilStopped());
  // Unlike a limit switch, which has to be reached first, the soft limit holds the output at or
  // below 1.5 units.
  EXPECT_LE(Card0().OutputCounter(0), 1500);

  ASSERT_EQ(QMX_ClearError(0), 0);
  ASSERT_EQ(QMX_SetOverTravelCheck(1, 0, 0, 0, 0, 0, 0), 0);
  // Y has the same soft maximum of 1.5, but its check is now off, so it may go to 3.0. X, still
  // checked, does not move.
  ASSERT_GE(QueueAfterResync([] { return QMX_LineY(3.0, 0); }), 0);
  ASSERT_TRUE(RunUntilStopped());
  EXPECT_EQ(QMX_GetErrorCode(0), 0);
  EXPECT_EQ(Card0().OutputCounter(1), 3000);
}

// ---- user routines on the card's interrupt thread ----

std::mutex g_mutex;
// Written by the routines and read by the test, with g_mutex held on both sides. They are globals
// because the routines are plain function pointers and can capture nothing.
std::vector<std::vector<char>> g_lioEx, g_encEx;
std::vector<std::int32_t> g_waits;

void LioExRoutine(char* flags) {
  std::lock_guard lock(g_mutex);
  g_lioEx.emplace_back(flags, flags + kLioExBytes);
}
void EncExRoutine(char* flags) {
  std::lock_guard lock(g_mutex);
  g_encEx.emplace_back(flags, flags + kEncExBytes);
}
// A library wait from inside a routine of the cycle's card.
void LioWaitingRoutine(char*) {
  // The wait comes before the lock is taken. Were the lock held, another routine called during the
  // wait could not take the mutex.
  const std::int32_t result = QMX_SetMaxPulseSpeed(700, 700, 700, 700, 700, 700, 0);
  std::lock_guard lock(g_mutex);
  g_waits.push_back(result);
}

TEST_F(ExportsOnSimulatedCard, RoutinesSeeTheCardsInterruptsWithTheirFlags) {
  {
    std::lock_guard lock(g_mutex);
    g_lioEx.clear();
    g_encEx.clear();
    g_waits.clear();
  }
  // Registered before the open: the first interrupts after it reach them.
  ASSERT_EQ(QMX_SetLIORoutineEx(&LioExRoutine, 0), 0);
  ASSERT_EQ(QMX_SetLIORoutine(&LioWaitingRoutine, 0), 0);
  ASSERT_EQ(QMX_SetENCRoutineEx(&EncExRoutine, 0), 0);
  Install();
  Open();

  ASSERT_EQ(QMX_SetTimer(30000, 0), 0);  // 3 ms of 100 ns ticks
  ASSERT_EQ(QMX_EnableTimer(0), 0);
  ASSERT_EQ(QMX_EnableTimerTrigger(0), 0);
  // The timer period is 3 ms, so an advance of 5 ms covers at least one expiry.
  ASSERT_TRUE(lib_->Advance(5));
  ASSERT_EQ(QMX_DisableTimerTrigger(0), 0);
  // The waiting routine is removed before the mutex is taken for the checks and before the encoder
  // part of the test.
  ASSERT_EQ(QMX_SetLIORoutine(nullptr, 0), 0);
  {
    std::lock_guard lock(g_mutex);
    ASSERT_FALSE(g_lioEx.empty());
    // The timer is the one trigger switched on so far, so each record must have the last of its
    // eight flags set and no other.
    for (const std::vector<char>& bytes : g_lioEx) EXPECT_EQ(bytes, (std::vector<char>{0, 0, 0, 0, 0, 0, 0, 1}));
    ASSERT_FALSE(g_waits.empty());
    for (std::int32_t result : g_waits) EXPECT_EQ(result, 0) << "the wait served the cycle inline";
  }
  // The call made from inside the routine took effect: channel 2 holds the 700 it passed.
  EXPECT_EQ(State().channels[2].maxPulseSpeed.Load(), 700);

  // Channel 1 latches its count at its own index mark and interrupts.
  ASSERT_EQ(QMX_SetENCLatchSource(1 << 1, 1, 0), 0);
  ASSERT_EQ(QMX_SetENCLatchType(1, 1, 0), 0);
  ASSERT_EQ(QMX_EnableENCIndexTrigger(1, 0), 0);
  ASSERT_GE(QMX_LineY(1.2, 0), 0);  // passes the index mark at 1000 pulses
  ASSERT_TRUE(RunUntilStopped());
  int32_t latched = 0;
  ASSERT_EQ(QMX_GetENCLatchValue(&latched, 1, 0), 0);
  // The latch holds the count at the index mark, not the 1200 at which the line ends.
  EXPECT_EQ(latched, 1000);
  // Taken after the line has stopped, since holding it during the run would block the routines on
  // the interrupt thread.
  std::lock_guard lock(g_mutex);
  ASSERT_FALSE(g_encEx.empty());
  const std::vector<char> indexOfChannel1{0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
  // One matching record is enough; other encoder records may stand beside it.
  EXPECT_NE(std::find(g_encEx.begin(), g_encEx.end(), indexOfChannel1), g_encEx.end());
}

// ---- card I/O pass-through ----

TEST_F(ExportsOnSimulatedCard, PassThroughExportsReachTheCard) {
  Install();
  Open();
  ASSERT_EQ(QMX_SetServoOn(1, 0), 0);
  EXPECT_TRUE(Card0().ServoOn(1));
  ASSERT_EQ(QMX_SetServoOff(1, 0), 0);
  EXPECT_FALSE(Card0().ServoOn(1));
  ASSERT_EQ(QMX_EnablePosReady(0), 0);
  EXPECT_TRUE(Card0().PositionReady());
  ASSERT_EQ(QMX_DisablePosReady(0), 0);
  EXPECT_FALSE(Card0().PositionReady());

  // Both start at the same value, so the final comparison fails if neither call writes. It checks
  // that the state changes, not which value means pressed.
  uint16_t released = 9, pressed = 9;
  ASSERT_EQ(QMX_GetEmgcStopStatus(&released, 0), 0);
  Card0().PressEmergencyStop(true);
  ASSERT_EQ(QMX_GetEmgcStopStatus(&pressed, 0), 0);
  EXPECT_NE(released, pressed);

  ASSERT_EQ(QMX_SetDACOutput(2.5f, 1, 0), 0);
  EXPECT_NEAR(Card0().DacVolts(1), 2.5, 0.01);
  ASSERT_EQ(QMX_SetRIOOutputValue(0x1234, 1, 2, 0), 0);
  EXPECT_EQ(Card0().RemoteOutput(1, 0, 2), 0x1234);

  struct Rate {
    std::uint16_t asked;
    std::int32_t result;
    short code;
  };
  // The order of the rows matters: the refused rate 3 must leave the code at 1, which the row
  // before it has set.
  for (const Rate r : {Rate{4, 0, 3}, Rate{2, 0, 2}, Rate{1, 0, 1}, Rate{3, -5, 1}}) {
    EXPECT_EQ(QMX_SetENCInputRate(r.asked, 2, 0), r.result) << r.asked;
    short code = -1;
    ASSERT_EQ(RAVO_ENC_GetInputRate(2, &code, 0), 1);
    EXPECT_EQ(code, r.code) << r.asked;
  }

  ASSERT_EQ(QMX_SetADCConvType(1, 3, 0), 0);
  int16_t type = 0;
  ASSERT_EQ(QMX_GetADCConvType(&type, 3, 0), 0);
  EXPECT_EQ(type, 1);

  Card0().ClearTrace();
  ASSERT_EQ(QMX_SetRIOTransError(16, 0, 0), 0);
  EXPECT_EQ(QMX_SetRIOTransError(17, 0, 0), QMX_BAD_ARGUMENT);
  std::vector<marvek_sim::TraceEntry> writes = WritesTo(0xBA);
  // One write for two calls: the accepted 16 reaches the register, while the refused 17 writes
  // nothing.
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ((writes[0].value >> 4) & 0xF, 15) << "16 is sent as 15";

  struct Divider {
    double rate;
    std::int32_t result;
    int divider;
  };
  // A divider of -1 marks a rate that is refused, for which the register must see no write at all.
  for (const Divider d : {Divider{1.0, 0, 19}, Divider{40.0, 0, 0}, Divider{0.05, -5, -1}}) {
    Card0().ClearTrace();
    EXPECT_EQ(QMX_SetDACUpdateRate(d.rate, 0), d.result) << d.rate;
    writes = WritesTo(0x158);
    if (d.divider < 0) {
      EXPECT_TRUE(writes.empty());
    } else {
      ASSERT_EQ(writes.size(), 1u) << d.rate;
      EXPECT_EQ(writes[0].value & 0xFF, d.divider) << d.rate;
    }
  }
}

TEST_F(ExportsOnSimulatedCard, MasterAndSlaveStatusAreInvertedWhileTheLinkIsQuiet) {
  Install();
  Open();
  struct Case {
    std::uint16_t status;  // bit 2 master, bit 3 slave, bit 4 transmission
    int16_t master, slave;
  };
  // With bit 4 clear both states are inverted: 0x04 has the master bit set and reads master 0,
  // slave 1. With bit 4 set they come through as they are: 0x14 reads master 1, slave 0.
  for (const Case c : {Case{0x04, 0, 1}, Case{0x08, 1, 0}, Case{0x14, 1, 0}, Case{0x10, 0, 0}}) {
    Card0().SetRemoteStatus(1, c.status);
    int16_t master = -1, slave = -1;
    ASSERT_EQ(QMX_GetRIOMasterStatus(&master, 1, 0), 0);
    ASSERT_EQ(QMX_GetRIOSlaveStatus(&slave, 1, 0), 0);
    EXPECT_EQ(master, c.master) << std::hex << c.status;
    EXPECT_EQ(slave, c.slave) << std::hex << c.status;
  }
}

TEST_F(ExportsOnSimulatedCard, PassThroughRefusalsComeInTheirOrder) {
  Install();
  MACH_PARAM closedLoop = PlainAxisRecord();
  closedLoop.wCommandMode = 1;
  // Set before Open, which leaves channel 2 alone because it already has a record.
  ASSERT_EQ(QMX_SetMachParam(&closedLoop, 2, 0), 0);
  Open();
  uint16_t state = 0;
  float volts = 0.0f;
  struct Case {
    const char* what;
    std::int32_t result, expected;
  };
  // The exports are called while this table is initialised, row by row from the top, so all of
  // them have run before the first result is compared. Some rows break two rules at once to fix
  // which is tested first: 11 V on the closed-loop axis gives the range error, but 5.01 V on a
  // closed card gives not ready.
  const Case cases[] = {
      {"D/A 10 V", QMX_SetDACOutput(10.0f, 0, 0), 0},
      {"D/A 10.5 V", QMX_SetDACOutput(10.5f, 0, 0), QMX_BAD_ARGUMENT},
      {"D/A channel 6", QMX_SetDACOutput(1.0f, 6, 0), QMX_BAD_ARGUMENT},
      {"D/A on a closed card", QMX_SetDACOutput(1.0f, 0, 1), QMX_NOT_READY},
      {"D/A of a closed-loop axis", QMX_SetDACOutput(1.0f, 2, 0), QMX_CLOSED_LOOP_DAC},
      {"range before the closed loop", QMX_SetDACOutput(11.0f, 2, 0), QMX_BAD_ARGUMENT},
      {"trigger output of a closed-loop axis", QMX_SetDACTriggerOutput(1.0f, 2, 0), QMX_CLOSED_LOOP_DAC},
      {"trigger output on a closed card", QMX_SetDACTriggerOutput(1.0f, 0, 1), QMX_FAILED},
      {"trigger mode of a closed-loop axis", QMX_EnableDACTriggerMode(2, 0), QMX_CLOSED_LOOP_DAC},
      {"stop the converter of a closed loop", QMX_StopDACConv(0), QMX_CLOSED_LOOP_DAC},
      {"stop the converter of a closed card", QMX_StopDACConv(1), QMX_NOT_READY},
      {"set control on a closed card", QMX_EnableRIOSetControl(0, 1), QMX_FAILED},
      {"set control of set 2", QMX_EnableRIOSetControl(2, 0), QMX_BAD_ARGUMENT},
      {"latch source on a closed card", QMX_SetENCLatchSource(0x8000, 0, 1), QMX_NOT_READY},
      {"latch source above 15 bits", QMX_SetENCLatchSource(0x8000, 0, 0), QMX_BAD_ARGUMENT},
      {"latch source", QMX_SetENCLatchSource(0x10, 0, 0), 0},
      {"filter clock on card 12", QMX_SetENCFilterClock(10, 12), QMX_NOT_READY},
      {"filter clock 256", QMX_SetENCFilterClock(256, 0), QMX_BAD_ARGUMENT},
      {"watchdog of card 12", QMX_DisableWatchDogTimer(12), QMX_NOT_READY},
      {"compare 5 V", QMX_SetADCCompValue(5.0f, 0, 0), 0},
      {"compare 5.01 V", QMX_SetADCCompValue(5.01f, 0, 0), QMX_BAD_ARGUMENT},
      {"compare 5.01 V on a closed card", QMX_SetADCCompValue(5.01f, 0, 1), QMX_NOT_READY},
      {"A/D channel 7", QMX_GetADCInput(&volts, 7, 0), QMX_BAD_ARGUMENT},
      {"trigger type 3", QMX_SetLIOTriggerType(3, 0, 0), QMX_BAD_ARGUMENT},
      {"local input 7", QMX_SetLIOTriggerType(0, 7, 0), QMX_BAD_ARGUMENT},
      {"servo of axis 6", QMX_SetServoOn(6, 0), QMX_BAD_ARGUMENT},
      {"servo of card 12", QMX_SetServoOn(0, 12), QMX_BAD_ARGUMENT},
      {"servo on a closed card", QMX_SetServoOn(0, 1), QMX_NOT_READY},
      {"limit switch 2", QMX_GetLimitSwitchStatus(&state, 2, 0, 0), QMX_BAD_ARGUMENT},
      {"remote word 4", QMX_SetRIOOutputValue(1, 0, 4, 0), QMX_BAD_ARGUMENT},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
  EXPECT_EQ(QMX_GetErrorCode(0), 0) << "a closed card stamps no group";
}

// Uses no fixture and opens no card, so that the exports meet a library that has not been
// initialised.
TEST(CardIoClosed, NotReadyStampsUnlessTheArgumentsFailFirst) {
  ResetLibraryStateForTests();
  EXPECT_EQ(QMX_SetDACUpdateRate(-1.0, 0), QMX_BAD_ARGUMENT);
  EXPECT_EQ(QMX_SetADCUpdateRate(1.0, 12), QMX_BAD_ARGUMENT);
  EXPECT_EQ(State().groups[5].errorSlot.Load(), 0) << "arguments are tested before the ready state";
  EXPECT_EQ(QMX_SetDACUpdateRate(1.0, 0), QMX_NOT_READY);
  EXPECT_EQ(State().groups[5].errorSlot.Load(), QMX_ERROR_NOT_INITIALISED);
  // Cleared so that the next check sees a new stamp and not the one left by the call above.
  State().groups[5].errorSlot.Store(0);
  EXPECT_EQ(QMX_ClearENCCounter(9, 0), QMX_NOT_READY) << "the ready state before the range";
  EXPECT_EQ(State().groups[5].errorSlot.Load(), QMX_ERROR_NOT_INITIALISED);
  // The unary plus turns the lambda without captures into a plain function pointer.
  EXPECT_EQ(QMX_SetENCRoutineEx(+[](char*) {}, 0), 0) << "routine setters need no ready state";
  ResetLibraryStateForTests();
}

}  // namespace
}  // namespace qmx::test
