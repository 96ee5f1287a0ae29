// The library on the simulated card, through the card driver and its
// interrupt thread. In lockstep every poll-sleep runs one card cycle.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "QMXLPCI_50.h"
#include "interpolators.h"
#include "library_state.h"
#include "marvek_sim/bus.h"
#include "motion_control.h"
#include "platform/clock.h"
#include "qmx_testing/sim_fixture.h"
#include "queues.h"
#include "straight_moves.h"
#include "waits.h"

namespace qmx {
namespace {

std::atomic<int> g_routineCalls{0};
std::atomic<bool> g_insideRoutine{false};

// The 1 ms sleep keeps the flag raised long enough that a close returning without waiting for the
// thread would be likely to find it still set.
void SlowCycleRoutine() {
  g_insideRoutine = true;
  ++g_routineCalls;
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
  g_insideRoutine = false;
}

// A test calls Install, then Open; between the two it can still change the card or the library
// state, as the tests with a silent card and with a cycle routine do. lib_ is optional so that the
// loops over requests can tear the whole set-up down and build it again within one test.
class SimulatedCardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLibraryStateForTests();
    InstallInterpolators(&moves_);
  }
  void TearDown() override {
    // The card and its cycle go first, before the state they work on is reset.
    lib_.reset();
    ResetLibraryStateForTests();
  }
  void Install(qmx_testing::CardClock clock = qmx_testing::CardClock::kLockstep, double speed = 1.0) {
    lib_.emplace(clock, [speed](marvek_sim::BusConfig& config) {
      config.speed = speed;
      config.trace_capacity = 4096;
    });
  }
  std::int32_t Open() {
    CARD_CONFIG cards[1] = {{QMX_CARD_PCI_4, 0, 0, 0}};
    return QMX_InitSystem(5, cards, 1);
  }
  // Axes not given stay at target 0 in an absolute record, so from the origin {0.5} moves X alone.
  std::int32_t QueueLine(std::vector<double> target, double speed = 10.0) {
    IpoCommand record{};
    record.code = QMX_CMD_LINE;
    record.speed = speed;
    for (std::size_t i = 0; i < target.size(); ++i) record.target[i] = target[i];
    return EnqueueMotionCommand(record, 0);
  }
  // Advances until `done` holds, one cycle at a time; false after `limit` cycles.
  bool AdvanceUntil(const std::function<bool()>& done, unsigned limit = 5000) { return lib_->RunUntil(done, limit); }
  marvek_sim::Card& Card0() { return lib_->Card(); }

  std::optional<qmx_testing::SimulatedCardLibrary> lib_;
  test::StraightMoves moves_;
};

TEST_F(SimulatedCardTest, OpensAtTheCardsRealCycle) {
  Install();
  ASSERT_EQ(Open(), 0);
  EXPECT_FLOAT_EQ(static_cast<float>(State().interpolationPeriod.Load()), 4.9152f);
  EXPECT_TRUE(Card0().EngineRunning());
  EXPECT_FALSE(Card0().PositionReady());
  EXPECT_TRUE(lib_->Messages().empty());
}

TEST_F(SimulatedCardTest, RegisterTraceShowsTheOpenSequence) {
  Install();
  ASSERT_EQ(Open(), 0);
  const std::vector<marvek_sim::TraceEntry> trace = Card0().Trace();
  struct Step {
    const char* what;
    std::function<bool(const marvek_sim::TraceEntry&)> matches;
  };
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
  const Step steps[] = {
      {"card reset at init", write(0x00, 0x0200)},
      {"init write of 3", write(0x06, 3)},
      {"motion modules reset", write(0x00, 0x0100)},
      {"card reset before set-up", write(0x00, 0x0200)},
      {"cycle: code 5, divider 5", write(0x3A, 0x5005)},
      {"cycle interrupt on", bitSet(0x38, 0x4000)},
      {"encoder 3 cleared", write(0x5C, 0x0008)},
      {"encoders counting", bitSet(0x5A, 0x8000)},
      {"engine started", bitSet(0x38, 0x0080)},
  };
  auto at = trace.begin();
  for (const Step& step : steps) {
    // Each search starts where the last step matched, so other accesses may lie between the steps
    // but their order is fixed. The two card resets look alike; the second cannot match the first
    // one's write, because the steps between them have moved the position on.
    at = std::find_if(at, trace.end(), step.matches);
    ASSERT_NE(at, trace.end()) << step.what << " missing or out of order";
  }
}

TEST_F(SimulatedCardTest, ACardThatNeverInterruptsFailsAfter407Polls) {
  Install();
  // Set before Open, which then waits for a first interrupt that does not come.
  Card0().SetNeverInterrupts(true);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Open(), QMX_FAILED);
  EXPECT_EQ(Card0().Cycles(), 407u) << "one card cycle per 1 ms poll";
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << "lockstep: no real waiting";
  const std::vector<std::string> messages = lib_->Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Error|Cannot open device!\n\nPlease check the system resources!");
  EXPECT_FALSE(Card0().EngineRunning()) << "the card is closed again";
}

TEST_F(SimulatedCardTest, CloseReturnsOnlyAfterTheInterruptThreadEnded) {
  Install(qmx_testing::CardClock::kRealTime, 1.0);
  g_routineCalls = 0;
  State().cycleRoutine.Store(&SlowCycleRoutine);
  ASSERT_EQ(Open(), 0);
  for (int n = 0; n < 2000 && g_routineCalls < 5; ++n) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_GE(g_routineCalls.load(), 5) << "the cycle runs on the card's interrupt thread";
  EXPECT_EQ(QMX_CloseSystem(), 0);
  EXPECT_FALSE(g_insideRoutine.load());
  const int calls = g_routineCalls;
  // 30 ms is about six cycles of 4.9 ms, so a thread still running the cycle would raise the
  // count.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(g_routineCalls.load(), calls) << "no cycle after the close returned";
}

TEST_F(SimulatedCardTest, FifoIsPacedByTheStockThreshold) {
  Install();
  ASSERT_EQ(Open(), 0);
  ASSERT_GE(QueueLine({8.0, -2.0}), 0);
  int maxStock = 0;
  ASSERT_TRUE(AdvanceUntil([&] {
    // The predicate also samples the stock at each step of one card cycle, so the highest level
    // over the whole move is kept.
    maxStock = std::max(maxStock, Card0().FifoStock(0));
    return MotionStatus(0) == QMX_STOPPED;
  }));
  EXPECT_EQ(maxStock, 60);
  EXPECT_EQ(Card0().FifoOverflows(0), 0u);
  EXPECT_EQ(Card0().FifoUnderruns(0), 0u) << "the library keeps the FIFO fed";
  EXPECT_EQ(Card0().AxisPosition(0), 8000);
  EXPECT_EQ(Card0().AxisPosition(1), -2000);
}

TEST_F(SimulatedCardTest, EncoderLagBeyondTheLimitIsATrackingError) {
  Install();
  ASSERT_EQ(Open(), 0);
  ASSERT_EQ(QMX_EnableTrackError(0, 0x0F), 0);
  for (std::uint8_t axis = 0; axis < 4; ++axis) ASSERT_EQ(QMX_SetTrackErrorLimit(0.1, axis, 0), 0);
  // 8 x 24.5 pulses is about 196, or 0.196 units, nearly twice the 0.1 limit set above.
  Card0().SetEncoderFault(2, marvek_sim::EncoderFault::Lag, 8);  // 8 cycles of about 24.5 pulses behind
  ASSERT_GE(QueueLine({5.0, 5.0, 5.0, 5.0}), 0);
  // At 24.5 pulses a cycle the 5000 pulses take over 200 cycles, so the error has to come while
  // the line is still moving.
  ASSERT_TRUE(AdvanceUntil([] { return GroupErrorCode(0) != 0; }, 200));
  EXPECT_EQ(GroupErrorCode(0), QMX_ERROR_TRACKING_X + 2);
  ASSERT_TRUE(AdvanceUntil([] { return MotionStatus(0) == QMX_STOPPED; }));
  EXPECT_LT(Card0().AxisPosition(2), 5000) << "the move was stopped";
}

// Both kinds of request the cycle applies between two cycles: a hardware
// setting and a change of positions.
struct CycleRequest {
  const char* name;
  std::int32_t (*ask)();
  bool (*applied)();  // read on the card or in the library
};
// An entry fits the tests only if applied() reads false after X has moved 0.5 units and true once
// the cycle has taken the request. That move leaves X's reference at 500, so a 0 there shows that
// the origin was redefined.
const CycleRequest kCycleRequests[] = {
    {"maximum pulse speeds",
     [] {
       const std::int32_t speeds[6] = {2000, 2000, 2000, 2000, 2000, 2000};
       return PostRequest(kPostMaxPulseSpeed, 0, speeds);
     },
     [] { return State().channels[3].maxPulseSpeed.Load() == 2000; }},
    {"origin of X", [] { return QMX_DefineOrigin(0, 0); },
     [] { return State().channels[0].referencePosition.Load() == 0; }},
};

// A request the cycle does not take within the wait limit is withdrawn: -3,
// and it never takes effect when the cycle resumes.
TEST_F(SimulatedCardTest, RequestNotTakenInTimeIsWithdrawn) {
  for (const CycleRequest& request : kCycleRequests) {
    // Runs the fixture by hand so each request starts from a fresh library. GoogleTest calls SetUp
    // and TearDown around the test as well, so both have to bear being repeated.
    SetUp();
    Install();
    ASSERT_EQ(Open(), 0) << request.name;
    ASSERT_GE(QueueLine({0.5}), 0);
    ASSERT_TRUE(AdvanceUntil([] { return MotionStatus(0) == QMX_STOPPED; })) << request.name;
    ASSERT_FALSE(request.applied()) << request.name;
    // Without interrupts no cycle runs, so the request stays posted until the caller's wait limit
    // passes.
    Card0().SetNeverInterrupts(true);
    const std::uint64_t before = lib_->Bus().NowTicks();
    EXPECT_EQ(request.ask(), QMX_TIMEOUT) << request.name;
    EXPECT_GT(lib_->Bus().NowTicks(), before) << request.name;
    Card0().SetNeverInterrupts(false);
    // The cycle runs again here and would pick up a request that had been left posted.
    ASSERT_TRUE(lib_->Bus().Advance(5));
    EXPECT_FALSE(request.applied()) << request.name << ": applied after its caller was told it timed out";
    EXPECT_EQ(request.ask(), 0) << request.name << ": the next request is not held up";
    EXPECT_TRUE(request.applied()) << request.name;
    TearDown();
  }
}

// The lockstep card's clock, closing the system at one chosen sleep of a wait.
struct ClosingClock {
  // Weak, so the clock hooks do not keep the bus alive once the library object is gone.
  std::weak_ptr<marvek_sim::Bus> bus;
  int sleeps = 0;
  int closeAt = 0;
};
// Counts the sleeps and at number closeAt closes the system from inside the wait instead of
// letting card time pass. The count is raised before the comparison, so a sleep made by the close
// itself sees a higher number and does not close again.
void ClosingSleep(void* context, unsigned ms) {
  auto* clock = static_cast<ClosingClock*>(context);
  if (++clock->sleeps == clock->closeAt) {
    QMX_CloseSystem();
    return;
  }
  if (auto bus = clock->bus.lock()) bus->Advance(ms);
}
std::uint64_t ClosingNow(void* context) {
  auto bus = static_cast<ClosingClock*>(context)->bus.lock();
  return bus ? bus->NowUs() : 0;
}

// The system closing while a caller waits for the cycle ends the wait with an
// error at the next poll, not at the wait limit, and never in a hang.
TEST_F(SimulatedCardTest, SystemClosingMidRequestEndsItWithAnError) {
  for (const CycleRequest& request : kCycleRequests) {
    SetUp();
    Install();
    ASSERT_EQ(Open(), 0) << request.name;
    ASSERT_GE(QueueLine({0.5}), 0);
    ASSERT_TRUE(AdvanceUntil([] { return MotionStatus(0) == QMX_STOPPED; })) << request.name;
    Card0().SetNeverInterrupts(true);
    static ClosingClock clock;
    // The hooks are static and initialised once with this clock's address, so the clock has to be
    // static too and is reset here for each request. The close comes at the third sleep.
    clock = ClosingClock{lib_->Bus().weak_from_this(), 0, 3};
    static const platform::ClockHooks hooks{ClosingSleep, ClosingNow, &clock};
    // Installed after the move has ended, so the count starts with the request's own wait.
    platform::SetClockHooks(&hooks);
    EXPECT_EQ(request.ask(), QMX_NOT_READY) << request.name;
    // The system closes at sleep 3; the margin up to 10 leaves room for sleeps made by the close
    // itself.
    EXPECT_LT(clock.sleeps, 10) << request.name;
    EXPECT_FALSE(request.applied()) << request.name;
    // Removed before TearDown, which would otherwise run on the closing clock.
    platform::SetClockHooks(nullptr);
    TearDown();
  }
}

TEST_F(SimulatedCardTest, TwelveMillisecondDwellWritesThreeZeroCommands) {
  Install();
  ASSERT_EQ(Open(), 0);
  Card0().ClearTrace();
  IpoCommand dwell{};
  dwell.code = QMX_CMD_DWELL;
  dwell.speed = 12.0;
  ASSERT_GE(EnqueueMotionCommand(dwell, 0), 0);
  ASSERT_TRUE(AdvanceUntil([] { return MotionStatus(0) == QMX_STOPPED; }, 50));
  const std::vector<marvek_sim::TraceEntry> trace = Card0().Trace();
  // Each record of the dwell makes one write at this offset: 12 ms over 4.9 ms is 2.4, rounded up
  // to 3. The trace was cleared after the open so that only the dwell is counted.
  const auto commands = std::count_if(trace.begin(), trace.end(), [](const marvek_sim::TraceEntry& e) {
    return e.write && e.space == 2 && e.offset == 0x20;
  });
  EXPECT_EQ(commands, 3);
  EXPECT_EQ(Card0().AxisPosition(0), 0);
}

TEST_F(SimulatedCardTest, ProducersQueueWhileTheInterruptThreadRunsTheCycle) {
  Install(qmx_testing::CardClock::kRealTime, 20.0);
  ASSERT_EQ(Open(), 0);
  constexpr int kProducers = 3;
  constexpr int kPerProducer = 60;
  std::vector<std::thread> producers;
  std::atomic<int> refused{0};
  for (int p = 0; p < kProducers; ++p) {
    producers.emplace_back([&, p] {
      for (int n = 0; n < kPerProducer; ++n) {
        IpoCommand line{};
        line.code = QMX_CMD_LINE;
        line.speed = 20.0;
        // Targets stay between 0 and 0.01 on each axis, whatever order the threads' lines
        // interleave in.
        line.target[p] = (n % 2) ? 0.01 : 0.0;
        if (EnqueueMotionCommand(line, 0) < 0) ++refused;
        CUR_COMMAND info;
        QMX_GetCurCommand(&info, 0);
      }
    });
  }
  for (std::thread& t : producers) t.join();
  EXPECT_EQ(refused.load(), 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Bounded by real time, so a queue that gets stuck ends as a failed check below instead of a
  // hang.
  while (MotionStatus(0) != QMX_STOPPED && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_EQ(MotionStatus(0), QMX_STOPPED);
  EXPECT_EQ(CommandCount(0), 0);
}

// Posters take turns: when a post returns, the cycle has applied that very
// request, its card and its six values together, whatever the others post.
TEST_F(SimulatedCardTest, ConcurrentPostersEachGetTheirOwnRequestApplied) {
  Install(qmx_testing::CardClock::kRealTime, 20.0);
  ASSERT_EQ(Open(), 0);
  constexpr int kPosters = 4;
  constexpr int kPosts = 40;
  std::atomic<int> mismatches{0};
  std::atomic<int> failures{0};
  std::vector<std::thread> posters;
  for (int p = 0; p < kPosters; ++p) {
    posters.emplace_back([&, p] {
      const auto card = static_cast<std::uint16_t>(p);  // nobody else posts for this card
      for (int n = 0; n < kPosts; ++n) {
        std::int32_t values[6];
        // Poster 0 uses 0 to 44 and poster 1 uses 100 to 144, and each post shifts all six values
        // by one, so a value from another poster or from the post before shows up as a mismatch.
        for (int i = 0; i < 6; ++i) values[i] = 100 * p + n + i;
        if (PostRequest(kPostMaxPulseSpeed, card, values) != 0) {
          ++failures;
          continue;
        }
        for (int i = 0; i < 6; ++i)
          if ((State().channels[card * 6 + i].maxPulseSpeed).Load() != values[i]) ++mismatches;
      }
    });
  }
  for (std::thread& t : posters) t.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
}  // namespace qmx

namespace qmx {
namespace {

// An operator program applies its axis records (QMX_SetMachParam, then
// QMX_UpdateMachParam) while the system is open and may be moving; the cycle
// must not read the records as they are written.
TEST_F(SimulatedCardTest, AxisRecordsAreSetWhileTheCycleRunsMotion) {
  Install(qmx_testing::CardClock::kRealTime, 20.0);
  ASSERT_EQ(Open(), 0);
  // Read once and written back unchanged, so the motion stays the same and the test is about the
  // access to the records alone.
  MACH_PARAM records[4];
  for (std::uint16_t channel = 0; channel < 4; ++channel)
    ASSERT_EQ(QMX_GetMachParam(&records[channel], channel, 0), 0);

  std::atomic<bool> stop{false};
  std::atomic<int> refused{0};
  std::thread apply([&] {
    while (!stop) {
      for (std::uint16_t channel = 0; channel < 4; ++channel)
        if (QMX_SetMachParam(&records[channel], channel, 0) != 0) ++refused;
    }
  });
  // Waits for both the stop and an empty resync mask, because a group can count as stopped while
  // it still has positions to take back from the card.
  const auto runOut = [] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((MotionStatus(0) != QMX_STOPPED || State().groups[0].resyncMask.Load() != 0) &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
  };
  // An abort mid-run makes the cycle take its positions back from the card.
  for (int n = 0; n < 40; ++n) EXPECT_GE(QueueLine({(n % 2) ? 0.02 : 0.0, (n % 2) ? 0.0 : 0.02}), 0);
  // Gives some of the 40 lines time to start, so the abort has motion to cut off.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(QMX_AbortMotion(0), 0);
  runOut();
  // A second batch shows that the group accepts and finishes commands after the abort.
  for (int n = 0; n < 10; ++n) EXPECT_GE(QueueLine({(n % 2) ? 0.02 : 0.0, 0.01}), 0);
  runOut();
  // Raised only after the last wait, so the record writes go on through both batches and the
  // resync between them.
  stop = true;
  apply.join();
  EXPECT_EQ(refused.load(), 0);
  EXPECT_EQ(MotionStatus(0), QMX_STOPPED);
  EXPECT_EQ(CommandCount(0), 0);
  EXPECT_EQ(State().groups[0].resyncMask.Load(), 0);
}

}  // namespace
}  // namespace qmx
